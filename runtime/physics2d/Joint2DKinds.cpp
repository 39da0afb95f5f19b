// The five 2D joint kinds: their settings, clamps, in-place setters and the
// queries of the live joint.
#include "runtime/physics2d/Joint2DKinds.h"

#include "runtime/physics2d/Box2DAdapter.h"
#include "runtime/physics2d/Physics2DManager.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <cmath>

namespace
{
// Keeps a joint's length above zero: a distance of 0 is stored as 0.005.
constexpr float kMinJointDistance = 0.005f;
constexpr float kJointLimit = 1000000.0f;
// Shorter time steps report zero force, which also keeps a zero step out of the division 1 /
// timeStep.
constexpr float kMinJointStep = 0.0001f;

// Speed may be negative, to drive the other way, but the force is a strength and starts at zero:
// -5 becomes 0.
void ClampMotor(JointMotor2D& motor)
{
    motor.m_MotorSpeed = ClampJointValue(motor.m_MotorSpeed, -kJointLimit, kJointLimit);
    motor.m_MaximumMotorForce = ClampJointValue(motor.m_MaximumMotorForce, 0.0f, kJointLimit);
}

// Both bounds are clamped first, then put in order with the lower one winning: lower 5 and upper 2
// become 5 and 5.
void ClampTranslationLimits(JointTranslationLimits2D& limits)
{
    limits.m_LowerTranslation = ClampJointValue(limits.m_LowerTranslation, -kJointLimit, kJointLimit);
    limits.m_UpperTranslation = ClampJointValue(limits.m_UpperTranslation, -kJointLimit, kJointLimit);
    if (limits.m_UpperTranslation < limits.m_LowerTranslation)
        limits.m_UpperTranslation = limits.m_LowerTranslation;
}

// The library takes the inverse of the step: 0.02 is passed as 50. Pass the step the simulation
// ran with, or the force is scaled wrongly. No joint gives zero.
Vector2f ReactionForceOf(b2Joint* joint, float timeStep)
{
    if (joint == nullptr || timeStep < kMinJointStep)
        return Vector2f(0.0f, 0.0f);
    return Box2DAdapter::JointReactionForce(joint, 1.0f / timeStep);
}

float ReactionTorqueOf(b2Joint* joint, float timeStep)
{
    if (joint == nullptr || timeStep < kMinJointStep)
        return 0.0f;
    return Box2DAdapter::JointReactionTorque(joint, 1.0f / timeStep);
}

// Shared by the hinge and wheel, which report the result as a torque, and by the slider, which
// reports it as a force.
float MotorForceOf(b2Joint* joint, float timeStep)
{
    if (joint == nullptr || timeStep < kMinJointStep)
        return 0.0f;
    return Box2DAdapter::JointMotorForce(joint, 1.0f / timeStep);
}

// The angular velocity of body B minus body A, in degrees per second.
float RelativeSpinOf(b2Joint* joint)
{
    if (joint == nullptr)
        return 0.0f;
    return (Box2DAdapter::GetAngularVelocity(Box2DAdapter::JointBodyB(joint)) -
            Box2DAdapter::GetAngularVelocity(Box2DAdapter::JointBodyA(joint))) *
           kJointRadToDeg;
}

// A motor just set turns the joint's motor on at its speed (degrees to
// radians) and strength.
void PushJointMotor(b2Joint* joint, const JointMotor2D& motor)
{
    Box2DAdapter::EnableJointMotor(joint, true);
    Box2DAdapter::SetJointMotor(joint, motor.m_MotorSpeed * kJointDegToRad, motor.m_MaximumMotorForce);
}
} // namespace

