// Rigidbody2D: the body's life, its settings, the script operations on it,
// the engine's mass rules and how the body follows its transform.
#include "runtime/physics2d/Rigidbody2D.h"

#include "runtime/physics2d/Box2DAdapter.h"
#include "runtime/physics2d/Collider2D.h"
#include "runtime/physics2d/Physics2DRegistrations.h"
#include "runtime/physics2d/Physics2DSettings.h"
#include "runtime/scene/modules/RootMotionPayload.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/time/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Ties a component's stored settings to a body in the physics world. CreateBody builds the body
// from the fields and DestroyBody takes it down with its fixtures and joints; in between, setters
// update the field and then the body if there is one. Poses flow in from the transform through
// OnTransformChanged and from animation through OnAnimatorMove. MovePosition and MoveRotation
// borrow the body's velocity for a move and stash the real one, so velocity, drag and gravity
// setters must respect the two pending flags until a restore puts things back.
const float kDegToRad = 0.017453292f;
const float kRadToDeg = 57.29578f;
const float kLimit = 1000000.0f;

// NaN comes out as low: both comparisons are false, so min passes the NaN on and max keeps low.
// Callers that want another result test for NaN first.
float Clamp(float value, float low, float high) { return std::max(low, std::min(value, high)); }
// The turn about z, in radians, of a rotation about that axis alone. For 90 degrees z and w are
// both 0.7071, atan2 gives pi/4 and the result is pi/2. With both signs flipped the rotation is
// the same but the result is -3pi/2, so compare such angles only after wrapping.
float AngleOf(const Quaternionf& q) { return 2.0f * std::atan2(q.z, q.w); }

// Needs a unit quaternion: the conjugate stands in for the inverse, and any other length would
// scale the vector.
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    const Quaternionf p(v.x, v.y, v.z, 0.0f);
    const Quaternionf r = q * p * Conjugate(q);
    return Vector3f(r.x, r.y, r.z);
}

Transform* TransformOf(const Rigidbody2D& rigidbody)
{
    Qorta::GameObject* gameObject = rigidbody.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
}

bool GameObjectActive(const Rigidbody2D& rigidbody)
{
    Qorta::GameObject* gameObject = rigidbody.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// Every collider on the game object and its active descendants.
void CollectColliders(Transform& transform, std::vector<Collider2D*>& out)
{
    Qorta::GameObject* gameObject = transform.GetGameObjectPtr();
    // An inactive object ends its whole branch, as its children cannot be active either.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // An object can carry several colliders. Disabled ones are gathered too, and the caller has to
    // filter them.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (Collider2D* collider = dynamic_cast<Collider2D*>(gameObject->ComponentAtIndex(i)))
            out.push_back(collider);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.ChildAt(i))
            CollectColliders(*child, out);
}

void OnTransformChangedHandler(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody2D*>(receiver)->OnTransformChanged(data.GetInt());
}

void OnAnimatorMoveHandler(Object* receiver, int, MessageData& data)
{
    // The message carries the payload's address as an integer; zero means there is none to handle.
    if (data.data != 0)
        static_cast<Rigidbody2D*>(receiver)->OnAnimatorMove(*reinterpret_cast<RootMotionPayload*>(data.data));
}
} // namespace

Rigidbody2D::Rigidbody2D(MemoryLabel label, int creationMode) : Qorta::Component(label, creationMode)
{
    // The links sit in lists kept elsewhere, and the owner pointer is the way back from a link to
    // its body.
    m_DepthLink.owner = this;
    m_InterpolationLink.owner = this;
    ResetToDefaults();
}

Rigidbody2D::~Rigidbody2D()
{
    // Without this the lists would keep links inside freed memory.
    m_DepthLink.Unlink();
    m_InterpolationLink.Unlink();
}

// Writes the fields only. A live body keeps its old values until the setters push the new ones, as
// AwakeAfterLoad does.
void Rigidbody2D::ResetToDefaults()
{
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_FixedAngle = false;
    m_IsKinematic = false;
    m_Interpolate = kInterpolateNone;
    // Going by CreateBody, 0 means the body may not sleep, 1 that it starts awake and may sleep,
    // and 2 that it starts asleep.
    m_SleepingMode = 1;
    m_CollisionDetection = 0;
}

void Rigidbody2D::CheckConsistency()
{
    Qorta::Component::CheckConsistency();
    // A value that is not a number keeps no meaning: it takes the default.
    m_Mass = std::isnan(m_Mass) ? 1.0f : Clamp(m_Mass, 1e-4f, kLimit);
    m_LinearDrag = std::isnan(m_LinearDrag) ? 0.0f : Clamp(m_LinearDrag, 0.0f, kLimit);
    m_AngularDrag = std::isnan(m_AngularDrag) ? 0.05f : Clamp(m_AngularDrag, 0.0f, kLimit);
    m_GravityScale = std::isnan(m_GravityScale) ? 1.0f : Clamp(m_GravityScale, -kLimit, kLimit);
    // A mode out of range takes its default instead of the nearest legal value, since the numbers
    // name choices and not amounts.
    if (m_Interpolate >= 3)
        m_Interpolate = kInterpolateNone;
    if (m_SleepingMode >= 3)
        m_SleepingMode = 1;
    if (m_CollisionDetection >= 2)
        m_CollisionDetection = 0;
}

