// Values, descriptors and report interfaces of the 3D physics kit: what the
// engine hands to the kit and what it implements for the kit to call back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qphys
{
class HeightField;
// The interface version word the engine creates the SDK with; any other fails.
constexpr uint32_t kInterfaceVersion = 0x02080300;

// Error codes the kit reports through OutputStream::reportError.
enum ErrorCode : int
{
    kErrorNone = 0,
    kErrorInvalidParameter = 1, // a non-finite value, a bad index or a failing descriptor
    kErrorInvalidOperation = 2, // a released object, an object of another scene or SDK
    kErrorOutOfMemory = 3,
    kErrorInternal = 4,
    kErrorNote = 206 // notes the engine drops
};

struct Vec3
{
    float x = 0, y = 0, z = 0;
};
struct Quat
{
    float x = 0, y = 0, z = 0, w = 1;
};
struct Pose
{
    Quat q;
    Vec3 p;
};
struct Bounds
{
    Vec3 min, max;
};
struct Ray
{
    Vec3 origin, dir;
};
struct Sphere
{
    Vec3 center;
    float radius = 0;
};
struct Capsule
{
    Vec3 p0, p1;
    float radius = 0;
};

// The masses (and inertia values) a body takes; others are refused. Bullet
// takes their inverses and weighs them by gravity in single precision, so a
// value outside this range would turn into an infinite or NaN pose.
constexpr float kMinBodyMass = 1e-20f, kMaxBodyMass = 1e20f;

// The longest time one simulate call steps, the longest fixed step the
// engine's time manager allows.
constexpr float kMaxStepTime = 10.0f;

// SDK parameters by number.
enum SdkParameter : int
{
    kParamMinPenetration = 1,
    kParamSleepLinVelSquared = 2,
    kParamSleepAngVelSquared = 3,
    kParamBounceThreshold = 4, // negative: the bounce velocity threshold, negated
    kParamMaxAngularVelocity = 7,
    kParamCount = 100
};

// Shape flags.
enum ShapeFlag : uint32_t
{
    kShapeTriggerOnEnter = 1,
    kShapeTriggerOnLeave = 2,
    kShapeTriggerOnStay = 4,
    kShapeTriggerMask = 7,
    kShapeVisualization = 8,
    kShapeDisableRaycasting = 0x40,
    kShapeDynamicDynamicCcd = 0x2000,
    kShapeDefaultFlags = 0x120008
};

// Actor flags.
enum ActorFlag : uint32_t
{
    kActorDisableCollision = 1,
    kActorNoConeFriction = 32 // kept and read back; Bullet's friction is its own
};

// Body flags.
enum BodyFlag : uint32_t
{
    kBodyDisableGravity = 1,
    kBodyFrozenPosX = 2,
    kBodyFrozenPosY = 4,
    kBodyFrozenPosZ = 8,
    kBodyFrozenRotX = 16,
    kBodyFrozenRotY = 32,
    kBodyFrozenRotZ = 64,
    kBodyFrozenMask = 0x7E,
    kBodyKinematic = 0x80,
    kBodyDefaultFlags = 0x900
};

// Contact report events, also the actor-group pair flags that ask for them.
enum ContactEvent : uint32_t
{
    kContactStartTouch = 2,
    kContactEndTouch = 4,
    kContactTouch = 8
};

// Trigger report status, the same bits as the shape's trigger flags.
enum TriggerStatus : uint32_t
{
    kTriggerEnter = 1,
    kTriggerLeave = 2,
    kTriggerStay = 4
};

// Shape-pair and actor-pair flags.
enum PairFlag : uint32_t
{
    kPairIgnore = 1
};

// Force modes; the engine's ForceMode numbers.
enum ForceMode : int
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kSmoothImpulse = 3,
    kSmoothVelocityChange = 4,
    kAcceleration = 5
};

// Which shapes a query looks at; sweep flags add kSweepAllHits.
enum QueryShapes : uint32_t
{
    kStaticShapes = 1,
    kDynamicShapes = 2,
    kAllShapes = 3,
    kSweepAllHits = 8
};

