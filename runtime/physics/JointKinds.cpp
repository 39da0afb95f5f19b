// The five joint kinds: what each writes into its kit description and its
// setters that change a live kit joint. Angles are stored in degrees and
// handed over in radians.
#include "platform/physics/PhysicsKit.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/RotationHelpers.h"
#include "runtime/physics/Joint.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Translates the stored fields of the five joint kinds into kit descriptions and carries later
// changes to live kit joints. Creation in the base class calls a kind's WriteKindValues, lets
// BeforeLoad adjust the description and runs AfterCreate once the joint exists. Setters store the
// field first and then take one of two ways: Rewrite, which alters a description read back from
// the kit, or a direct call on the kit joint. Both rely on KitType naming the type that the static
// casts assume. Class registration closes the code.
const char* const kHingeLimitsOutOfBounds =
    "Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.";

namespace
{
constexpr float kPi = 3.1415927f;
// For example, 90 degrees gives 90 / 360 * 2 * pi, about 1.5708.
float Radians(float degrees) { return degrees / 360.0f * 2.0f * kPi; }
// The inverse: pi radians gives 0.5 * 360 = 180 degrees.
float Degrees(float radians) { return radians * 0.5f / kPi * 360.0f; }

qphys::JointLimitSoftDesc SoftLimit(const SoftJointLimit& limit, bool angle)
{
    qphys::JointLimitSoftDesc out;
    // A swing limit of 40 becomes about 0.698 radians, while a linear limit of 40 stays 40.
    out.value = angle ? Radians(limit.limit) : limit.limit;
    out.restitution = limit.bounciness;
    out.spring = limit.spring;
    out.damping = limit.damper;
    return out;
}

qphys::JointLimitSoftPairDesc TwistPair(const SoftJointLimit& low, const SoftJointLimit& high)
{
    qphys::JointLimitSoftPairDesc pair{SoftLimit(low, true), SoftLimit(high, true)};
    // The whole sides are exchanged, so bounciness, spring and damper stay with the angle they
    // were set for. A low limit of 70 and a high limit of -20 reach the kit as low -20 and high
    // 70, both in radians.
    if (pair.low.value > pair.high.value)
        std::swap(pair.low, pair.high);
    return pair;
}

qphys::JointDriveDesc Drive(const JointDrive& drive, int type)
{
    qphys::JointDriveDesc out;
    // Every caller passes the drive's own mode, whose bits are already those of the kit.
    out.driveType = (uint32_t)type;
    out.spring = drive.positionSpring;
    out.damping = drive.positionDamper;
    out.forceLimit = drive.maximumForce;
    return out;
}

Transform* OwnTransform(const Joint& joint)
{
    Qorta::GameObject* gameObject = joint.GetGameObjectPtr();
    // Null without a game object; the frame code then uses its local values as world values.
    return gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
}

qphys::MotorDesc KitMotor(const JointMotor& motor)
{
    // Braced initialisation goes by position, so the order must match the kit's struct. A target
    // velocity of 360 degrees per second becomes about 6.283.
    return qphys::MotorDesc{Radians(motor.targetVelocity), motor.force, motor.freeSpin};
}

qphys::SpringDesc KitSpring(const JointSpring& spring)
{
    // Again by position: the target angle comes last and is the one value that is converted.
    return qphys::SpringDesc{spring.spring, spring.damper, Radians(spring.targetPosition)};
}

float ClampHingeLimit(float value)
{
    // Exactly -360 and 360 are accepted. A bound of 400 logs the error and gives 360; one of -500
    // gives -360.
    if (value < -360.0f || value > 360.0f)
    {
        LogString(kLogModeError, kHingeLimitsOutOfBounds);
        return value < -360.0f ? -360.0f : 360.0f;
    }
    return value;
}

// The limit pair the kit gets: each bound clamped to a full turn (with its
// message), in radians, ordered with its bounciness and hardness.
qphys::JointLimitPairDesc KitLimits(const JointLimits& limits)
{
    qphys::JointLimitPairDesc pair;
    // Clamping happens in degrees, before the conversion. The stored limits keep their original
    // values, so the message appears again whenever the same bounds are sent, and twice if both
    // are out of range.
    pair.low = {Radians(ClampHingeLimit(limits.min)), limits.minBounce, limits.minHardness};
    pair.high = {Radians(ClampHingeLimit(limits.max)), limits.maxBounce, limits.maxHardness};
    // A min of 90 and a max of -45 arrive as low -0.785 and high 1.571 radians, each with its own
    // bounciness and hardness.
    if (pair.low.value > pair.high.value)
        std::swap(pair.low, pair.high);
    return pair;
}

// This and the next two casts are unchecked; they hold because the description handed to a kind is
// the one its KitType asks for.
qphys::D6JointDesc& D6(qphys::JointDesc& desc) { return static_cast<qphys::D6JointDesc&>(desc); }
qphys::RevoluteJointDesc& Revolute(qphys::JointDesc& desc) { return static_cast<qphys::RevoluteJointDesc&>(desc); }
qphys::DistanceJointDesc& Distance(qphys::JointDesc& desc) { return static_cast<qphys::DistanceJointDesc&>(desc); }

void SetAngularMotionsLimited(qphys::D6JointDesc& desc)
{
    // Shared by WriteKindValues and BeforeLoad of the character joint, so both set the same three
    // motions.
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = qphys::kMotionLimited;
}

// Callers test m_Joint for null first, as the cast itself passes a null through.
qphys::RevoluteJoint* KitHinge(qphys::Joint* joint) { return static_cast<qphys::RevoluteJoint*>(joint); }

template<class T> Object* Produce(MemoryLabel label, int creationMode) { return ProduceObject<T>(label, creationMode); }
} // namespace