// Serves both the first awake and later changes to the fields. The body is made first, so the
// pushes below and the rebuilt colliders have one to work on.
void Rigidbody2D::AwakeAfterLoad(int mode)
{
    Qorta::Component::AwakeAfterLoad(mode);
    if (GameObjectActive(*this) && m_Body == nullptr)
        CreateBody();
    // True only when bits 1 and 4 are both clear, as with modes 0, 2 and 8. Then the fields may
    // have changed under an existing body, so each goes through its setter, which also limits it
    // again.
    if ((mode & 5) == 0)
    {
        SetMass(m_Mass);
        SetDrag(m_LinearDrag);
        SetAngularDrag(m_AngularDrag);
        SetGravityScale(m_GravityScale);
        SetIsKinematic(m_IsKinematic);
        if (m_Body != nullptr)
        {
            Box2DAdapter::SetFixedRotation(m_Body, m_FixedAngle);
            Box2DAdapter::SetBullet(m_Body, m_CollisionDetection == 1);
        }
        // The old pose may not belong to the new settings, so smoothing must not start from it.
        m_PreviousPoseValid = false;
        SetSleepMode(m_SleepingMode);
    }
    if (mode & 4)
        RecreateCollidersInChildren();
}

void Rigidbody2D::OnDeactivate(int deactivationMode) { DestroyBody(deactivationMode); }

// Can leave m_Body null: with no world, while the world is locked in a step, or when the library
// gives none. This is why the other methods test the pointer first.
void Rigidbody2D::CreateBody()
{
    b2World* world = GetPhysics2DWorld();
    if (m_Body != nullptr || world == nullptr || Box2DAdapter::IsLocked(world))
        return;
    Box2DAdapter::BodySettings settings;
    settings.kind = m_IsKinematic ? Box2DAdapter::kBodyKinematic : Box2DAdapter::kBodyDynamic;
    settings.linearDamping = m_LinearDrag;
    settings.angularDamping = m_AngularDrag;
    settings.allowSleep = m_SleepingMode != 0;
    settings.awake = m_SleepingMode != 2;
    settings.fixedRotation = m_FixedAngle;
    settings.bullet = m_CollisionDetection == 1;
    // Lets code that holds only the library's body find its way back to this component.
    settings.userData = this;
    settings.gravityScale = m_GravityScale;
    Transform* transform = TransformOf(*this);
    // Without an active object and a transform the body keeps the default pose of the settings.
    if (GameObjectActive(*this) && transform != nullptr)
    {
        Vector3f position;
        Quaternionf rotation;
        transform->WorldPositionAndRotation(position, rotation);
        settings.position = Vector2f(position.x, position.y);
        settings.angle = AngleOf(rotation);
        // Remembered so that OnTransformChanged can later tell a real move from a message that
        // repeats this position.
        m_SyncedTransformPose = Pose2D{position, rotation};
    }
    m_Body = Box2DAdapter::CreateBody(world, settings);
    if (m_Body == nullptr)
        return;
    // Runs once the body exists, because the mass rules are applied to a body and not passed in
    // with its settings.
    RecalculateMass();
    m_PreviousPoseValid = false;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->AddRigidbody(*this);
}

