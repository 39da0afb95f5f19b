// WheelCollider: a vehicle wheel on its rigid body: a suspension spring, tire
// friction along and across the ground, motor and brake torque and steering,
// simulated by the kit's wheel shape. The collider stores the wheel's
// settings, scales radius and travel with the transform's Y scale, pushes
// every change to the kit and wakes the body, and reads the contact back.
#pragma once

#include "runtime/core/math/Vector3f.h"
#include "runtime/physics/Collider.h"
#include "runtime/transfer/MathTransfer.h"

// Declares a wheel whose settings exist twice: unscaled in the serialized fields, and converted in
// the kit shape while there is one. The getters of those settings return the fields and work at
// any time, whereas torque, steering, speed and ground queries ask the shape and give zero or
// false without it. The spring and friction structs serve as both setter arguments and serialized
// records. The centre is not a kit setting of its own but enters through the pose overrides.
enum : ClassID
{
    kClassWheelCollider = 146,
};

extern const char* const kWheelColliderNeedsRigidbody;

// Spring settings of the suspension, passed to the kit by position in this order, so swapping
// fields would swap their meaning there.
struct JointSpring
{
    float spring = 0;
    float damper = 0;
    float targetPosition = 0;
    static const char* GetTypeString() { return "JointSpring"; }
    // Compares the floats exactly, without a tolerance, so a NaN field makes a spring unequal even
    // to itself.
    bool operator==(const JointSpring&) const = default;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring", kMetaFlag800);
        transfer.Transfer(damper, "damper", kMetaFlag800);
        transfer.Transfer(targetPosition, "targetPosition", kMetaFlag800);
    }
};

// A friction curve given by two slip and value pairs and a factor. The names passed to Transfer
// are the serialized keys, so renaming one would lose the value stored under the old name.
struct WheelFrictionCurve
{
    float extremumSlip = 1.0f;
    // These defaults differ from the ones WheelCollider resets to, yet the products with the
    // factor agree: 0.02 * 1000000 = 20000 * 1, and 0.01 * 1000000 = 10000 * 1.
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000.0f;
    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    bool operator==(const WheelFrictionCurve&) const = default;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(extremumSlip, "extremumSlip", kMetaFlag800);
        transfer.Transfer(extremumValue, "extremumValue", kMetaFlag800);
        transfer.Transfer(asymptoteSlip, "asymptoteSlip", kMetaFlag800);
        transfer.Transfer(asymptoteValue, "asymptoteValue", kMetaFlag800);
        transfer.Transfer(stiffnessFactor, "stiffnessFactor", kMetaFlag800);
    }
};

// The ground contact given to scripts: the kit's first fifteen contact
// floats, then the collider under the wheel.
struct WheelGroundHit
{
    // GetGroundHit fills the fields when it returns true; the plain floats have no initial value,
    // so they must not be read after a false result.
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDirection;
    Vector3f sidewaysDirection;
    float force;
    float forwardSlip;
    float sidewaysSlip;
    // A plain pointer that does not keep the collider alive, so it should not be held after the
    // collider may have been destroyed.
    Collider* collider;
};

class WheelCollider : public Collider
{
public:
    WheelCollider(MemoryLabel label, int creationMode) : Collider(label, creationMode) {}
    int DynamicClassID() const override { return kClassWheelCollider; }
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void ResetFromSiblings() override;
    bool SupportsMaterial() const override { return false; }
    void CreateShape(Object* ignore) override;
    void ApplyScaleToShape() override;
    // Passes the wheel's own centre to the shared helper; the override below must use the same
    // centre, or the pose on a body would differ from the global one.
    void UpdateGlobalPose() override { UpdateGlobalPoseWithCenter(m_Center); }
    bool ComputeRelativeTransform(Transform& own, Transform& body, Vector3f& position,
                                  Quaternionf& rotation) const override
    {
        return ComputeRelativeTransformWithCenter(own, body, m_Center, position, rotation);
    }
    void OnTransformFlags(int mask) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(WheelCollider)
    static const char* GetClassStringStatic() { return "WheelCollider"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetSuspensionDistance(float distance);
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetSuspensionSpring(const JointSpring& spring);
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    void SetMotorTorque(float torque);
    // Asks the live shape, so it returns 0 without one even while a torque is being kept for the
    // next shape.
    float GetMotorTorque() const;
    void SetBrakeTorque(float torque);
    float GetBrakeTorque() const;
    void SetSteerAngle(float degrees);
    float GetSteerAngle() const;
    float GetRpm() const;
    bool IsGrounded() const;
    bool GetGroundHit(WheelGroundHit& hit) const;
    float GetScaledRadius() const;
    // Sizes as the kit gets them, with the Y scale applied and never below the minimum; GetRadius
    // and GetSuspensionDistance return the stored values instead.
    float GetScaledSuspensionDistance() const;

private:
    void Wake();

    // In the object's local space, as it is combined with the transform when the pose is worked
    // out.
    Vector3f m_Center;
    JointSpring m_SuspensionSpring;
    WheelFrictionCurve m_ForwardFriction;
    WheelFrictionCurve m_SidewaysFriction;
    // Stored without the transform's scale, which is applied each time the value is sent to the
    // kit.
    float m_Radius = 1.0f;
    float m_SuspensionDistance = 0.1f;
    float m_Mass = 1.0f;
    // What scripts gave the live shape: a rebuilt shape gets them again.
    float m_MotorTorque = 0, m_BrakeTorque = 0, m_SteerRadians = 0;
};

void RegisterClass_WheelCollider();

template<class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    // Calls the component's Transfer directly rather than Collider's, so the enabled flag is
    // transferred by this method itself, further down. The order of the calls is the order of the
    // data, so moving one changes the layout.
    Qorta::Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius", kMetaFlag800);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", kMetaFlag800);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", kMetaFlag800);
    transfer.Transfer(m_Mass, "m_Mass", kMetaFlag800);
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
    // Motor torque, brake torque and steering are not transferred, so they last no longer than
    // this object.
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaFlag100 | kMetaFlag1);
    // Pads the data after the enabled flag, so whatever follows starts on a four-byte boundary.
    transfer.AlignTo4();
}