// Fixed -------------------------------------------------------------------

int FixedJoint::KitType() const { return (int)qphys::JointType::D6; }

void FixedJoint::WriteKindValues(qphys::JointDesc& desc)
{
    qphys::D6JointDesc& d = D6(desc);
    // With all six motions locked, the bodies can neither shift nor turn against each other; no
    // limits or drives are needed.
    d.xMotion = d.yMotion = d.zMotion = qphys::kMotionLocked;
    d.swing1Motion = d.swing2Motion = d.twistMotion = qphys::kMotionLocked;
}

// Spring ------------------------------------------------------------------

int SpringJoint::KitType() const { return (int)qphys::JointType::Distance; }

void SpringJoint::ResetToDefaults()
{
    // The base goes first so that the kind's values have the last word.
    Joint::ResetToDefaults();
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.5f;
    m_Spring = 2.0f;
    m_Damper = 0.2f;
}

void SpringJoint::WriteKindValues(qphys::JointDesc& desc)
{
    qphys::DistanceJointDesc& d = Distance(desc);
    d.spring.spring = m_Spring;
    d.spring.damper = m_Damper;
    // The order is settled here and not in the fields: a stored minimum of 5 and maximum of 2 give
    // the kit 2 and 5, and the component still reports 5 and 2.
    d.minDistance = std::min(m_MinDistance, m_MaxDistance);
    d.maxDistance = std::max(m_MinDistance, m_MaxDistance);
    // Adds the three bits and keeps flags that are already in the description, unlike the hinge
    // and D6 kinds, which assign the whole word.
    d.flags |= qphys::kDistanceMaxEnabled | qphys::kDistanceMinEnabled | qphys::kDistanceSpringEnabled;
}

void SpringJoint::SetSpring(float spring)
{
    m_Spring = spring;
    // The lambda refers to the parameter, so it must run before this setter returns and must not
    // be kept.
    Rewrite([&](qphys::JointDesc& desc) { Distance(desc).spring.spring = spring; });
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    Rewrite([&](qphys::JointDesc& desc) { Distance(desc).spring.damper = damper; });
}

namespace
{
// The kit orders the two distances with min and max, which turn a NaN into
// the other value: the component would keep a distance the kit does not.
bool DistanceOrRefused(const SpringJoint& joint, const char* property, float distance)
{
    // Infinite values pass; the test is for NaN alone.
    if (!std::isnan(distance))
        return true;
    LogStringFormat(kLogModeError, joint.GetInstanceID(), "SpringJoint.%s: a value that is not a number is refused",
                    property);
    return false;
}
} // namespace

