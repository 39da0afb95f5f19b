// The 3D physics kit: an SDK makes scenes; a scene holds actors (static, or
// with a dynamic or kinematic body) carrying box, sphere and capsule shapes,
// materials, collision filtering, queries and the contact and trigger
// reports of each step. It runs on Bullet; no Bullet type shows here.
#pragma once

#include "platform/physics/PhysicsKitTypes.h"

#include <algorithm>
#include <memory>
#include <vector>

class btBvhTriangleMeshShape;
class btCollisionShape;
class btRigidBody;
class btTransform;
class btTriangleIndexVertexArray;
class btTypedConstraint;

namespace qphys
{
class Scene;
class Sdk;
struct SceneWorld;

// Objects of the kit come from the engine's allocator, like Bullet's own.
class KitObject
{
public:
    static void* operator new(size_t size);
    static void operator delete(void* memory);
};

class CcdSkeleton : public KitObject
{
public:
    float sweptRadius() const { return m_sweptRadius; }

private:
    friend class Sdk;
    float m_sweptRadius = 0;
};

// Kit meshes, made from cooked streams by the SDK: the triangles (with the
// flip flag applied) or the hull's points. A triangle mesh builds its
// bounding-volume tree once; every shape on it shares the tree.
class TriangleMesh : public KitObject
{
public:
    uint32_t getCount(bool triangles) const { return triangles ? (uint32_t)(m_indices.size() / 3) : (uint32_t)m_points.size(); }
    const std::vector<Vec3>& points() const { return m_points; }
    const std::vector<uint32_t>& indices() const { return m_indices; }

private:
    friend class Sdk;
    friend class Shape;
    ~TriangleMesh();
    void buildTree();
    std::vector<Vec3> m_points;
    std::vector<uint32_t> m_indices;
    btTriangleIndexVertexArray* m_arrays = nullptr;
    btBvhTriangleMeshShape* m_tree = nullptr;
};

class ConvexMesh : public KitObject
{
public:
    const std::vector<Vec3>& points() const { return m_points; }

private:
    friend class Sdk;
    std::vector<Vec3> m_points;
};

// A height field's samples, kept in the kit's own 16-bit copy (Bullet reads
// them in place) with the two 7-bit material indices of each cell in a table
// beside them, since Bullet has no per-triangle material.
class HeightField : public KitObject
{
public:
    uint32_t getNbRows() const { return m_rows; }
    uint32_t getNbColumns() const { return m_columns; }
    int16_t getHeight(uint32_t row, uint32_t column) const { return m_heights[index(row, column)]; }
    // triangle 0 or 1 of the cell whose first corner is (row, column).
    uint8_t getMaterial(uint32_t row, uint32_t column, int triangle) const
    {
        return m_materials[index(row, column) * 2 + (triangle & 1)];
    }
    int16_t getMinHeight() const { return m_minHeight; }
    int16_t getMaxHeight() const { return m_maxHeight; }
    // Reloads everything from the descriptor; false (nothing changed) when
    // the descriptor is refused.
    bool reload(const HeightFieldDesc& desc);
    // Replaces the samples of a rectangle from rows of strideBytes; false
    // (nothing changed) for a rectangle outside the field or a short stride.
    bool replaceSamples(uint32_t row0, uint32_t column0, uint32_t rows, uint32_t columns, uint32_t strideBytes,
                       const uint32_t* samples);
    // The heights as Bullet reads them: rows fastest (Bullet's x), then columns.
    const int16_t* heightData() const { return m_heights.data(); }
    // Bumped by every change, so that shapes know their range moved.
    uint32_t getRevision() const { return m_revision; }
    // Hands the field back to the SDK that made it (Sdk::releaseHeightField).
    void release();

private:
    friend class Sdk;
    friend class Shape;
    size_t index(uint32_t row, uint32_t column) const { return (size_t)column * m_rows + row; }
    void store(size_t index, uint32_t sample);
    void updateRange();
    uint32_t m_rows = 0, m_columns = 0;
    std::vector<int16_t> m_heights;
    std::vector<uint8_t> m_materials;
    int16_t m_minHeight = 0, m_maxHeight = 0;
    uint32_t m_revision = 0;
    Sdk* m_sdk = nullptr;
    // The shapes made over the field read its heights in place: a reload
    // remakes their geometry, and a field released while they live goes
    // with the last of them.
    std::vector<Shape*> m_shapes;
    bool m_released = false;
};

class Material : public KitObject
{
public:
    uint16_t getMaterialIndex() const { return m_index; }
    void loadFromDesc(const MaterialDesc& desc);
    void saveToDesc(MaterialDesc& desc) const { desc = m_desc; }
    void setDynamicFriction(float value);
    void setStaticFriction(float value);
    void setRestitution(float value);
    void setDynamicFrictionV(float value);
    void setStaticFrictionV(float value);
    void setDirOfAnisotropy(const Vec3& dir);
    void setFlags(uint32_t flags);
    void setFrictionCombineMode(int mode);
    void setRestitutionCombineMode(int mode);
    float getDynamicFriction() const { return m_desc.dynamicFriction; }
    float getStaticFriction() const { return m_desc.staticFriction; }
    float getRestitution() const { return m_desc.restitution; }
    float getDynamicFrictionV() const { return m_desc.dynamicFrictionV; }
    float getStaticFrictionV() const { return m_desc.staticFrictionV; }
    Vec3 getDirOfAnisotropy() const { return m_desc.dirOfAnisotropy; }
    uint32_t getFlags() const { return m_desc.flags; }
    int getFrictionCombineMode() const { return m_desc.frictionCombineMode; }
    int getRestitutionCombineMode() const { return m_desc.restitutionCombineMode; }

private:
    friend class Scene;
    Material(Scene& scene, uint16_t index) : m_scene(scene), m_index(index) {}
    bool checkValue(float value, float low, float high, const char* what);
    Scene& m_scene;
    uint16_t m_index;
    MaterialDesc m_desc;
};

// A wheel's settings and what each step leaves of it.
struct WheelState
{
    float suspensionTravel = 0;
    SpringDesc suspension;
    TireFunctionDesc longitudal, lateral;
    float inverseWheelMass = 1;
    uint32_t flags = 0;
    float motorTorque = 0, brakeTorque = 0, steerAngle = 0;
    float axleSpeed = 0; // radians per second
    Shape* touched = nullptr;
    WheelContactData contact;
};

class Shape : public KitObject
{
public:
    ShapeType getType() const { return m_type; }
    Actor& getActor() const { return m_actor; }
    void setGroup(uint16_t group);
    uint16_t getGroup() const { return m_group; }
    void setFlag(uint32_t flag, bool value);
    bool getFlag(uint32_t flag) const { return (m_flags & flag) != 0; }
    uint32_t getFlags() const { return m_flags; }
    bool isTrigger() const { return (m_flags & kShapeTriggerMask) != 0; }
    void setLocalPose(const Pose& pose);
    Pose getLocalPose() const { return m_localPose; }
    void setGlobalPose(const Pose& pose);
    Pose getGlobalPose() const;
    void setMaterial(uint16_t index);
    uint16_t getMaterial() const { return m_material; }
    Bounds getWorldBounds() const;
    bool raycast(const Ray& ray, float maxDist, RaycastHit& hit) const;
    // The exact test against the shape itself, not its bounds.
    bool checkOverlapSphere(const Sphere& sphere) const;
    void setCCDSkeleton(CcdSkeleton* skeleton);
    CcdSkeleton* getCCDSkeleton() const { return m_ccd; }
    // Kind-specific sizes; the wrong kind is refused.
    void setDimensions(const Vec3& halfExtents);
    Vec3 getDimensions() const { return m_size; }
    void setRadius(float radius);
    float getRadius() const { return m_size.x; }
    void setHeight(float height);
    float getHeight() const { return m_size.y; }
    // The mesh shapes' kit mesh (none for other kinds) and flags; a capsule's
    // flags.
    TriangleMesh* getTriangleMesh() const { return m_triangleMesh; }
    ConvexMesh* getConvexMesh() const { return m_convexMesh; }
    HeightField* getHeightField() const { return m_heightField; }
    // A height-field shape's row, height and column scales.
    Vec3 getHeightFieldScales() const { return m_size; }
    uint16_t getHeightFieldMaterialHighBits() const { return m_materialHighBits; }
    uint32_t getMeshFlags() const { return m_meshFlags; }
    uint32_t getCapsuleFlags() const { return m_type == ShapeType::Capsule ? m_meshFlags : 0; }

