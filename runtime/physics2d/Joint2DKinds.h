// The five 2D joint kinds: distance (rod or rope), spring, hinge, slider and
// wheel. Angles are stored in degrees (speeds in degrees per second) and
// handed over in radians; the slider's motor speed goes through the same
// factors, so a driven slider reports its stored motor speed.
#pragma once

#include "runtime/physics2d/Joint2D.h"

// Groups the serialized settings of the five joint kinds and declares how each kind is checked,
// reset, built and queried. Every kind derives from AnchoredJoint2D, the hinge and the slider
// through ReferenceAngleJoint2D, which holds the angle that has to outlive a rebuild. The small
// structs travel as single nested values through the traits that the first macro generates. The
// second macro gives every joint class its class ID, name, registration and factory declarations.
// The Transfer templates at the end pass the base fields first and then the kind's own, so one
// body fixes the layout for reading and writing.
struct JointMotor2D
{
    float m_MotorSpeed = 0.0f;
    float m_MaximumMotorForce = 10000.0f;
};
// Both bounds are in degrees. The default range runs from 0 to 359, one degree short of a full
// turn.
struct JointAngleLimit2D
{
    float m_LowerAngle = 0.0f;
    float m_UpperAngle = 359.0f;
};
// With the defaults both bounds are 0, so the range is a single position until a caller sets a
// wider one.
struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0.0f;
    float m_UpperTranslation = 0.0f;
};
struct JointSuspension2D
{
    float m_DampingRatio = 0.7f;
    float m_Frequency = 2.0f;
    float m_Angle = 90.0f;
};

