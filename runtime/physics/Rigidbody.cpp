// Rigidbody: the actor's life between the two scenes, the stored settings and
// how they reach the actor, forces, kinematic targets, the interpolation node
// and the depth bucket that orders the write-back.
#include "runtime/physics/Rigidbody.h"

#include "platform/physics/PhysicsKit.h"
#include "runtime/core/log/Log.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scene/modules/RootMotionPayload.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/time/TimeManager.h"

#include <algorithm>
#include <cmath>

// The header's extern declaration gives this const pointer external linkage; without that
// declaration in view it would be private to this translation unit.
const char* const kInertiaTensorError = "Inertia tensor must be larger then zero in all coordinates.";

namespace
{
// Lower bound that keeps a stored mass above zero: SetMass(0) stores 1e-7.
const float kMinMass = 1e-7f;
// The kit refuses heavier bodies; a field above it would disagree with the
// mass the actor keeps.
const float kMaxMass = qphys::kMaxBodyMass;
const float kWakeCounter = 0.4f;
// Finite length used when a caller asks for an infinite sweep. Multiplying a direction by infinity
// would turn its zero components into NaN.
const float kSweepInfinity = 1e6f;
const int kRaycastColliderClass = 140;
// The deactivation that precedes destroying the whole hierarchy: the actor is
// released by the destructor instead of moving scenes (and its colliders go
// too, so none is re-created).
const int kDeactivateToDestroyHierarchy = 3;

Transform* BodyTransform(const Rigidbody& body)
{
    Qorta::GameObject* gameObject = body.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
}

// Computes q * v * conjugate(q), which is a pure rotation only for a unit quaternion; any other
// would also scale the vector. Passing Conjugate(q) rotates the opposite way, which
// OnAnimatorMoveBuiltin uses to enter the body's frame.
Vector3f RotateVector(const Quaternionf& q, const Vector3f& v)
{
    const Quaternionf r = q * Quaternionf(v.x, v.y, v.z, 0.0f) * Conjugate(q);
    return Vector3f(r.x, r.y, r.z);
}

// One list shared by every body, so a SweepTestAll on another body also overwrites the result a
// caller still holds. The static keeps its capacity between calls.
std::vector<RaycastHit>& SweepAllHits()
{
    static std::vector<RaycastHit> hits;
    return hits;
}

void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->OnTransformChanged(data.GetInt());
}

// A message without a record is ignored. The casts rely on InitializeClass registering this
// handler for Rigidbody receivers with the root-motion parameter type.
void HandleAnimatorMove(Object* receiver, int, MessageData& data)
{
    if (RootMotionPayload* record = reinterpret_cast<RootMotionPayload*>(data.data))
        static_cast<Rigidbody*>(receiver)->OnAnimatorMoveBuiltin(*record);
}

bool Finite(float v) { return std::isfinite(v); }
} // namespace

// Finiteness is tested before the clamp because std::clamp lets NaN through: both of its
// comparisons are false. The test also sends an infinite mass to 1 instead of to the upper bound.
void SanitizeStoredRigidbody(Rigidbody& body)
{
    if (!Finite(body.m_Mass))
        body.m_Mass = 1.0f;
    body.m_Mass = std::clamp(body.m_Mass, kMinMass, kMaxMass);
    if (!Finite(body.m_Drag))
        body.m_Drag = 0.0f;
    if (!Finite(body.m_AngularDrag))
        body.m_AngularDrag = 0.05f;
}

// The link carries its owner so that code walking a depth bucket can get from the link back to the
// body.
Rigidbody::Rigidbody(MemoryLabel label, int creationMode) : Qorta::Component(label, creationMode)
{
    m_DepthLink.owner = this;
}

// ReleaseActor also frees the interpolation node: with the actor gone, UpdateInterpolationNode
// takes its removal path. Colliders are not rebuilt, since the body they would look for is going
// away.
Rigidbody::~Rigidbody()
{
    ReleaseActor(false);
    m_DepthLink.Unlink();
}

void Rigidbody::CheckConsistency()
{
    Qorta::Component::CheckConsistency();
    m_Mass = std::clamp(m_Mass, kMinMass, kMaxMass);
}

// The interpolation mode is written straight to the field; its node goes later, when
// SetIsKinematic calls UpdateInterpolationNode. The other defaults pass through setters that write
// to the actor, so they need one.
void Rigidbody::ResetToDefaults()
{
    Qorta::Component::ResetToDefaults();
    m_Interpolate = kRigidbodyInterpolateNone;
    if (m_Actor == nullptr)
        return;
    SetMass(1.0f);
    SetAngularDrag(0.05f);
    SetDrag(0.0f);
    SetConstraints(0);
    SetIsKinematic(false);
    SetUseGravity(true);
    SetCollisionDetectionMode(0);
}

