// The joint base: frames from the transforms, the common part of every kit
// description, creation, change in place and release of the kit joint.
#include "runtime/physics/Joint.h"

#include "platform/physics/PhysicsKit.h"
#include "runtime/core/math/AABB.h"
#include "runtime/core/math/RotationHelpers.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsReports.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/lod/LODGroupBounds.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <cmath>
#include <limits>

// Turns the component's settings into one kit joint between its own rigid body and a connected
// body or the world. Create starts a description for the joint's kind, fills in the kind's values
// and the common ones, then loads it into the present kit joint or makes a new one. Later changes
// to frames and collision go through Rewrite, which reads the live joint back, edits the
// description and loads it again. A change of actor cannot be loaded, so it releases the kit joint
// and leads to a new one with fresh frames.
struct KitJointDescs
{
    qphys::D6JointDesc d6;
    qphys::RevoluteJointDesc revolute;
    qphys::DistanceJointDesc distance;
};

namespace
{
Rigidbody* OwnBody(const Joint& joint)
{
    Qorta::GameObject* gameObject = joint.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Rigidbody*>(gameObject->FindComponentDerivedFrom(kClassRigidbody))
                                 : nullptr;
}

Transform* TransformOf(const Qorta::Component* component)
{
    Qorta::GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
}

// Positive infinity, the default for break force and torque, becomes the kit's largest float; 250
// stays 250, and negative infinity and NaN pass through unchanged.
float KitLimit(float value) { return std::isinf(value) && value > 0 ? qphys::kLargestFloat : value; }

// The callback receives a plain Object, so the class is checked before the cast.
void ClearKitJointOf(Object& object)
{
    if (object.IsDerivedFrom(kClassJoint))
        static_cast<Joint&>(object).ForgetKitJoint();
}
} // namespace

Joint::Joint(MemoryLabel label, int creationMode)
    : Qorta::Component(label, creationMode), m_BreakForce(std::numeric_limits<float>::infinity()),
      m_BreakTorque(std::numeric_limits<float>::infinity())
{
}

Joint::~Joint() { ReleaseKitJoint(); }

bool Joint::IsLive() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// Also serves a reload of a component that already has a kit joint: Create then loads the new
// values in place where the actors are the same.
void Joint::AwakeAfterLoad(int mode)
{
    Qorta::Component::AwakeAfterLoad(mode);
    if (IsLive())
        Create();
    else
        ReleaseKitJoint();
}

void Joint::CheckConsistency()
{
    Qorta::Component::CheckConsistency();
    Rigidbody* connected = m_ConnectedBody.Resolve();
    // A joint from a body to itself would hold nothing, so a connected body that is the joint's
    // own is dropped and the joint ties to the world instead.
    if (connected != nullptr && connected->GetGameObjectPtr() != nullptr &&
        connected->GetGameObjectPtr() == GetGameObjectPtr() && connected == OwnBody(*this))
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::ResetToDefaults()
{
    Qorta::Component::ResetToDefaults();
    m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
    // The default anchor is the top of the object's local bounds: centre y 0.5 and extent y 1 give
    // (0, 1.5, 0). x and z stay 0 even for bounds that lie off centre, and without bounds the
    // anchor stays at the origin.
    AABB bounds;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && GetLODServices().CalculateObjectLocalAABB != nullptr &&
        GetLODServices().CalculateObjectLocalAABB(*gameObject, bounds))
        m_Anchor = Vector3f(0.0f, bounds.m_Center.y + bounds.m_Extent.y, 0.0f);
    m_ConnectedAnchor = Vector3f(0.0f, 0.0f, 0.0f);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
}

void Joint::OnDeactivate(int deactivationMode)
{
    Qorta::Component::OnDeactivate(deactivationMode);
    ReleaseKitJoint();
}

// The scene is asked whether it still holds the joint: a handle it freed
// (with its scene) is dropped, never used.
void Joint::ReleaseKitJoint()
{
    if (m_Joint == nullptr)
        return;
    qphys::Scene* scene = PhysicsSceneInstance();
    if (scene != nullptr && scene->ownsJoint(m_Joint))
        scene->releaseJoint(*m_Joint);
    m_Joint = nullptr;
}

