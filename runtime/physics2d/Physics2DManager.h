// The one 2D world and its driver: Physics2DManager keeps the rigidbodies by
// hierarchy depth, steps the world at the fixed step, writes poses back
// parents first, smooths them between steps, keeps the ignored collider pairs
// and has the contact listener report after each step.
#pragma once

#include "runtime/scene/gameobject/IntrusiveRingLink.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/ClassID.h"

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

class b2World;
class b2Body;
class Collider2D;
class Rigidbody2D;
class CollisionListener2D;
class b2Fixture;

// A node of the manager's lists, embedded in the rigidbody, with its owner.
struct Rigidbody2DLink : IntrusiveRingLink
{
    Rigidbody2D* owner = nullptr;
};

class Physics2DManager : public IPhysics2D
{
public:
    enum { kDepthBucketCount = 64 };

    Physics2DManager();
    ~Physics2DManager() override;

    virtual void FixedUpdate();
    virtual void Interpolate();

    void AddRigidbody(Rigidbody2D& rigidbody);
    void RemoveRigidbody(Rigidbody2D& rigidbody);
    void SetColliderTransformMessagesEnabled(bool enabled);
    bool ColliderTransformMessagesEnabled() const { return m_ColliderTransformMessagesEnabled; }
    bool InterpolationListStale() const { return m_InterpolationListStale; }

    // Ignored pairs: ordered by instance ID, neither kept alive.
    void IgnoreCollision(Collider2D* collider1, Collider2D* collider2, bool ignore);
    bool GetIgnoreCollision(const Collider2D* collider1, const Collider2D* collider2) const;
    void RemoveIgnoredPairsOf(const Collider2D* collider);

    // The colliders' and rigidbodies' clean-up requests, passed to the listener.
    void InvalidateColliderContacts(const Collider2D* collider, int state);
    void RemoveColliderContacts(const Collider2D* collider);
    void RemoveRigidbodyContacts(const Rigidbody2D* rigidbody);

    // The rigidbodies of one bucket and of the interpolation list, in order
    // (for tests and the benchmark).
    std::vector<Rigidbody2D*> BucketMembers(int depth) const;
    std::vector<Rigidbody2D*> InterpolationMembers() const;

    struct PairHash
    {
        size_t operator()(const std::pair<const Collider2D*, const Collider2D*>& key) const;
    };
    typedef std::unordered_set<std::pair<const Collider2D*, const Collider2D*>, PairHash> PairSet;

private:

    PairSet m_IgnoredPairs;
    IntrusiveRingLink m_DepthBuckets[kDepthBucketCount];
    IntrusiveRingLink m_InterpolationList;
    std::vector<ClassID> m_ColliderClasses;
    bool m_ColliderTransformMessagesEnabled = true;
    bool m_InterpolationListStale = true;
};

// The smoothing factor between the last two steps: t in [0, 1] and the time
// since the last step (delta), the times subtracted in double.
float InterpolationFactor(double now, double lastFixedTime, float fixedStep, float& delta);

// The module-wide record: world, ground body, listener and filter.
void CreatePhysics2DWorld();
void DestroyPhysics2DWorld();
b2World* GetPhysics2DWorld();
b2Body* GetPhysics2DGroundBody();
// Null before the world exists and after it ends; every hook checks.
Physics2DManager* GetPhysics2DManager();
CollisionListener2D& GetCollisionListener2D();

// The contact filter that the world asks (types, triggers, enabled flags,
// layers, ignored pairs).
bool ContactFilter2DShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB);