// ---- the actor

void Rigidbody::CreateActor(bool active)
{
    qphys::Scene* wanted = active ? PhysicsSceneInstance() : InactiveBodiesSceneInstance();
    if (wanted == nullptr)
        return;
    // Already in the wanted scene: the actor is kept as it is, with its velocity and shapes.
    // Stored values changed since its creation do not reach it here, which is why AwakeAfterLoad
    // may follow with ApplyStoredValuesToActor.
    if (m_Actor != nullptr && &m_Actor->getScene() == wanted)
        return;
    qphys::BodyDesc body;
    qphys::Pose pose;
    if (m_Actor != nullptr)
    {
        // Body state and pose must be read before ReleaseActor destroys the actor. They then seed
        // the new one, so a body moved to the inactive scene and back resumes with its saved state
        // and not with the stored fields.
        m_Actor->saveBodyToDesc(body);
        pose = m_Actor->getGlobalPose();
        ReleaseActor(true);
    }
    else
    {
        SanitizeStoredRigidbody(*this);
        body.mass = m_Mass;
        body.linearDamping = m_Drag;
        body.angularDamping = m_AngularDrag;
        // The gravity flag is inverted: the kit flag is raised when m_UseGravity is false.
        // Constraint bits have the same values as the kit's freeze flags, so they are masked and
        // merged without translation.
        body.flags = qphys::kBodyDefaultFlags | (m_UseGravity ? 0u : (uint32_t)qphys::kBodyDisableGravity) |
                     (m_IsKinematic ? (uint32_t)qphys::kBodyKinematic : 0u) |
                     ((uint32_t)m_Constraints & qphys::kBodyFrozenMask);
        const PhysicsManager* manager = GetPhysicsManager();
        body.solverIterationCount = (uint32_t)(manager != nullptr ? manager->GetSolverIterationCount() : 6);
        if (Transform* transform = BodyTransform(*this))
        {
            pose.p = ToKit(transform->WorldPosition());
            pose.q = ToKit(transform->WorldRotation());
        }
    }
    qphys::ActorDesc desc;
    desc.globalPose = pose;
    // The descriptor only points at the local body description, which therefore has to stay alive
    // until createActor returns.
    desc.body = &body;
    desc.userData = this;
    m_Actor = wanted->createActor(desc);
    m_InMainScene = active && m_Actor != nullptr;
    if (m_Actor == nullptr)
        return;
    // A new actor has no group yet, so the current mask is replayed to set it and to refresh
    // m_VelocityChangeAsked. An actor in the inactive scene skips this.
    if (m_InMainScene && GetGameObjectPtr() != nullptr)
        OnGameObjectMaskChanged(GetGameObject().GetMessageMask());
    // ReleaseActor dropped the node during a move between scenes; this brings it back if the body
    // is now in the main scene. The depth bucket is not restored here: AwakeAfterLoad does that
    // through UpdateDepthBucket.
    UpdateInterpolationNode();
}

// Takes the shapes off, destroys the actor, then optionally lets the active colliders build shapes
// elsewhere. It also works with no actor, when it just clears the interpolation node, the bucket
// link and the scene flag.
void Rigidbody::ReleaseActor(bool recreateColliders)
{
    if (m_Actor != nullptr)
    {
        // The colliders are gathered first because ReleaseShape changes the actor's shape list,
        // and removing entries while indexing it would skip some.
        std::vector<Collider*> colliders;
        for (uint32_t i = 0; i < m_Actor->getNbShapes(); ++i)
            if (Collider* collider = static_cast<Collider*>(m_Actor->getShapes()[i]->userData))
                colliders.push_back(collider);
        for (Collider* collider : colliders)
            collider->ReleaseShape();
        // The member is cleared before the actor is released, so anything that asks this body for
        // its actor from here on finds none and not a dying one.
        qphys::Actor* actor = m_Actor;
        m_Actor = nullptr;
        m_InMainScene = false;
        actor->getScene().releaseActor(*actor);
        if (recreateColliders)
            for (Collider* collider : colliders)
                if (collider->IsActiveAndEnabled())
                    collider->CreateShapeIgnoring(this);
    }
    m_InMainScene = false;
    UpdateInterpolationNode();
    m_AppliedCollisionDetection = m_CollisionDetection;
    m_DepthLink.Unlink();
}