Rigidbody* Joint::GetConnectedBody() const { return m_ConnectedBody.Resolve(); }

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    m_ConnectedBody = body;
    // Goes through Create and not UpdateFrames because the other actor changes, which needs a new
    // kit joint. While the joint is not live only the reference is stored.
    if (IsLive())
        Create();
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    UpdateFrames(kFrameAxes);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    UpdateFrames(kFrameAnchors);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    UpdateFrames(kFrameAnchors);
}

void Joint::SetAutoConfigureConnectedAnchor(bool value)
{
    m_AutoConfigureConnectedAnchor = value;
    // Switching this on for a live joint overwrites m_ConnectedAnchor during the frame update;
    // switching it off keeps the last value computed.
    UpdateFrames(kFrameBoth);
}

void Joint::SetBreakForce(float force)
{
    m_BreakForce = force;
    if (m_Joint != nullptr)
        m_Joint->setBreakable(KitLimit(force), m_BreakTorque);
}

void Joint::SetBreakTorque(float torque)
{
    m_BreakTorque = torque;
    if (m_Joint != nullptr)
        m_Joint->setBreakable(m_BreakForce, KitLimit(torque));
}

void Joint::SetEnableCollision(bool enable)
{
    if (m_Joint != nullptr)
        Rewrite([&](qphys::JointDesc& desc) {
            // Uses the parameter, since the member is only set after the rewrite.
            desc.jointFlags = enable ? (desc.jointFlags | qphys::kJointCollisionEnabled)
                                     : (desc.jointFlags & ~(uint32_t)qphys::kJointCollisionEnabled);
        });
    m_EnableCollision = enable;
}

void Joint::CalculateGlobalFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    // An axis shorter than about 0.003 has no usable direction and falls back to x: (0.001, 0, 0)
    // has a squared length of 1e-6, below the limit of 1e-5.
    Vector3f localAxis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    // Axis (1, 0, 0) and anchor (0, 1, 0) give the normal (0, 0, 1). An anchor at the origin or
    // along the axis gives a zero vector, which leaves the choice of normal to
    // OrthoNormalizeVectors.
    Vector3f localNormal = Cross(localAxis, m_Anchor);
    OrthoNormalizeVectors(localAxis, localNormal);
    Transform* own = TransformOf(this);
    anchor = own != nullptr ? own->TransformPoint(m_Anchor) : m_Anchor;
    axis = own != nullptr ? own->TransformDirection(localAxis) : localAxis;
    normal = own != nullptr ? own->TransformDirection(localNormal) : localNormal;
}