    // Wheels (refused on other kinds). The radius is setRadius's.
    void setSuspensionTravel(float travel);
    float getSuspensionTravel() const { return m_wheel ? m_wheel->suspensionTravel : 0; }
    void setSuspension(const SpringDesc& spring);
    SpringDesc getSuspension() const { return m_wheel ? m_wheel->suspension : SpringDesc{}; }
    void setLongitudalTireForceFunction(const TireFunctionDesc& function);
    void setLateralTireForceFunction(const TireFunctionDesc& function);
    TireFunctionDesc getLongitudalTireForceFunction() const { return m_wheel ? m_wheel->longitudal : TireFunctionDesc{}; }
    TireFunctionDesc getLateralTireForceFunction() const { return m_wheel ? m_wheel->lateral : TireFunctionDesc{}; }
    void setInverseWheelMass(float inverseMass);
    float getInverseWheelMass() const { return m_wheel ? m_wheel->inverseWheelMass : 0; }
    void setMotorTorque(float torque);
    float getMotorTorque() const { return m_wheel ? m_wheel->motorTorque : 0; }
    void setBrakeTorque(float torque);
    float getBrakeTorque() const { return m_wheel ? m_wheel->brakeTorque : 0; }
    void setSteerAngle(float radians);
    float getSteerAngle() const { return m_wheel ? m_wheel->steerAngle : 0; }
    float getAxleSpeed() const { return m_wheel ? m_wheel->axleSpeed : 0; }
    // The shape under the wheel at the last step (none in the air) and the contact.
    Shape* getContact(WheelContactData& contact) const;