// Order matters: colliders leave first, then contacts and joints go, then the body, and last the
// manager's entry. Does nothing when there is no body, so a second call is harmless.
void Rigidbody2D::DestroyBody(int deactivationMode)
{
    if (m_Body == nullptr)
        return;
    // Gathered before anything is changed, since rebuilding a collider alters the fixture list
    // being walked. A polygon collider cut into five pieces owns five fixtures but must be handled
    // once, hence the search for duplicates.
    std::vector<Collider2D*> colliders;
    for (b2Fixture* f = Box2DAdapter::FirstFixture(m_Body); f != nullptr; f = Box2DAdapter::NextFixture(f))
        if (Collider2D* collider = static_cast<Collider2D*>(Box2DAdapter::FixtureUserData(f)))
            if (std::find(colliders.begin(), colliders.end(), collider) == colliders.end())
                colliders.push_back(collider);
    const bool active = GameObjectActive(*this);
    for (Collider2D* collider : colliders)
    {
        // While the object is still active its colliders live on, so they are rebuilt with this
        // body excluded and can attach elsewhere. Otherwise only their shapes go.
        if (active)
            collider->Recreate(false, this);
        else
            collider->DestroyShapes(false);
    }
    Physics2DManager* manager = GetPhysics2DManager();
    if (manager != nullptr)
        manager->RemoveRigidbodyContacts(this);

    void* joints[64];
    // The count returned is the full number, even beyond the 64 places. With 70 joints the first
    // call fills 64, and the vector is then resized to 70 and filled again. Copying first also
    // keeps the loop below clear of the body's own list, which shrinks as joints are destroyed.
    const int jointCount = Box2DAdapter::CollectJointUserData(m_Body, joints, 64);
    std::vector<void*> allJoints(joints, joints + std::min(jointCount, 64));
    if (jointCount > 64)
    {
        allJoints.resize(jointCount);
        Box2DAdapter::CollectJointUserData(m_Body, allJoints.data(), jointCount);
    }
    // Joint code is reached through registered functions, so a build that registers none skips
    // this.
    const Joint2DSlots& slots = Registered<Joint2DSlots>();
    for (void* joint : allJoints)
        if (joint != nullptr && slots.destroyJoint != nullptr)
            slots.destroyJoint(joint, deactivationMode == 2 || deactivationMode == 3);

    // The library destroys joints still attached to a body along with it, which would leave their
    // components holding dead pointers; so they had to go before this.
    Box2DAdapter::DestroyBody(GetPhysics2DWorld(), m_Body);
    m_Body = nullptr;
    if (manager != nullptr)
        manager->RemoveRigidbody(*this);
}

// Passes no excluded body, so the colliders may attach to this one. Disabled colliders are left
// alone.
void Rigidbody2D::RecreateCollidersInChildren()
{
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    std::vector<Collider2D*> colliders;
    CollectColliders(*transform, colliders);
    for (Collider2D* collider : colliders)
        if (collider->GetEnabled())
            collider->Recreate(false, nullptr);
}

// Hands out the values together with their override flags, so the mass rules can tell a value set
// by script from one they should work out.
void Rigidbody2D::FillMassSettings(Box2DAdapter::MassSettings& out) const
{
    out.mass = m_Mass;
    out.centerOverridden = m_CenterOfMassOverridden;
    out.center = m_CenterOfMassOverride;
    out.inertiaOverridden = m_InertiaOverridden;
    out.inertia = m_InertiaOverride;
}

// The rules get the body alone, so the fields must hold their new values before this call, as in
// SetMass, SetCenterOfMass and SetInertia.
void Rigidbody2D::RecalculateMass()
{
    if (m_Body != nullptr)
        Box2DAdapter::ApplyMassRules(m_Body);
}

void Rigidbody2D::SetMass(float mass)
{
    // Zero and negative masses become 0.0001, because a dynamic body has to have some mass to
    // divide by.
    m_Mass = std::isnan(mass) ? 1.0f : Clamp(mass, 1e-4f, kLimit);
    RecalculateMass();
}

Vector2f Rigidbody2D::GetCenterOfMass() const
{
    return m_Body != nullptr ? Box2DAdapter::GetLocalCenter(m_Body) : Vector2f();
}

// Refused without a body, so nothing is remembered for one made later. Once set, the flag keeps
// the override in force through later mass changes.
void Rigidbody2D::SetCenterOfMass(const Vector2f& center)
{
    if (m_Body == nullptr || !std::isfinite(center.x) || !std::isfinite(center.y))
        return;
    m_CenterOfMassOverride = center;
    m_CenterOfMassOverridden = true;
    RecalculateMass();
}

Vector2f Rigidbody2D::GetWorldCenterOfMass() const
{
    return m_Body != nullptr ? Box2DAdapter::GetWorldCenter(m_Body) : Vector2f();
}

// The override reads back as set even where the mass rules do not use it
// (a body with edges only keeps inertia 1).
float Rigidbody2D::GetInertia() const
{
    if (m_Body == nullptr)
        return 0.0f;
    return m_InertiaOverridden ? m_InertiaOverride : Box2DAdapter::GetInertia(m_Body);
}

void Rigidbody2D::SetInertia(float inertia)
{
    if (m_Body == nullptr || std::isnan(inertia))
        return;
    // Infinity ends at the upper limit and zero at 0.0001; NaN was turned away above.
    m_InertiaOverride = Clamp(inertia, 1e-4f, kLimit);
    m_InertiaOverridden = true;
    RecalculateMass();
}

Vector2f Rigidbody2D::GetPosition() const
{
    if (m_Body != nullptr)
        return Box2DAdapter::GetPosition(m_Body);
    // With no body, for instance on an inactive object, the transform still answers.
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return Vector2f();
    const Vector3f p = transform->WorldPosition();
    return Vector2f(p.x, p.y);
}

