// The 3D joints: Joint links the rigid body of its game object to a
// connected body (or the world) through one kit joint, made from the stored
// fields while the game object is active and changed in place while its
// actors stay the same. The kinds: fixed, spring, hinge, character and
// configurable, each with its kit description and its own fields.
#pragma once

#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/physics/JointSpring.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <cstdint>
#include <functional>

namespace qphys
{
// Names alone are enough for this header: the kit types appear below only as pointers, references
// and template-free signatures, so the kit's own header is included where the members are defined.
class Joint;
struct JointDesc;
struct D6JointDesc;
struct JointLimitSoftDesc;
struct JointDriveDesc;
} // namespace qphys

enum : ClassID
{
    // DynamicClassID returns these, and the declaration and registration macros build the
    // enumerator's name by pasting kClass before the class name, so a new kind needs an entry
    // spelled exactly that way.
    kClassJoint = 57,
    kClassHingeJoint = 59,
    kClassFixedJoint = 138,
    kClassCharacterJoint = 144,
    kClassSpringJoint = 145,
    kClassConfigurableJoint = 153,
};

// Declared here and defined with the hinge code, which logs it when a bound lies outside a full
// turn.
extern const char* const kHingeLimitsOutOfBounds;

// The joints' records, in the order scripts pass them.
struct JointMotor
{
    // KitMotor converts this to radians per second; the force and freeSpin words reach the kit
    // unchanged.
    float targetVelocity = 0; // degrees per second
    float force = 0;
    int freeSpin = 0;
};

// Both angles are in degrees. The fields keep what was set, even min above max or a bound past a
// full turn: KitLimits clamps and orders a copy on the way to the kit.
struct JointLimits
{
    float min = 0, minBounce = 0, minHardness = 0;
    float max = 0, maxBounce = 0, maxHardness = 0;
};

// One record for two units: limit is in degrees for the twist and swing limits and a plain length
// for the configurable joint's linear limit. The caller of SoftLimit says which it is.
struct SoftJointLimit
{
    float limit = 0, bounciness = 0, spring = 0, damper = 0;
};

struct JointDrive
{
    int mode = 0; // the kit's drive bits: 1 position, 2 velocity
    // The default maximumForce is the largest finite float, which in effect leaves the drive
    // uncapped.
    float positionSpring = 0, positionDamper = 0, maximumForce = 3.4028235e38f;
};

template<>
struct SerializeTraits<JointSpring> : ValueTypeSerializeTraits<JointSpring, sizeof(JointSpring)>
{
    static const char* GetTypeString() { return "JointSpring"; }
    template<class TransferFunction> static void Transfer(JointSpring& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.spring, "spring", kMetaFlag800);
        transfer.Transfer(data.damper, "damper", kMetaFlag800);
        transfer.Transfer(data.targetPosition, "targetPosition", kMetaFlag800);
    }
};

// Three four-byte fields, all stored, so the serialized size equals sizeof, 12 bytes.
template<>
struct SerializeTraits<JointMotor> : ValueTypeSerializeTraits<JointMotor, sizeof(JointMotor)>
{
    static const char* GetTypeString() { return "JointMotor"; }
    template<class TransferFunction> static void Transfer(JointMotor& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.targetVelocity, "targetVelocity", kMetaFlag800);
        transfer.Transfer(data.force, "force");
        // freeSpin is a whole int rather than a bool, so the record ends on a four-byte boundary
        // without an alignment step.
        transfer.Transfer(data.freeSpin, "freeSpin", kMetaFlag100);
    }
};

// Four of the six words are stored; the hardness words live at run time.
template<>
struct SerializeTraits<JointLimits> : ValueTypeSerializeTraits<JointLimits, 16>
{
    static const char* GetTypeString() { return "JointLimits"; }
    template<class TransferFunction> static void Transfer(JointLimits& data, TransferFunction& transfer)
    {
        // The stored order is min, max, minBounce, maxBounce, while memory holds min, minBounce,
        // minHardness, max and so on. The record therefore has to go field by field and cannot be
        // copied as one block.
        transfer.Transfer(data.min, "min", kMetaFlag800);
        transfer.Transfer(data.max, "max", kMetaFlag800);
        transfer.Transfer(data.minBounce, "minBounce", kMetaFlag800);
        transfer.Transfer(data.maxBounce, "maxBounce", kMetaFlag800);
    }
};

