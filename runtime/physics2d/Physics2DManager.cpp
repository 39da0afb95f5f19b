// Physics2DManager: the world's life, the contact filter, the fixed step with
// its write-back parents first, and the smoothing between steps.
#include "runtime/physics2d/Physics2DManager.h"

#include "runtime/physics2d/Box2DAdapter.h"
#include "runtime/physics2d/Collider2D.h"
#include "runtime/physics2d/CollisionListener2D.h"
#include "runtime/physics2d/Physics2DSettings.h"
#include "runtime/physics2d/Rigidbody2D.h"
#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/time/TimeManager.h"

#include <algorithm>
#include <cmath>

namespace
{
// Owns the single 2D world and drives it from two player-loop hooks that share gState. FixedUpdate
// stores the previous poses, steps Box2D, writes the results to the transforms bucket by bucket
// and then has the listener report contacts. Interpolate later overwrites those transforms with
// poses blended between two steps or projected beyond the last one, leaving the stored physics
// pose alone. Both switch off the colliders' transform messages and raise m_WritingTransform while
// they write, so that physics does not react to its own output. CreatePhysics2DWorld has to run
// first, since the hooks do nothing without a manager.
struct Physics2DState
{
    Physics2DManager* manager = nullptr;
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
};
Physics2DState gState;

// Built on first use and not tied to the world's life, which is why DestroyPhysics2DWorld clears
// it instead of deleting it.
CollisionListener2D& Listener()
{
    static CollisionListener2D listener;
    return listener;
}

// Returns false and leaves out untouched for a body that has no rigidbody as its user data.
bool FillMassSettings(void* bodyUserData, Box2DAdapter::MassSettings& out)
{
    if (bodyUserData == nullptr)
        return false;
    static_cast<Rigidbody2D*>(bodyUserData)->FillMassSettings(out);
    return true;
}

// DestroyPhysics2DWorld leaves this hook installed, so it has to cope with running when there is
// no manager.
void FixedUpdateHook()
{
    if (gState.manager != nullptr)
        gState.manager->FixedUpdate();
}

void InterpolateHook()
{
    if (gState.manager != nullptr)
        gState.manager->Interpolate();
}

Transform* TransformOf(Rigidbody2D& rigidbody)
{
    Qorta::GameObject* gameObject = rigidbody.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
}

bool BodyLive(const Rigidbody2D& rigidbody)
{
    return rigidbody.GetBody() != nullptr && Box2DAdapter::IsActive(rigidbody.GetBody());
}

// The Z rotation of the body in place of the transform's, tilts kept.
Quaternionf ReplaceZRotation(const Quaternionf& current, float angle)
{
    // A rotation about Z stores the sine and cosine of half the angle, which is in radians: a
    // quarter turn, 1.5708, gives (0, 0, 0.7071, 0.7071).
    const Quaternionf body(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
    // No tilt (the usual 2D transform): the body's rotation is the whole one.
    if (current.x == 0.0f && current.y == 0.0f)
        return body;
    // atan2(z, w) already yields half of the twist about Z, hence no further halving below.
    // Multiplying by the inverse twist leaves the tilt alone with a Z component of 0, and the
    // body's rotation is then applied on the left, about the world's Z axis. If z and w are both
    // 0, h is 0 and nothing is removed.
    const float h = std::atan2(current.z, current.w);
    const Quaternionf inverseTwist(0.0f, 0.0f, -std::sin(h), std::cos(h));
    return body * inverseTwist * current;
}

template<class Visit>
void ForEachInRing(IntrusiveRingLink& head, Visit visit)
{
    // The next node is read before the visit, so the visitor may unlink the node it is given, but
    // not the one after it. An empty ring has its head as its own successor and ends the loop at
    // once.
    for (IntrusiveRingLink* node = head.next; node != &head;)
    {
        IntrusiveRingLink* next = node->next;
        visit(*static_cast<Rigidbody2DLink*>(node)->owner);
        node = next;
    }
}
} // namespace

Physics2DManager::Physics2DManager()
{
    // A ring head has to point at itself before anything is appended or tested, so this comes
    // before any rigidbody can register.
    for (IntrusiveRingLink& bucket : m_DepthBuckets)
        bucket.MakeEmptyRing();
    m_InterpolationList.MakeEmptyRing();
    // The list is gathered once, so collider classes must be known to the object system by now for
    // SetColliderTransformMessagesEnabled to reach them.
    Object::CollectDerivedClassIDs(kClassCollider2D, m_ColliderClasses, 1);
}

Physics2DManager::~Physics2DManager()
{
    // The nodes are embedded in rigidbodies that may outlive the manager. Unlinking them keeps
    // their neighbour pointers from referring to ring heads that are about to be freed.
    while (!m_InterpolationList.IsEmptyRing())
        m_InterpolationList.next->Unlink();
    for (IntrusiveRingLink& bucket : m_DepthBuckets)
        while (!bucket.IsEmptyRing())
            bucket.next->Unlink();
}

size_t Physics2DManager::PairHash::operator()(const std::pair<const Collider2D*, const Collider2D*>& key) const
{
    // The factor makes the order count, so (a, b) and (b, a) hash differently. Callers therefore
    // sort each pair by instance ID before a lookup.
    return std::hash<const void*>()(key.first) * 31u + std::hash<const void*>()(key.second);
}

void Physics2DManager::AddRigidbody(Rigidbody2D& rigidbody)
{
    Transform* transform = TransformOf(rigidbody);
    // Depth 0 stands in when there is no transform. Depths from 63 up share the last bucket, for
    // example min(70, 63) = 63, in the order they were added. The steps do not revise the choice,
    // so a rigidbody stays in its bucket until it is added again.
    const int depth = transform != nullptr ? transform->HierarchyDepth() : 0;
    rigidbody.m_DepthLink.owner = &rigidbody;
    rigidbody.m_DepthLink.AppendTo(m_DepthBuckets[std::min(depth, kDepthBucketCount - 1)]);
    // The interpolation list itself is left as it is; the next FixedUpdate rebuilds it from the
    // buckets.
    m_InterpolationListStale = true;
}

void Physics2DManager::RemoveRigidbody(Rigidbody2D& rigidbody)
{
    rigidbody.m_DepthLink.Unlink();
    rigidbody.m_InterpolationLink.Unlink();
    m_InterpolationListStale = true;
}

void Physics2DManager::SetColliderTransformMessagesEnabled(bool enabled)
{
    // The switch works per class and so affects all 2D colliders at once. The flag below is
    // recorded even when there is no table.
    if (MessageHandlerTable* table = MessageHandlerTableInstance())
        for (ClassID classID : m_ColliderClasses)
            table->SetCanReceive(classID, kTransformChanged.messageIndex, enabled);
    m_ColliderTransformMessagesEnabled = enabled;
}

void Physics2DManager::FixedUpdate()
{
    b2World* world = gState.world;
    Physics2DSettings* settings = Physics2DSettingsInstance();
    TimeManager* time = TimeManagerInstance();
    // A locked world is in the middle of a step, for instance inside a contact callback, and Box2D
    // does not allow another step to start there.
    if (world == nullptr || Box2DAdapter::IsLocked(world))
        return;
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;

    // Has to run before the step replaces the latest pose. Marking the pose invalid for a body
    // without smoothing stops Interpolate from blending from an outdated one if smoothing is
    // turned on later.
    ForEachInRing(m_InterpolationList, [](Rigidbody2D& rigidbody) {
        if (!BodyLive(rigidbody))
            return;
        if (rigidbody.m_Interpolate != kInterpolateNone)
            rigidbody.StorePreviousPose();
        else
            rigidbody.m_PreviousPoseValid = false;
    });

    Box2DAdapter::Step(world, dt, settings != nullptr ? settings->GetVelocityIterations() : 8,
                       settings != nullptr ? settings->GetPositionIterations() : 3);

    // Collider messages stay off for the whole write-back, since the bodies already are where the
    // transforms are being moved to.
    SetColliderTransformMessagesEnabled(false);
    const bool rebuild = m_InterpolationListStale;
    // The list is emptied completely and refilled during the bucket walk below, so it also ends up
    // parents first, which Interpolate needs when it sets world poses.
    if (rebuild)
        while (!m_InterpolationList.IsEmptyRing())
            m_InterpolationList.next->Unlink();

    const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, -9.81f);
    // Writing a parent's world pose carries its children along, so a child must be written after
    // it. If a child were put at x = 5 first and its parent then moved by 1, the child would end
    // at 6.
    for (IntrusiveRingLink& bucket : m_DepthBuckets)
    {
        ForEachInRing(bucket, [&](Rigidbody2D& rigidbody) {
            if (!BodyLive(rigidbody))
                return;
            b2Body* body = rigidbody.GetBody();
            // Remembered before the restore calls, because the position correction further down
            // depends on the state the body had during the step.
            const bool movePending = rigidbody.m_MovePositionPending;
            rigidbody.RestoreAfterMovePosition();
            rigidbody.RestoreAfterMoveRotation();
            // Placed ahead of the sleep test so that sleeping bodies join the list too and are
            // smoothed once they wake.
            if (rebuild && rigidbody.m_Interpolate != kInterpolateNone)
            {
                rigidbody.m_InterpolationLink.owner = &rigidbody;
                rigidbody.m_InterpolationLink.AppendTo(m_InterpolationList);
            }
            if (!Box2DAdapter::IsAwake(body))
                return;

            Vector2f position = Box2DAdapter::GetPosition(body);
            float angle = Box2DAdapter::GetAngle(body);
            if (movePending)
            {
                const float mass = Box2DAdapter::GetMass(body);
                // Box2D gives static and kinematic bodies a mass of 0, so this also guards the
                // division.
                if (mass > 0.0f)
                    position += gravity * (dt * Box2DAdapter::GetGravityScale(body) / mass);
            }
            // NaN or infinity must not reach the transform, where children would inherit it. The
            // body is reset and both values are read again, so the code below uses the reset pose.
            if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(angle))
            {
                rigidbody.ResetBodyPose();
                position = Box2DAdapter::GetPosition(body);
                angle = Box2DAdapter::GetAngle(body);
            }

            Transform* transform = TransformOf(rigidbody);
            if (transform == nullptr)
                return;
            Vector3f worldPosition;
            Quaternionf worldRotation;
            transform->WorldPositionAndRotation(worldPosition, worldRotation);
            // The body knows nothing of Z, so the transform keeps its own depth.
            const Vector3f newPosition(position.x, position.y, worldPosition.z);
            const Quaternionf newRotation = ReplaceZRotation(worldRotation, angle);
            // The flag marks this move as physics' own. The latest and the synced pose are updated
            // before it drops, so both agree with the transform from then on.
            rigidbody.m_WritingTransform = true;
            transform->SetWorldPositionAndRotation(newPosition, newRotation);
            rigidbody.m_LatestPhysicsPose = Pose2D{newPosition, newRotation};
            rigidbody.m_SyncedTransformPose = rigidbody.m_LatestPhysicsPose;
            rigidbody.m_WritingTransform = false;
        });
    }
    m_InterpolationListStale = false;
    // Switched on again before contacts are reported, so that colliders hear of transforms moved
    // by the handlers.
    SetColliderTransformMessagesEnabled(true);

    // The old value is saved and put back rather than set to false, so a ban that was already in
    // force outside this step stays in force.
    const bool forbidden = IsDestroyImmediateForbidden();
    SetDestroyImmediateForbidden(true);
    Listener().ReportContacts();
    SetDestroyImmediateForbidden(forbidden);
}

