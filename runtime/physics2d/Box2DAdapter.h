// The one door to Box2D: every call into the library goes through here, and
// only Box2DAdapter.cpp includes its headers. The adapter also carries what
// the engine needs of the library that Debian's 2.4.1 build does not have:
// run-time tuning values (skin radius, restitution threshold), a sensor pass
// after the solve, and the engine's mass rules after every mass-changing call.
// Nothing unchecked reaches the library: its build keeps its assertions.
#pragma once

#include "runtime/core/math/Vector2f.h"

#include <cstdint>

class b2World;
class b2Body;
class b2Fixture;
class b2Contact;
class b2Joint;

namespace Box2DAdapter
{
// Same order as the library's body types.
enum BodyKind
{
    kBodyStatic = 0,
    kBodyKinematic = 1,
    kBodyDynamic = 2,
};

struct BodySettings
{
    BodyKind kind = kBodyStatic;
    Vector2f position;
    float angle = 0.0f; // radians
    Vector2f linearVelocity;
    float angularVelocity = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool allowSleep = true;
    bool awake = true;
    bool fixedRotation = false;
    bool bullet = false;
    bool active = true;
    void* userData = nullptr; // the Rigidbody2D, null for the ground body
    float gravityScale = 1.0f;
};

struct FixtureSettings
{
    float friction = 0.2f;
    float restitution = 0.0f;
    float density = 0.0f;
    bool isSensor = false;
    void* userData = nullptr; // the Collider2D
};

// A shape in body space. Polygons arrive already welded and convex (the
// colliders' validation): the library's own hull code asserts on bad input.
enum ShapeKind
{
    kShapeCircle = 0,
    kShapeEdge = 1,
    kShapePolygon = 2,
};
enum { kMaxPolygonVertices = 8 };

struct ShapeDesc
{
    ShapeKind kind = kShapeCircle;
    Vector2f center;  // circle
    float radius = 0; // circle
    Vector2f points[kMaxPolygonVertices]; // edge: points[0], points[1]
    int pointCount = 0;
};

// The values Physics2DSettings keeps, in library units (radians).
struct TuningValues
{
    float skinRadius = 0.01f;
    float velocityThreshold = 1.0f;
    float maxLinearCorrection = 0.2f;
    float maxAngularCorrection = 8.0f * 0.017453292f;
    float maxTranslation = 100.0f;
    float maxRotation = 360.0f * 0.017453292f;
    float baumgarte = 0.2f;
    float toiBaumgarte = 0.75f;
    float timeToSleep = 0.5f;
    float linearSleepTolerance = 0.01f;
    float angularSleepTolerance = 2.0f * 0.017453292f;
};

// The engine's mass settings of a dynamic body (the rigidbody's).
struct MassSettings
{
    float mass = 1.0f;
    bool centerOverridden = false;
    Vector2f center;
    bool inertiaOverridden = false;
    float inertia = 1.0f;
};
// How the adapter reaches a body's mass settings from its user data; false
// leaves the library's own mass data (bodies without a rigidbody).
typedef bool (*MassSettingsProvider)(void* bodyUserData, MassSettings& out);

struct MassData
{
    float mass = 0.0f;
    Vector2f center; // body-local
    float inertia = 0.0f; // about the centre
};

// The contact points of a touching pair in world space.
struct ContactManifold
{
    int pointCount = 0;
    Vector2f normal;
    Vector2f points[2];
    float separations[2] = {0, 0};
};

// What the world reports to the engine. Begin and end come for fixture pairs
// (per child for chains); sensor pairs follow the adapter's post-solve set.
class ContactSink
{
public:
    virtual ~ContactSink() = default;
    virtual void BeginContact(b2Fixture* a, b2Fixture* b) = 0;
    virtual void EndContact(b2Fixture* a, b2Fixture* b) = 0;
    // Touching solid pairs before each solve, with their fixtures' user data
    // (read here, where the library's types are known, as this is called for
    // every touching pair each step).
    virtual void PreSolve(b2Contact* contact, void* userDataA, void* userDataB) = 0;
};

// Whether two fixtures may collide; asked on new pairs and refiltered ones.
typedef bool (*ContactFilterFunction)(b2Fixture* a, b2Fixture* b);

// World.
b2World* CreateWorld(const Vector2f& gravity, ContactSink* sink, ContactFilterFunction filter);
void DestroyWorld(b2World* world);
void SetMassSettingsProvider(MassSettingsProvider provider);
bool IsLocked(const b2World* world);
Vector2f GetGravity(const b2World* world);
// Sets the gravity; a non-zero one wakes every sleeping dynamic body whose
// gravity scale is not zero.
void SetGravity(b2World* world, const Vector2f& gravity);
// Skin radius for shapes built from now on; restitution threshold on every
// fixture and live contact. The other values are the library's constants.
void PushTuningValues(b2World* world, const TuningValues& values);
const TuningValues& CurrentTuningValues();
// One step, then the sensor pass; refused (no change) while locked or with a
// non-finite or negative dt.
void Step(b2World* world, float dt, int velocityIterations, int positionIterations);
int BodyCount(const b2World* world);
b2Body* FirstBody(b2World* world);
b2Body* NextBody(b2Body* body);

// Bodies.
b2Body* CreateBody(b2World* world, const BodySettings& settings);
void DestroyBody(b2World* world, b2Body* body);
void* BodyUserData(const b2Body* body);
BodyKind GetBodyKind(const b2Body* body);
void SetBodyKind(b2Body* body, BodyKind kind);
Vector2f GetPosition(const b2Body* body);
float GetAngle(const b2Body* body);
// Non-finite values are refused.
void SetTransform(b2Body* body, const Vector2f& position, float angle);
Vector2f GetLinearVelocity(const b2Body* body);
void SetLinearVelocity(b2Body* body, const Vector2f& velocity);
float GetAngularVelocity(const b2Body* body);
void SetAngularVelocity(b2Body* body, float radiansPerSecond);
void SetLinearDamping(b2Body* body, float value);
void SetAngularDamping(b2Body* body, float value);
float GetGravityScale(const b2Body* body);
void SetGravityScale(b2Body* body, float value);
bool IsAwake(const b2Body* body);
void SetAwake(b2Body* body, bool awake);
// Clears the awake flag and zeroes sleep time, velocities, force and torque.
void PutToSleep(b2Body* body);
bool IsActive(const b2Body* body);
void SetActive(b2Body* body, bool active);
void SetSleepingAllowed(b2Body* body, bool allowed);
void SetFixedRotation(b2Body* body, bool fixed);
void SetBullet(b2Body* body, bool bullet);
float GetMass(const b2Body* body);
float GetInertia(const b2Body* body); // about the centre of mass
Vector2f GetLocalCenter(const b2Body* body);
Vector2f GetWorldCenter(const b2Body* body);
// The engine's mass rules for a dynamic body, from the provider.
void ApplyMassRules(b2Body* body);
// The mass data the library will hold after SetMassData(data): the inertia
// is about the centre.
void SetMassData(b2Body* body, const MassData& data);
void ApplyForceToCenter(b2Body* body, const Vector2f& force);
void ApplyForce(b2Body* body, const Vector2f& force, const Vector2f& point);
void ApplyLinearImpulse(b2Body* body, const Vector2f& impulse, const Vector2f& point);
void ApplyTorque(b2Body* body, float torque);
void ApplyAngularImpulse(b2Body* body, float impulse);
Vector2f GetLocalPoint(const b2Body* body, const Vector2f& worldPoint);
Vector2f GetWorldPoint(const b2Body* body, const Vector2f& localPoint);
Vector2f GetLocalVector(const b2Body* body, const Vector2f& worldVector);
Vector2f GetWorldVector(const b2Body* body, const Vector2f& localVector);
// The joints on the body, their user data (the Joint2D) in list order; returns
// the total count, writing at most capacity.
int CollectJointUserData(b2Body* body, void** out, int capacity);
// Fixtures on the body, in the library's list order.
b2Fixture* FirstFixture(b2Body* body);
b2Fixture* NextFixture(b2Fixture* fixture);

// Fixtures. The skin radius of polygon and edge shapes is the current one.
b2Fixture* CreateFixture(b2Body* body, const FixtureSettings& settings, const ShapeDesc& shape);
void DestroyFixture(b2Fixture* fixture);
void* FixtureUserData(const b2Fixture* fixture);
b2Body* FixtureBody(b2Fixture* fixture);
bool FixtureIsSensor(const b2Fixture* fixture);
void Refilter(b2Fixture* fixture);
ShapeKind FixtureShapeKind(const b2Fixture* fixture);
float FixtureShapeRadius(const b2Fixture* fixture);
float FixtureRestitutionThreshold(const b2Fixture* fixture);
int FixtureChildCount(const b2Fixture* fixture);
bool FixtureTestPoint(const b2Fixture* fixture, const Vector2f& worldPoint);
// A polygon fixture's vertices in body space; 0 for other shapes.
int FixturePolygonVertices(const b2Fixture* fixture, Vector2f* out, int capacity);
// World box of one child, as the library computes it.
void FixtureAABB(const b2Fixture* fixture, int child, Vector2f& lower, Vector2f& upper);

// Contacts (inside the sink's calls).
b2Fixture* ContactFixtureA(b2Contact* contact);
b2Fixture* ContactFixtureB(b2Contact* contact);
// The manifold in world space, as the library's world manifold builds it.
void ContactWorldManifold(b2Contact* contact, ContactManifold& out);
// The same, and the velocity of fixture B's body minus fixture A's at the
// first point (a fixture's body is its rigidbody's, or a static one).
void ContactWorldManifoldAndRelativeVelocity(b2Contact* contact, ContactManifold& out, Vector2f& relativeVelocity);
// Touching solid and sensor contacts with the given restitution threshold,
// for tests of the run-time tuning.
int CountTouchingContacts(b2World* world);
float FirstTouchingContactThreshold(b2World* world);

// Joints (Box2DAdapterJoints.cpp). The library on this host has no rope joint
// and takes stiffness and damping instead of frequency and ratio; the
// adapter makes the engine's kinds from what it has:
// - rope: a distance joint from the linear slop up to the length, no spring;
//   rod: a distance joint whose both limits are the length;
// - spring and wheel: frequency and ratio are turned into stiffness and
//   damping by the bodies' masses at creation, on every change and before
//   every step (so a changed mass is followed); a spring of frequency 0 is a
//   rod;
// - the limit state is worked out from the joint's angle or translation.
// Non-finite values are never handed over: at creation they become 0, and
// setters refuse them.
enum JointKind
{
    kJointRod = 0,
    kJointRope = 1,
    kJointSpring = 2,
    kJointHinge = 3,
    kJointSlider = 4,
    kJointWheel = 5,
};

struct JointSettings
{
    JointKind kind = kJointRod;
    b2Body* bodyA = nullptr;
    b2Body* bodyB = nullptr;
    bool collideConnected = false;
    void* userData = nullptr; // the Joint2D
    Vector2f localAnchorA;
    Vector2f localAnchorB;
    float length = 1.0f;      // rod, rope, spring
    float frequency = 0.0f;   // spring, wheel (Hz)
    float dampingRatio = 0.0f; // spring, wheel
    Vector2f localAxisA = Vector2f(1.0f, 0.0f); // slider, wheel
    float referenceAngle = 0.0f; // hinge, slider (radians)
    bool enableLimit = false;    // hinge (radians), slider (distance)
    float lower = 0.0f;
    float upper = 0.0f;
    bool enableMotor = false;
    float motorSpeed = 0.0f;    // library units
    float maxMotorForce = 0.0f; // torque for hinge and wheel
};

b2Joint* CreateJoint(b2World* world, const JointSettings& settings);
void DestroyJoint(b2World* world, b2Joint* joint);
void* JointUserData(const b2Joint* joint);
b2Body* JointBodyA(b2Joint* joint);
b2Body* JointBodyB(b2Joint* joint);
// Forgets the adapter's records of the joints on a body about to go.
void ForgetJointsOfBody(b2Body* body);
// The spring and wheel joints' stiffness and damping from the bodies' masses.
void RetuneSoftJoints(b2World* world);
JointKind GetJointKind(const b2Joint* joint);
Vector2f JointLocalAnchorA(const b2Joint* joint);
Vector2f JointLocalAnchorB(const b2Joint* joint);
// Lengths of a distance joint: the rest length and the two limits.
void JointLengths(const b2Joint* joint, float& length, float& minLength, float& maxLength);
// Rod and spring: the length; rope: the maximum length.
void SetJointDistance(b2Joint* joint, float length);
void SetJointSpring(b2Joint* joint, float frequency, float dampingRatio);
float JointReferenceAngle(const b2Joint* joint);
// Hinge: the angle (radians); slider and wheel: the translation.
float JointAngleOrTranslation(const b2Joint* joint);
// Slider: along the axis; others 0.
float JointLinearSpeed(const b2Joint* joint);
void EnableJointMotor(b2Joint* joint, bool enable);
void SetJointMotor(b2Joint* joint, float speed, float maxForce);
void EnableJointLimit(b2Joint* joint, bool enable);
bool IsJointLimitEnabled(const b2Joint* joint);
bool IsJointMotorEnabled(const b2Joint* joint);
// Ordered by the adapter.
void SetJointLimits(b2Joint* joint, float lower, float upper);
void JointLimits(const b2Joint* joint, float& lower, float& upper);
// 0 inactive, 1 at the lower limit, 2 at the upper, 3 equal limits.
int JointLimitState(const b2Joint* joint);
Vector2f JointReactionForce(const b2Joint* joint, float inverseStep);
float JointReactionTorque(const b2Joint* joint, float inverseStep);
// Hinge and wheel: torque; slider: force.
float JointMotorForce(const b2Joint* joint, float inverseStep);
Vector2f JointLocalAxisA(const b2Joint* joint);
} // namespace Box2DAdapter
