// The 2D joint base: when a library joint exists, how it is made from the
// kind's settings and when it is rebuilt or destroyed.
#include "runtime/physics2d/Joint2D.h"

#include "runtime/core/log/Log.h"
#include "runtime/physics2d/Box2DAdapter.h"
#include "runtime/physics2d/Physics2DManager.h"
#include "runtime/physics2d/Physics2DRegistrations.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <cmath>

namespace
{
// Needs the object to be active through its whole parent chain; null counts as not live, so
// callers can pass an unresolved pointer.
bool IsLiveGameObject(Qorta::GameObject* gameObject)
{
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

Rigidbody2D* OwnRigidbody(const Joint2D& joint)
{
    Qorta::GameObject* gameObject = joint.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<Rigidbody2D*>(gameObject->FindComponentExactClass(kClassRigidbody2D));
}

// Creates the library body on first use, so a joint can be built before its rigidbody has made
// one. The pointer is read again after CreateBody and may still be null, which
// CreateJointFromSettings checks for.
b2Body* BodyOf(Rigidbody2D* rigidbody)
{
    if (rigidbody == nullptr)
        return nullptr;
    if (rigidbody->GetBody() == nullptr)
        rigidbody->CreateBody();
    return rigidbody->GetBody();
}

// A missing game object or transform gives scale one, which leaves an anchor unchanged.
Vector3f ScaleOf(Qorta::GameObject* gameObject)
{
    const Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    return transform != nullptr ? transform->WorldScaleDiagonal() : Vector3f(1.0f, 1.0f, 1.0f);
}

// The pointer must have been a Joint2D* when it became void*, since this cast adjusts nothing. The
// call is virtual, so a hinge or slider still handles its reference angle.
void DestroyJointThroughSlot(void* joint, bool flag) { static_cast<Joint2D*>(joint)->DestroyJoint(flag); }
void ReCreateThroughSlot(void* joint, bool flag) { static_cast<Joint2D*>(joint)->ReCreate(flag); }

bool IsFiniteVector(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
} // namespace

Joint2D::Joint2D(MemoryLabel label, int creationMode) : Behaviour(label, creationMode) { SetEnabledStored(true); }

// The lifecycle destroys the joint before the component goes; one left over
// (a component freed without deactivation) is destroyed here so that no
// library joint points back at freed memory.
Joint2D::~Joint2D()
{
    if (m_Joint != nullptr)
        Box2DAdapter::DestroyJoint(GetPhysics2DWorld(), m_Joint);
}

// A component added from code was reset after it joined its game object (the
// reset destroyed the joint it had made), so it is rebuilt here as after a
// load.
void Joint2D::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    if (mode == 0 || mode == kInstantiateOrCreateFromCodeAwakeFromLoad)
        ReCreate(false);
}

void Joint2D::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    // True also drops a saved reference angle, so the next joint measures its angle afresh from
    // the bodies.
    DestroyJoint(true);
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_CollideConnected = false;
}

void Joint2D::OnDeactivate(int deactivationMode)
{
    // Modes 2 and 3 forget the saved reference angle; other modes keep it for the next creation.
    DestroyJoint(deactivationMode == 2 || deactivationMode == 3);
    Behaviour::OnDeactivate(deactivationMode);
}

void Joint2D::JoinUpdateLists() { ReCreate(false); }

// False keeps the reference angle, so leaving the lists and joining them again restores a hinge or
// slider with the same zero.
void Joint2D::LeaveUpdateLists() { DestroyJoint(false); }

void Joint2D::ReCreate(bool resetReferenceAngle)
{
    // Runs before the live checks, so an inactive or disabled joint ends up with no library joint.
    // It also has to come before CreateJoint, which would overwrite m_Joint and lose the old one.
    DestroyJoint(resetReferenceAngle);
    if (!IsLiveGameObject(GetGameObjectPtr()))
        return;
    if (GetEnabled())
        CreateJoint();
}

// The flag matters only to overrides; this base step ignores it. Clearing m_Joint makes a second
// call do nothing and tells the setters that there is no live joint to change.
void Joint2D::DestroyJoint(bool)
{
    if (m_Joint == nullptr)
        return;
    Box2DAdapter::DestroyJoint(GetPhysics2DWorld(), m_Joint);
    m_Joint = nullptr;
}

void Joint2D::SetConnectedBody(PPtr<Rigidbody2D> body)
{
    m_ConnectedRigidBody = body;
    // True because a saved angle describes the old pair of bodies. The rebuild also runs when no
    // joint exists, since the new body may make one possible where the last one did not.
    ReCreate(true);
}

void Joint2D::SetCollideConnected(bool collide)
{
    m_CollideConnected = collide;
    ReCreate(false);
}

b2Body* Joint2D::GetOwnBodyPtr() { return BodyOf(OwnRigidbody(*this)); }