    void* userData = nullptr;

private:
    friend class Actor;
    friend class Scene;
    friend class Sdk;
    friend class HeightField;
    friend struct SceneWorld;
    Shape(Actor& actor, const ShapeDesc& desc);
    ~Shape();
    void rebuildGeometry();
    btCollisionShape* makeOwnGeometry();
    bool contributesMass() const
    {
        return !isTrigger() && m_type != ShapeType::TriangleMesh && m_type != ShapeType::Wheel &&
               m_type != ShapeType::HeightField &&
               !(m_type == ShapeType::Capsule && (m_meshFlags & kCapsuleSweptShape) != 0);
    }

    Actor& m_actor;
    ShapeType m_type;
    Vec3 m_size; // box half extents; sphere (radius); capsule (radius, height)
    Pose m_localPose;
    uint32_t m_flags;
    uint16_t m_group;
    uint16_t m_material;
    float m_density, m_mass;
    CcdSkeleton* m_ccd;
    TriangleMesh* m_triangleMesh = nullptr;
    ConvexMesh* m_convexMesh = nullptr;
    HeightField* m_heightField = nullptr;
    btCollisionShape* m_heightFieldGeometry = nullptr; // the child of m_geometry, set off by the centring
    uint16_t m_materialHighBits = 0;
    uint16_t m_holeMaterial = 0;
    uint32_t m_meshFlags = 0; // mesh shapes' mesh flags, a capsule's flags
    std::unique_ptr<WheelState> m_wheel;
    btCollisionShape* m_geometry = nullptr;
    int m_child = -1; // index in the actor's compound, -1 when the body holds it alone
};

class Actor : public KitObject
{
public:
    Scene& getScene() const { return m_scene; }
    Shape* createShape(const ShapeDesc& desc);
    void releaseShape(Shape& shape);
    uint32_t getNbShapes() const { return static_cast<uint32_t>(m_shapes.size()); }
    Shape* const* getShapes() const { return m_shapes.data(); }

    void setGroup(uint16_t group);
    uint16_t getGroup() const { return m_group; }
    void raiseActorFlag(uint32_t flag);
    void clearActorFlag(uint32_t flag);
    bool readActorFlag(uint32_t flag) const { return (m_actorFlags & flag) != 0; }

    bool isDynamic() const { return m_dynamic; }
    bool isKinematic() const { return m_dynamic && (m_bodyFlags & kBodyKinematic) != 0; }
    void raiseBodyFlag(uint32_t flag);
    void clearBodyFlag(uint32_t flag);
    bool readBodyFlag(uint32_t flag) const { return (m_bodyFlags & flag) != 0; }

    void setGlobalPose(const Pose& pose);
    void setGlobalPosition(const Vec3& position);
    void setGlobalOrientationQuat(const Quat& q);
    Pose getGlobalPose() const;
    // Kinematic targets: reached in the next step at (target - pose) / dt.
    void moveGlobalPose(const Pose& pose);
    void moveGlobalPosition(const Vec3& position);
    void moveGlobalOrientationQuat(const Quat& q);