// Writes the factory, class registration, free registration function and serialization of one
// kind. TYPE is pasted into kClassTYPE and turned into the registered name, so renaming a class
// also needs its class id renamed and changes the name it is registered under.
#define QORTA_IMPLEMENT_JOINT2D_KIND(TYPE)                                                                      \
    Object* TYPE::Factory(MemoryLabel label, int creationMode) { return ProduceObject<TYPE>(label, creationMode); } \
    void TYPE::RegisterClass()                                                                                  \
    {                                                                                                           \
        RegisterClassWithBase(kClass##TYPE, kClassAnchoredJoint2D, AnchoredJoint2D::RegisterClass, #TYPE,       \
                              sizeof(TYPE), Factory, false);                                                    \
    }                                                                                                           \
    void RegisterClass_##TYPE()                                                                                 \
    {                                                                                                           \
        RegisterClassCallbacks(kClass##TYPE, TYPE::RegisterClass, nullptr, nullptr, nullptr);                  \
    }                                                                                                           \
    QORTA_IMPLEMENT_OBJECT_SERIALIZE(TYPE)

// Distance.

void DistanceJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    // The same range as in SetDistance, so a stored value and one set from code obey one rule.
    m_Distance = ClampJointValue(m_Distance, kMinJointDistance, kJointLimit);
}

void DistanceJoint2D::ResetToDefaults()
{
    // The base call destroys the live joint first, so the fields below can change without being
    // pushed to the library.
    AnchoredJoint2D::ResetToDefaults();
    m_Distance = 1.0f;
    m_MaxDistanceOnly = false;
}

void DistanceJoint2D::CreateJoint()
{
    // False accepts a missing connected body; the joint then holds its own body to the ground
    // body.
    if (!CanCreateJoint(false))
        return;
    Box2DAdapter::JointSettings settings;
    FillAnchors(settings);
    // A rope limits only the greatest distance and lets the ends come closer; a rod holds them at
    // the distance.
    settings.kind = m_MaxDistanceOnly ? Box2DAdapter::kJointRope : Box2DAdapter::kJointRod;
    settings.length = m_Distance;
    CreateJointFromSettings(settings);
}

void DistanceJoint2D::SetDistance(float distance)
{
    m_Distance = ClampJointValue(distance, kMinJointDistance, kJointLimit);
    // The length can change on the live joint, so no rebuild is needed. The clamped field is
    // passed, not the argument, which keeps field and joint equal.
    if (m_Joint != nullptr)
        Box2DAdapter::SetJointDistance(m_Joint, m_Distance);
}

void DistanceJoint2D::SetMaxDistanceOnly(bool value)
{
    // Setting the same value again would otherwise destroy and rebuild the joint for nothing.
    if (value == m_MaxDistanceOnly)
        return;
    m_MaxDistanceOnly = value;
    // Rope and rod are different library joints, so a live one cannot be switched in place.
    if (m_Joint != nullptr)
        ReCreate(false);
}

Vector2f DistanceJoint2D::GetReactionForce(float timeStep) const { return ReactionForceOf(m_Joint, timeStep); }
float DistanceJoint2D::GetReactionTorque(float timeStep) const { return ReactionTorqueOf(m_Joint, timeStep); }

// Spring.

void SpringJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Distance = ClampJointValue(m_Distance, kMinJointDistance, kJointLimit);
    m_Frequency = ClampJointValue(m_Frequency, 0.0f, kJointLimit);
    // Damping runs from 0, where the spring keeps swinging, to 1, critical damping, where it
    // settles without overshoot.
    m_DampingRatio = ClampJointValue(m_DampingRatio, 0.0f, 1.0f);
}

void SpringJoint2D::ResetToDefaults()
{
    AnchoredJoint2D::ResetToDefaults();
    m_Distance = 1.0f;
    m_DampingRatio = 0.0f;
    m_Frequency = 1.0f;
}