// Material combine modes; when two materials differ the higher number wins.
enum CombineMode : int
{
    kCombineAverage = 0,
    kCombineMin = 1,
    kCombineMultiply = 2,
    kCombineMax = 3
};

enum MaterialFlag : uint32_t
{
    kMaterialAnisotropic = 1
};

enum class ShapeType
{
    Box,
    Sphere,
    Capsule,
    ConvexMesh,   // the points' hull
    TriangleMesh, // static or kinematic actors only
    Wheel,        // a suspension ray on a dynamic body: touches nothing itself
    HeightField   // static actors only
};

// Flags of the mesh shapes, kept and read back.
enum MeshShapeFlag : uint32_t
{
    kMeshSmoothSphereCollisions = 1
};

// Capsule flags: a swept capsule stands for a segment and adds no mass.
enum CapsuleFlag : uint32_t
{
    kCapsuleSweptShape = 1
};

class Actor;
class Joint;
class Shape;
class Material;
class CcdSkeleton;
class TriangleMesh;
class ConvexMesh;

// The engine's allocator: every allocation of the kit and of Bullet goes here.
class Allocator
{
public:
    virtual ~Allocator() = default;
    virtual void* allocate(size_t size, size_t alignment) = 0;
    virtual void release(void* memory) = 0;
};

// Where the kit's errors, failed assertions and prints go.
class OutputStream
{
public:
    virtual ~OutputStream() = default;
    virtual void reportError(int code, const char* message, const char* file, int line) = 0;
    // Answers whether to continue (0 = ignore and go on).
    virtual int reportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void print(const char* message) = 0;
};

struct ContactPoint
{
    Shape* shapes[2] = {};
    Vec3 point;
    Vec3 normal; // from actor 1 towards actor 0
    float separation = 0;
    float normalForce = 0;
};

struct ContactPair
{
    Actor* actors[2] = {};
    Vec3 sumNormalForce;
    Vec3 sumFrictionForce; // approximate
    const ContactPoint* points = nullptr; // one patch per point
    uint32_t pointCount = 0;
};

class ContactReport
{
public:
    virtual ~ContactReport() = default;
    virtual void onContactNotify(const ContactPair& pair, uint32_t events) = 0;
};

class TriggerReport
{
public:
    virtual ~TriggerReport() = default;
    virtual void onTrigger(Shape& triggerShape, Shape& otherShape, uint32_t status) = 0;
};

// Joint breaks and sleep changes. A joint break comes after the step that
// broke it, once; the answer true lets the kit keep the broken joint until
// the engine releases it. The kit sends no sleep changes.
class Notify
{
public:
    virtual ~Notify() = default;
    virtual bool onJointBreak(float breakingForce, void* joint) = 0;
    virtual void onWake(Actor** actors, uint32_t count) = 0;
    virtual void onSleep(Actor** actors, uint32_t count) = 0;
};

struct RaycastHit
{
    Shape* shape = nullptr;
    Vec3 worldImpact;
    Vec3 worldNormal;
    uint32_t faceID = 0; // primitives have one face id: 0
    uint32_t internalFaceID = 0;
    float distance = 0;
    float u = 0, v = 0;
};

// Receives every hit of an all-shapes raycast; false stops the walk.
class RaycastReport
{
public:
    virtual ~RaycastReport() = default;
    virtual bool onHit(const RaycastHit& hit) = 0;
};

// Receives overlap results in batches; false stops the query.
class ShapeEntityReport
{
public:
    virtual ~ShapeEntityReport() = default;
    virtual bool onEvent(uint32_t count, Shape** shapes) = 0;
};

// A byte stream: cooked meshes are written to and read from one.
class Stream
{
public:
    virtual ~Stream() = default;
    virtual bool storeBuffer(const void* data, size_t size) = 0;
    virtual bool readBuffer(void* data, size_t size) = 0;
};

struct SweepHit
{
    float t = 0; // fraction of the motion
    Shape* hitShape = nullptr;
    Shape* sweepShape = nullptr;
    Vec3 point;
    Vec3 normal;
    uint32_t faceID = 0;
};