    void setLinearVelocity(const Vec3& v);
    Vec3 getLinearVelocity() const;
    void setAngularVelocity(const Vec3& v);
    Vec3 getAngularVelocity() const;
    Vec3 getPointVelocity(const Vec3& worldPoint) const;
    Vec3 getLocalPointVelocity(const Vec3& localPoint) const;
    void setLinearDamping(float damping);
    float getLinearDamping() const;
    void setAngularDamping(float damping);
    float getAngularDamping() const;
    void setMaxAngularVelocity(float value);
    float getMaxAngularVelocity() const { return m_maxAngularVelocity; }
    void setSleepLinearVelocity(float value);
    float getSleepLinearVelocity() const { return m_sleepLinear; }
    void setSleepAngularVelocity(float value);
    float getSleepAngularVelocity() const { return m_sleepAngular; }
    void setSolverIterationCount(uint32_t count);
    uint32_t getSolverIterationCount() const { return m_solverIterations; }

    void addForce(const Vec3& force, int mode = kForce, bool wakeUp = true);
    void addLocalForce(const Vec3& force, int mode = kForce, bool wakeUp = true);
    void addTorque(const Vec3& torque, int mode = kForce, bool wakeUp = true);
    void addLocalTorque(const Vec3& torque, int mode = kForce, bool wakeUp = true);
    void addForceAtPos(const Vec3& force, const Vec3& worldPos, int mode = kForce, bool wakeUp = true);

    void setMass(float mass);
    float getMass() const { return m_mass; }
    void setCMassOffsetLocalPosition(const Vec3& position);
    void setCMassOffsetLocalOrientation(const Quat& q);
    Pose getCMassLocalPose() const { return m_massLocal; }
    Vec3 getCMassGlobalPosition() const;
    void setMassSpaceInertiaTensor(const Vec3& inertia);
    Vec3 getMassSpaceInertiaTensor() const { return m_inertia; }
    // Mass, centre and inertia from the non-trigger shapes: at the density
    // given, or scaled to totalMass when it is positive.
    bool updateMassFromShapes(float density, float totalMass);

    void wakeUp(float wakeCounter = 0.4f);
    void putToSleep();
    bool isSleeping() const;
    void saveBodyToDesc(BodyDesc& desc) const;
    uint32_t linearSweep(const Vec3& motion, uint32_t flags, uint32_t maxHits, SweepHit* hits) const;

    void* userData = nullptr;

private:
    friend class Scene;
    friend class Shape;
    friend class Joint;
    friend class D6Joint;
    friend class RevoluteJoint;
    friend class DistanceJoint;
    friend struct SceneWorld;
    Actor(Scene& scene, const ActorDesc& desc);
    ~Actor();
    void rebuildCollisionShape();
    void applyMassToBody();
    void applyBodyFlags();
    void syncChildPoses();
    btTransform bodyFromPose(const Pose& pose) const;
    btTransform bodyAtPosition(const Vec3& position) const;
    // The body's frame in the actor's: the mass frame; a static actor with
    // one shape puts its body at that shape, so that Bullet holds the shape
    // itself rather than a compound of one child.
    const Pose& bodyFrame() const { return m_dynamic ? m_massLocal : m_staticFrame; }
    void markBoundsStale();