// First and Second are member names used twice, as the field to transfer and, stringized, as its
// serialized name, so renaming a member also renames it in the data. Third is a whole statement
// with its own semicolon, or empty. A Version of 0 means that SetVersion is not called.
#define QORTA_JOINT_VALUE_TRAITS(Type, Version, First, Second, Third)                    \
    template<>                                                                          \
    struct SerializeTraits<Type> : ValueTypeSerializeTraits<Type, sizeof(Type)>          \
    {                                                                                   \
        static const char* GetTypeString() { return #Type; }                            \
        template<class TransferFunction>                                                \
        static void Transfer(Type& data, TransferFunction& transfer)                    \
        {                                                                               \
            if (Version != 0)                                                           \
                transfer.SetVersion(Version);                                           \
            transfer.Transfer(data.First, #First);                                      \
            transfer.Transfer(data.Second, #Second);                                    \
            Third                                                                       \
        }                                                                               \
    };
// The trailing comma passes an empty Third argument, which leaves a struct of exactly two
// transferred fields. JointSuspension2D uses that slot for its third field.
QORTA_JOINT_VALUE_TRAITS(JointMotor2D, 0, m_MotorSpeed, m_MaximumMotorForce, )
QORTA_JOINT_VALUE_TRAITS(JointAngleLimit2D, 0, m_LowerAngle, m_UpperAngle, )
QORTA_JOINT_VALUE_TRAITS(JointTranslationLimits2D, 0, m_LowerTranslation, m_UpperTranslation, )
QORTA_JOINT_VALUE_TRAITS(JointSuspension2D, 2, m_DampingRatio, m_Frequency, transfer.Transfer(data.m_Angle, "m_Angle");)
#undef QORTA_JOINT_VALUE_TRAITS

#define QORTA_DECLARE_JOINT2D_KIND(TYPE)                                                                     \
    int DynamicClassID() const override { return kClass##TYPE; }                                             \
    QORTA_DECLARE_OBJECT_SERIALIZE(TYPE)                                                                     \
    static const char* GetClassStringStatic() { return #TYPE; }                                              \
    static void RegisterClass();                                                                             \
    static Object* Factory(MemoryLabel label, int creationMode);

class DistanceJoint2D : public AnchoredJoint2D
{
public:
    DistanceJoint2D(MemoryLabel label, int creationMode) : AnchoredJoint2D(label, creationMode) {}
    // The macro pastes the class name onto kClass, so a constant named kClassDistanceJoint2D has
    // to exist, and the same token becomes the class string. Renaming the class therefore changes
    // both.
    QORTA_DECLARE_JOINT2D_KIND(DistanceJoint2D)
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void CreateJoint() override;

    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance);
    bool GetMaxDistanceOnly() const { return m_MaxDistanceOnly; }
    void SetMaxDistanceOnly(bool value);
    Vector2f GetReactionForce(float timeStep) const;
    float GetReactionTorque(float timeStep) const;

private:
    float m_Distance = 1.0f;
    bool m_MaxDistanceOnly = false;
};

class SpringJoint2D : public AnchoredJoint2D
{
public:
    SpringJoint2D(MemoryLabel label, int creationMode) : AnchoredJoint2D(label, creationMode) {}
    QORTA_DECLARE_JOINT2D_KIND(SpringJoint2D)
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void CreateJoint() override;

    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance);
    float GetDampingRatio() const { return m_DampingRatio; }
    void SetDampingRatio(float ratio);
    float GetFrequency() const { return m_Frequency; }
    void SetFrequency(float frequency);
    Vector2f GetReactionForce(float timeStep) const;
    float GetReactionTorque(float timeStep) const;

private:
    float m_Distance = 1.0f;
    // By Box2D's convention a ratio of 0 leaves the spring undamped, so a joint with the defaults
    // keeps oscillating.
    float m_DampingRatio = 0.0f;
    float m_Frequency = 1.0f;
};

// The hinge and the slider keep the reference angle of their first creation
// over rebuilds, unless told to forget it.
class ReferenceAngleJoint2D : public AnchoredJoint2D
{
public:
    ReferenceAngleJoint2D(MemoryLabel label, int creationMode) : AnchoredJoint2D(label, creationMode) {}
    void DestroyJoint(bool resetReferenceAngle) override;
    float GetReferenceAngle() const; // degrees, 0 without a joint
    bool HasSavedReferenceAngle() const { return m_HasSavedReferenceAngle; }

protected:
    // The saved angle, else the connected body's angle minus the own one.
    float ReferenceAngleForCreation();

    // A separate flag is needed because 0 radians is a valid saved angle and cannot stand for
    // "nothing saved".
    bool m_HasSavedReferenceAngle = false;
    // Kept in radians while GetReferenceAngle answers in degrees, so the two cannot be compared or
    // assigned without a conversion.
    float m_SavedReferenceAngle = 0.0f; // radians
};

class HingeJoint2D : public ReferenceAngleJoint2D
{
public:
    HingeJoint2D(MemoryLabel label, int creationMode) : ReferenceAngleJoint2D(label, creationMode) {}
    QORTA_DECLARE_JOINT2D_KIND(HingeJoint2D)
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void CreateJoint() override;

    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool value);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool value);
    // Handed out as a const reference. To change one value, copy the struct, edit the copy and
    // pass it to SetMotor, so that the change goes through the setter.
    const JointMotor2D& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor2D& motor);
    const JointAngleLimit2D& GetLimits() const { return m_AngleLimits; }
    void SetLimits(const JointAngleLimit2D& limits);
    int GetLimitState() const;
    float GetJointAngle() const;
    float GetJointSpeed() const;
    Vector2f GetReactionForce(float timeStep) const;
    float GetReactionTorque(float timeStep) const;
    float GetMotorTorque(float timeStep) const;

private:
    bool m_UseMotor = false;
    JointMotor2D m_Motor;
    bool m_UseLimits = false;
    JointAngleLimit2D m_AngleLimits;
};

class SliderJoint2D : public ReferenceAngleJoint2D
{
public:
    SliderJoint2D(MemoryLabel label, int creationMode) : ReferenceAngleJoint2D(label, creationMode) {}
    QORTA_DECLARE_JOINT2D_KIND(SliderJoint2D)
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void CreateJoint() override;

