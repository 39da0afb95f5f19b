// Wheel colliders: the kit wheel's descriptor from the stored settings, the
// setters that reach a live wheel, and the contact, steer and axle read-back.
#include "runtime/physics/WheelCollider.h"

#include "platform/physics/PhysicsKit.h"
#include "runtime/core/log/EndlessValueRefusal.h"
#include "runtime/core/log/Log.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <algorithm>
#include <cmath>

// Keeps the stored wheel settings and the kit's wheel shape in step. A setting is written to its
// field and, if a shape is live, converted, passed on and followed by a wake-up; without a shape
// the field simply waits for CreateShape to read it. Torque and steering work differently: they
// need a live shape, and the value the kit reports back is kept for the next shape. Transform
// changes come in through OnTransformFlags, which moves the shape and sends the scaled sizes
// again.
const char* const kWheelColliderNeedsRigidbody = "WheelCollider requires an attached Rigidbody to function.";

namespace
{
// Lower bound for the scaled radius and travel, so a zero setting or a zero scale does not give
// the kit a size of zero.
const float kMinWheelSize = 1e-5f;
// The float just below 0.4.
const float kWheelWakeCounter = 0.39999998f;

qphys::SpringDesc ToKit(const JointSpring& spring) { return {spring.spring, spring.damper, spring.targetPosition}; }

qphys::TireFunctionDesc ToKit(const WheelFrictionCurve& curve)
{
    // Filled by position, so the order must follow the kit struct's fields, not their names.
    return {curve.extremumSlip, curve.extremumValue, curve.asymptoteSlip, curve.asymptoteValue,
            curve.stiffnessFactor};
}

float YScale(const Collider& collider)
{
    Transform* transform = collider.GetTransformPtr();
    // Without a transform the sizes are used unscaled.
    return transform != nullptr ? transform->WorldScaleDiagonal().y : 1.0f;
}
} // namespace

void WheelCollider::ResetToDefaults()
{
    // Writes the fields directly and sends nothing to a live shape, unlike ResetFromSiblings,
    // which goes through the setters.
    Collider::ResetToDefaults();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_SuspensionSpring = JointSpring{1.0f, 0.0f, 0.0f};
    m_ForwardFriction = WheelFrictionCurve{1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f};
    m_SidewaysFriction = m_ForwardFriction;
    m_Radius = 1.0f;
    m_SuspensionDistance = 0.1f;
    m_Mass = 1.0f;
}

// The object's local bounds come with the renderers; until then the defaults.
void WheelCollider::ResetFromSiblings()
{
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
    SetRadius(1.0f);
    SetSuspensionDistance(0.1f);
    const WheelFrictionCurve curve{1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f};
    SetForwardFriction(curve);
    SetSidewaysFriction(curve);
}

// The absolute value keeps a mirrored object usable: a radius of 0.5 at a Y scale of -2 gives 1.0.
// A radius of 0 gives 1e-5.
float WheelCollider::GetScaledRadius() const { return std::max(kMinWheelSize, std::fabs(m_Radius * YScale(*this))); }

float WheelCollider::GetScaledSuspensionDistance() const
{
    return std::max(kMinWheelSize, std::fabs(m_SuspensionDistance * YScale(*this)));
}

void WheelCollider::Wake()
{
    // Wakes the whole body, since a sleeping one would not react to the changed wheel until
    // something else woke it.
    if (m_Shape != nullptr)
        m_Shape->getActor().wakeUp(kWheelWakeCounter);
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape == nullptr)
        return;
    // The centre is part of the shape's pose, so this is handled as a move of the transform. The
    // scale flag is left out because the sizes have not changed.
    OnTransformFlags(kPositionChanged | kRotationChanged);
    Wake();
}

void WheelCollider::SetRadius(float radius)
{
    // A radius or mass that is not finite would sink the car through the
    // ground: the kit's wheel ray and inverse mass turn NaN.
    if (!AcceptFiniteValue("WheelCollider.radius", radius, GetInstanceID()))
        return;
    // The field keeps the unscaled value; scaling happens on the way to the kit, so a later scale
    // change can start from it again.
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    m_Shape->setRadius(GetScaledRadius());
    Wake();
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    m_SuspensionDistance = distance;
    if (m_Shape == nullptr)
        return;
    m_Shape->setSuspensionTravel(GetScaledSuspensionDistance());
    Wake();
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    m_SuspensionSpring = spring;
    if (m_Shape == nullptr)
        return;
    m_Shape->setSuspension(ToKit(spring));
    Wake();
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    m_ForwardFriction = curve;
    if (m_Shape == nullptr)
        return;
    m_Shape->setLongitudalTireForceFunction(ToKit(curve));
    Wake();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    m_SidewaysFriction = curve;
    if (m_Shape == nullptr)
        return;
    m_Shape->setLateralTireForceFunction(ToKit(curve));
    Wake();
}

void WheelCollider::SetMass(float mass)
{
    if (!AcceptFiniteValue("WheelCollider.mass", mass, GetInstanceID()))
        return;
    if (mass != m_Mass)
        m_Mass = std::max(1e-5f, mass);
    if (m_Shape == nullptr)
        return;
    m_Shape->setInverseWheelMass(1.0f / m_Mass);
    Wake();
}

void WheelCollider::SetMotorTorque(float torque)
{
    if (m_Shape == nullptr)
        return;
    m_Shape->setMotorTorque(torque);
    // Read back rather than copied from the argument, so a rebuilt shape gets the value the kit
    // really held. Without a shape the call is dropped and the kept value stays.
    m_MotorTorque = m_Shape->getMotorTorque();
    Wake();
}