// Like the rod, but frequency and damping let the length give around m_Distance. All three values
// can later be changed on the live joint by the setters below.
void SpringJoint2D::CreateJoint()
{
    if (!CanCreateJoint(false))
        return;
    Box2DAdapter::JointSettings settings;
    FillAnchors(settings);
    settings.kind = Box2DAdapter::kJointSpring;
    settings.length = m_Distance;
    settings.frequency = m_Frequency;
    settings.dampingRatio = m_DampingRatio;
    CreateJointFromSettings(settings);
}

void SpringJoint2D::SetDistance(float distance)
{
    m_Distance = ClampJointValue(distance, kMinJointDistance, kJointLimit);
    if (m_Joint != nullptr)
        Box2DAdapter::SetJointDistance(m_Joint, m_Distance);
}

void SpringJoint2D::SetDampingRatio(float ratio)
{
    m_DampingRatio = ClampJointValue(ratio, 0.0f, 1.0f);
    // The adapter takes frequency and damping together, so the unchanged one is passed again from
    // its field.
    if (m_Joint != nullptr)
        Box2DAdapter::SetJointSpring(m_Joint, m_Frequency, m_DampingRatio);
}

void SpringJoint2D::SetFrequency(float frequency)
{
    m_Frequency = ClampJointValue(frequency, 0.0f, kJointLimit);
    if (m_Joint != nullptr)
        Box2DAdapter::SetJointSpring(m_Joint, m_Frequency, m_DampingRatio);
}

Vector2f SpringJoint2D::GetReactionForce(float timeStep) const { return ReactionForceOf(m_Joint, timeStep); }
float SpringJoint2D::GetReactionTorque(float timeStep) const { return ReactionTorqueOf(m_Joint, timeStep); }

// Reference angle of the hinge and the slider.

void ReferenceAngleJoint2D::DestroyJoint(bool resetReferenceAngle)
{
    if (resetReferenceAngle)
        m_HasSavedReferenceAngle = false;
    else if (m_Joint != nullptr)
    {
        m_SavedReferenceAngle = Box2DAdapter::JointReferenceAngle(m_Joint);
        m_HasSavedReferenceAngle = true;
    }
    AnchoredJoint2D::DestroyJoint(resetReferenceAngle);
}

// Reports the live joint in degrees; an angle saved from a destroyed joint is not reported, and
// zero is returned instead.
float ReferenceAngleJoint2D::GetReferenceAngle() const
{
    return m_Joint != nullptr ? Box2DAdapter::JointReferenceAngle(m_Joint) * kJointRadToDeg : 0.0f;
}

// A saved angle wins, so a rebuilt joint keeps its old zero. Without it, a hinge rebuilt after
// turning 30 degrees would take that pose as its new zero and its limits would shift by 30
// degrees. Otherwise the angle is the connected body's minus the own body's, in radians: 0.75 and
// 0.5 give 0.25. Asking for the bodies may create them, so this cannot be const.
float ReferenceAngleJoint2D::ReferenceAngleForCreation()
{
    if (m_HasSavedReferenceAngle)
        return m_SavedReferenceAngle;
    b2Body* own = GetOwnBodyPtr();
    b2Body* connected = GetConnectedBodyPtr();
    if (own == nullptr || connected == nullptr)
        return 0.0f;
    return Box2DAdapter::GetAngle(connected) - Box2DAdapter::GetAngle(own);
}

// Hinge.

void HingeJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    ClampMotor(m_Motor);
    m_AngleLimits.m_LowerAngle = ClampJointValue(m_AngleLimits.m_LowerAngle, -kJointLimit, kJointLimit);
    m_AngleLimits.m_UpperAngle = ClampJointValue(m_AngleLimits.m_UpperAngle, -kJointLimit, kJointLimit);
}

void HingeJoint2D::ResetToDefaults()
{
    // Reaches DestroyJoint(true) through the base, so the saved reference angle is cleared along
    // with the fields.
    AnchoredJoint2D::ResetToDefaults();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_AngleLimits = JointAngleLimit2D();
}