// Puts the actor where the transform is. A kinematic actor also gets the same pose as its move
// target; an older target left in place could carry it away at the next step.
void Rigidbody::SyncActorPose()
{
    Transform* transform = BodyTransform(*this);
    if (m_Actor == nullptr || transform == nullptr)
        return;
    qphys::Pose pose;
    pose.p = ToKit(transform->WorldPosition());
    pose.q = ToKit(transform->WorldRotation());
    m_Actor->setGlobalPose(pose);
    if (m_Actor->isKinematic())
    {
        m_Actor->moveGlobalPose(pose);
        m_TransformDriven = true;
    }
}

// Derives mass, centre and inertia from the shapes for as long as m_AutomaticMass holds. Setting
// the centre of mass, the inertia tensor or its rotation by hand ends that, and these values are
// then left alone.
void Rigidbody::UpdateMassDistribution()
{
    if (!m_AutomaticMass || m_Actor == nullptr)
        return;
    // One shape with mass is enough. Triggers and colliders of class kRaycastColliderClass do not
    // count; a shape with no collider behind it does.
    bool massShape = false;
    for (uint32_t i = 0; i < m_Actor->getNbShapes() && !massShape; ++i)
    {
        const qphys::Shape* shape = m_Actor->getShapes()[i];
        const Object* collider = static_cast<const Object*>(shape->userData);
        massShape = !shape->isTrigger() &&
                    (collider == nullptr || collider->DynamicClassID() != kRaycastColliderClass);
    }
    // The zero density makes the given total mass decide. SetDensity makes the opposite call, with
    // a density and a zero mass.
    if (massShape)
        m_Actor->updateMassFromShapes(0.0f, m_Mass);
    else
    {
        // With no shape to derive from, including a body with no shapes at all, the mass is set
        // directly, the centre goes to the actor's origin and the inertia becomes one on each
        // axis.
        m_Actor->setMass(m_Mass);
        m_Actor->setCMassOffsetLocalPosition(qphys::Vec3{});
        m_Actor->setMassSpaceInertiaTensor(qphys::Vec3{1.0f, 1.0f, 1.0f});
    }
}

// Makes the node match the mode and the scene, and can be called repeatedly. A node exists only
// while interpolation is on and the actor is in the main scene.
void Rigidbody::UpdateInterpolationNode()
{
    PhysicsManager* manager = GetPhysicsManager();
    if (m_Interpolate == kRigidbodyInterpolateNone || !IsInMainScene() || manager == nullptr)
    {
        // The node leaves the manager's ring before it is deleted; otherwise its neighbours would
        // keep pointers to freed memory.
        if (m_InterpolationNode != nullptr)
            m_InterpolationNode->Unlink();
        delete m_InterpolationNode;
        m_InterpolationNode = nullptr;
        return;
    }
    // An existing node is kept, so the pose it recorded before the last step survives repeated
    // calls. A new one starts with poseReset set, as it has no earlier pose to smooth from.
    if (m_InterpolationNode != nullptr)
        return;
    m_InterpolationNode = new InterpolationNode();
    m_InterpolationNode->owner = this;
    manager->AddInterpolationNode(*m_InterpolationNode);
}

// Files the body under its transform's current depth. Unlinking first makes a repeated call a move
// instead of a double entry, and leaves a body outside the main scene in no bucket. The depth is
// read once, so a change of parent needs another call.
void Rigidbody::UpdateDepthBucket()
{
    m_DepthLink.Unlink();
    PhysicsManager* manager = GetPhysicsManager();
    Transform* transform = BodyTransform(*this);
    if (IsInMainScene() && manager != nullptr)
        manager->AddToDepthBucket(transform != nullptr ? transform->HierarchyDepth() : 0, m_DepthLink);
}

void Rigidbody::MarkPoseReset()
{
    if (m_InterpolationNode != nullptr)
        m_InterpolationNode->poseReset = true;
}

// The lowest mask bit wins over the second: mask 0x23 gives group 2 and 0x22 gives group 1, both
// with the velocity-change bit set, while 0x20 alone gives group 0. That bit is recorded even when
// there is no actor.
void Rigidbody::OnGameObjectMaskChanged(uint32_t mask)
{
    m_VelocityChangeAsked = (mask & kVelocityChangeMaskBit) != 0;
    if (m_Actor == nullptr)
        return;
    uint16_t group = 0;
    if ((mask & 1) != 0)
        group = 2;
    else if ((mask & 2) != 0)
        group = 1;
    m_Actor->setGroup(group);
}

// Requires an actor. SetIsKinematic clears m_TransformDriven, so in AwakeAfterLoad this has to run
// before SyncActorPose, which sets the flag again for a kinematic body.
void Rigidbody::ApplyStoredValuesToActor()
{
    SetIsKinematic(m_IsKinematic);
    SetMass(m_Mass);
    m_Actor->setLinearDamping(m_Drag);
    m_Actor->setAngularDamping(m_AngularDrag);
    SetUseGravity(m_UseGravity);
    SetCollisionDetectionMode(m_CollisionDetection);
    SetConstraints(m_Constraints);
}