void SpringJoint::SetMinDistance(float distance)
{
    // A refused value leaves the stored distance and the kit joint as they were.
    if (!DistanceOrRefused(*this, "minDistance", distance))
        return;
    m_MinDistance = distance;
    // Sends both distances, because one new value can change which of them is the smaller.
    RewriteDistances();
}

void SpringJoint::SetMaxDistance(float distance)
{
    if (!DistanceOrRefused(*this, "maxDistance", distance))
        return;
    m_MaxDistance = distance;
    RewriteDistances();
}

void SpringJoint::CheckConsistency()
{
    Joint::CheckConsistency();
    const bool minNaN = std::isnan(m_MinDistance), maxNaN = std::isnan(m_MaxDistance);
    // The usual case ends here without a message.
    if (!minNaN && !maxNaN)
        return;
    LogStringFormat(kLogModeError, GetInstanceID(), "SpringJoint: a stored %s that is not a number is refused",
                    minNaN && maxNaN ? "minDistance and maxDistance" : minNaN ? "minDistance" : "maxDistance");
    // With a NaN minimum and a maximum of 2 both become 2, which leaves no slack between the
    // limits; if both are NaN, there is no value to borrow and 0 and 0.5 are used.
    if (minNaN && maxNaN)
    {
        m_MinDistance = 0.0f;
        m_MaxDistance = 0.5f;
    }
    else if (minNaN)
        m_MinDistance = m_MaxDistance;
    else
        m_MaxDistance = m_MinDistance;
}

void SpringJoint::RewriteDistances()
{
    // Starting from 0 and 0.5, a new minimum of 3 gives the kit 0.5 as minimum and 3 as maximum.
    // Writing just the changed field would leave the pair out of order.
    Rewrite([&](qphys::JointDesc& desc) {
        Distance(desc).minDistance = std::min(m_MinDistance, m_MaxDistance);
        Distance(desc).maxDistance = std::max(m_MinDistance, m_MaxDistance);
    });
}

// Hinge -------------------------------------------------------------------

int HingeJoint::KitType() const { return (int)qphys::JointType::Revolute; }

void HingeJoint::WriteKindValues(qphys::JointDesc& desc)
{
    qphys::RevoluteJointDesc& d = Revolute(desc);
    // All three records are written whatever the switches say, so turning one on later needs no
    // more than its flag bit.
    d.motor = KitMotor(m_Motor);
    d.limit = KitLimits(m_Limits);
    d.spring = KitSpring(m_Spring);
    // The word is built afresh from the three switches; bits set in the description before this
    // point are replaced.
    d.flags = (m_UseLimits ? qphys::kRevoluteLimitEnabled : 0u) | (m_UseMotor ? qphys::kRevoluteMotorEnabled : 0u) |
              (m_UseSpring ? qphys::kRevoluteSpringEnabled : 0u);
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    m_Motor = motor;
    if (m_Joint != nullptr)
        KitHinge(m_Joint)->setMotor(KitMotor(motor));
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    m_Limits = limits;
    if (m_Joint == nullptr)
        return;
    // KitLimits may log and clamp here, after the raw limits have been stored.
    KitHinge(m_Joint)->setLimits(KitLimits(limits));
    KitHinge(m_Joint)->setMotor(KitMotor(m_Motor));
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    m_Spring = spring;
    if (m_Joint != nullptr)
        KitHinge(m_Joint)->setSpring(KitSpring(spring));
}

void HingeJoint::SwitchFlag(uint32_t bit, bool on)
{
    // Nothing is lost without a kit joint: the caller has already stored the switch, and
    // WriteKindValues builds the flags from it at creation.
    if (m_Joint == nullptr)
        return;
    // The current flags are read first so that the other bits survive. With limits and motor on,
    // switching the motor off clears its bit and leaves the limit bit set.
    const uint32_t flags = KitHinge(m_Joint)->getFlags();
    KitHinge(m_Joint)->setFlags(on ? (flags | bit) : (flags & ~bit));
}

void HingeJoint::SetUseMotor(bool use)
{
    // Stored before the kit is touched, so the choice also holds for a joint created later.
    m_UseMotor = use;
    SwitchFlag(qphys::kRevoluteMotorEnabled, use);
}

