// Rigidbody: gives its game object a dynamic kit actor. The colliders of the
// game object and of its descendants without a body of their own put their
// shapes on it; the fixed step writes its pose back into the transform. A
// kinematic body follows its transform instead.
#pragma once

#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/physics/RaycastHit.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/IntrusiveRingLink.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>
#include <vector>

namespace qphys
{
class Actor;
}
struct RootMotionPayload;
class Rigidbody;

enum RigidbodyInterpolation : uint8_t
{
    kRigidbodyInterpolateNone = 0,
    kRigidbodyInterpolate = 1,
    kRigidbodyExtrapolate = 2,
};

// Membership of a body in one of the manager's depth buckets.
struct RigidbodyLink : IntrusiveRingLink
{
    Rigidbody* owner = nullptr;
};

// The pose a body had before the last step, for the smoothing between steps.
// poseReset: a script or the transform moved the body since the step; such a
// node is neither smoothed nor restored.
struct InterpolationNode : IntrusiveRingLink
{
    Vector3f previousPosition;
    Quaternionf previousRotation = Quaternionf::Identity();
    Rigidbody* owner = nullptr;
    bool poseReset = true;
};

extern const char* const kInertiaTensorError;

class Rigidbody : public Qorta::Component
{
public:
    enum : int
    {
        kFreezeRotationMask = 0x70,
        kConstraintsMask = 0x7E,
    };

    Rigidbody(MemoryLabel label, int creationMode);
    ~Rigidbody() override;

    int DynamicClassID() const override { return kClassRigidbody; }
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void OnGameObjectMaskChanged(uint32_t mask) override;
    void OnDeactivate(int deactivationMode) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(Rigidbody)

    static const char* GetClassStringStatic() { return "Rigidbody"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    qphys::Actor* GetActor() const { return m_Actor; }
    bool IsInMainScene() const { return m_Actor != nullptr && m_InMainScene; }
    bool IsTransformDriven() const { return m_TransformDriven; }
    // The game object's message-mask bit of "OnDidVelocityChange".
    static constexpr uint32_t kVelocityChangeMaskBit = 0x20;
    // Whether the last game-object mask this body was told of (at its
    // actor's creation and at every change) has that bit: without it the
    // fixed step need not look at the game object of a body it does not
    // write back. A mask cleared without a word (a game object being
    // destroyed) leaves it set, which only costs that look.
    bool MayWantVelocityChange() const { return m_VelocityChangeAsked; }
    InterpolationNode* GetInterpolationNode() const { return m_InterpolationNode; }

    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    float GetDrag() const;
    void SetDrag(float drag);
    float GetAngularDrag() const;
    void SetAngularDrag(float drag);
    float GetMass() const;
    void SetMass(float mass);
    bool GetUseGravity() const;
    void SetUseGravity(bool use);
    bool GetIsKinematic() const;
    void SetIsKinematic(bool kinematic);
    int GetConstraints() const;
    void SetConstraints(int constraints);
    bool GetFreezeRotation() const;
    void SetFreezeRotation(bool freeze);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetCollisionDetectionMode(int mode);
    int GetAppliedCollisionDetectionMode() const { return m_AppliedCollisionDetection; }
    int GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(int mode);
    Vector3f GetCenterOfMass() const;
    void SetCenterOfMass(const Vector3f& center);
    Vector3f GetWorldCenterOfMass() const;
    Quaternionf GetInertiaTensorRotation() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    Vector3f GetInertiaTensor() const;
    void SetInertiaTensor(const Vector3f& tensor);
    bool GetDetectCollisions() const;
    void SetDetectCollisions(bool detect);
    bool GetUseConeFriction() const;
    void SetUseConeFriction(bool use);
    Vector3f GetPosition() const;
    void SetPosition(const Vector3f& position);
    Quaternionf GetRotation() const;
    void SetRotation(const Quaternionf& rotation);
    int GetSolverIterationCount() const;
    void SetSolverIterationCount(int count);
    float GetSleepVelocity() const;
    void SetSleepVelocity(float value);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float value);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float value);
    bool HasAutomaticMassDistribution() const { return m_AutomaticMass; }

    // Forces pass their mode number to the kit unchanged; kinematic bodies
    // take none.
    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode);
    void AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode);
    Vector3f ClosestPointOnBounds(const Vector3f& point) const;
    Vector3f GetPointVelocity(const Vector3f& worldPoint) const;
    Vector3f GetRelativePointVelocity(const Vector3f& localPoint) const;
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    void SetDensity(float density);
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;
    bool SweepTest(const Vector3f& direction, float distance, RaycastHit& hit);
    // The list lives for the run and is reused by the next call.
    const std::vector<RaycastHit>& SweepTestAll(const Vector3f& direction, float distance);

    // The actor in the main scene (active) or the inactive-bodies scene; a
    // move between them keeps the body's state.
    void CreateActor(bool active);
    void ReleaseActor(bool recreateColliders);
    void SyncActorPose();
    void UpdateMassDistribution();
    void UpdateInterpolationNode();
    void UpdateDepthBucket();
    void OnTransformChanged(int mask);
    void OnAnimatorMoveBuiltin(RootMotionPayload& record);

    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = kRigidbodyInterpolateNone;
    int m_Constraints = 0;
    int m_CollisionDetection = 0;

private:
    friend class PhysicsManager;
    void MarkPoseReset();
    void ApplyStoredValuesToActor();

    RigidbodyLink m_DepthLink;
    qphys::Actor* m_Actor = nullptr;
    bool m_InMainScene = false;
    bool m_AutomaticMass = true;
    int m_AppliedCollisionDetection = 0;
    bool m_TransformDriven = false;
    bool m_VelocityChangeAsked = false;
    InterpolationNode* m_InterpolationNode = nullptr;
};

void RegisterClass_Rigidbody();

// The stored values a loaded body may hold that the kit refuses: non-finite
// mass or drags take their defaults, a mass at most 1e-7 becomes 1e-7 and
// one above the kit's 1e20 becomes 1e20.
void SanitizeStoredRigidbody(Rigidbody& body);

template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", kMetaFlag800);
    transfer.Transfer(m_Drag, "m_Drag", kMetaFlag800);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", kMetaFlag800);
    transfer.Transfer(m_UseGravity, "m_UseGravity", kMetaFlag800);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.AlignTo4();
    transfer.Transfer(m_Constraints, "m_Constraints", (TransferMetaFlags)(kMetaFlag400000 | kMetaFlag1));
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}