    Scene& m_scene;
    std::vector<Shape*> m_shapes;
    btRigidBody* m_body = nullptr;
    btCollisionShape* m_compound = nullptr;
    bool m_dynamic;
    uint16_t m_group;
    uint32_t m_actorFlags;
    uint32_t m_bodyFlags = 0;
    float m_mass = 0;
    Vec3 m_inertia{1, 1, 1};
    Pose m_massLocal;
    float m_maxAngularVelocity = -1, m_sleepLinear = -1, m_sleepAngular = -1;
    uint32_t m_solverIterations = 4;
    Vec3 m_smoothForce, m_smoothTorque; // impulses spread over the next step
    // Stopped for going too fast in this fetch; reported once for a run of
    // fetches that each stop it (a motor or spring that keeps it too fast).
    bool m_stoppedThisFetch = false, m_stopReported = false;
    bool m_hasTarget = false;
    bool m_boundsStale = false; // moved since its broad-phase bounds were last brought up to date
    Pose m_staticFrame; // a static actor's body frame (its lone shape's local pose)
    Pose m_staticPose; // a static actor's pose as given, not read back through its body
};

// A joint links actor slot 0 to slot 1 (none: the world). The scene keeps
// it until releaseJoint, even when the release of one of its actors
// detaches it (state broken, no constraint left in the world); reading its
// description back then gives none for that actor.
class Joint : public KitObject
{
public:
    JointType getType() const { return m_type; }
    Scene& getScene() const { return m_scene; }
    int getState() const { return m_state; }
    // Force and torque limits; the largest float is unbreakable. Bullet
    // breaks on the impulse of one constraint row past the force limit times
    // the step; the torque through the anchor is compared after the step.
    void setBreakable(float maxForce, float maxTorque);
    void getBreakable(float& maxForce, float& maxTorque) const;
    void* userData() const { return common().userData; }

protected:
    friend class Scene;
    friend struct SceneWorld;
    Joint(Scene& scene, JointType type) : m_scene(scene), m_type(type) {}
    virtual ~Joint();
    virtual JointDesc& common() = 0;
    const JointDesc& common() const { return const_cast<Joint*>(this)->common(); }
    // Makes the Bullet constraint from the description; false when Bullet
    // has nothing to build (the description was checked before).
    bool build();
    virtual btTypedConstraint* makeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                              const btTransform& frameB) = 0;
    // The kind's values onto the built constraint.
    virtual void apply() = 0;
    // Before each step: what Bullet's constraint does not do itself.
    virtual void beforeStep(float) {}
    bool loadCommon(const JointDesc& desc);
    void detach();
    void removeConstraint();
    void refreshFrames();
    void sendBreakThreshold();
    float torqueAtAnchor() const;
    btRigidBody& bodyIn(int slot) const;
    btTransform frameIn(int slot) const;

    Scene& m_scene;
    JointType m_type;
    int m_state = kJointUnbound;
    btTypedConstraint* m_constraint = nullptr;
    bool m_reported = false;
    Pose m_bodyFrames[2]; // the actors' body frames the constraint's frames were made with
    float m_thresholdDt = 0; // the step the break threshold was computed with
};

class D6Joint : public Joint
{
public:
    void saveToDesc(D6JointDesc& desc) const { desc = m_desc; }
    // Refused (with a report, the joint left as it was) when the description
    // fails its test or names other actors than the joint's.
    bool loadFromDesc(const D6JointDesc& desc);
    void setDrivePosition(const Vec3& position);
    void setDriveOrientation(const Quat& orientation);
    void setDriveLinearVelocity(const Vec3& velocity);
    void setDriveAngularVelocity(const Vec3& velocity);

private:
    friend class Scene;
    D6Joint(Scene& scene, const D6JointDesc& desc) : Joint(scene, JointType::D6), m_desc(desc) {}
    JointDesc& common() override { return m_desc; }
    btTypedConstraint* makeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                      const btTransform& frameB) override;
    void apply() override;
    void beforeStep(float dt) override;
    D6JointDesc m_desc;
};

class RevoluteJoint : public Joint
{
public:
    void saveToDesc(RevoluteJointDesc& desc) const { desc = m_desc; }
    bool loadFromDesc(const RevoluteJointDesc& desc);
    void setLimits(const JointLimitPairDesc& limits);
    JointLimitPairDesc getLimits() const { return m_desc.limit; }
    void setMotor(const MotorDesc& motor);
    MotorDesc getMotor() const { return m_desc.motor; }
    void setSpring(const SpringDesc& spring);
    SpringDesc getSpring() const { return m_desc.spring; }
    void setFlags(uint32_t flags);
    uint32_t getFlags() const { return m_desc.flags; }
    // Slot 0's turn about the axis relative to slot 1, in radians, and its
    // rate in radians per second; 0 without a constraint.
    float getAngle() const;
    float getVelocity() const;

private:
    friend class Scene;
    RevoluteJoint(Scene& scene, const RevoluteJointDesc& desc) : Joint(scene, JointType::Revolute), m_desc(desc) {}
    JointDesc& common() override { return m_desc; }
    btTypedConstraint* makeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                      const btTransform& frameB) override;
    void apply() override;
    void beforeStep(float dt) override;
    RevoluteJointDesc m_desc;
};