// A NaN coordinate is refused (clamping would send it to -1e6); infinities
// clamp to the limit.
void Rigidbody2D::SetPosition(const Vector2f& position)
{
    if (m_Body == nullptr || std::isnan(position.x) || std::isnan(position.y))
        return;
    const Vector2f clamped(Clamp(position.x, -kLimit, kLimit), Clamp(position.y, -kLimit, kLimit));
    // Passing the current angle back keeps the rotation, as the library sets both at once.
    Box2DAdapter::SetTransform(m_Body, clamped, Box2DAdapter::GetAngle(m_Body));
    Box2DAdapter::SetAwake(m_Body, true);
    // Ends a pending MovePosition; otherwise the body would go on towards the old target from its
    // new place.
    RestoreAfterMovePosition();
    // Keeps smoothing from sliding the object across the jump.
    m_PreviousPoseValid = false;
}

float Rigidbody2D::GetRotation() const
{
    // The body's angle is not wrapped, so a body that has turned twice reads about 720 degrees.
    if (m_Body != nullptr)
        return Box2DAdapter::GetAngle(m_Body) * kRadToDeg;
    Transform* transform = TransformOf(*this);
    return transform != nullptr ? AngleOf(transform->WorldRotation()) * kRadToDeg : 0.0f;
}

void Rigidbody2D::SetRotation(float degrees)
{
    if (m_Body == nullptr || std::isnan(degrees))
        return;
    Box2DAdapter::SetTransform(m_Body, Box2DAdapter::GetPosition(m_Body), Clamp(degrees, -kLimit, kLimit) * kDegToRad);
    Box2DAdapter::SetAwake(m_Body, true);
    RestoreAfterMoveRotation();
    m_PreviousPoseValid = false;
}

// Moves by velocity instead of teleporting, so the body meets what lies in its way. From x = 1 to
// 1.5 with a step of 0.02 the velocity is 25, which covers the 0.5 in one step. Gravity and
// damping are zeroed because either would make it miss the target.
void Rigidbody2D::MovePosition(const Vector2f& target)
{
    if (m_Body == nullptr || !std::isfinite(target.x) || !std::isfinite(target.y))
        return;
    TimeManager* time = TimeManagerInstance();
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    // Guards the division below; the negated form catches NaN as well.
    if (!(dt > 0.0f))
        return;
    // Stashed on the first call only. A second MovePosition before the restore would otherwise
    // save the first one's borrowed velocity as the real one.
    if (!m_MovePositionPending)
        m_StashedVelocity = Box2DAdapter::GetLinearVelocity(m_Body);
    const Vector2f velocity = (target - Box2DAdapter::GetPosition(m_Body)) / dt;
    Box2DAdapter::SetLinearVelocity(m_Body, velocity);
    if (velocity.x != 0.0f || velocity.y != 0.0f)
        Box2DAdapter::SetAwake(m_Body, true);
    Box2DAdapter::SetGravityScale(m_Body, 0.0f);
    Box2DAdapter::SetLinearDamping(m_Body, 0.0f);
    m_MovePositionPending = true;
}

void Rigidbody2D::MoveRotation(float degrees) { MoveRotationRadians(degrees * kDegToRad); }

void Rigidbody2D::MoveRotationRadians(float radians)
{
    if (m_Body == nullptr || !std::isfinite(radians))
        return;
    TimeManager* time = TimeManagerInstance();
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    if (!(dt > 0.0f))
        return;
    float delta = radians - Box2DAdapter::GetAngle(m_Body);
    // Wraps the difference into -pi to pi, so the body takes the short way round: from 350 to 10
    // degrees the raw -340 becomes +20.
    delta = std::atan2(std::sin(delta), std::cos(delta));
    if (!m_MoveRotationPending)
        m_StashedAngularVelocity = Box2DAdapter::GetAngularVelocity(m_Body);
    Box2DAdapter::SetAngularVelocity(m_Body, delta / dt);
    if (delta != 0.0f)
        Box2DAdapter::SetAwake(m_Body, true);
    // Damping would slow the spin and leave the angle short. Gravity needs no change here, as it
    // does not turn a body about its centre.
    Box2DAdapter::SetAngularDamping(m_Body, 0.0f);
    m_MoveRotationPending = true;
}

// Safe to call at any time: without a pending move it returns at once, and clearing the flag first
// makes a repeat do nothing.
void Rigidbody2D::RestoreAfterMovePosition()
{
    if (!m_MovePositionPending || m_Body == nullptr)
        return;
    m_MovePositionPending = false;
    Box2DAdapter::SetLinearVelocity(m_Body, m_StashedVelocity);
    if (m_StashedVelocity.x != 0.0f || m_StashedVelocity.y != 0.0f)
        Box2DAdapter::SetAwake(m_Body, true);
    // Read from the fields and not from a stash, so a drag or gravity scale set during the move
    // takes effect here.
    Box2DAdapter::SetGravityScale(m_Body, m_GravityScale);
    Box2DAdapter::SetLinearDamping(m_Body, m_LinearDrag);
}