    float GetAngle() const { return m_Angle; }
    void SetAngle(float degrees);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool value);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool value);
    const JointMotor2D& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor2D& motor);
    const JointTranslationLimits2D& GetLimits() const { return m_TranslationLimits; }
    void SetLimits(const JointTranslationLimits2D& limits);
    int GetLimitState() const;
    float GetJointTranslation() const;
    float GetJointSpeed() const;
    float GetMotorForce(float timeStep) const;

private:
    float m_Angle = 0.0f;
    bool m_UseMotor = false;
    JointMotor2D m_Motor;
    bool m_UseLimits = false;
    JointTranslationLimits2D m_TranslationLimits;
};

// Derives from AnchoredJoint2D directly, so unlike the hinge and the slider it has no saved
// reference angle to carry over a rebuild.
class WheelJoint2D : public AnchoredJoint2D
{
public:
    WheelJoint2D(MemoryLabel label, int creationMode) : AnchoredJoint2D(label, creationMode) {}
    QORTA_DECLARE_JOINT2D_KIND(WheelJoint2D)
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void CreateJoint() override;

    const JointSuspension2D& GetSuspension() const { return m_Suspension; }
    void SetSuspension(const JointSuspension2D& suspension);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool value);
    const JointMotor2D& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor2D& motor);
    float GetJointTranslation() const;
    float GetJointSpeed() const;
    float GetMotorTorque(float timeStep) const;

private:
    JointSuspension2D m_Suspension;
    bool m_UseMotor = false;
    JointMotor2D m_Motor;
};

#undef QORTA_DECLARE_JOINT2D_KIND

// RegisterPhysics2DModuleClasses calls these five after RegisterClass_Joint2D, so the base class
// is registered before its kinds.
void RegisterClass_DistanceJoint2D();
void RegisterClass_SpringJoint2D();
void RegisterClass_HingeJoint2D();
void RegisterClass_SliderJoint2D();
void RegisterClass_WheelJoint2D();

template<class TransferFunction>
void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
    // The bool takes one byte, so the stream is padded back to a four-byte boundary for whatever
    // follows: the float fills bytes 0 to 3, the flag byte 4, and the padding runs to 8.
    transfer.AlignTo4();
}

template<class TransferFunction>
void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    // Three floats follow the base fields, so no alignment call is needed here.
    AnchoredJoint2D::Transfer(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
}

template<class TransferFunction>
void HingeJoint2D::Transfer(TransferFunction& transfer)
{
    // Calls AnchoredJoint2D directly because ReferenceAngleJoint2D declares no Transfer of its
    // own. The saved reference angle is thus not serialized, and a newly loaded object starts
    // without one.
    AnchoredJoint2D::Transfer(transfer);
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    // Each flag is padded before the struct behind it. Counted from the end of the base fields,
    // the flag is at 0, the motor at 4 to 11, the second flag at 12 and the limits at 16 to 23.
    transfer.AlignTo4();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.AlignTo4();
    // Transferred whatever m_UseLimits says, so a range that is switched off survives saving and
    // loading.
    transfer.Transfer(m_AngleLimits, "m_AngleLimits");
}

template<class TransferFunction>
void SliderJoint2D::Transfer(TransferFunction& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    // Set after the base fields and before the slider's own. No other joint class here sets a
    // version itself.
    transfer.SetVersion(2);
    transfer.Transfer(m_Angle, "m_Angle");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.AlignTo4();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.AlignTo4();
    transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
}

template<class TransferFunction>
void WheelJoint2D::Transfer(TransferFunction& transfer)
{
    AnchoredJoint2D::Transfer(transfer);
    // This nested struct sets its own version 2 in its traits. Its three floats take 12 bytes, so
    // the flag behind it starts aligned and needs padding only after itself.
    transfer.Transfer(m_Suspension, "m_Suspension");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.AlignTo4();
    transfer.Transfer(m_Motor, "m_Motor");
}
