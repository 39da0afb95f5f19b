// What a scene keeps beside its Bullet world: its actors, materials, filter
// tables and the pair states the reports compare step to step. Bullet types
// appear only as declarations; the kit's .cpp files include Bullet.
#pragma once

#include "platform/physics/PhysicsKit.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class btBroadphaseInterface;
class btCollisionShape;
class btCollisionDispatcher;
class btCollisionObject;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btManifoldPoint;
class btQuaternion;
class btSequentialImpulseConstraintSolver;
class btTransform;
class btVector3;
struct btOverlapFilterCallback;

namespace qphys
{
// A point counts as touching within this distance (Bullet keeps points up to
// its breaking threshold, 0.02).
constexpr float kTouchMargin = 0.01f;
// The farthest a body may go in one step: half the 1e6 that Bullet's swept
// bounds may span before it stops simulating the body, room for the body's
// own size.
constexpr float kMaxStepTravel = 5e5f;

btVector3 toBt(const Vec3& v);
btQuaternion toBt(const Quat& q);
btTransform toBt(const Pose& pose);
Vec3 fromBt(const btVector3& v);
Quat fromBt(const btQuaternion& q);
Pose fromBt(const btTransform& t);
Pose multiply(const Pose& a, const Pose& b);
Pose inverse(const Pose& a);

struct PairHash
{
    size_t operator()(const std::pair<const void*, const void*>& p) const
    {
        return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
    }
};

struct ContactPairState
{
    Actor* actors[2] = {};
    bool touching = false; // at the last fetch
    bool touchingNow = false;
    bool quiet = false; // a shape went away: ending now sends nothing
    bool gone = false; // an actor went away while the reports ran: dropped after them
    std::vector<ContactPoint> points;
    Vec3 normalImpulse, frictionImpulse;
};

struct TriggerPairState
{
    Shape* trigger = nullptr;
    Shape* other = nullptr;
    bool inside = false; // at the last fetch
    bool insideNow = false;
    bool gone = false; // a shape went away while the reports ran: dropped after them
};

struct SceneWorld
{
    explicit SceneWorld(Scene& s) : scene(s) {}
    Scene& scene;
    btDefaultCollisionConfiguration* config = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btBroadphaseInterface* broadphase = nullptr;
    btSequentialImpulseConstraintSolver* solver = nullptr;
    btDiscreteDynamicsWorld* world = nullptr;
    btOverlapFilterCallback* filter = nullptr;

    std::vector<Actor*> actors;
    std::vector<Joint*> joints; // in creation order
    std::set<const Shape*> shapes;
    std::vector<Material*> materials; // by index; 0 the default
    uint32_t groupCollision[32];
    std::map<uint32_t, uint32_t> actorGroupPairFlags;
    std::set<std::pair<const void*, const void*>> ignoredPairs; // shapes or actors, ordered
    ContactReport* contactReport = nullptr;
    TriggerReport* triggerReport = nullptr;
    Notify* notify = nullptr;
    bool filterDirty = false;
    bool anisotropy = false; // some material was made anisotropic: bodies are looked at each step
    bool stepping = false;
    bool reporting = false; // inside sendReports: pairs that end are marked, not erased
    float stepDt = 0;
    // Bodies stopped in this fetch (not already stopped in the fetch before),
    // reported with the others in sendReports:
    // the output stream may run a script, which must not release a body
    // while the step or a walk over the actors still holds it.
    uint32_t stoppedBodies = 0;

    // Actors moved since their broad-phase bounds were brought up to date, in
    // the order they moved: a query brings them up to date first, and a step
    // leaves them to Bullet, which refreshes every proxy before it collides.
    std::vector<Actor*> staleBounds;
    // Queries run on job threads too (particle collisions), and the broad
    // phase's walks share one stack in Bullet's single-threaded build: every
    // query brings the bounds up to date and walks the broad phase under this
    // lock (the narrow phase runs outside it). Set while staleBounds holds anything.
    std::atomic<bool> anyStaleBounds{false};
    std::mutex staleBoundsLock;

    std::unordered_map<std::pair<const void*, const void*>, ContactPairState, PairHash> contacts;
    std::unordered_map<std::pair<const void*, const void*>, TriggerPairState, PairHash> triggers;

    static std::pair<const void*, const void*> key(const void* a, const void* b)
    {
        return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    }
    bool solidPairAllowed(const Shape& a, const Shape& b) const;
    bool shapePairAllowed(const Shape& a, const Shape& b) const;
    bool actorPairAllowed(const Actor& a, const Actor& b) const;
    void combineMaterials(btManifoldPoint& point, const Shape& a, const Shape& b) const;
    const Material& materialOf(const Shape& shape) const;
    void markFilterDirty() { filterDirty = true; }
    void refreshFilter();
    void refreshBounds();
    // refreshBounds with staleBoundsLock held.
    void refreshBoundsLocked();
    void forgetStaleBounds();
    void forgetShape(const Shape* shape);
    void forgetActor(const Actor* actor);
    void sendReports();
    // Joints: the release of an actor detaches the joints on it; before a
    // step each joint does what its constraint does not; after it the
    // joints Bullet broke are taken out and queued for the report.
    void detachJoints(const Actor& actor);
    void jointsBeforeStep(float dt);
    void jointsAfterStep();
    void sendJointBreaks();
    std::vector<std::pair<Joint*, float>> brokenJoints;
    // After each fetch: a body Bullet took out of the simulation (its swept
    // bounds grew past 1e6) or whose pose or velocity is no longer finite is
    // reported and stopped where it was; with clampSpin the others have their
    // angular speed clamped to their limit. The step itself stops a body
    // before it would travel kMaxStepTravel or more.
    void settleBodies(bool clampSpin);
    void settleBody(Actor& actor, bool clampSpin, float sdkMax);
    void restoreBody(Actor& actor);
    void applyAnisotropy();
    // Suspension, tire and axle work of every wheel, before the step.
    void stepWheels(float dt);
    float sdkParameter(int parameter) const;
    static Shape* shapeOf(const btCollisionObject* object, int childIndex);
    static btCollisionShape* geometry(const Shape& shape) { return shape.m_geometry; }
    static const btRigidBody* bodyOf(const Actor& actor) { return actor.m_body; }
    // The shape's world transform; a body's lone shape at its mass frame
    // (a controller's capsule) reads the body's own, without a round trip
    // through a pose.
    static btTransform shapeTransform(const Shape& shape);
    // Whether the shape is still alive in the scene (a cloth holds shapes it
    // is pinned to by address).
    static bool holdsShape(const Scene& scene, const Shape* shape) { return scene.ownsShape(shape); }
};
} // namespace qphys

namespace qphys
{
// Bullet objects the kit makes live in memory from Bullet's allocator hooks
// (the SDK's allocator), whatever their class's own operator new does.
void* bulletAllocate(size_t size);
void bulletRelease(void* memory);
template <class T, class... Args> T* bulletNew(Args&&... args)
{
    return ::new (bulletAllocate(sizeof(T))) T(std::forward<Args>(args)...);
}
template <class T> void bulletDelete(T* object)
{
    if (object)
    {
        object->~T();
        bulletRelease(object);
    }
}
} // namespace qphys