void Rigidbody2D::RestoreAfterMoveRotation()
{
    if (!m_MoveRotationPending || m_Body == nullptr)
        return;
    m_MoveRotationPending = false;
    Box2DAdapter::SetAngularVelocity(m_Body, m_StashedAngularVelocity);
    if (m_StashedAngularVelocity != 0.0f)
        Box2DAdapter::SetAwake(m_Body, true);
    Box2DAdapter::SetAngularDamping(m_Body, m_AngularDrag);
}

void Rigidbody2D::StorePreviousPose()
{
    // Copies the last recorded physics pose and not the body's current one, so call it before that
    // record is updated for the new step.
    m_PreviousPose = m_LatestPhysicsPose;
    m_PreviousPoseValid = true;
}

// Resets the body alone; the transform and the stashed velocities are untouched.
void Rigidbody2D::ResetBodyPose()
{
    if (m_Body == nullptr)
        return;
    Box2DAdapter::SetTransform(m_Body, Vector2f(0.0f, 0.0f), 0.0f);
    Box2DAdapter::SetLinearVelocity(m_Body, Vector2f(0.0f, 0.0f));
    Box2DAdapter::SetAngularVelocity(m_Body, 0.0f);
    UpdateJointsPlayState();
}

void Rigidbody2D::UpdateJointsPlayState()
{
    if (m_Body == nullptr)
        return;
    const Joint2DSlots& slots = Registered<Joint2DSlots>();
    if (slots.reCreate == nullptr)
        return;
    // The first call, with no room given, only counts; the second fills. Working from a copy
    // matters because rebuilding a joint changes the body's joint list.
    std::vector<void*> joints(Box2DAdapter::CollectJointUserData(m_Body, nullptr, 0));
    Box2DAdapter::CollectJointUserData(m_Body, joints.data(), (int)joints.size());
    // Only a player that is not running rebuilds its joints in place.
    for (void* joint : joints)
        if (joint != nullptr)
            slots.reCreate(joint, false);
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr)
        return Vector2f();
    // During a move the body carries the borrowed velocity, so the stash holds the value a script
    // expects.
    return m_MovePositionPending ? m_StashedVelocity : Box2DAdapter::GetLinearVelocity(m_Body);
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (m_Body == nullptr || !std::isfinite(velocity.x) || !std::isfinite(velocity.y))
        return;
    // Setting the body now would spoil the move, so the value waits in the stash and the restore
    // applies it.
    if (m_MovePositionPending)
    {
        m_StashedVelocity = velocity;
        return;
    }
    Box2DAdapter::SetLinearVelocity(m_Body, velocity);
    // A sleeping body ignores its velocity, but a zero velocity is no reason to wake it.
    if (velocity.x != 0.0f || velocity.y != 0.0f)
        Box2DAdapter::SetAwake(m_Body, true);
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr)
        return 0.0f;
    // Both sources are in radians per second; only the result is in degrees.
    return (m_MoveRotationPending ? m_StashedAngularVelocity : Box2DAdapter::GetAngularVelocity(m_Body)) * kRadToDeg;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    if (m_Body == nullptr || !std::isfinite(degreesPerSecond))
        return;
    const float radians = degreesPerSecond * kDegToRad;
    if (m_MoveRotationPending)
    {
        m_StashedAngularVelocity = radians;
        return;
    }
    Box2DAdapter::SetAngularVelocity(m_Body, radians);
    if (radians != 0.0f)
        Box2DAdapter::SetAwake(m_Body, true);
}

void Rigidbody2D::SetDrag(float value)
{
    m_LinearDrag = std::isnan(value) ? 0.0f : Clamp(value, 0.0f, kLimit);
    // During a move the body's damping must stay zero, so only the field changes and
    // RestoreAfterMovePosition brings it to the body.
    if (m_Body != nullptr && !m_MovePositionPending)
        Box2DAdapter::SetLinearDamping(m_Body, m_LinearDrag);
}

void Rigidbody2D::SetAngularDrag(float value)
{
    m_AngularDrag = std::isnan(value) ? 0.05f : Clamp(value, 0.0f, kLimit);
    if (m_Body != nullptr && !m_MoveRotationPending)
        Box2DAdapter::SetAngularDamping(m_Body, m_AngularDrag);
}

void Rigidbody2D::SetGravityScale(float value)
{
    m_GravityScale = std::isnan(value) ? 1.0f : Clamp(value, -kLimit, kLimit);
    // A pending move holds the body's gravity scale at zero, as with drag.
    if (m_Body == nullptr || m_MovePositionPending)
        return;
    Box2DAdapter::SetGravityScale(m_Body, m_GravityScale);
    // A resting body would not notice the changed pull until something woke it.
    if (m_GravityScale != 0.0f)
        Box2DAdapter::SetAwake(m_Body, true);
}