// A height field: rows x columns 32-bit samples at sampleStride bytes apart,
// each the 16-bit height in its low half, the first triangle's 7-bit
// material index in bits 16-22, the tessellation bit 23 and the second
// triangle's index in bits 24-30. Only format 1 exists.
struct HeightFieldDesc
{
    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    int format = 1;
    uint32_t sampleStride = 4;
    const void* samples = nullptr;
    float verticalExtent = 0.0f;
    float thickness = 0.0f;
    float convexEdgeThreshold = 4.0f;
    uint32_t flags = 0;

    // Refuses fewer than 2 rows or columns, another format, a stride below 4
    // and missing samples.
    bool valid() const;
};

// Descriptors. valid() is the kit's descriptor test: createShape and
// createActor refuse a descriptor that fails it.
struct ShapeDesc
{
    ShapeType type;
    Pose localPose;
    uint32_t shapeFlags = kShapeDefaultFlags;
    uint16_t group = 0;
    uint16_t materialIndex = 0;
    CcdSkeleton* ccdSkeleton = nullptr;
    float density = 1.0f;
    float mass = -1.0f;
    float skinWidth = -1.0f;
    void* userData = nullptr;

    bool valid() const;
    // Volume and the inertia of unit density about the shape's own centre.
    double volume() const;
    void unitInertia(double out[3]) const;

protected:
    explicit ShapeDesc(ShapeType t) : type(t) {}
};

struct BoxShapeDesc : ShapeDesc
{
    Vec3 dimensions; // half extents
    BoxShapeDesc() : ShapeDesc(ShapeType::Box) {}
};

struct SphereShapeDesc : ShapeDesc
{
    float radius = 1.0f;
    SphereShapeDesc() : ShapeDesc(ShapeType::Sphere) {}
};

struct CapsuleShapeDesc : ShapeDesc
{
    float radius = 1.0f;
    float height = 1.0f; // between the cap centres, along local y
    uint32_t flags = 0; // CapsuleFlag
    CapsuleShapeDesc() : ShapeDesc(ShapeType::Capsule) {}
};

struct ConvexShapeDesc : ShapeDesc
{
    ConvexMesh* meshData = nullptr;
    uint32_t meshFlags = 0;
    ConvexShapeDesc() : ShapeDesc(ShapeType::ConvexMesh) {}
};

struct TriangleMeshShapeDesc : ShapeDesc
{
    TriangleMesh* meshData = nullptr;
    uint32_t meshFlags = 0;
    uint32_t meshPagingMode = 0;
    TriangleMeshShapeDesc() : ShapeDesc(ShapeType::TriangleMesh) {}
};

// A height-field shape: sample (row, column) stands at (row x rowScale,
// height x heightScale, column x columnScale) in the shape's frame. Material
// indices are the field's 7-bit ones plus materialIndexHighBits (whose low
// seven bits must be clear); holeMaterial below 128; meshFlags 0 or 1.
struct HeightFieldShapeDesc : ShapeDesc
{
    HeightField* heightField = nullptr;
    float heightScale = 1.0f;
    float rowScale = 1.0f;
    float columnScale = 1.0f;
    uint16_t materialIndexHighBits = 0;
    uint16_t holeMaterial = 0;
    uint32_t meshFlags = 0;
    HeightFieldShapeDesc() : ShapeDesc(ShapeType::HeightField) {}
};

// The tire force of a slip s: rising to the extremum at extremumSlip, then
// falling to the asymptote at asymptoteSlip and staying there, times the
// stiffness factor; odd in s.
struct TireFunctionDesc
{
    float extremumSlip = 1.0f;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000.0f;

    bool valid() const;
    float evaluate(float slip) const;
};

// A spring. A wheel's suspension: force = spring x (compression - targetValue
// x travel) + damper x compression speed, never pulling; a joint's spring pulls
// towards targetValue (an angle or a distance).
struct SpringDesc
{
    float spring = 0;
    float damper = 0;
    float targetValue = 0;
};

// Wheel flags: slips given as velocities (the only way the kit computes them).
enum WheelFlag : uint32_t
{
    kWheelLateralSlipVelocity = 2,
    kWheelLongitudalSlipVelocity = 4
};