void Rigidbody::AwakeAfterLoad(int mode)
{
    Qorta::Component::AwakeAfterLoad(mode);
    // Loading runs no consistency check: stored values the kit refuses are
    // mended here, before any actor sees them.
    SanitizeStoredRigidbody(*this);
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    CreateActor(active);
    if (m_Actor == nullptr)
        return;
    // Outside a load from disk the actor may be an older one that CreateActor kept, so the fields
    // are pushed onto it.
    if ((mode & kDidLoadFromDisk) == 0)
        ApplyStoredValuesToActor();
    UpdateInterpolationNode();
    if (active)
        SyncActorPose();
    if (!m_Actor->isKinematic())
        m_TransformDriven = false;
    // On activation the colliders below this transform are asked to rebuild, so that their shapes
    // can move onto the actor that now exists.
    if ((mode & kActivateAwakeFromLoad) != 0 && gameObject != nullptr)
        if (Transform* transform = gameObject->FindTransformComponent())
        {
            MessageData none;
            transform->SendMessageToHierarchy(kForceRecreateCollider, none);
        }
    UpdateDepthBucket();
}

// The actor moves to the inactive scene with its state kept, ready for CreateActor(true). In the
// destroy-hierarchy mode it stays until the destructor.
void Rigidbody::OnDeactivate(int deactivationMode)
{
    Qorta::Component::OnDeactivate(deactivationMode);
    if (deactivationMode != kDeactivateToDestroyHierarchy)
        CreateActor(false);
    // CreateActor(false) can return early, and the destroy-hierarchy mode skips it, so the bucket
    // link is removed here in every case.
    m_DepthLink.Unlink();
}

void Rigidbody::OnTransformChanged(int mask)
{
    if (m_Actor == nullptr)
        return;
    // The manager is looked up only for the question it answers: a moved
    // kinematic body (a panel, every frame) never asks it.
    const bool kinematic = m_Actor->isKinematic();
    // An awake dynamic body ignores transform changes while the manager has collider transform
    // messages turned off. A sleeping one still takes them.
    if (!kinematic && !m_Actor->isSleeping())
    {
        const PhysicsManager* manager = GetPhysicsManager();
        if (manager != nullptr && !manager->ColliderTransformMessagesEnabled())
            return;
    }
    Transform* transform = BodyTransform(*this);
    if (transform == nullptr)
        return;
    // Bit 1 asks for position and bit 2 for rotation; both together, or bit 8 alone, ask for the
    // full pose. Mask 2 reads only the rotation, and mask 4 leaves at the check below.
    const bool full = ((mask & 3) == 3) || (mask & 8) != 0;
    const bool rotation = full || (mask & 2) != 0;
    const bool position = full || (mask & 1) != 0;
    if (!rotation && !position)
        return;
    // Only what the change asks the actor for: a moved panel never has its
    // world rotation worked out.
    qphys::Pose pose;
    if (position)
        pose.p = ToKit(transform->WorldPosition());
    if (rotation)
        pose.q = ToKit(transform->WorldRotation());
    if (!kinematic)
    {
        if (full)
            m_Actor->setGlobalPose(pose);
        else if (rotation)
            m_Actor->setGlobalOrientationQuat(pose.q);
        else
            m_Actor->setGlobalPosition(pose.p);
        // The body was teleported, so smoothing from its previous pose would draw it sliding
        // across the gap.
        MarkPoseReset();
        return;
    }
    // Without bit 16 the actor jumps to the new pose at once. With it the actor stays put and only
    // the target below is set, so the next step carries it there.
    if ((mask & 16) == 0)
    {
        if (full)
            m_Actor->setGlobalPose(pose);
        else if (rotation)
            m_Actor->setGlobalOrientationQuat(pose.q);
        else
            m_Actor->setGlobalPosition(pose.p);
    }
    if (full)
        m_Actor->moveGlobalPose(pose);
    else if (rotation)
        m_Actor->moveGlobalOrientationQuat(pose.q);
    else
        m_Actor->moveGlobalPosition(pose.p);
    // Records that the current target came from the transform. SetPosition, MovePosition and their
    // rotation counterparts clear the flag, since their target comes from a caller.
    m_TransformDriven = true;
}