void Physics2DManager::Interpolate()
{
    if (m_InterpolationList.IsEmptyRing() || gState.world == nullptr)
        return;
    TimeManager* time = TimeManagerInstance();
    if (time == nullptr)
        return;
    MessageHandlerTable* table = MessageHandlerTableInstance();
    SetColliderTransformMessagesEnabled(false);
    // The rigidbodies' messages go off as well: a smoothed pose is for display and must not be
    // taken for a move of the body. There is no return between here and the lines that turn both
    // back on.
    if (table != nullptr)
        table->SetCanReceive(kClassRigidbody2D, kTransformChanged.messageIndex, false);

    float delta = 0.0f;
    const float t = InterpolationFactor(time->GetCurTime(), time->GetFixedTime(), time->GetFixedDeltaTime(), delta);

    ForEachInRing(m_InterpolationList, [&](Rigidbody2D& rigidbody) {
        if (!BodyLive(rigidbody) || rigidbody.m_Interpolate == kInterpolateNone || !rigidbody.m_PreviousPoseValid ||
            !Box2DAdapter::IsAwake(rigidbody.GetBody()))
            return;
        b2Body* body = rigidbody.GetBody();
        const Pose2D& latest = rigidbody.m_LatestPhysicsPose;
        Pose2D pose;
        if (rigidbody.m_Interpolate == kInterpolateSmooth)
        {
            // Blends between the last two steps and so shows the body up to one step late. With x
            // going from 2 to 3 and t = 0.5, it is drawn at 2.5.
            const Pose2D& previous = rigidbody.m_PreviousPose;
            pose.position = previous.position * (1.0f - t) + latest.position * t;
            pose.rotation = Quaternionf::Slerp(previous.rotation, latest.rotation, t);
        }
        else
        {
            // Projects ahead from the latest pose: x = 3 at a speed of 4 and a delta of 0.01 gives
            // 3.04. While a move is pending the stashed velocity is used instead of the body's
            // current one.
            const Vector2f v =
                rigidbody.m_MovePositionPending ? rigidbody.m_StashedVelocity : Box2DAdapter::GetLinearVelocity(body);
            pose.position = Vector3f(latest.position.x + v.x * delta, latest.position.y + v.y * delta, latest.position.z);
            const float omega = rigidbody.m_MoveRotationPending ? rigidbody.m_StashedAngularVelocity
                                                                : Box2DAdapter::GetAngularVelocity(body);
            if (std::fabs(omega) > 1e-5f)
            {
                const float half = omega * delta * 0.5f;
                pose.rotation = Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half)) * latest.rotation;
            }
            else
                pose.rotation = latest.rotation;
        }
        rigidbody.m_WritingTransform = true;
        if (Transform* transform = TransformOf(rigidbody))
            transform->SetWorldPositionAndRotation(pose.position, pose.rotation);
        // m_LatestPhysicsPose is deliberately not touched, so the next frame starts from the
        // simulated pose and errors do not build up.
        rigidbody.m_SyncedTransformPose = pose;
        rigidbody.m_WritingTransform = false;
    });

    if (table != nullptr)
        table->SetCanReceive(kClassRigidbody2D, kTransformChanged.messageIndex, true);
    SetColliderTransformMessagesEnabled(true);
}