float WheelCollider::GetMotorTorque() const { return m_Shape != nullptr ? m_Shape->getMotorTorque() : 0.0f; }

void WheelCollider::SetBrakeTorque(float torque)
{
    if (m_Shape == nullptr)
        return;
    m_Shape->setBrakeTorque(torque);
    m_BrakeTorque = m_Shape->getBrakeTorque();
    Wake();
}

float WheelCollider::GetBrakeTorque() const { return m_Shape != nullptr ? m_Shape->getBrakeTorque() : 0.0f; }

void WheelCollider::SetSteerAngle(float degrees)
{
    if (m_Shape == nullptr)
        return;
    // Degrees become radians: 90 / 360 * 2 * 3.1415927 is about 1.5708. GetSteerAngle does the
    // reverse.
    m_Shape->setSteerAngle(degrees / 360.0f * 2.0f * 3.1415927f);
    m_SteerRadians = m_Shape->getSteerAngle();
    Wake();
}

float WheelCollider::GetSteerAngle() const
{
    return m_Shape != nullptr ? m_Shape->getSteerAngle() * 0.5f / 3.1415927f * 360.0f : 0.0f;
}

float WheelCollider::GetRpm() const
{
    if (m_Shape == nullptr)
        return 0.0f;
    // Radians per second become turns per minute: an axle speed of 62.83 is about 10 turns a
    // second, so 600.
    return (float)((double)m_Shape->getAxleSpeed() / 6.2831854820251465 * 60.0);
}

bool WheelCollider::IsGrounded() const
{
    qphys::WheelContactData contact;
    return m_Shape != nullptr && m_Shape->getContact(contact) != nullptr;
}

bool WheelCollider::GetGroundHit(WheelGroundHit& hit) const
{
    if (m_Shape == nullptr)
        return false;
    qphys::WheelContactData contact;
    qphys::Shape* touched = m_Shape->getContact(contact);
    // No touched shape means the wheel is in the air; the caller's hit is then left unchanged.
    if (touched == nullptr)
        return false;
    hit.point = FromKit(contact.contactPoint);
    hit.normal = FromKit(contact.contactNormal);
    hit.forwardDirection = FromKit(contact.longitudalDirection);
    hit.sidewaysDirection = FromKit(contact.lateralDirection);
    hit.force = contact.contactForce;
    hit.forwardSlip = contact.longitudalSlip;
    hit.sidewaysSlip = contact.lateralSlip;
    // Relies on the touched shape's userData holding a Collider pointer, as the cast from void
    // cannot check it.
    hit.collider = static_cast<Collider*>(touched->userData);
    return true;
}

void WheelCollider::CreateShape(Object* ignore)
{
    // The old shape goes first, so a rebuild does not leave two wheels on the body.
    ReleaseShape();
    qphys::WheelShapeDesc desc;
    desc.materialIndex = 2;
    desc.radius = GetScaledRadius();
    desc.suspensionTravel = GetScaledSuspensionDistance();
    desc.suspension = ToKit(m_SuspensionSpring);
    desc.longitudalTireForceFunction = ToKit(m_ForwardFriction);
    desc.lateralTireForceFunction = ToKit(m_SidewaysFriction);
    // The stored mass can come from loaded data without passing SetMass, so very small values are
    // caught here too: 0 gives 100000 instead of infinity, and 2 gives 0.5.
    desc.inverseWheelMass = m_Mass < 1e-5f ? 100000.0f : 1.0f / m_Mass;
    desc.wheelFlags = qphys::kWheelLateralSlipVelocity | qphys::kWheelLongitudalSlipVelocity;
    // What scripts gave the shape before is given to the new one.
    desc.motorTorque = m_MotorTorque;
    desc.brakeTorque = m_BrakeTorque;
    desc.steerAngle = m_SteerRadians;
    m_IsTrigger = false;
    // Returning here leaves the collider without a shape; its setters then just store, and its
    // contact queries return false.
    if (FindAttachedRigidbody(ignore) == nullptr)
    {
        LogString(kLogModeError, kWheelColliderNeedsRigidbody, GetInstanceID());
        return;
    }
    CreateShapeAndActor(desc, false, ignore);
}

void WheelCollider::ApplyScaleToShape()
{
    if (m_Shape == nullptr)
        return;
    m_Shape->setRadius(GetScaledRadius());
    m_Shape->setSuspensionTravel(GetScaledSuspensionDistance());
    Wake();
}

// Unlike the other kinds, no re-attachment on a parent change and no mass
// update: the wheel stays on its body until it is built again.
void WheelCollider::OnTransformFlags(int mask)
{
    if (m_Shape == nullptr)
        return;
    // The pose is refreshed whatever the flags say; the sizes are sent again just for a scale
    // change.
    PlaceShapeWhereItStands();
    if ((mask & kScaleChanged) != 0)
        ApplyScaleToShape();
    Wake();
}

void WheelCollider::AwakeAfterLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        // Loading writes the fields directly, so a shape that already exists is brought up to date
        // by passing them through the setters. Without a shape nothing is needed here, because
        // CreateShape reads the same fields.
        SetCenter(m_Center);
        SetRadius(m_Radius);
        SetSuspensionDistance(m_SuspensionDistance);
        SetSuspensionSpring(m_SuspensionSpring);
        SetForwardFriction(m_ForwardFriction);
        SetSidewaysFriction(m_SidewaysFriction);
        SetMass(m_Mass);
    }
    Collider::AwakeAfterLoad(mode);
}

QORTA_IMPLEMENT_COLLIDER_CLASS(WheelCollider)