class DistanceJoint : public Joint
{
public:
    void saveToDesc(DistanceJointDesc& desc) const { desc = m_desc; }
    bool loadFromDesc(const DistanceJointDesc& desc);
    // The anchors' current distance; 0 without a constraint.
    float getDistance() const;

private:
    friend class Scene;
    DistanceJoint(Scene& scene, const DistanceJointDesc& desc) : Joint(scene, JointType::Distance), m_desc(desc) {}
    JointDesc& common() override { return m_desc; }
    btTypedConstraint* makeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                      const btTransform& frameB) override;
    void apply() override;
    void beforeStep(float dt) override;
    DistanceJointDesc m_desc;
};

class Scene : public KitObject
{
public:
    // None (with a report) for a description that fails its test, names an
    // actor of another scene, or links two actors of which none is dynamic.
    Joint* createJoint(const JointDesc& desc);
    // Refuses a joint it does not hold, so a joint it freed is never used.
    void releaseJoint(Joint& joint);
    uint32_t getNbJoints() const;
    bool ownsJoint(const Joint* joint) const;

    Actor* createActor(const ActorDesc& desc);
    void releaseActor(Actor& actor);
    uint32_t getNbActors() const;

    Material* createMaterial(const MaterialDesc& desc);
    void releaseMaterial(Material& material);
    Material* getMaterialFromIndex(uint16_t index) const;
    uint16_t getHighestMaterialIndex() const;

    void setGravity(const Vec3& gravity);
    Vec3 getGravity() const;

    void setGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable);
    bool getGroupCollisionFlag(uint16_t group1, uint16_t group2) const;
    void setActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags);
    uint32_t getActorGroupPairFlags(uint16_t group1, uint16_t group2) const;
    void setShapePairFlags(Shape& a, Shape& b, uint32_t flags);
    uint32_t getShapePairFlags(Shape& a, Shape& b) const;
    void setActorPairFlags(Actor& a, Actor& b, uint32_t flags);
    uint32_t getActorPairFlags(Actor& a, Actor& b) const;

    void setUserContactReport(ContactReport* report);
    void setUserTriggerReport(TriggerReport* report);
    void setUserNotify(Notify* notify);

    // simulate records the step; fetchResults runs exactly one step of that
    // time (0: collision detection alone), then sends the reports. A time
    // above kMaxStepTime is cut to it. A body the step would send too far to
    // simulate (or whose pose or velocity is not finite) is reported and
    // stopped where it was.
    void simulate(float dt);
    bool checkResults() const { return m_pending; }
    bool fetchResults(bool block = true);

    Shape* raycastClosestShape(const Ray& ray, uint32_t shapeTypes, RaycastHit& hit, uint32_t groups = 0xFFFFFFFF,
                               float maxDist = 3.4028235e38f) const;
    bool raycastAnyShape(const Ray& ray, uint32_t shapeTypes, uint32_t groups = 0xFFFFFFFF,
                         float maxDist = 3.4028235e38f) const;
    uint32_t raycastAllShapes(const Ray& ray, RaycastReport& report, uint32_t shapeTypes,
                              uint32_t groups = 0xFFFFFFFF, float maxDist = 3.4028235e38f) const;
    // skip: an actor the sweep passes through (a controller's own capsule).
    uint32_t linearCapsuleSweep(const Capsule& capsule, const Vec3& motion, uint32_t flags, uint32_t maxHits,
                                SweepHit* hits, uint32_t activeGroups = 0xFFFFFFFF,
                                const Actor* skip = nullptr) const;
    // Shapes whose bounds meet the sphere; the shapes' own tests are the
    // caller's (Shape::checkOverlapSphere).
    uint32_t overlapSphereShapes(const Sphere& sphere, uint32_t shapeTypes, ShapeEntityReport& report,
                                 uint32_t groups = 0xFFFFFFFF) const;
    uint32_t overlapAABBShapes(const Bounds& bounds, uint32_t shapeTypes, uint32_t maxShapes, Shape** shapes,
                               uint32_t groups = 0xFFFFFFFF) const;
    bool checkOverlapSphere(const Sphere& sphere, uint32_t shapeTypes = kAllShapes,
                            uint32_t groups = 0xFFFFFFFF) const;
    bool checkOverlapCapsule(const Capsule& capsule, uint32_t shapeTypes = kAllShapes,
                             uint32_t groups = 0xFFFFFFFF) const;

    class Sdk& getSdk() const { return m_sdk; }