// Returns the connected anchor in world space, and in automatic mode also stores it in
// m_ConnectedAnchor so that it meets the own anchor. With the own anchor at world (2, 0, 0) and an
// unrotated, unscaled connected body at (5, 0, 0), it stores (-3, 0, 0) and returns (2, 0, 0).
// Without a connected transform the stored value is itself a world position.
Vector3f Joint::CalculateConnectedAnchor()
{
    Rigidbody* connected = m_ConnectedBody.Resolve();
    Transform* other = TransformOf(connected);
    if (m_AutoConfigureConnectedAnchor)
    {
        Vector3f anchor, axis, normal;
        CalculateGlobalFrame(anchor, axis, normal);
        if (other == nullptr)
            return m_ConnectedAnchor = anchor;
        m_ConnectedAnchor = other->InverseTransformPointRecursive(anchor);
        return other->TransformPoint(m_ConnectedAnchor);
    }
    return other != nullptr ? other->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

// The own body's frame goes into its slot and the connected body's into the
// other, on every path (creation, frame update, secondary axis), so that a
// joint with swapped bodies keeps each frame with its body. A connected body
// that is not in the kit joint (none, or on an inactive game object) is the
// world: its slot's frame is in world space.
void Joint::SetupFrames(qphys::JointDesc& desc, int flags)
{
    Vector3f anchor, axis, normal;
    CalculateGlobalFrame(anchor, axis, normal);
    const Vector3f connectedAnchor = CalculateConnectedAnchor();
    // The slots are 0 and 1: when SwapSlot gives 1, the own body takes slot 1 and the connected
    // one slot 0.
    const int own = SwapSlot(), other = 1 - own;
    Transform* t0 = TransformOf(this);
    Rigidbody* connected = m_ConnectedBody.Resolve();
    Transform* t1 = connected != nullptr && connected->GetGameObjectPtr() != nullptr &&
                            connected->GetGameObjectPtr()->IsActiveInHierarchy()
                        ? TransformOf(connected)
                        : nullptr;
    if (flags & kFrameAnchors)
    {
        // Only position and rotation are undone, not scale: a world offset of 2 along x on an
        // unrotated object scaled by 2 stays 2, where InverseTransformPointRecursive would give 1.
        desc.localAnchor[own] = ToKit(t0 != nullptr ? t0->InverseTransformDirection(anchor - t0->WorldPosition()) : anchor);
        desc.localAnchor[other] =
            ToKit(t1 != nullptr ? t1->InverseTransformDirection(connectedAnchor - t1->WorldPosition()) : connectedAnchor);
    }
    if (flags & kFrameAxes)
    {
        desc.localAxis[own] = ToKit(t0 != nullptr ? t0->InverseTransformDirection(axis) : axis);
        desc.localNormal[own] = ToKit(t0 != nullptr ? t0->InverseTransformDirection(normal) : normal);
        desc.localAxis[other] = ToKit(t1 != nullptr ? t1->InverseTransformDirection(axis) : axis);
        desc.localNormal[other] = ToKit(t1 != nullptr ? t1->InverseTransformDirection(normal) : normal);
    }
}

void Joint::SetupCommonDesc(qphys::JointDesc& desc)
{
    desc.maxForce = KitLimit(m_BreakForce);
    desc.maxTorque = KitLimit(m_BreakTorque);
    desc.userData = this;
    desc.jointFlags = m_EnableCollision ? (desc.jointFlags | qphys::kJointCollisionEnabled)
                                        : (desc.jointFlags & ~(uint32_t)qphys::kJointCollisionEnabled);
    const int own = SwapSlot(), other = 1 - own;
    bool changed = false;
    qphys::Actor* ownActor = nullptr;
    if (Rigidbody* body = OwnBody(*this))
    {
        // The actor has to exist and stand where its transform stands before the joint is made,
        // because the frames are computed from the transforms.
        body->CreateActor(true);
        body->SyncActorPose();
        ownActor = body->GetActor();
    }
    // Compares with the actor read back from the live joint, so it must come before the slot is
    // overwritten.
    changed = desc.actor[own] != ownActor;
    desc.actor[own] = ownActor;
    qphys::Actor* otherActor = nullptr;
    Rigidbody* connected = m_ConnectedBody.Resolve();
    if (connected != nullptr && connected->GetGameObjectPtr() != nullptr &&
        connected->GetGameObjectPtr()->IsActiveInHierarchy())
    {
        connected->CreateActor(true);
        connected->SyncActorPose();
        otherActor = connected->GetActor();
    }
    changed = changed || desc.actor[other] != otherActor;
    desc.actor[other] = otherActor;
    // A kit joint cannot move to other actors.
    if (changed)
        ReleaseKitJoint();
    // A kit joint that survives keeps the frames read back from it. Recomputing them here would
    // take the bodies' present poses as the new rest position each time a setting is loaded.
    if (m_Joint == nullptr)
        SetupFrames(desc, kFrameBoth);
}

// The result refers into descs, which must outlive it. With readBack the description holds the
// live joint's values, otherwise its own defaults; the casts rely on KitType matching the kind
// m_Joint was made as.
qphys::JointDesc& Joint::StartDesc(KitJointDescs& descs, bool readBack)
{
    qphys::JointDesc* desc = nullptr;
    switch ((qphys::JointType)KitType())
    {
    case qphys::JointType::D6:
        desc = &descs.d6;
        if (readBack && m_Joint != nullptr)
            static_cast<qphys::D6Joint*>(m_Joint)->saveToDesc(descs.d6);
        break;
    case qphys::JointType::Revolute:
        desc = &descs.revolute;
        if (readBack && m_Joint != nullptr)
            static_cast<qphys::RevoluteJoint*>(m_Joint)->saveToDesc(descs.revolute);
        break;
    case qphys::JointType::Distance:
        desc = &descs.distance;
        if (readBack && m_Joint != nullptr)
            static_cast<qphys::DistanceJoint*>(m_Joint)->saveToDesc(descs.distance);
        break;
    }
    return *desc;
}

bool Joint::LoadDesc(qphys::JointDesc& desc)
{
    // Without a kit joint nothing is loaded and the answer is false; otherwise the kit's own
    // answer is passed on.
    if (m_Joint == nullptr)
        return false;
    switch (desc.type)
    {
    case qphys::JointType::D6:
        return static_cast<qphys::D6Joint*>(m_Joint)->loadFromDesc(static_cast<qphys::D6JointDesc&>(desc));
    case qphys::JointType::Revolute:
        return static_cast<qphys::RevoluteJoint*>(m_Joint)->loadFromDesc(static_cast<qphys::RevoluteJointDesc&>(desc));
    case qphys::JointType::Distance:
        return static_cast<qphys::DistanceJoint*>(m_Joint)->loadFromDesc(static_cast<qphys::DistanceJointDesc&>(desc));
    }
    return false;
}

void Joint::Rewrite(const std::function<void(qphys::JointDesc&)>& change)
{
    if (m_Joint == nullptr)
        return;
    KitJointDescs descs;
    // Starting from the live joint's values lets the change touch a few fields and leave the rest
    // as they are. BeforeLoad then gets the edited description just before it is loaded.
    qphys::JointDesc& desc = StartDesc(descs, true);
    change(desc);
    BeforeLoad(desc);
    LoadDesc(desc);
}

// A kit joint the kit detached (one of its actors was released) holds none
// of the current actors: it is released here and a new one made, so that
// the component never goes on with a joint bound to a freed actor.
void Joint::Create()
{
    if (m_Joint != nullptr && m_Joint->getState() == qphys::kJointBroken)
        ReleaseKitJoint();
    // Without a body of its own (the requirement table normally adds one) a
    // joint makes nothing: it must not tie the connected body to the world.
    if (OwnBody(*this) == nullptr)
    {
        ReleaseKitJoint();
        return;
    }
    KitJointDescs descs;
    // Only a simulating joint is read back; in other states the description starts from its
    // defaults.
    qphys::JointDesc& desc = StartDesc(descs, m_Joint != nullptr && m_Joint->getState() == qphys::kJointSimulating);
    WriteKindValues(desc);
    SetupCommonDesc(desc);
    // Tested again because SetupCommonDesc may just have released the joint over a changed actor.
    // In that case the same description, now with new frames, makes the next one.
    if (m_Joint != nullptr)
        LoadDesc(desc);
    else if (desc.actor[0] != nullptr || desc.actor[1] != nullptr)
    {
        qphys::Scene* scene = PhysicsSceneInstance();
        m_Joint = scene != nullptr ? scene->createJoint(desc) : nullptr;
    }
    // Runs after a load in place as well as after a creation, so AfterCreate must bear being
    // called repeatedly on one kit joint.
    if (m_Joint != nullptr)
        AfterCreate();
}

void Joint::UpdateFrames(int flags)
{
    // With no kit joint the new settings simply wait in the members: the next Create finds none
    // and computes both anchors and axes from them.
    if (!IsLive() || m_Joint == nullptr)
        return;
    Rewrite([&](qphys::JointDesc& desc) { SetupFrames(desc, flags); });
}

void Joint::RegisterClass()
{
    // No factory is given, so objects come from the concrete joint classes, which register their
    // own.
    RegisterClassWithBase(kClassJoint, kClassComponent, Qorta::Component::RegisterClass, "Joint", sizeof(Joint),
                          nullptr, true);
}

// Gives the joint-break code a way to clear a component's joint pointer through a plain Object.
void Joint::InitializeClass() { GetJointBreakSeams().clearKitJoint = ClearKitJointOf; }