// Applies root motion unless another receiver has already marked the record handled, then marks it
// itself. A kinematic body is placed directly; a dynamic one is given a velocity, so that
// collisions still act on its motion.
void Rigidbody::OnAnimatorMoveBuiltin(RootMotionPayload& record)
{
    if (m_Actor == nullptr || record.handled != 0)
        return;
    if (m_Actor->isKinematic())
    {
        SetPosition(FromKit(m_Actor->getGlobalPose().p) + record.positionDelta);
        SetRotation(record.rotation);
    }
    else
    {
        const TimeManager* time = TimeManagerInstance();
        const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
        const Quaternionf rotation = FromKit(m_Actor->getGlobalPose().q);
        // The step's displacement becomes a velocity through the inverse time step, then enters
        // the body's frame so that its own up axis can be treated apart. Without a time manager
        // the factor is zero and the animation adds no speed.
        const Vector3f animation = RotateVector(Conjugate(rotation), record.positionDelta * inverseDelta);
        const Vector3f current = RotateVector(Conjugate(rotation), FromKit(m_Actor->getLinearVelocity()));
        const float w = record.weight;
        // Sideways and forward speed come from the animation alone; the vertical speed is blended
        // by the weight. With w = 0.25, a current -4 and an animated 2, the result is -1 + 1.5 =
        // 0.5. At w = 1 the body's own fall is kept whole.
        const Vector3f local(animation.x, w * current.y + (1.0f - w) * animation.y, animation.z);
        m_Actor->setLinearVelocity(ToKit(RotateVector(rotation, local)));
        if (!m_Actor->readBodyFlag(qphys::kBodyDisableGravity))
        {
            const PhysicsManager* manager = GetPhysicsManager();
            const Vector3f gravity = manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
            m_Actor->addForce(ToKit(gravity * -(1.0f - w)), qphys::kForce);
        }
        MoveRotation(record.rotation);
    }
    record.handled = 1;
}

// ---- properties

Vector3f Rigidbody::GetVelocity() const { return FromKit(m_Actor->getLinearVelocity()); }
// Works through m_Actor without a check, as most accessors below do: they may be called only once
// CreateActor has produced an actor.
void Rigidbody::SetVelocity(const Vector3f& velocity) { m_Actor->setLinearVelocity(ToKit(velocity)); }
Vector3f Rigidbody::GetAngularVelocity() const { return FromKit(m_Actor->getAngularVelocity()); }
void Rigidbody::SetAngularVelocity(const Vector3f& velocity) { m_Actor->setAngularVelocity(ToKit(velocity)); }
// Read from the actor, not from m_Drag: the field is there for serialization and for building the
// next actor.
float Rigidbody::GetDrag() const { return m_Actor->getLinearDamping(); }

void Rigidbody::SetDrag(float drag)
{
    // The kit refuses a damping that is not finite and positive: the field
    // keeps the value the actor still holds.
    m_Actor->setLinearDamping(drag);
    if (Finite(drag) && drag >= 0.0f)
        m_Drag = drag;
}

float Rigidbody::GetAngularDrag() const { return m_Actor->getAngularDamping(); }

void Rigidbody::SetAngularDrag(float drag)
{
    m_Actor->setAngularDamping(drag);
    if (Finite(drag) && drag >= 0.0f)
        m_AngularDrag = drag;
}

float Rigidbody::GetMass() const { return m_Actor->getMass(); }

void Rigidbody::SetMass(float mass)
{
    // The field stays within 1e-7..1e20 as the consistency check keeps it
    // (the kit takes no heavier body); a mass that is not a number (or
    // infinite) is refused by the kit and the field keeps the mass the actor
    // still has, which later colliders share.
    if (!Finite(mass))
    {
        m_Actor->setMass(mass);
        return;
    }
    m_Mass = std::clamp(mass, kMinMass, kMaxMass);
    mass = m_Mass;
    // With automatic distribution the centre and inertia are recomputed along with the mass.
    // Setting the mass alone would leave an inertia that belongs to the old value.
    if (m_AutomaticMass)
        UpdateMassDistribution();
    else
        m_Actor->setMass(mass);
}

bool Rigidbody::GetUseGravity() const { return !m_Actor->readBodyFlag(qphys::kBodyDisableGravity); }

void Rigidbody::SetUseGravity(bool use)
{
    m_UseGravity = use;
    if (use)
    {
        m_Actor->clearBodyFlag(qphys::kBodyDisableGravity);
        // A sleeping body is not simulated, so without the wake it would hang in place after
        // gravity is turned on.
        m_Actor->wakeUp(kWakeCounter);
    }
    else
        m_Actor->raiseBodyFlag(qphys::kBodyDisableGravity);
}

bool Rigidbody::GetIsKinematic() const { return m_Actor->readBodyFlag(qphys::kBodyKinematic); }

void Rigidbody::SetIsKinematic(bool kinematic)
{
    if (kinematic)
        m_Actor->raiseBodyFlag(qphys::kBodyKinematic);
    else
        m_Actor->clearBodyFlag(qphys::kBodyKinematic);
    m_IsKinematic = kinematic;
    UpdateInterpolationNode();
    m_TransformDriven = false;
}