// The ground contact of a wheel; the first fifteen floats in this order.
struct WheelContactData
{
    Vec3 contactPoint;
    Vec3 contactNormal;
    Vec3 longitudalDirection;
    Vec3 lateralDirection;
    float contactForce = 0;
    float longitudalSlip = 0;
    float lateralSlip = 0;
    float longitudalImpulse = 0;
    float lateralImpulse = 0;
    uint32_t otherShapeMaterialIndex = 0;
    float contactPosition = 0; // the suspension's travel at the contact
};

// A wheel on its shape's frame: it hangs along the frame's −y, rolls along
// +z (steered about y) and turns about x.
struct WheelShapeDesc : ShapeDesc
{
    float radius = 1.0f;
    float suspensionTravel = 1.0f;
    SpringDesc suspension;
    TireFunctionDesc longitudalTireForceFunction;
    TireFunctionDesc lateralTireForceFunction;
    float inverseWheelMass = 1.0f;
    uint32_t wheelFlags = 0;
    float motorTorque = 0;
    float brakeTorque = 0;
    float steerAngle = 0; // radians
    WheelShapeDesc() : ShapeDesc(ShapeType::Wheel) {}
};

struct BodyDesc
{
    Pose massLocalPose;
    Vec3 massSpaceInertia{1, 1, 1};
    float mass = 1.0f;
    Vec3 linearVelocity;
    Vec3 angularVelocity;
    float wakeUpCounter = 0.4f;
    float linearDamping = 0;
    float angularDamping = 0.05f;
    float maxAngularVelocity = -1; // -1: the SDK's parameter 7
    float ccdMotionThreshold = 0;
    uint32_t flags = kBodyDefaultFlags;
    float sleepLinearVelocity = -1; // -1: the square root of SDK parameter 2
    float sleepAngularVelocity = -1; // -1: the square root of SDK parameter 3
    uint32_t solverIterationCount = 4;
    float sleepEnergyThreshold = -1;
    float sleepDamping = 0;
    float contactReportThreshold = 3.4028235e38f;

    bool valid() const;
};

struct ActorDesc
{
    Pose globalPose;
    const BodyDesc* body = nullptr; // none: a static actor
    float density = 0;
    uint32_t flags = 0;
    uint16_t group = 0;
    std::vector<const ShapeDesc*> shapes;
    void* userData = nullptr;

    bool valid() const;
};

struct MaterialDesc
{
    float dynamicFriction = 0;
    float staticFriction = 0;
    float restitution = 0;
    float dynamicFrictionV = 0;
    float staticFrictionV = 0;
    Vec3 dirOfAnisotropy{1, 0, 0};
    uint32_t flags = 0;
    int frictionCombineMode = kCombineAverage;
    int restitutionCombineMode = kCombineAverage;

    bool valid() const;
};

// The SDK descriptor's words are kept for the engine; Bullet needs none.
struct SdkDesc
{
    uint32_t words[7] = {65536, 256, 2048, 0, 0x80000000u, 128, 0xFFFFFFFFu};
};

struct SceneDesc
{
    Vec3 gravity;
    float maxTimestep = 1.0f / 60.0f;
    uint32_t maxIter = 8;
    uint32_t timeStepMethod = 0;
    ContactReport* contactReport = nullptr;
    TriggerReport* triggerReport = nullptr;
    Notify* notify = nullptr;
};

// Joints. A null actor slot is the world, whose frame is in world space.
// The frame of a slot is the actor's pose times (anchor; x = axis, y =
// normal, z = axis x normal).
enum class JointType
{
    D6,
    Revolute,
    Distance
};

enum JointState : int
{
    kJointUnbound = 0,
    kJointSimulating = 1,
    kJointBroken = 2 // broken, or detached by the release of one of its actors
};

enum JointFlag : uint32_t
{
    kJointCollisionEnabled = 1,
    kJointVisualization = 2
};

enum D6Motion : int
{
    kMotionLocked = 0,
    kMotionLimited = 1,
    kMotionFree = 2
};