void HingeJoint::SetUseLimits(bool use)
{
    m_UseLimits = use;
    SwitchFlag(qphys::kRevoluteLimitEnabled, use);
}

void HingeJoint::SetUseSpring(bool use)
{
    m_UseSpring = use;
    SwitchFlag(qphys::kRevoluteSpringEnabled, use);
}

// The kit reports radians per second.
float HingeJoint::GetVelocity() const { return m_Joint != nullptr ? Degrees(KitHinge(m_Joint)->getVelocity()) : 0.0f; }

float HingeJoint::GetAngle() const { return m_Joint != nullptr ? Degrees(KitHinge(m_Joint)->getAngle()) : 0.0f; }

// Character ---------------------------------------------------------------

int CharacterJoint::KitType() const { return (int)qphys::JointType::D6; }

void CharacterJoint::ResetToDefaults()
{
    Joint::ResetToDefaults();
    // A moderate drive with a force cap of 20, in place of JointDrive's zero spring and
    // practically unlimited force.
    m_RotationDrive.positionSpring = 50.0f;
    m_RotationDrive.positionDamper = 5.0f;
    m_RotationDrive.maximumForce = 20.0f;
    // Together the limits allow a twist from -20 to 70 degrees, a first swing of 40 and no second
    // swing.
    m_LowTwistLimit = SoftJointLimit{-20.0f, 0, 0, 0};
    m_HighTwistLimit = SoftJointLimit{70.0f, 0, 0, 0};
    m_Swing1Limit = SoftJointLimit{40.0f, 0, 0, 0};
    m_Swing2Limit = SoftJointLimit{0.0f, 0, 0, 0};
}

void CharacterJoint::CheckConsistency()
{
    Joint::CheckConsistency();
    // Twist is a signed range, so its ends may be negative. Low may still exceed high after this;
    // TwistPair puts them in order.
    m_LowTwistLimit.limit = std::clamp(m_LowTwistLimit.limit, -180.0f, 180.0f);
    m_HighTwistLimit.limit = std::clamp(m_HighTwistLimit.limit, -180.0f, 180.0f);
    // A swing limit is a single size and not a range, so it starts at 0: a stored -30 becomes 0
    // and 200 becomes 180.
    m_Swing1Limit.limit = std::clamp(m_Swing1Limit.limit, 0.0f, 180.0f);
    m_Swing2Limit.limit = std::clamp(m_Swing2Limit.limit, 0.0f, 180.0f);
}

void CharacterJoint::CalculateGlobalFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    // The threshold is on the squared length, so axes shorter than about 0.0032 count as zero and
    // give X.
    Vector3f localAxis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    Vector3f swing = m_SwingAxis;
    // Works on copies, which leaves m_Axis and m_SwingAxis as they were set.
    OrthoNormalizeVectors(localAxis, swing);
    Transform* own = OwnTransform(*this);
    anchor = own != nullptr ? own->TransformPoint(m_Anchor) : m_Anchor;
    axis = own != nullptr ? own->TransformDirection(localAxis) : localAxis;
    normal = own != nullptr ? own->TransformDirection(swing) : swing;
    // The rotation whose columns are axis, normal and axis x normal.
    Quaternionf frame;
    // The cross product serves as the forward direction and the normal as up, which makes the axis
    // the remaining column. If no rotation can be built from them, the identity keeps the
    // reference usable.
    if (!LookRotationToQuaternion(Cross(axis, normal), normal, frame))
        frame = Quaternionf::Identity();
    const Quaternionf world = own != nullptr ? own->WorldRotation() : Quaternionf::Identity();
    // For a unit quaternion the conjugate is the inverse. The result is kept for
    // SetTargetRotation, so the frame has to be computed before a target is sent.
    m_ReferenceRotation = Conjugate(world * frame);
}

void CharacterJoint::WriteLimits(qphys::D6JointDesc& desc) const
{
    // The twist ends form one pair and are converted together; the two swings are independent of
    // each other.
    desc.twistLimit = TwistPair(m_LowTwistLimit, m_HighTwistLimit);
    desc.swing1Limit = SoftLimit(m_Swing1Limit, true);
    desc.swing2Limit = SoftLimit(m_Swing2Limit, true);
}