void HingeJoint2D::CreateJoint()
{
    if (!CanCreateJoint(false))
        return;
    Box2DAdapter::JointSettings settings;
    FillAnchors(settings);
    settings.kind = Box2DAdapter::kJointHinge;
    // Has to be set on every creation, because the limits are measured from this angle.
    settings.referenceAngle = ReferenceAngleForCreation();
    settings.enableLimit = m_UseLimits;
    // Fields hold degrees and the library takes radians: a limit of 90 is passed as about 1.5708.
    // The limits are filled in even when switched off, so SetUseLimits can later turn them on by
    // the flag alone.
    settings.lower = m_AngleLimits.m_LowerAngle * kJointDegToRad;
    settings.upper = m_AngleLimits.m_UpperAngle * kJointDegToRad;
    settings.enableMotor = m_UseMotor;
    settings.motorSpeed = m_Motor.m_MotorSpeed * kJointDegToRad;
    settings.maxMotorForce = m_Motor.m_MaximumMotorForce;
    CreateJointFromSettings(settings);
}

// Only flips the switch: the live joint already has its speed and strength from CreateJoint or
// SetMotor.
void HingeJoint2D::SetUseMotor(bool value)
{
    m_UseMotor = value;
    if (m_Joint != nullptr)
        Box2DAdapter::EnableJointMotor(m_Joint, value);
}

void HingeJoint2D::SetUseLimits(bool value)
{
    m_UseLimits = value;
    if (m_Joint != nullptr)
        Box2DAdapter::EnableJointLimit(m_Joint, value);
}

void HingeJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    ClampMotor(m_Motor);
    // Setting a motor also turns it on, even after SetUseMotor(false). The fields are written
    // before the null check, so a joint made later starts with this motor.
    m_UseMotor = true;
    if (m_Joint == nullptr)
        return;
    PushJointMotor(m_Joint, m_Motor);
}

void HingeJoint2D::SetLimits(const JointAngleLimit2D& limits)
{
    m_AngleLimits.m_LowerAngle = ClampJointValue(limits.m_LowerAngle, -kJointLimit, kJointLimit);
    m_AngleLimits.m_UpperAngle = ClampJointValue(limits.m_UpperAngle, -kJointLimit, kJointLimit);
    // Setting limits turns them on as well, and without a live joint they wait in the fields for
    // CreateJoint.
    m_UseLimits = true;
    if (m_Joint == nullptr)
        return;
    Box2DAdapter::EnableJointLimit(m_Joint, true);
    Box2DAdapter::SetJointLimits(m_Joint, m_AngleLimits.m_LowerAngle * kJointDegToRad,
                                 m_AngleLimits.m_UpperAngle * kJointDegToRad);
}

// Zero is also the answer when there is no joint, so it does not prove that one exists.
int HingeJoint2D::GetLimitState() const { return m_Joint != nullptr ? Box2DAdapter::JointLimitState(m_Joint) : 0; }

float HingeJoint2D::GetJointAngle() const
{
    return m_Joint != nullptr ? Box2DAdapter::JointAngleOrTranslation(m_Joint) * kJointRadToDeg : 0.0f;
}

// Taken from the two bodies' spins, not from the motor: with the connected body at 3 and the own
// body at 1 radian per second it gives about 114.6 degrees per second.
float HingeJoint2D::GetJointSpeed() const { return RelativeSpinOf(m_Joint); }
Vector2f HingeJoint2D::GetReactionForce(float timeStep) const { return ReactionForceOf(m_Joint, timeStep); }
float HingeJoint2D::GetReactionTorque(float timeStep) const { return ReactionTorqueOf(m_Joint, timeStep); }
float HingeJoint2D::GetMotorTorque(float timeStep) const { return MotorForceOf(m_Joint, timeStep); }

// Slider.

void SliderJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    ClampMotor(m_Motor);
    // Orders the bounds as well as limiting them, so the upper one cannot end below the lower.
    ClampTranslationLimits(m_TranslationLimits);
    m_Angle = ClampJointValue(m_Angle, -kJointLimit, kJointLimit);
}