// Rebuilds the mask from the actor by testing the six bits 2, 4, 8, 16, 32 and 64, which together
// make kConstraintsMask (0x7E).
int Rigidbody::GetConstraints() const
{
    int constraints = 0;
    for (uint32_t bit = 2; bit <= 64; bit <<= 1)
        if (m_Actor->readBodyFlag(bit))
            constraints |= (int)bit;
    return constraints;
}

void Rigidbody::SetConstraints(int constraints)
{
    const int current = GetConstraints();
    // Wakes the body only when an axis is freed, since it may now have to move. Going from 0x70 to
    // 0x30 frees bit 0x40 and wakes it; going from 0x30 to 0x70 does not. The old bits have to be
    // read before they are cleared below.
    if ((current & ~constraints & kConstraintsMask) != 0)
        m_Actor->wakeUp(kWakeCounter);
    m_Actor->clearBodyFlag(qphys::kBodyFrozenMask);
    m_Actor->raiseBodyFlag((uint32_t)(constraints & kConstraintsMask));
    m_Constraints = constraints & kConstraintsMask;
}

// True only when all three rotation bits are set; one or two frozen axes give false.
bool Rigidbody::GetFreezeRotation() const { return (GetConstraints() & kFreezeRotationMask) == kFreezeRotationMask; }

// Touches the rotation bits alone: 0x02 becomes 0x72 when frozen, and 0x72 returns to 0x02 when
// released.
void Rigidbody::SetFreezeRotation(bool freeze)
{
    const int constraints = GetConstraints();
    SetConstraints(freeze ? (constraints | kFreezeRotationMask) : (constraints & ~kFreezeRotationMask));
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    // Compared with the applied mode, not the stored one. ApplyStoredValuesToActor passes the
    // stored field itself, and comparing against that would make the call do nothing.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    if (m_Actor == nullptr)
        return;
    // Copied out first because RecreateShape alters the actor's shape list. Both mode fields are
    // already updated, so a collider that asks this body while rebuilding gets the new mode.
    std::vector<Collider*> colliders;
    for (uint32_t i = 0; i < m_Actor->getNbShapes(); ++i)
        if (Collider* collider = static_cast<Collider*>(m_Actor->getShapes()[i]->userData))
            colliders.push_back(collider);
    for (Collider* collider : colliders)
        collider->RecreateShape();
}

void Rigidbody::SetInterpolation(int mode)
{
    m_Interpolate = (uint8_t)mode;
    UpdateInterpolationNode();
}

Vector3f Rigidbody::GetCenterOfMass() const { return FromKit(m_Actor->getCMassLocalPose().p); }

void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    // Ends automatic distribution so that a later SetMass or shape change does not overwrite the
    // chosen centre. Nothing in this class turns it back on.
    m_AutomaticMass = false;
    m_Actor->setCMassOffsetLocalPosition(ToKit(center));
}

Vector3f Rigidbody::GetWorldCenterOfMass() const { return FromKit(m_Actor->getCMassGlobalPosition()); }
Quaternionf Rigidbody::GetInertiaTensorRotation() const { return FromKit(m_Actor->getCMassLocalPose().q); }

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_AutomaticMass = false;
    m_Actor->setCMassOffsetLocalOrientation(ToKit(rotation));
}

Vector3f Rigidbody::GetInertiaTensor() const { return FromKit(m_Actor->getMassSpaceInertiaTensor()); }

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    m_AutomaticMass = false;
    // The threshold is 2^-23, about 1.19e-7. The comparisons are strict, so a zero, negative or
    // NaN component fails, and the error is logged with this object's id while the actor keeps its
    // tensor.
    const float epsilon = 1.0f / (float)(1 << 23);
    if (tensor.x > epsilon && tensor.y > epsilon && tensor.z > epsilon)
        m_Actor->setMassSpaceInertiaTensor(ToKit(tensor));
    else
        LogString(kLogModeError, kInertiaTensorError, GetInstanceID());
}

// The kit flag means the opposite, hence the negation. A body without an actor reports true, the
// state in which the flag is not raised.
bool Rigidbody::GetDetectCollisions() const
{
    return m_Actor == nullptr || !m_Actor->readActorFlag(qphys::kActorDisableCollision);
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (m_Actor == nullptr)
        return;
    if (detect)
        m_Actor->clearActorFlag(qphys::kActorDisableCollision);
    else
        m_Actor->raiseActorFlag(qphys::kActorDisableCollision);
}

bool Rigidbody::GetUseConeFriction() const
{
    return m_Actor == nullptr || !m_Actor->readActorFlag(qphys::kActorNoConeFriction);
}