// The four floats go in memory order and all are stored, which is why sizeof serves as the
// serialized size here but not for JointLimits.
template<>
struct SerializeTraits<SoftJointLimit> : ValueTypeSerializeTraits<SoftJointLimit, sizeof(SoftJointLimit)>
{
    static const char* GetTypeString() { return "SoftJointLimit"; }
    template<class TransferFunction> static void Transfer(SoftJointLimit& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.limit, "limit", kMetaFlag800);
        transfer.Transfer(data.bounciness, "bounciness", kMetaFlag800);
        transfer.Transfer(data.spring, "spring", kMetaFlag800);
        transfer.Transfer(data.damper, "damper", kMetaFlag800);
    }
};

template<>
struct SerializeTraits<JointDrive> : ValueTypeSerializeTraits<JointDrive, sizeof(JointDrive)>
{
    static const char* GetTypeString() { return "JointDrive"; }
    template<class TransferFunction> static void Transfer(JointDrive& data, TransferFunction& transfer)
    {
        // The version belongs to the whole record, so it is set ahead of the first field.
        transfer.SetVersion(2);
        transfer.Transfer(data.mode, "mode", kMetaFlag800);
        transfer.Transfer(data.positionSpring, "positionSpring", kMetaFlag800);
        transfer.Transfer(data.positionDamper, "positionDamper", kMetaFlag800);
        transfer.Transfer(data.maximumForce, "maximumForce", kMetaFlag800);
    }
};

// The three kit descriptions a joint may start from.
struct KitJointDescs;

// The base holds the fields and the steps shared by the kinds; a kind supplies its kit type and
// its values through the protected hooks. A null m_Joint is a normal state: setters then just
// store, and the stored values reach the kit when Create builds the joint.
class Joint : public Qorta::Component
{
public:
    // A bit set: kFrameBoth is 1 | 2 = 3. A setter that changes a direction asks for the axes
    // alone, so the anchors are left as they are.
    enum FrameFlags : int
    {
        kFrameAxes = 1,
        kFrameAnchors = 2,
        kFrameBoth = 3,
    };

    Joint(MemoryLabel label, int creationMode);
    ~Joint() override;

    int DynamicClassID() const override { return kClassJoint; }
    void AwakeAfterLoad(int mode) override;
    // Overrides call the base version first and then repair their own fields.
    void CheckConsistency() override;
    // An override starts with the base version and then sets its kind's defaults, which repeat the
    // member initialisers where a field has one of its own. Change both places together.
    void ResetToDefaults() override;
    void OnDeactivate(int deactivationMode) override;

    static const char* GetClassStringStatic() { return "Joint"; }
    // Each kind hands this function to its own registration as that of its base class.
    static void RegisterClass();
    static void InitializeClass();

    Rigidbody* GetConnectedBody() const;
    void SetConnectedBody(PPtr<Rigidbody> body);
    const Vector3f& GetAxis() const { return m_Axis; }
    // Virtual, like the other frame setters, so that a kind can add to what happens when a frame
    // value changes.
    virtual void SetAxis(const Vector3f& axis);
    const Vector3f& GetAnchor() const { return m_Anchor; }
    virtual void SetAnchor(const Vector3f& anchor);
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    virtual void SetAutoConfigureConnectedAnchor(bool value);
    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakForce(float force);
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakTorque(float torque);
    bool GetEnableCollision() const { return m_EnableCollision; }
    virtual void SetEnableCollision(bool enable);

    // World anchor, axis and normal of the joint.
    virtual void CalculateGlobalFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal);
    // Makes or changes the kit joint from the stored values.
    virtual void Create();
    // Recomputes the kit joint's axes (1), anchors (2) or both from the
    // transforms.
    virtual void UpdateFrames(int flags);

    // Null while no kit joint exists, so callers have to test it.
    qphys::Joint* GetKitJoint() const { return m_Joint; }
    // Use this while the kit joint still exists. ForgetKitJoint is for the case where the kit has
    // already freed it and the pointer must simply be dropped.
    void ReleaseKitJoint();
    // The kit freed the joint after its break report.
    void ForgetKitJoint() { m_Joint = nullptr; }
    // Recreate asks this after releasing the old kit joint, to decide whether a new one may be
    // made now.
    bool IsLive() const;

    // Writes the fields that lead the stored form of every kind except the fixed one. With axis
    // false m_Axis is left out, as the spring joint has no use for a direction.
    template<class TransferFunction> void TransferHead(TransferFunction& transfer, bool axis);
    template<class TransferFunction> void TransferTail(TransferFunction& transfer);