float InterpolationFactor(double now, double lastFixedTime, float fixedStep, float& delta)
{
    // In double: after a day of play both times rounded to float lie on an
    // 8 ms grid, coarser than the step.
    delta = (float)(now - lastFixedTime);
    // With now = 10.03, a last step at 10.02 and a step of 0.02, delta is 0.01 and t is 0.5. A
    // step of zero counts as complete. The clamp applies to the returned factor; delta goes back
    // unclamped.
    const float ratio = fixedStep > 0.0f ? delta / fixedStep : 1.0f;
    return ratio < 0.0f ? 0.0f : std::min(ratio, 1.0f);
}

void Physics2DManager::IgnoreCollision(Collider2D* collider1, Collider2D* collider2, bool ignore)
{
    if (collider1 == nullptr || collider2 == nullptr || collider1 == collider2)
        return;
    // Sorting by instance ID gives both argument orders one key: IDs 7 and 3 are stored as (3, 7)
    // either way.
    if (collider2->GetInstanceID() < collider1->GetInstanceID())
        std::swap(collider1, collider2);
    const std::pair<const Collider2D*, const Collider2D*> key(collider1, collider2);
    // Removing a pair that was not ignored changes nothing and skips the refiltering below.
    if (ignore)
        m_IgnoredPairs.insert(key);
    else if (m_IgnoredPairs.erase(key) == 0)
        return;
    // Every fixture, not only the first: the others would keep colliding.
    collider1->RefilterShapes();
    collider2->RefilterShapes();
}