void Rigidbody::SetUseConeFriction(bool use)
{
    if (m_Actor == nullptr)
        return;
    if (use)
        m_Actor->clearActorFlag(qphys::kActorNoConeFriction);
    else
        m_Actor->raiseActorFlag(qphys::kActorNoConeFriction);
}

Vector3f Rigidbody::GetPosition() const { return FromKit(m_Actor->getGlobalPose().p); }
Quaternionf Rigidbody::GetRotation() const { return FromKit(m_Actor->getGlobalPose().q); }

// Teleports the body. For a kinematic one the target is set as well, or the next step could take
// it back toward an older target; a dynamic one has its smoothing reset so that the jump is not
// drawn as a slide.
void Rigidbody::SetPosition(const Vector3f& position)
{
    m_Actor->setGlobalPosition(ToKit(position));
    if (m_Actor->isKinematic())
    {
        m_Actor->moveGlobalPosition(ToKit(position));
        m_TransformDriven = false;
    }
    else
        MarkPoseReset();
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    m_Actor->setGlobalOrientationQuat(ToKit(rotation));
    if (m_Actor->isKinematic())
    {
        m_Actor->moveGlobalOrientationQuat(ToKit(rotation));
        m_TransformDriven = false;
    }
    else
        MarkPoseReset();
}

int Rigidbody::GetSolverIterationCount() const { return (int)m_Actor->getSolverIterationCount(); }
// The floor of 1 comes before the cast: a count of -1 would otherwise wrap to 4294967295
// iterations.
void Rigidbody::SetSolverIterationCount(int count) { m_Actor->setSolverIterationCount((uint32_t)std::max(count, 1)); }
float Rigidbody::GetSleepVelocity() const { return m_Actor->getSleepLinearVelocity(); }
void Rigidbody::SetSleepVelocity(float value) { m_Actor->setSleepLinearVelocity(value); }
float Rigidbody::GetSleepAngularVelocity() const { return m_Actor->getSleepAngularVelocity(); }
void Rigidbody::SetSleepAngularVelocity(float value) { m_Actor->setSleepAngularVelocity(value); }
float Rigidbody::GetMaxAngularVelocity() const { return m_Actor->getMaxAngularVelocity(); }
void Rigidbody::SetMaxAngularVelocity(float value) { m_Actor->setMaxAngularVelocity(value); }

// ---- forces and moves

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    if (!m_Actor->isKinematic())
        m_Actor->addForce(ToKit(force), mode, true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    if (!m_Actor->isKinematic())
        m_Actor->addLocalForce(ToKit(force), mode, true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (!m_Actor->isKinematic())
        m_Actor->addTorque(ToKit(torque), mode, true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    if (!m_Actor->isKinematic())
        m_Actor->addLocalTorque(ToKit(torque), mode, true);
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
    if (!m_Actor->isKinematic())
        m_Actor->addForceAtPos(ToKit(force), ToKit(position), mode, true);
}

// Pushes the nearest point of the bounds away from the centre of the blast, weaker with distance.
// With force 100, radius 10 and a distance of 4, the falloff is 0.6 and the push 60.
void Rigidbody::AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode)
{
    Vector3f closest = ClosestPointOnBounds(position);
    // Measured from the real position before the origin is lowered, so the upwards modifier
    // changes the direction and the point of application but not the strength.
    const float distance = Magnitude(closest - position);
    Vector3f origin = position;
    if (upwardsModifier != 0.0f)
    {
        origin.y -= upwardsModifier;
        closest = ClosestPointOnBounds(origin);
    }
    // At or beyond the radius the falloff is 0. A radius of 1e-5 or less means no falloff: the
    // full force applies at any distance.
    const float falloff = radius > 1e-5f ? 1.0f - std::min(1.0f, std::max(0.0f, distance / radius)) : 1.0f;
    Vector3f direction = closest - origin;
    const float length = Magnitude(direction);
    // When the origin lies inside the bounds the closest point is the origin itself and there is
    // no direction to normalize, so the push goes straight up.
    direction = length > 1e-5f ? direction / length : Vector3f(0.0f, 1.0f, 0.0f);
    if (!m_Actor->isKinematic())
        m_Actor->addForceAtPos(ToKit(direction * (force * falloff)), ToKit(closest), mode, true);
}

// Works on the world-aligned box of each shape, not on its surface, and keeps the nearest result.
// A point inside a box comes back unchanged; with no shapes the centre of mass is returned.
Vector3f Rigidbody::ClosestPointOnBounds(const Vector3f& point) const
{
    if (m_Actor->getNbShapes() == 0)
        return FromKit(m_Actor->getCMassGlobalPosition());
    Vector3f best = point;
    float bestDistance = INFINITY;
    for (uint32_t i = 0; i < m_Actor->getNbShapes(); ++i)
    {
        const qphys::Bounds bounds = m_Actor->getShapes()[i]->getWorldBounds();
        const Vector3f lo = FromKit(bounds.min), hi = FromKit(bounds.max);
        // Clamping per axis gives the nearest point of a box: for a box from 0 to 1 on each axis,
        // the point (3, 0.5, -2) gives (1, 0.5, 0).
        const Vector3f closest(std::clamp(point.x, lo.x, hi.x), std::clamp(point.y, lo.y, hi.y),
                               std::clamp(point.z, lo.z, hi.z));
        const float distance = SqrMagnitude(closest - point);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = closest;
        }
    }
    return best;
}

