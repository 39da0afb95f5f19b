// Rigidbody2D: puts a game object under 2D physics. It owns one body in the
// 2D world, made from its stored settings and the transform's pose; the
// colliders on its game object and below it attach to that body.
#pragma once

#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/physics2d/Physics2DManager.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>

// Sits between a component's stored settings and the Box2D body that acts on them. The stored
// fields travel through Transfer, while the public pose, stash and pending-move fields carry state
// from one physics step to the next, for the manager to read and write. Scripts work in degrees
// through most of the interface, but MoveRotationRadians and the stashed angular velocity use
// radians, so check the unit before passing a value between them.
class b2Body;
struct RootMotionPayload;
namespace Box2DAdapter
{
// A forward declaration is enough because FillMassSettings takes the struct by reference; users of
// this header don't pull in the adapter.
struct MassSettings;
}

enum : ClassID
{
    kClassRigidbody2D = 50,
};

// The one-byte underlying type matches m_Interpolate, which holds one of these values and is
// serialized as a number, so renumbering them would change the meaning of existing data.
enum RigidbodyInterpolation2D : uint8_t
{
    kInterpolateNone = 0,
    kInterpolateSmooth = 1,
    kInterpolateExtrapolate = 2,
};

struct Pose2D
{
    // Three components, so a pose can carry a depth that a 2D body has no place for.
    Vector3f position;
    Quaternionf rotation = Quaternionf::Identity();
};

class Rigidbody2D : public Qorta::Component
{
public:
    Rigidbody2D(MemoryLabel label, int creationMode);
    ~Rigidbody2D() override;

    int DynamicClassID() const override { return kClassRigidbody2D; }
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void OnDeactivate(int deactivationMode) override;

    // Transfer is defined at the end of this header and has no other declaration in the class, so
    // it has to come from this macro.
    QORTA_DECLARE_OBJECT_SERIALIZE(Rigidbody2D)

    static const char* GetClassStringStatic() { return "Rigidbody2D"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // Pose.
    Vector2f GetPosition() const;
    void SetPosition(const Vector2f& position);
    float GetRotation() const; // degrees
    void SetRotation(float degrees);
    void MovePosition(const Vector2f& target);
    void MoveRotation(float degrees);
    void MoveRotationRadians(float radians);

    // Velocities (angular in degrees per second).
    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    float GetAngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    // Mass.
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    Vector2f GetCenterOfMass() const;
    void SetCenterOfMass(const Vector2f& center);
    Vector2f GetWorldCenterOfMass() const;
    float GetInertia() const;
    void SetInertia(float inertia);
    // The engine's mass rules, for the adapter.
    void FillMassSettings(Box2DAdapter::MassSettings& out) const;

    // Settings.
    float GetDrag() const { return m_LinearDrag; }
    void SetDrag(float value);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float value);
    float GetGravityScale() const { return m_GravityScale; }
    void SetGravityScale(float value);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool value);
    bool GetFixedAngle() const { return m_FixedAngle; }
    void SetFixedAngle(bool value);
    int GetInterpolation() const { return m_Interpolate; }
    // Takes an int although the field is eight bits wide, so a value must be in range before it is
    // narrowed: 256 would turn into 0.
    void SetInterpolation(int value);
    int GetSleepMode() const { return m_SleepingMode; }
    void SetSleepMode(int value);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetCollisionDetectionMode(int value);

    bool IsSleeping() const;
    bool IsAwake() const { return !IsSleeping(); }
    void Sleep();
    void WakeUp();
    bool GetSimulated() const;
    void SetSimulated(bool value);

    // Forces (mode 0 force, otherwise impulse).
    void AddForce(const Vector2f& force, int mode);
    void AddRelativeForce(const Vector2f& force, int mode);
    void AddForceAtPosition(const Vector2f& force, const Vector2f& position, int mode);
    void AddTorque(float torque, int mode);
    Vector2f GetPoint(const Vector2f& point) const;
    Vector2f GetRelativePoint(const Vector2f& point) const;
    Vector2f GetVector(const Vector2f& vector) const;
    Vector2f GetRelativeVector(const Vector2f& vector) const;
    // Expects a world-space point, while GetRelativePointVelocity expects one in the body's own
    // space; mixing them up asks about a different spot on the body.
    Vector2f GetPointVelocity(const Vector2f& worldPoint) const;
    Vector2f GetRelativePointVelocity(const Vector2f& localPoint) const;

    // Engine side.
    b2Body* GetBody() const { return m_Body; }
    void CreateBody();
    void DestroyBody(int deactivationMode);
    void RecreateCollidersInChildren();
    void RecalculateMass();
    void RestoreAfterMovePosition();
    void RestoreAfterMoveRotation();
    void StorePreviousPose();
    void ResetBodyPose();
    void UpdateJointsPlayState();
    void OnTransformChanged(int mask);
    void OnAnimatorMove(RootMotionPayload& payload);

    // What the manager reads and writes around each step.
    Rigidbody2DLink m_DepthLink;
    Rigidbody2DLink m_InterpolationLink;
    Pose2D m_PreviousPose;
    Pose2D m_SyncedTransformPose;
    Pose2D m_LatestPhysicsPose;
    Vector2f m_StashedVelocity;
    float m_StashedAngularVelocity = 0.0f; // radians per second
    bool m_WritingTransform = false;
    // Starts false because m_PreviousPose holds only its defaults until a real pose has been
    // stored.
    bool m_PreviousPoseValid = false;
    bool m_MovePositionPending = false;
    bool m_MoveRotationPending = false;

    // Stored.
    float m_Mass;
    float m_LinearDrag;
    float m_AngularDrag;
    float m_GravityScale;
    bool m_FixedAngle;
    bool m_IsKinematic;
    uint8_t m_Interpolate;
    uint8_t m_SleepingMode;
    uint8_t m_CollisionDetection;

private:
    // The override flags and their values are absent from Transfer, so they last only as long as
    // the object: one newly loaded from data starts with both overrides off.
    bool m_CenterOfMassOverridden = false;
    bool m_InertiaOverridden = false;
    Vector2f m_CenterOfMassOverride;
    float m_InertiaOverride = 1.0f;
    b2Body* m_Body = nullptr;
};

void RegisterClass_Rigidbody2D();

// The order of these calls is the data layout, so reordering, adding or removing a field breaks
// data already written. The base class goes first.
template<class TransferFunction>
void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    transfer.AlignTo4();
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_FixedAngle, "m_FixedAngle");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    // Pads after the single-byte fields. With one-byte bools, four floats and five bytes make 21
    // bytes, which this brings to 24, so whatever follows starts on a four-byte boundary.
    transfer.AlignTo4();
}