bool Physics2DManager::GetIgnoreCollision(const Collider2D* collider1, const Collider2D* collider2) const
{
    if (collider1 == nullptr || collider2 == nullptr || collider1 == collider2)
        return false;
    if (collider2->GetInstanceID() < collider1->GetInstanceID())
        std::swap(collider1, collider2);
    return m_IgnoredPairs.count(std::make_pair(collider1, collider2)) != 0;
}

// Pairs are keyed by address and do not keep the colliders alive, so this must run before a
// collider's memory is released. Otherwise a new collider at the same address would inherit its
// ignored pairs.
void Physics2DManager::RemoveIgnoredPairsOf(const Collider2D* collider)
{
    for (auto it = m_IgnoredPairs.begin(); it != m_IgnoredPairs.end();)
        it = (it->first == collider || it->second == collider) ? m_IgnoredPairs.erase(it) : std::next(it);
}

void Physics2DManager::InvalidateColliderContacts(const Collider2D* collider, int state)
{
    Listener().InvalidateCollider(collider, state);
}
void Physics2DManager::RemoveColliderContacts(const Collider2D* collider) { Listener().RemoveCollider(collider); }
void Physics2DManager::RemoveRigidbodyContacts(const Rigidbody2D* rigidbody) { Listener().RemoveRigidbody(rigidbody); }