b2Body* Joint2D::GetConnectedBodyPtr()
{
    if (Rigidbody2D* connected = m_ConnectedRigidBody.Resolve())
        return BodyOf(connected);
    return GetPhysics2DGroundBody();
}

// With no connected body the answer depends on the kind: those that pass false get attached to the
// ground body, those that pass true get no joint.
bool Joint2D::CanCreateJoint(bool needsConnectedBody) const
{
    if (!IsLiveGameObject(GetGameObjectPtr()))
        return false;
    Rigidbody2D* connected = m_ConnectedRigidBody.Resolve();
    if (connected == nullptr)
        return !needsConnectedBody;
    return IsLiveGameObject(connected->GetGameObjectPtr());
}

void Joint2D::CreateJointFromSettings(Box2DAdapter::JointSettings& settings)
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (!IsLiveGameObject(gameObject))
        return;
    b2Body* own = GetOwnBodyPtr();
    b2Body* connected = GetConnectedBodyPtr();
    // Without a rigidbody of its own (the requirement table normally
    // prevents it) a joint has nothing to hold.
    if (own == nullptr || connected == nullptr)
        return;
    // Happens, for example, when the connected rigidbody is the one on this same game object.
    if (own == connected)
    {
        LogStringFormat(kLogModeWarning, GetInstanceID(), "Cannot create 2D joint on '%s' as it connects to itself.\n",
                        gameObject->GetObjectName());
        return;
    }
    settings.bodyA = own;
    settings.bodyB = connected;
    settings.collideConnected = m_CollideConnected;
    settings.userData = this;
    m_Joint = Box2DAdapter::CreateJoint(GetPhysics2DWorld(), settings);
    // A sleeping body is not simulated, so without this the new joint would not act until
    // something else woke it. Static bodies, which do not move, are skipped.
    for (b2Body* body : {own, connected})
        if (Box2DAdapter::GetBodyKind(body) != Box2DAdapter::kBodyStatic)
            Box2DAdapter::SetAwake(body, true);
}

void Joint2D::RegisterClass()
{
    // There is no factory because CreateJoint is pure virtual, so a plain Joint2D cannot be made.
    RegisterClassWithBase(kClassJoint2D, kClassBehaviour, Behaviour::RegisterClass, "Joint2D", sizeof(Joint2D), nullptr,
                          true);
}

void Joint2D::InitializeClass()
{
    Joint2DSlots slots;
    slots.destroyJoint = DestroyJointThroughSlot;
    slots.reCreate = ReCreateThroughSlot;
    Registered<Joint2DSlots>() = slots;
}

void RegisterClass_Joint2D()
{
    RegisterClassCallbacks(kClassJoint2D, Joint2D::RegisterClass, Joint2D::InitializeClass, nullptr, nullptr);
}

// One bad component resets the whole anchor: (NaN, 3) becomes (0, 0), not (0, 3).
void AnchoredJoint2D::CheckConsistency()
{
    Joint2D::CheckConsistency();
    if (!IsFiniteVector(m_Anchor))
        m_Anchor = Vector2f(0.0f, 0.0f);
    if (!IsFiniteVector(m_ConnectedAnchor))
        m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
}

void AnchoredJoint2D::ResetToDefaults()
{
    Joint2D::ResetToDefaults();
    m_Anchor = Vector2f(0.0f, 0.0f);
    m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
}

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchor = anchor;
    // Anchors are handed over at creation, so a live joint is rebuilt. Without one, the stored
    // value waits for the next CreateJoint.
    if (m_Joint != nullptr)
        ReCreate(false);
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = anchor;
    if (m_Joint != nullptr)
        ReCreate(false);
}

// Only x and y of the scale count: anchor (1, 0.5) under scale (2, 4) becomes (2, 2). With no
// connected body the second scale is one, so the connected anchor is passed to the ground body as
// stored.
void AnchoredJoint2D::FillAnchors(Box2DAdapter::JointSettings& settings) const
{
    const Vector3f ownScale = ScaleOf(GetGameObjectPtr());
    Rigidbody2D* connected = m_ConnectedRigidBody.Resolve();
    const Vector3f connectedScale = connected != nullptr ? ScaleOf(connected->GetGameObjectPtr()) : Vector3f(1.0f, 1.0f, 1.0f);
    settings.localAnchorA = Vector2f(m_Anchor.x * ownScale.x, m_Anchor.y * ownScale.y);
    settings.localAnchorB = Vector2f(m_ConnectedAnchor.x * connectedScale.x, m_ConnectedAnchor.y * connectedScale.y);
}

void AnchoredJoint2D::RegisterClass()
{
    RegisterClassWithBase(kClassAnchoredJoint2D, kClassJoint2D, Joint2D::RegisterClass, "AnchoredJoint2D",
                          sizeof(AnchoredJoint2D), nullptr, true);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Joint2D)
QORTA_IMPLEMENT_OBJECT_SERIALIZE(AnchoredJoint2D)