protected:
    // The value of a qphys::JointType. It has to agree with the description type that
    // WriteKindValues casts to, because those casts are static and nothing checks them at run
    // time.
    virtual int KitType() const = 0;
    // The kind's own values into the description (creation step 3).
    virtual void WriteKindValues(qphys::JointDesc& desc) = 0;
    // What every description of the kind gets before it is loaded.
    virtual void BeforeLoad(qphys::JointDesc&) {}
    // Runs once m_Joint is set. The character joint needs that moment, since its SetTargetRotation
    // does nothing without a kit joint.
    virtual void AfterCreate() {}
    // The configurable joint may put the own body into slot 1.
    virtual int SwapSlot() const { return 0; }

    // The kind's default description, with the kit joint's read back into
    // it when readBack says so and a kit joint exists.
    qphys::JointDesc& StartDesc(KitJointDescs& descs, bool readBack);
    bool LoadDesc(qphys::JointDesc& desc);
    // The flags are FrameFlags bits.
    void SetupFrames(qphys::JointDesc& desc, int flags);
    void SetupCommonDesc(qphys::JointDesc& desc);
    Vector3f CalculateConnectedAnchor();
    // Reads back, lets change alter the description, and loads it: the path
    // of every setter that rewrites part of a live kit joint.
    void Rewrite(const std::function<void(qphys::JointDesc&)>& change);

    // Kinds cast this to the kit class that matches their KitType before calling it.
    qphys::Joint* m_Joint = nullptr;

public:
    // These fields are public, but assigning one directly changes the stored value alone; the
    // setters are what carry a change to a live kit joint.
    bool m_AutoConfigureConnectedAnchor = true;
    Vector3f m_Anchor;
    Vector3f m_ConnectedAnchor;
    // Local to the game object. CharacterJoint and ConfigurableJoint fall back to this same X
    // direction when the axis is almost zero in length.
    Vector3f m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
    // This and m_BreakTorque have no initialiser here, unlike the fields around them, so a
    // constructor or a reset has to set them before TransferTail writes them out.
    float m_BreakForce;
    float m_BreakTorque;
    bool m_EnableCollision = false;
    PPtr<Rigidbody> m_ConnectedBody;
};

// Goes inside each kind's class body. The bodies of RegisterClass and Factory come from the
// registration macro in the source file, so a new kind must be named in both places. The last line
// has no semicolon trouble: the macro ends its own declarations.
#define QORTA_DECLARE_JOINT_KIND(TYPE)                                                                       \
    int DynamicClassID() const override { return kClass##TYPE; }                                             \
    QORTA_DECLARE_OBJECT_SERIALIZE(TYPE)                                                                     \
    static const char* GetClassStringStatic() { return #TYPE; }                                              \
    static void RegisterClass();                                                                             \
    static Object* Factory(MemoryLabel label, int creationMode);

// Has no fields of its own. Its Transfer also leaves out the anchors and the axis, so those are
// not part of a stored fixed joint.
class FixedJoint : public Joint
{
public:
    FixedJoint(MemoryLabel label, int creationMode) : Joint(label, creationMode) {}
    QORTA_DECLARE_JOINT_KIND(FixedJoint)

protected:
    int KitType() const override;
    void WriteKindValues(qphys::JointDesc& desc) override;
};

// Built on the kit's distance joint: the two distances bound a range and the spring and damper act
// through the same description.
class SpringJoint : public Joint
{
public:
    SpringJoint(MemoryLabel label, int creationMode) : Joint(label, creationMode) {}
    QORTA_DECLARE_JOINT_KIND(SpringJoint)
    void ResetToDefaults() override;
    // A stored distance that is not a number takes the other one, which the
    // kit's ordering gave the joint anyway (both NaN: the defaults).
    void CheckConsistency() override;

    float GetSpring() const { return m_Spring; }
    // Reaches a live joint through Rewrite, as the other three setters of this kind do.
    void SetSpring(float spring);
    float GetDamper() const { return m_Damper; }
    void SetDamper(float damper);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);

    // Stored as given, so the minimum may be the larger of the two; the values are put in order
    // when they are written to the kit.
    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.5f;
    float m_Spring = 2.0f;
    float m_Damper = 0.2f;

protected:
    int KitType() const override;
    void WriteKindValues(qphys::JointDesc& desc) override;

private:
    // Both distances, ordered, to the kit joint.
    void RewriteDistances();
};

// Changes a live joint through the revolute joint's own setters instead of rewriting its
// description. The motor, limits and spring are kept even while their switches are off.
class HingeJoint : public Joint
{
public:
    HingeJoint(MemoryLabel label, int creationMode) : Joint(label, creationMode) {}
    QORTA_DECLARE_JOINT_KIND(HingeJoint)

    const JointMotor& GetMotor() const { return m_Motor; }
    // Does not turn the motor on; that takes SetUseMotor.
    void SetMotor(const JointMotor& motor);
    const JointLimits& GetLimits() const { return m_Limits; }
    void SetLimits(const JointLimits& limits);
    const JointSpring& GetSpring() const { return m_Spring; }
    void SetSpring(const JointSpring& spring);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use);
    bool GetUseSpring() const { return m_UseSpring; }
    void SetUseSpring(bool use);
    // Degrees per second and degrees; 0 without a kit joint.
    float GetVelocity() const;
    // Measured by the kit at the time of the call and not stored in the component.
    float GetAngle() const;

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    // These three switches become flag bits of the kit joint. The values they govern are sent
    // whether the switch is on or off.
    bool m_UseLimits = false;
    bool m_UseMotor = false;
    bool m_UseSpring = false;

protected:
    int KitType() const override;
    void WriteKindValues(qphys::JointDesc& desc) override;

private:
    // Changes one flag bit and keeps the others.
    void SwitchFlag(uint32_t bit, bool on);
};