void Rigidbody2D::SetIsKinematic(bool value)
{
    m_IsKinematic = value;
    if (m_Body == nullptr)
        return;
    Box2DAdapter::SetBodyKind(m_Body, value ? Box2DAdapter::kBodyKinematic : Box2DAdapter::kBodyDynamic);
    Box2DAdapter::SetAwake(m_Body, true);
    // A body turned dynamic keeps its velocities; only one turned kinematic is stopped.
    if (!value)
        return;
    // Each velocity stops where it lives: in the stash while its move is
    // pending (the body keeps the move's velocity until the restore), else on
    // the body. Zeroing only the stashes whenever either move was pending
    // left a kinematic body spinning (or drifting) for good.
    if (m_MovePositionPending)
        m_StashedVelocity = Vector2f();
    else
        Box2DAdapter::SetLinearVelocity(m_Body, Vector2f());
    if (m_MoveRotationPending)
        m_StashedAngularVelocity = 0.0f;
    else
        Box2DAdapter::SetAngularVelocity(m_Body, 0.0f);
}

void Rigidbody2D::SetFixedAngle(bool value)
{
    m_FixedAngle = value;
    if (m_Body != nullptr)
        Box2DAdapter::SetFixedRotation(m_Body, value);
}

void Rigidbody2D::SetInterpolation(int value)
{
    // Values outside 0 to 2 turn interpolation off.
    m_Interpolate = (uint8_t)(value >= 0 && value < 3 ? value : 0);
    m_PreviousPoseValid = false;
}

void Rigidbody2D::SetCollisionDetectionMode(int value)
{
    m_CollisionDetection = (uint8_t)(value == 1 ? 1 : 0);
    if (m_Body != nullptr)
        Box2DAdapter::SetBullet(m_Body, value == 1);
}

// On a live body modes 1 and 2 act alike, since starting asleep matters only in CreateBody. Mode 0
// also wakes the body, which could otherwise stay asleep although sleep is now forbidden.
void Rigidbody2D::SetSleepMode(int value)
{
    m_SleepingMode = (uint8_t)(value >= 0 && value < 3 ? value : 1);
    if (m_Body == nullptr)
        return;
    Box2DAdapter::SetSleepingAllowed(m_Body, m_SleepingMode != 0);
    if (m_SleepingMode == 0)
        Box2DAdapter::SetAwake(m_Body, true);
}

bool Rigidbody2D::IsSleeping() const { return m_Body != nullptr && !Box2DAdapter::IsAwake(m_Body); }

void Rigidbody2D::Sleep()
{
    if (m_Body != nullptr)
        Box2DAdapter::PutToSleep(m_Body);
}

void Rigidbody2D::WakeUp()
{
    if (m_Body != nullptr && !Box2DAdapter::IsAwake(m_Body))
        Box2DAdapter::SetAwake(m_Body, true);
}

bool Rigidbody2D::GetSimulated() const { return m_Body != nullptr && Box2DAdapter::IsActive(m_Body); }

// The state is kept on the body and in no field here, so a call without a body is lost.
void Rigidbody2D::SetSimulated(bool value)
{
    if (m_Body != nullptr)
        Box2DAdapter::SetActive(m_Body, value);
}

// Mode 0 acts over the step, any other value at once. On a mass of 2 with a step of 0.02, a force
// of 10 adds 0.1 to the speed, while an impulse of 10 adds 5. Bodies that are not dynamic are left
// out.
void Rigidbody2D::AddForce(const Vector2f& force, int mode)
{
    if (m_Body == nullptr || Box2DAdapter::GetBodyKind(m_Body) != Box2DAdapter::kBodyDynamic)
        return;
    if (mode == 0)
        Box2DAdapter::ApplyForceToCenter(m_Body, force);
    else
        Box2DAdapter::ApplyLinearImpulse(m_Body, force, Box2DAdapter::GetWorldCenter(m_Body));
}

void Rigidbody2D::AddRelativeForce(const Vector2f& force, int mode)
{
    // Turns the force from the body's axes to the world's; AddForce then applies its own tests.
    if (m_Body != nullptr)
        AddForce(Box2DAdapter::GetWorldVector(m_Body, force), mode);
}

void Rigidbody2D::AddForceAtPosition(const Vector2f& force, const Vector2f& position, int mode)
{
    if (m_Body == nullptr || Box2DAdapter::GetBodyKind(m_Body) != Box2DAdapter::kBodyDynamic)
        return;
    // Off the centre of mass this adds spin as well as speed.
    if (mode == 0)
        Box2DAdapter::ApplyForce(m_Body, force, position);
    else
        Box2DAdapter::ApplyLinearImpulse(m_Body, force, position);
}