Vector3f Rigidbody::GetPointVelocity(const Vector3f& worldPoint) const
{
    return FromKit(m_Actor->getPointVelocity(ToKit(worldPoint)));
}

Vector3f Rigidbody::GetRelativePointVelocity(const Vector3f& localPoint) const
{
    return FromKit(m_Actor->getLocalPointVelocity(ToKit(localPoint)));
}

// Differs from SetPosition in both cases: a kinematic body only gets a target and travels there
// during the step, and a dynamic one is placed without MarkPoseReset, so its interpolation goes
// on.
void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor->isKinematic())
    {
        m_Actor->moveGlobalPosition(ToKit(position));
        m_TransformDriven = false;
    }
    else
        m_Actor->setGlobalPosition(ToKit(position));
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor->isKinematic())
    {
        m_Actor->moveGlobalOrientationQuat(ToKit(rotation));
        m_TransformDriven = false;
    }
    else
        m_Actor->setGlobalOrientationQuat(ToKit(rotation));
}

void Rigidbody::SetDensity(float density)
{
    if (m_Actor != nullptr)
        m_Actor->updateMassFromShapes(density, 0.0f);
}

void Rigidbody::Sleep() { m_Actor->putToSleep(); }
void Rigidbody::WakeUp() { m_Actor->wakeUp(kWakeCounter); }
bool Rigidbody::IsSleeping() const { return m_Actor->isSleeping(); }

// Returns false and leaves hit untouched when there is no actor or nothing is met. The direction
// is not normalized here: one of length 2 doubles the distance swept.
bool Rigidbody::SweepTest(const Vector3f& direction, float distance, RaycastHit& hit)
{
    if (m_Actor == nullptr)
        return false;
    const float length = std::isinf(distance) ? kSweepInfinity : distance;
    qphys::SweepHit kitHit;
    if (m_Actor->linearSweep(ToKit(direction * length), qphys::kAllShapes, 1, &kitHit) == 0)
        return false;
    hit = SweepHitToRaycastHit(kitHit, length);
    return true;
}

const std::vector<RaycastHit>& Rigidbody::SweepTestAll(const Vector3f& direction, float distance)
{
    std::vector<RaycastHit>& hits = SweepAllHits();
    // Cleared before the actor check, so that a body without an actor returns an empty list and
    // not the previous call's hits.
    hits.clear();
    if (m_Actor == nullptr)
        return hits;
    const float length = std::isinf(distance) ? kSweepInfinity : distance;
    // At most 128 hits are collected, in a stack buffer. They are copied to the shared list in the
    // order the kit gave them, with no sorting here.
    qphys::SweepHit kitHits[128];
    const uint32_t count =
        m_Actor->linearSweep(ToKit(direction * length), qphys::kAllShapes | qphys::kSweepAllHits, 128, kitHits);
    for (uint32_t i = 0; i < count; ++i)
        hits.push_back(SweepHitToRaycastHit(kitHits[i], length));
    return hits;
}

// ---- class

Object* Rigidbody::Factory(MemoryLabel label, int creationMode) { return ProduceObject<Rigidbody>(label, creationMode); }

void Rigidbody::RegisterClass()
{
    RegisterClassWithBase(kClassRigidbody, kClassComponent, Qorta::Component::RegisterClass, "Rigidbody",
                          sizeof(Rigidbody), Factory, false);
}

// Connects the two messages to the static handlers above, which cast the receiver and forward to
// the member functions. The parameter type named here must match what each handler reads from its
// data.
void Rigidbody::InitializeClass()
{
    RegisterMessageHandler(kClassRigidbody, kTransformChanged, HandleTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassRigidbody, kAnimatorMoveBuiltin, HandleAnimatorMove,
                           kMessageParameterAnimatorRootMotion);
}

void RegisterClass_Rigidbody()
{
    RegisterClassCallbacks(kClassRigidbody, Rigidbody::RegisterClass, Rigidbody::InitializeClass, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)