// The drive's mode picks the kit's drive type, so that a target rotation or
// angular velocity moves the joint once a script asks for a drive.
void CharacterJoint::WriteDrives(qphys::D6JointDesc& desc) const
{
    // The swing, twist and slerp drives all get the same values, so the drive acts alike whichever
    // of them the kit uses.
    desc.swingDrive = desc.twistDrive = desc.slerpDrive = Drive(m_RotationDrive, m_RotationDrive.mode);
}

void CharacterJoint::WriteKindValues(qphys::JointDesc& desc)
{
    qphys::D6JointDesc& d = D6(desc);
    // The bodies stay together at the anchor and can only turn about it.
    d.xMotion = d.yMotion = d.zMotion = qphys::kMotionLocked;
    SetAngularMotionsLimited(d);
    WriteLimits(d);
    // No degree conversion takes place: the stored velocity is passed in the kit's own unit.
    d.driveAngularVelocity = ToKit(m_TargetAngularVelocity);
    // Assigned, not added, so the slerp drive is the one flag left set.
    d.flags = qphys::kD6SlerpDrive;
    WriteDrives(d);
}

// Applies to descriptions read back for a rewrite as well as to new ones, so the angular motions
// stay limited after any change.
void CharacterJoint::BeforeLoad(qphys::JointDesc& desc) { SetAngularMotionsLimited(D6(desc)); }

void CharacterJoint::AfterCreate()
{
    Transform* own = OwnTransform(*this);
    // The drive starts from the body's present world rotation. This has to follow creation,
    // because the call returns at once while m_Joint is null.
    SetTargetRotation(own != nullptr ? own->WorldRotation() : Quaternionf::Identity());
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    // A new swing axis turns the frame without moving it, so the anchors need no update.
    UpdateFrames(kFrameAxes);
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    m_LowTwistLimit = limit;
    // Writes both ends of the twist even though one changed: the new value may cross the other
    // end, and then the two must trade places.
    Rewrite([&](qphys::JointDesc& desc) { WriteLimits(D6(desc)); });
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    m_HighTwistLimit = limit;
    Rewrite([&](qphys::JointDesc& desc) { WriteLimits(D6(desc)); });
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    m_Swing1Limit = limit;
    // A swing limit has no partner to be ordered with, so it can be replaced alone.
    Rewrite([&](qphys::JointDesc& desc) { D6(desc).swing1Limit = SoftLimit(m_Swing1Limit, true); });
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    m_Swing2Limit = limit;
    Rewrite([&](qphys::JointDesc& desc) { D6(desc).swing2Limit = SoftLimit(m_Swing2Limit, true); });
}

void CharacterJoint::SetRotationDrive(const JointDrive& drive)
{
    m_RotationDrive = drive;
    // Goes through WriteDrives so that the three kit drives stay equal.
    Rewrite([&](qphys::JointDesc& desc) { WriteDrives(D6(desc)); });
}

void CharacterJoint::SetTargetRotation(const Quaternionf& rotation)
{
    // Returns before storing. Creation sets the target from the own transform anyway, so a value
    // kept from earlier would be replaced.
    if (m_Joint == nullptr)
        return;
    // A target that cannot be normalised (length 0, or not finite) is the
    // identity: a NaN target would be refused by the kit and read back as NaN.
    const float length = Magnitude(rotation);
    // The negated comparison also catches a NaN length, since every comparison with NaN is false;
    // isfinite catches infinity. Otherwise (0, 0, 0, 2) is divided by its length 2 and gives the
    // identity.
    m_TargetRotation = !(length >= 1e-5f) || !std::isfinite(length) ? Quaternionf::Identity()
                                      : Quaternionf(rotation.x / length, rotation.y / length, rotation.z / length,
                                                    rotation.w / length);
    // The inverse of the target, expressed in the reference frame. A target of 30 degrees about
    // some axis u becomes -30 degrees about u turned by m_ReferenceRotation, and an identity
    // target stays the identity.
    const Quaternionf orientation =
        m_ReferenceRotation * Conjugate(m_TargetRotation) * Conjugate(m_ReferenceRotation);
    static_cast<qphys::D6Joint*>(m_Joint)->setDriveOrientation(ToKit(orientation));
}

void CharacterJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    // Stored in any case, since WriteKindValues hands it to the next kit joint.
    m_TargetAngularVelocity = velocity;
    if (m_Joint != nullptr)
        static_cast<qphys::D6Joint*>(m_Joint)->setDriveAngularVelocity(ToKit(velocity));
}

// Configurable ------------------------------------------------------------

int ConfigurableJoint::KitType() const { return (int)qphys::JointType::D6; }

void ConfigurableJoint::ResetToDefaults()
{
    Joint::ResetToDefaults();
    m_XMotion = m_YMotion = m_ZMotion = 2;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = 2;
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    // A default drive has mode 0 and zero spring and damper, so it pushes nothing until a script
    // or the stored data gives it values.
    m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive();
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 5.0f;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    // The identity has to be written out, because a quaternion of four zeros is no rotation.
    m_TargetRotation = Quaternionf::Identity();
    m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);
}

void ConfigurableJoint::CalculateGlobalFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    // The same fallback to X as in the character joint, with the same threshold.
    Vector3f localAxis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    Vector3f secondary = m_SecondaryAxis;
    OrthoNormalizeVectors(localAxis, secondary);
    Transform* own = OwnTransform(*this);
    anchor = own != nullptr ? own->TransformPoint(m_Anchor) : m_Anchor;
    // The anchor above goes through the transform in both cases; this choice concerns the
    // directions alone. Configured in world space, an axis of (1, 0, 0) stays world X however the
    // body is turned.
    if (m_ConfiguredInWorldSpace || own == nullptr)
    {
        axis = localAxis;
        normal = secondary;
        return;
    }
    axis = own->TransformDirection(localAxis);
    normal = own->TransformDirection(secondary);
}

void ConfigurableJoint::SetupD6Desc(qphys::D6JointDesc& d) const
{
    d.xMotion = m_XMotion;
    d.yMotion = m_YMotion;
    d.zMotion = m_ZMotion;
    // The kit names rotation about the joint axis twist and the other two swings, so X maps to
    // twist, Y to swing1 and Z to swing2. The limits below follow the same mapping.
    d.twistMotion = m_AngularXMotion;
    d.swing1Motion = m_AngularYMotion;
    d.swing2Motion = m_AngularZMotion;
    // The false keeps this limit a length; the angular limits after it are converted to radians.
    d.linearLimit = SoftLimit(m_LinearLimit, false);
    d.swing1Limit = SoftLimit(m_AngularYLimit, true);
    d.swing2Limit = SoftLimit(m_AngularZLimit, true);
    d.twistLimit = TwistPair(m_LowAngularXLimit, m_HighAngularXLimit);
    d.xDrive = Drive(m_XDrive, m_XDrive.mode);
    d.yDrive = Drive(m_YDrive, m_YDrive.mode);
    d.zDrive = Drive(m_ZDrive, m_ZDrive.mode);
    // One stored drive serves both swings, and the X drive is the twist drive.
    d.swingDrive = Drive(m_AngularYZDrive, m_AngularYZDrive.mode);
    d.twistDrive = Drive(m_AngularXDrive, m_AngularXDrive.mode);
    d.slerpDrive = Drive(m_SlerpDrive, m_SlerpDrive.mode);
    d.projectionMode = m_ProjectionMode;
    d.projectionDistance = m_ProjectionDistance;
    d.projectionAngle = Radians(m_ProjectionAngle);
    // Replaces the flag word. All the drives are written either way, so changing the mode later
    // needs no other data.
    d.flags = m_RotationDriveMode != 0 ? qphys::kD6SlerpDrive : 0u;
    // The four targets are included so that a new kit joint starts with values set before it
    // existed.
    d.drivePosition = ToKit(m_TargetPosition);
    d.driveOrientation = ToKit(m_TargetRotation);
    d.driveLinearVelocity = ToKit(m_TargetVelocity);
    d.driveAngularVelocity = ToKit(m_TargetAngularVelocity);
}

void ConfigurableJoint::WriteKindValues(qphys::JointDesc& desc) { SetupD6Desc(D6(desc)); }