enum D6DriveType : uint32_t
{
    kDrivePosition = 1,
    kDriveVelocity = 2
};

enum D6Flag : uint32_t
{
    kD6SlerpDrive = 1
};

enum RevoluteFlag : uint32_t
{
    kRevoluteLimitEnabled = 1,
    kRevoluteMotorEnabled = 2,
    kRevoluteSpringEnabled = 4
};

enum DistanceFlag : uint32_t
{
    kDistanceMaxEnabled = 1,
    kDistanceMinEnabled = 2,
    kDistanceSpringEnabled = 4
};

constexpr float kLargestFloat = 3.4028235e38f;

struct JointDesc
{
    JointType type;
    Actor* actor[2] = {};
    Vec3 localNormal[2] = {{1, 0, 0}, {1, 0, 0}};
    Vec3 localAxis[2] = {{0, 0, 1}, {0, 0, 1}};
    Vec3 localAnchor[2];
    float maxForce = kLargestFloat;
    float maxTorque = kLargestFloat;
    void* userData = nullptr;
    uint32_t jointFlags = kJointVisualization;

    // Finite frames with non-zero axes and normals, and at least one dynamic
    // actor.
    bool valid() const;

protected:
    explicit JointDesc(JointType t) : type(t) {}
};

struct JointLimitSoftDesc
{
    float value = 0, restitution = 0, spring = 0, damping = 0;
};

struct JointLimitSoftPairDesc
{
    JointLimitSoftDesc low, high;
};

struct JointDriveDesc
{
    uint32_t driveType = 0;
    float spring = 0, damping = 0, forceLimit = kLargestFloat;
};

struct D6JointDesc : JointDesc
{
    int xMotion = kMotionFree, yMotion = kMotionFree, zMotion = kMotionFree;
    int swing1Motion = kMotionFree, swing2Motion = kMotionFree, twistMotion = kMotionFree;
    JointLimitSoftDesc linearLimit, swing1Limit, swing2Limit;
    JointLimitSoftPairDesc twistLimit;
    JointDriveDesc xDrive, yDrive, zDrive, swingDrive, twistDrive, slerpDrive;
    Vec3 drivePosition;
    Quat driveOrientation;
    Vec3 driveLinearVelocity, driveAngularVelocity;
    int projectionMode = 0;
    float projectionDistance = 0.1f;
    float projectionAngle = 0.0872665f;
    uint32_t flags = 0;
    D6JointDesc() : JointDesc(JointType::D6) {}
};

struct JointLimitDesc
{
    float value = 0, restitution = 0, hardness = 1;
};

struct JointLimitPairDesc
{
    JointLimitDesc low, high;
};

struct MotorDesc
{
    float velTarget = kLargestFloat, maxForce = 0;
    int freeSpin = 0;
};

struct RevoluteJointDesc : JointDesc
{
    JointLimitPairDesc limit;
    MotorDesc motor;
    SpringDesc spring;
    float projectionDistance = 1.0f;
    float projectionAngle = 0.0872665f;
    uint32_t flags = 0;
    int projectionMode = 0;
    RevoluteJointDesc() : JointDesc(JointType::Revolute) {}
};

struct DistanceJointDesc : JointDesc
{
    float maxDistance = 0, minDistance = 0;
    SpringDesc spring;
    uint32_t flags = 0;
    DistanceJointDesc() : JointDesc(JointType::Distance) {}
};

// Mesh descriptions handed to cooking.
enum MeshFlags : uint32_t
{
    kMeshFlipNormals = 1,
    kMesh16BitIndices = 2,
};

enum ConvexFlags : uint32_t
{
    kConvexComputeHull = 4, // the hull is built from the points
};

struct TriangleMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 6; // three 16-bit indices with kMesh16BitIndices, else three 32-bit
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0;
};

struct ConvexMeshDesc
{
    uint32_t numVertices = 0;
    uint32_t pointStrideBytes = 12;
    const void* points = nullptr;
    uint32_t flags = 0;
};

// A simple closed triangle mesh for a CCD skeleton.
struct SimpleTriangleMesh
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 12;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0;
};
} // namespace qphys