// A kit D6 joint with its three linear motions locked and its three angular motions limited,
// turned by one rotation drive.
class CharacterJoint : public Joint
{
public:
    CharacterJoint(MemoryLabel label, int creationMode) : Joint(label, creationMode) {}
    QORTA_DECLARE_JOINT_KIND(CharacterJoint)
    void CheckConsistency() override;
    void ResetToDefaults() override;
    // More than a query: it also updates m_ReferenceRotation, on which SetTargetRotation depends.
    void CalculateGlobalFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;

    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }
    virtual void SetSwingAxis(const Vector3f& axis);
    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }
    void SetLowTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetHighTwistLimit() const { return m_HighTwistLimit; }
    void SetHighTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetSwing1Limit() const { return m_Swing1Limit; }
    void SetSwing1Limit(const SoftJointLimit& limit);
    const SoftJointLimit& GetSwing2Limit() const { return m_Swing2Limit; }
    void SetSwing2Limit(const SoftJointLimit& limit);
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    // Keeps the rotation only if a kit joint exists, unlike the target angular velocity, which is
    // always stored.
    void SetTargetRotation(const Quaternionf& rotation);
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    void SetTargetAngularVelocity(const Vector3f& velocity);
    const JointDrive& GetRotationDrive() const { return m_RotationDrive; }
    void SetRotationDrive(const JointDrive& drive);
    const Quaternionf& GetReferenceRotation() const { return m_ReferenceRotation; }

    // This target, the angular velocity, the reference rotation and m_RotationDrive are absent
    // from Transfer, so they live at run time and are not saved with the joint.
    Quaternionf m_TargetRotation;
    Vector3f m_TargetAngularVelocity;
    // Derived by CalculateGlobalFrame from the own transform and the joint axes; never set it by
    // hand.
    Quaternionf m_ReferenceRotation;
    // Made perpendicular to m_Axis in a local copy when the frame is computed, so the stored value
    // need not be.
    Vector3f m_SwingAxis = Vector3f(0.0f, 1.0f, 0.0f);
    JointDrive m_RotationDrive;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;

protected:
    int KitType() const override;
    void WriteKindValues(qphys::JointDesc& desc) override;
    void BeforeLoad(qphys::JointDesc& desc) override;
    void AfterCreate() override;

private:
    void WriteLimits(qphys::D6JointDesc& desc) const;
    void WriteDrives(qphys::D6JointDesc& desc) const;
};

// Exposes the kit's D6 joint almost field by field. Most settings go in together through
// SetupD6Desc, while the four targets have direct setters.
class ConfigurableJoint : public Joint
{
public:
    ConfigurableJoint(MemoryLabel label, int creationMode) : Joint(label, creationMode) {}
    QORTA_DECLARE_JOINT_KIND(ConfigurableJoint)
    void ResetToDefaults() override;
    void CalculateGlobalFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;

    const Vector3f& GetSecondaryAxis() const { return m_SecondaryAxis; }
    virtual void SetSecondaryAxis(const Vector3f& axis);
    // Stores a descriptor value (a motion, limit, drive, mode or projection
    // setting), then brings it to a live kit joint.
    template<class T> void SetValue(T& field, const T& value)
    {
        // The field must be a member of this same joint, because ApplyToKitJoint rebuilds the
        // description from this joint's members and would not see a value stored elsewhere.
        field = value;
        ApplyToKitJoint();
    }
    // Sends every stored setting at once, so a script that changes several fields through SetValue
    // pays for one rewrite per field.
    void ApplyToKitJoint();
    void SetTargetPosition(const Vector3f& position);
    void SetTargetRotation(const Quaternionf& rotation);
    void SetTargetVelocity(const Vector3f& velocity);
    void SetTargetAngularVelocity(const Vector3f& velocity);
    // Rebuilds the kit joint, since the axes are then read in another space.
    void SetConfiguredInWorldSpace(bool value);
    void SetSwapBodies(bool value);
    void Recreate();