void ConfigurableJoint::ApplyToKitJoint()
{
    // A broken joint is left alone: the new value is stored, but nothing is loaded into the kit.
    if (m_Joint == nullptr || m_Joint->getState() == qphys::kJointBroken)
        return;
    // The description starts as a read-back of the kit joint, so the parts SetupD6Desc does not
    // write keep their present values.
    Rewrite([&](qphys::JointDesc& desc) { SetupD6Desc(D6(desc)); });
}

void ConfigurableJoint::Recreate()
{
    // Must come first, because Create would change an existing kit joint in place, and these
    // settings call for a new one.
    ReleaseKitJoint();
    // If the joint is not live, it stays without a kit joint and the stored values wait for the
    // next creation.
    if (IsLive())
        Create();
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    // Recomputes the axes from the stored pair; a null kit joint is left to UpdateFrames to
    // handle.
    UpdateFrames(kFrameAxes);
}

void ConfigurableJoint::SetTargetPosition(const Vector3f& position)
{
    m_TargetPosition = position;
    // The targets skip the description and go straight to the kit joint, which spares a full
    // rewrite when a script moves them often.
    if (m_Joint != nullptr)
        static_cast<qphys::D6Joint*>(m_Joint)->setDrivePosition(ToKit(position));
}

void ConfigurableJoint::SetTargetRotation(const Quaternionf& rotation)
{
    m_TargetRotation = rotation;
    // Passed on without the change of frame that the character joint makes.
    if (m_Joint != nullptr)
        static_cast<qphys::D6Joint*>(m_Joint)->setDriveOrientation(ToKit(rotation));
}

void ConfigurableJoint::SetTargetVelocity(const Vector3f& velocity)
{
    m_TargetVelocity = velocity;
    if (m_Joint != nullptr)
        static_cast<qphys::D6Joint*>(m_Joint)->setDriveLinearVelocity(ToKit(velocity));
}

void ConfigurableJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    m_TargetAngularVelocity = velocity;
    // As with the character joint, the value is not converted from degrees.
    if (m_Joint != nullptr)
        static_cast<qphys::D6Joint*>(m_Joint)->setDriveAngularVelocity(ToKit(velocity));
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool value)
{
    m_ConfiguredInWorldSpace = value;
    Recreate();
}

void ConfigurableJoint::SetSwapBodies(bool value)
{
    m_SwapBodies = value;
    // Swapping decides which slot the own body takes, through SwapSlot, and that is settled when
    // the kit joint is made.
    Recreate();
}

// Registration ------------------------------------------------------------

#define QORTA_JOINT_KIND_REGISTRATION(TYPE)                                                                  \
    Object* TYPE::Factory(MemoryLabel label, int creationMode) { return Produce<TYPE>(label, creationMode); } \
    void TYPE::RegisterClass()                                                                               \
    {                                                                                                        \
        RegisterClassWithBase(kClass##TYPE, kClassJoint, Joint::RegisterClass, #TYPE, sizeof(TYPE), Factory, \
                              false);                                                                        \
    }                                                                                                        \
    QORTA_IMPLEMENT_OBJECT_SERIALIZE(TYPE)

// Each use defines the kind's Factory, its RegisterClass with Joint as the base, and its
// serialization functions, completing what the macro in the class body declared.
QORTA_JOINT_KIND_REGISTRATION(FixedJoint)
QORTA_JOINT_KIND_REGISTRATION(SpringJoint)
QORTA_JOINT_KIND_REGISTRATION(HingeJoint)
QORTA_JOINT_KIND_REGISTRATION(CharacterJoint)
QORTA_JOINT_KIND_REGISTRATION(ConfigurableJoint)
#undef QORTA_JOINT_KIND_REGISTRATION

// In class-ID order: the base, hinge, fixed, character, spring, configurable.
void RegisterClass_Joints()
{
    // The base alone supplies an InitializeClass callback; the kinds pass null there and share its
    // setup.
    RegisterClassCallbacks(kClassJoint, Joint::RegisterClass, Joint::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(kClassHingeJoint, HingeJoint::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassFixedJoint, FixedJoint::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassCharacterJoint, CharacterJoint::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassSpringJoint, SpringJoint::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassConfigurableJoint, ConfigurableJoint::RegisterClass, nullptr, nullptr, nullptr);
}