void Rigidbody2D::AddTorque(float torque, int mode)
{
    if (m_Body == nullptr || Box2DAdapter::GetBodyKind(m_Body) != Box2DAdapter::kBodyDynamic)
        return;
    if (mode == 0)
        Box2DAdapter::ApplyTorque(m_Body, torque);
    else
        Box2DAdapter::ApplyAngularImpulse(m_Body, torque);
}

// World to local; GetRelativePoint goes the other way. The two vector versions apply the rotation
// only, so the body's position does not matter to them.
Vector2f Rigidbody2D::GetPoint(const Vector2f& p) const
{
    return m_Body != nullptr ? Box2DAdapter::GetLocalPoint(m_Body, p) : Vector2f();
}
Vector2f Rigidbody2D::GetRelativePoint(const Vector2f& p) const
{
    return m_Body != nullptr ? Box2DAdapter::GetWorldPoint(m_Body, p) : Vector2f();
}
Vector2f Rigidbody2D::GetVector(const Vector2f& v) const
{
    return m_Body != nullptr ? Box2DAdapter::GetLocalVector(m_Body, v) : Vector2f();
}
Vector2f Rigidbody2D::GetRelativeVector(const Vector2f& v) const
{
    return m_Body != nullptr ? Box2DAdapter::GetWorldVector(m_Body, v) : Vector2f();
}

// Adds the turn to the drift, with r measured from the centre of mass and not the body's origin.
// For v = (1, 0), w = 2 and r = (0, 3) the result is (-5, 0). It reads the body directly, so
// during a move it reports the borrowed velocity, unlike GetVelocity.
Vector2f Rigidbody2D::GetPointVelocity(const Vector2f& worldPoint) const
{
    if (m_Body == nullptr)
        return Vector2f();
    const Vector2f v = Box2DAdapter::GetLinearVelocity(m_Body);
    const float w = Box2DAdapter::GetAngularVelocity(m_Body);
    const Vector2f r = worldPoint - Box2DAdapter::GetWorldCenter(m_Body);
    return Vector2f(v.x - w * r.y, v.y + w * r.x);
}

Vector2f Rigidbody2D::GetRelativePointVelocity(const Vector2f& localPoint) const
{
    return m_Body != nullptr ? GetPointVelocity(Box2DAdapter::GetWorldPoint(m_Body, localPoint)) : Vector2f();
}

// Bit 1 of the mask stands for position and bit 2 for rotation. The body follows whichever
// changed, unless the change came from physics itself.
void Rigidbody2D::OnTransformChanged(int mask)
{
    if (m_Body == nullptr)
        return;
    Physics2DManager* manager = GetPhysics2DManager();
    // No manager counts as messages enabled, so the transform then leads.
    const bool messagesEnabled = manager == nullptr || manager->ColliderTransformMessagesEnabled();
    if (!messagesEnabled)
    {
        // With messages off, this body's own writes to the transform must not come back as moves,
        // and an awake dynamic body keeps the pose the simulation gave it.
        if (m_WritingTransform)
            return;
        if (Box2DAdapter::GetBodyKind(m_Body) == Box2DAdapter::kBodyDynamic && Box2DAdapter::IsAwake(m_Body))
            return;
    }
    if ((mask & 0x20) && manager != nullptr)
        manager->AddRigidbody(*this);

    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    const bool positionBit = (mask & 1) != 0;
    const bool rotationBit = (mask & 2) != 0;
    if (positionBit || rotationBit)
    {
        Vector3f position;
        Quaternionf rotation;
        transform->WorldPositionAndRotation(position, rotation);
        bool teleport = positionBit;
        // With smooth interpolation a position within 0.0001 of the last synced one is not a move.
        // For x synced at 2, a message with 2.00005 leaves the body in place, while 2.001
        // teleports it. Without this, a smoothed object would keep resetting its own body.
        if (positionBit && m_Interpolate == kInterpolateSmooth && m_PreviousPoseValid &&
            std::fabs(position.x - m_SyncedTransformPose.position.x) < 1e-4f &&
            std::fabs(position.y - m_SyncedTransformPose.position.y) < 1e-4f)
            teleport = false;
        m_SyncedTransformPose = Pose2D{position, rotation};
        // The part whose bit is clear comes from the body, so a pure rotation does not drag the
        // body to the transform's position.
        const Vector2f target = positionBit ? Vector2f(position.x, position.y) : Box2DAdapter::GetPosition(m_Body);
        const float angle = rotationBit ? AngleOf(rotation) : Box2DAdapter::GetAngle(m_Body);
        if (rotationBit || teleport)
        {
            Box2DAdapter::SetTransform(m_Body, target, angle);
            Box2DAdapter::SetAwake(m_Body, true);
            // Recorded as the latest physics pose, so the next StorePreviousPose starts from here
            // and not from before the jump.
            m_LatestPhysicsPose = Pose2D{position, rotation};
        }
        if (messagesEnabled)
        {
            if (teleport)
                m_PreviousPoseValid = false;
            // An outside change overrules a pending move of the same kind; the other kind goes on.
            if (positionBit)
                RestoreAfterMovePosition();
            if (rotationBit)
                RestoreAfterMoveRotation();
        }
    }
    if (mask & (1 | 2 | 8))
        UpdateJointsPlayState();
}