std::vector<Rigidbody2D*> Physics2DManager::BucketMembers(int depth) const
{
    std::vector<Rigidbody2D*> members;
    // The cast only satisfies ForEachInRing, and the ring is not changed. The depth must lie
    // within 0 to 63, as it is not checked.
    IntrusiveRingLink& head = const_cast<IntrusiveRingLink&>(m_DepthBuckets[depth]);
    ForEachInRing(head, [&](Rigidbody2D& rigidbody) { members.push_back(&rigidbody); });
    return members;
}

std::vector<Rigidbody2D*> Physics2DManager::InterpolationMembers() const
{
    std::vector<Rigidbody2D*> members;
    ForEachInRing(const_cast<IntrusiveRingLink&>(m_InterpolationList),
                  [&](Rigidbody2D& rigidbody) { members.push_back(&rigidbody); });
    return members;
}

bool ContactFilter2DShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    using namespace Box2DAdapter;
    const bool dynamicA = GetBodyKind(FixtureBody(fixtureA)) == kBodyDynamic;
    const bool dynamicB = GetBodyKind(FixtureBody(fixtureB)) == kBodyDynamic;
    // Two bodies that are both not dynamic have no collision to resolve, but the pair still passes
    // if either fixture is a sensor, so triggers can report it.
    if (!dynamicA && !dynamicB && !FixtureIsSensor(fixtureA) && !FixtureIsSensor(fixtureB))
        return false;
    Collider2D* colliderA = static_cast<Collider2D*>(FixtureUserData(fixtureA));
    Collider2D* colliderB = static_cast<Collider2D*>(FixtureUserData(fixtureB));
    // A fixture without a collider has no enabled flag, layer or ignored pair to consult, so it
    // collides with everything that passed the test above.
    if (colliderA == nullptr || colliderB == nullptr)
        return true;
    if (!colliderA->GetEnabled() || !colliderB->GetEnabled())
        return false;
    Qorta::GameObject* objectA = colliderA->GetGameObjectPtr();
    Qorta::GameObject* objectB = colliderB->GetGameObjectPtr();
    Physics2DSettings* settings = Physics2DSettingsInstance();
    if (settings != nullptr && objectA != nullptr && objectB != nullptr &&
        settings->GetIgnoreLayerCollision((int)objectA->GetLayer(), (int)objectB->GetLayer()))
        return false;
    return gState.manager == nullptr || !gState.manager->GetIgnoreCollision(colliderA, colliderB);
}

void CreatePhysics2DWorld()
{
    if (gState.manager != nullptr)
        return;
    // The manager is published first because the contact filter, the hooks and the module
    // interface all reach it through a pointer. A second call returns early above and keeps the
    // existing world.
    gState.manager = new Physics2DManager();
    SetIPhysics2DInstance(gState.manager);
    gState.world = Box2DAdapter::CreateWorld(Vector2f(0.0f, -9.81f), &Listener(), ContactFilter2DShouldCollide);
    Box2DAdapter::SetMassSettingsProvider(FillMassSettings);
    Box2DAdapter::BodySettings ground;
    ground.kind = Box2DAdapter::kBodyStatic;
    gState.groundBody = Box2DAdapter::CreateBody(gState.world, ground);
    Registered<PlayerLoopHooks>().hooks[kHookPhysics2DSimulate] = FixedUpdateHook;
    Registered<PlayerLoopHooks>().hooks[kHookPhysics2DAfterSteps] = InterpolateHook;
}

void DestroyPhysics2DWorld()
{
    // The world goes first, so a callback made during its destruction still finds the manager and
    // the listener. The ground body belongs to the world and needs only its pointer cleared.
    Box2DAdapter::DestroyWorld(gState.world);
    gState.world = nullptr;
    gState.groundBody = nullptr;
    delete gState.manager;
    gState.manager = nullptr;
    Listener().Clear();
    SetIPhysics2DInstance(nullptr);
}

b2World* GetPhysics2DWorld() { return gState.world; }
b2Body* GetPhysics2DGroundBody() { return gState.groundBody; }
Physics2DManager* GetPhysics2DManager() { return gState.manager; }
CollisionListener2D& GetCollisionListener2D() { return Listener(); }