    // Handed to the kit as they are, so they have to hold the kit's motion constants.
    int m_XMotion = 2, m_YMotion = 2, m_ZMotion = 2;
    int m_AngularXMotion = 2, m_AngularYMotion = 2, m_AngularZMotion = 2;
    SoftJointLimit m_LinearLimit;
    SoftJointLimit m_LowAngularXLimit, m_HighAngularXLimit;
    SoftJointLimit m_AngularYLimit, m_AngularZLimit;
    JointDrive m_XDrive, m_YDrive, m_ZDrive;
    // The slerp drive and the pair of angular X and YZ drives are alternatives;
    // m_RotationDriveMode decides between them.
    JointDrive m_AngularYZDrive, m_AngularXDrive, m_SlerpDrive;
    int m_ProjectionMode = 0;
    float m_ProjectionDistance = 0.1f;
    // In degrees: the default 5 reaches the kit as about 0.0873 radians.
    float m_ProjectionAngle = 5.0f;
    // Any value other than 0 selects the slerp drive.
    int m_RotationDriveMode = 0;
    bool m_ConfiguredInWorldSpace = false;
    bool m_SwapBodies = false;
    Vector3f m_TargetPosition;
    Quaternionf m_TargetRotation;
    Vector3f m_TargetVelocity;
    Vector3f m_TargetAngularVelocity;
    Vector3f m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);

protected:
    int KitType() const override;
    void WriteKindValues(qphys::JointDesc& desc) override;
    int SwapSlot() const override { return m_SwapBodies ? 1 : 0; }

private:
    // Overwrites the kind's part of the description, flags included, and leaves the bodies and
    // frames to the base class.
    void SetupD6Desc(qphys::D6JointDesc& desc) const;
};

#undef QORTA_DECLARE_JOINT_KIND

void RegisterClass_Joints();

// The order of the calls is the order of the stored data, so the reading and writing sides stay in
// step only while this sequence is unchanged.
template<class TransferFunction>
void Joint::TransferHead(TransferFunction& transfer, bool axis)
{
    Qorta::Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kMetaFlag800);
    transfer.Transfer(m_Anchor, "m_Anchor", kMetaFlag800);
    if (axis)
        transfer.Transfer(m_Axis, "m_Axis", kMetaFlag800);
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", kMetaFlag800);
    // A bool is shorter than four bytes, so padding is needed before the floats of the connected
    // anchor.
    transfer.AlignTo4();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", kMetaFlag800);
}

template<class TransferFunction>
void Joint::TransferTail(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    // Comes last in every kind's Transfer, so no field follows that would need alignment.
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
}

template<class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    // Goes past TransferHead on purpose of layout: the connected body is the one head field this
    // kind stores.
    Qorta::Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kMetaFlag800);
    TransferTail(transfer);
}

template<class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    // The false drops m_Axis from the stored form.
    TransferHead(transfer, false);
    transfer.Transfer(m_Spring, "m_Spring", kMetaFlag800);
    transfer.Transfer(m_Damper, "m_Damper", kMetaFlag800);
    transfer.Transfer(m_MinDistance, "m_MinDistance", kMetaFlag800);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", kMetaFlag800);
    TransferTail(transfer);
}

template<class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, true);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    // The same step follows each of the three switches, because a record of four-byte words comes
    // next each time.
    transfer.AlignTo4();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.AlignTo4();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.AlignTo4();
    transfer.Transfer(m_Limits, "m_Limits");
    TransferTail(transfer);
}

template<class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, true);
    // The head has just ended with a vector, so the position is already aligned.
    transfer.Transfer(m_SwingAxis, "m_SwingAxis");
    transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
    transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
    transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
    transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    TransferTail(transfer);
}

template<class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    // The stored order below is not the declaration order, for instance the target position and
    // velocity come before the drives. Follow this list, not the class, when adding a field.
    TransferHead(transfer, true);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    transfer.Transfer(m_XMotion, "m_XMotion");
    transfer.Transfer(m_YMotion, "m_YMotion");
    transfer.Transfer(m_ZMotion, "m_ZMotion");
    transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
    transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
    transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
    transfer.Transfer(m_LinearLimit, "m_LinearLimit");
    transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
    transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
    transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
    transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    // One step covers both bools: they are written back to back and the padding comes after the
    // pair, before the break force.
    transfer.AlignTo4();
    TransferTail(transfer);
}