void SliderJoint2D::ResetToDefaults()
{
    AnchoredJoint2D::ResetToDefaults();
    m_Angle = 0.0f;
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_TranslationLimits = JointTranslationLimits2D();
}

void SliderJoint2D::CreateJoint()
{
    if (!CanCreateJoint(false))
        return;
    Box2DAdapter::JointSettings settings;
    FillAnchors(settings);
    settings.kind = Box2DAdapter::kJointSlider;
    // Turns the angle into a unit direction in the own body's space: 0 degrees gives (1, 0) and 90
    // gives (0, 1). The axis therefore turns with that body.
    const float angle = m_Angle * kJointDegToRad;
    settings.localAxisA = Vector2f(std::cos(angle), std::sin(angle));
    // The slider also fixes the relative rotation of its bodies, so a saved angle keeps a rebuild
    // from locking them at whatever rotation they have at that moment.
    settings.referenceAngle = ReferenceAngleForCreation();
    settings.enableLimit = m_UseLimits;
    // Limits are distances along the axis and go over unconverted, unlike the hinge's angles.
    settings.lower = m_TranslationLimits.m_LowerTranslation;
    settings.upper = m_TranslationLimits.m_UpperTranslation;
    settings.enableMotor = m_UseMotor;
    settings.maxMotorForce = m_Motor.m_MaximumMotorForce;
    settings.motorSpeed = m_Motor.m_MotorSpeed * kJointDegToRad;
    CreateJointFromSettings(settings);
}

void SliderJoint2D::SetAngle(float degrees)
{
    m_Angle = ClampJointValue(degrees, -kJointLimit, kJointLimit);
    // The axis is set at creation, so a live joint must be rebuilt. True drops the saved reference
    // angle, and the new joint takes the bodies' present rotation instead.
    if (m_Joint != nullptr)
        ReCreate(true);
}

void SliderJoint2D::SetUseMotor(bool value)
{
    m_UseMotor = value;
    if (m_Joint != nullptr)
        Box2DAdapter::EnableJointMotor(m_Joint, value);
}

// The live joint got its bounds at creation or from SetLimits, so the flag is enough here.
void SliderJoint2D::SetUseLimits(bool value)
{
    m_UseLimits = value;
    if (m_Joint != nullptr)
        Box2DAdapter::EnableJointLimit(m_Joint, value);
}

void SliderJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    // The copy is clamped before it is pushed, so the live joint and the field get the same
    // values.
    ClampMotor(m_Motor);
    m_UseMotor = true;
    if (m_Joint == nullptr)
        return;
    PushJointMotor(m_Joint, m_Motor);
}

void SliderJoint2D::SetLimits(const JointTranslationLimits2D& limits)
{
    m_TranslationLimits = limits;
    // Works on the stored copy, so the caller's limits stay as they were: lower 2 and upper -1 are
    // stored and pushed as 2 and 2.
    ClampTranslationLimits(m_TranslationLimits);
    m_UseLimits = true;
    if (m_Joint == nullptr)
        return;
    Box2DAdapter::EnableJointLimit(m_Joint, true);
    Box2DAdapter::SetJointLimits(m_Joint, m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
}

int SliderJoint2D::GetLimitState() const { return m_Joint != nullptr ? Box2DAdapter::JointLimitState(m_Joint) : 0; }

// The same adapter query as the hinge's angle, but for a slider it is a distance and needs no
// conversion to degrees.
float SliderJoint2D::GetJointTranslation() const
{
    return m_Joint != nullptr ? Box2DAdapter::JointAngleOrTranslation(m_Joint) : 0.0f;
}

float SliderJoint2D::GetJointSpeed() const
{
    return m_Joint != nullptr ? Box2DAdapter::JointLinearSpeed(m_Joint) * kJointRadToDeg : 0.0f;
}

float SliderJoint2D::GetMotorForce(float timeStep) const { return MotorForceOf(m_Joint, timeStep); }

// Wheel.

void WheelJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    ClampMotor(m_Motor);
    // Suspension values follow the spring joint's ranges: damping from 0 to 1, and no negative
    // frequency.
    m_Suspension.m_DampingRatio = ClampJointValue(m_Suspension.m_DampingRatio, 0.0f, 1.0f);
    m_Suspension.m_Frequency = ClampJointValue(m_Suspension.m_Frequency, 0.0f, kJointLimit);
    m_Suspension.m_Angle = ClampJointValue(m_Suspension.m_Angle, -kJointLimit, kJointLimit);
}