private:
    friend class Sdk;
    friend class Actor;
    friend class Shape;
    friend class Material;
    friend class Joint;
    friend class D6Joint;
    friend class RevoluteJoint;
    friend class DistanceJoint;
    friend struct SceneWorld;
    Scene(Sdk& sdk, const SceneDesc& desc);
    ~Scene();
    bool ownsActor(const Actor* actor) const;
    bool ownsShape(const Shape* shape) const;

    Sdk& m_sdk;
    std::unique_ptr<SceneWorld> m_world;
    float m_dt = 0;
    bool m_pending = false;
};

class Sdk : public KitObject
{
public:
    Scene* createScene(const SceneDesc& desc);
    void releaseScene(Scene& scene);
    uint32_t getNbScenes() const { return static_cast<uint32_t>(m_scenes.size()); }
    bool setParameter(int parameter, float value);
    float getParameter(int parameter) const;
    CcdSkeleton* createCCDSkeleton(const SimpleTriangleMesh& mesh);
    void releaseCCDSkeleton(CcdSkeleton& skeleton);
    // Meshes from cooked streams. The stream comes from stored data: every
    // count, index and float is checked before a mesh exists; refused bytes
    // give none and an error report.
    TriangleMesh* createTriangleMesh(Stream& stream);
    ConvexMesh* createConvexMesh(Stream& stream);
    void releaseTriangleMesh(TriangleMesh& mesh);
    // A height field from a descriptor (null with a report when refused).
    HeightField* createHeightField(const HeightFieldDesc& desc);
    void releaseHeightField(HeightField& field);
    uint32_t getNbHeightFields() const { return (uint32_t)m_heightFields.size(); }
    void releaseConvexMesh(ConvexMesh& mesh);
    uint32_t getNbTriangleMeshes() const { return (uint32_t)m_triangleMeshes.size(); }
    uint32_t getNbConvexMeshes() const { return (uint32_t)m_convexMeshes.size(); }
    // Refuses while scenes are alive.
    void release();

    OutputStream* output() const { return m_output; }
    // Reports through the output stream; code kErrorNote is a note.
    void report(int code, const char* message, const char* file, int line) const;

private:
    friend Sdk* createSdk(uint32_t, Allocator&, OutputStream*, const SdkDesc&, int*);
    friend class Scene;
    friend class Actor;
    friend class Shape;
    Sdk(OutputStream* output);
    bool ownsCCDSkeleton(const CcdSkeleton* skeleton) const;
    // Deletes an object the list holds and drops it from the list; an object
    // it does not hold is reported (code 2) and left alone.
    template<class T>
    void releaseListed(std::vector<T*>& list, T& object, const char* refusal)
    {
        auto it = std::find(list.begin(), list.end(), &object);
        if (it == list.end())
        {
            report(kErrorInvalidOperation, refusal, __FILE__, __LINE__);
            return;
        }
        list.erase(it);
        delete &object;
    }
    // Whether a descriptor's kit mesh (if it names one) is a live mesh of this SDK.
    bool ownsMeshOf(const ShapeDesc& desc) const;
    ~Sdk() = default;
    OutputStream* m_output;
    float m_params[kParamCount] = {};
    std::vector<Scene*> m_scenes;
    std::vector<CcdSkeleton*> m_skeletons;
    std::vector<TriangleMesh*> m_triangleMeshes;
    std::vector<ConvexMesh*> m_convexMeshes;
    std::vector<HeightField*> m_heightFields;
};

// One SDK per process at a time. The allocator takes every allocation of the
// kit and of Bullet from here until the SDK is released. errorCode (when
// given) gets the reason of a failure.
Sdk* createSdk(uint32_t version, Allocator& allocator, OutputStream* output, const SdkDesc& desc = {},
               int* errorCode = nullptr);

// Cooking: started and closed around mesh work. The cooked format is the
// kit's own (MeshCooking.cpp): magic "QCMS", version, kind, counts, then the
// little-endian floats and 32-bit indices.
bool initCooking(OutputStream* output);
void closeCooking();
// False (with a report) when cooking is not started or the description is
// refused: fewer than 3 points, an index past the points, a non-finite
// point, more than 65535 points with 16-bit indices.
bool cookTriangleMesh(const TriangleMeshDesc& desc, Stream& stream);
bool cookConvexMesh(const ConvexMeshDesc& desc, Stream& stream);

// Test switch: the next creations of the SDK or of cooking fail.
void setFailForTesting(bool sdkCreation, bool cookingStart);
} // namespace qphys