// Applies animated motion to the body. A kinematic body is placed directly; a dynamic one gets
// velocities, so that collisions still count. The handled mark keeps the motion from being applied
// twice.
void Rigidbody2D::OnAnimatorMove(RootMotionPayload& payload)
{
    if (m_Body == nullptr || payload.handled)
        return;
    const float angle = AngleOf(payload.rotation);
    if (Box2DAdapter::GetBodyKind(m_Body) == Box2DAdapter::kBodyKinematic)
    {
        const Vector2f position = Box2DAdapter::GetPosition(m_Body);
        // The position is a step added to the current one, whereas the angle is absolute and
        // replaces the body's.
        Box2DAdapter::SetTransform(
            m_Body, Vector2f(position.x + payload.positionDelta.x, position.y + payload.positionDelta.y), angle);
    }
    else
    {
        Transform* transform = TransformOf(*this);
        const Quaternionf q = transform != nullptr ? transform->WorldRotation() : Quaternionf::Identity();
        // During a move the stash has the body's real speed, and the blend below needs that one.
        const Vector2f v = m_MovePositionPending ? m_StashedVelocity : Box2DAdapter::GetLinearVelocity(m_Body);
        TimeManager* time = TimeManagerInstance();
        // Turns this frame's displacement into a speed. Without a time manager it is zero, and so
        // is the animated part.
        const float k = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
        const Quaternionf inverse = Conjugate(q);
        // Both velocities go into the object's own axes, so that the blend works on its up
        // direction even when it is tilted.
        const Vector3f a = Rotate(inverse, payload.positionDelta * k);
        const Vector3f b = Rotate(inverse, Vector3f(v.x, v.y, 0.0f));
        const float w = payload.weight;
        // Sideways motion comes from the animation alone, and only the up part is blended. With
        // weight 0.25, a body speed of -4 and an animated 2 give -1 + 1.5 = 0.5. Weight 1 leaves
        // falling to physics.
        const Vector3f local(a.x, w * b.y + (1.0f - w) * a.y, a.z);
        const Vector3f world = Rotate(q, local);
        const Vector2f velocity(world.x, world.y);
        Box2DAdapter::SetLinearVelocity(m_Body, velocity);
        if (velocity.x != 0.0f || velocity.y != 0.0f)
            Box2DAdapter::SetAwake(m_Body, true);
        if (m_GravityScale > 0.0f)
        {
            Physics2DSettings* settings = Physics2DSettingsInstance();
            const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, -9.81f);
            // Cancels the share of gravity that the animation replaces. With weight 0.25, mass 2,
            // scale 1 and gravity -9.81 the force is 14.715 upwards, three quarters of the weight.
            // At weight 1 it is zero.
            AddForce(gravity * (-(1.0f - w) * m_Mass * m_GravityScale), 0);
        }
        // Turns by angular velocity, so the angle is reached in the coming step, and the real spin
        // is stashed as for a scripted MoveRotation.
        MoveRotationRadians(angle);
    }
    Box2DAdapter::SetAwake(m_Body, true);
    payload.handled = 1;
}

Object* Rigidbody2D::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<Rigidbody2D>(label, creationMode);
}

void Rigidbody2D::RegisterClass()
{
    RegisterClassWithBase(kClassRigidbody2D, kClassComponent, Qorta::Component::RegisterClass, "Rigidbody2D",
                          sizeof(Rigidbody2D), Factory, false);
}

static void InitializeRigidbody2DClass()
{
    // The handlers cast the receiver to Rigidbody2D unchecked, so they may be registered only for
    // this class. The parameter kind has to match what each handler reads from the message.
    RegisterMessageHandler(kClassRigidbody2D, kTransformChanged, OnTransformChangedHandler, kMessageParameterInt);
    RegisterMessageHandler(kClassRigidbody2D, kAnimatorMoveBuiltin, OnAnimatorMoveHandler,
                           kMessageParameterAnimatorRootMotion);
}

void RegisterClass_Rigidbody2D()
{
    // The initialise callback is what connects the two handlers; without it the body would follow
    // neither its transform nor the animation.
    RegisterClassCallbacks(kClassRigidbody2D, Rigidbody2D::RegisterClass, InitializeRigidbody2DClass, nullptr,
                           nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Rigidbody2D)