void WheelJoint2D::ResetToDefaults()
{
    AnchoredJoint2D::ResetToDefaults();
    m_Suspension = JointSuspension2D();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
}

void WheelJoint2D::CreateJoint()
{
    // True makes a connected body a requirement: with none set, no joint is made and the ground
    // body is not used in its place.
    if (!CanCreateJoint(true))
        return;
    Box2DAdapter::JointSettings settings;
    FillAnchors(settings);
    settings.kind = Box2DAdapter::kJointWheel;
    // Degrees to radians by way of a full turn: 90 / 360 * 2 * pi is about 1.5708, which makes the
    // suspension axis (0, 1) in the own body's space.
    const float angle = (m_Suspension.m_Angle / 360.0f) * 2.0f * 3.1415927f;
    settings.localAxisA = Vector2f(std::cos(angle), std::sin(angle));
    settings.enableMotor = m_UseMotor;
    settings.maxMotorForce = m_Motor.m_MaximumMotorForce;
    settings.motorSpeed = m_Motor.m_MotorSpeed * kJointDegToRad;
    // These make the wheel springy along its axis. No limits or reference angle are set, since the
    // connected body is free to spin.
    settings.frequency = m_Suspension.m_Frequency;
    settings.dampingRatio = m_Suspension.m_DampingRatio;
    CreateJointFromSettings(settings);
}

void WheelJoint2D::SetSuspension(const JointSuspension2D& suspension)
{
    m_Suspension = suspension;
    // The suspension angle decides the axis, which is given at creation, so a live joint is
    // rebuilt for any change of suspension.
    if (m_Joint != nullptr)
        ReCreate(false);
}

// Without a live joint only the field changes, and the next CreateJoint passes it on.
void WheelJoint2D::SetUseMotor(bool value)
{
    m_UseMotor = value;
    if (m_Joint != nullptr)
        Box2DAdapter::EnableJointMotor(m_Joint, value);
}

void WheelJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    m_UseMotor = true;
    if (m_Joint == nullptr)
        return;
    PushJointMotor(m_Joint, m_Motor);
}

// How far the suspension has moved along its axis; the turning of the wheel is reported by
// GetJointSpeed, which compares the spins of the two bodies.
float WheelJoint2D::GetJointTranslation() const
{
    return m_Joint != nullptr ? Box2DAdapter::JointAngleOrTranslation(m_Joint) : 0.0f;
}

float WheelJoint2D::GetJointSpeed() const { return RelativeSpinOf(m_Joint); }
float WheelJoint2D::GetMotorTorque(float timeStep) const { return MotorForceOf(m_Joint, timeStep); }

// A new kind needs a line here, a class id named after it and the methods that the macro does not
// write, CreateJoint above all.
QORTA_IMPLEMENT_JOINT2D_KIND(DistanceJoint2D)
QORTA_IMPLEMENT_JOINT2D_KIND(SpringJoint2D)
QORTA_IMPLEMENT_JOINT2D_KIND(HingeJoint2D)
QORTA_IMPLEMENT_JOINT2D_KIND(SliderJoint2D)
QORTA_IMPLEMENT_JOINT2D_KIND(WheelJoint2D)
