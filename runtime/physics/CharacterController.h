// CharacterController: an upright capsule moved by scripts (Move, SimpleMove)
// or by an animator's root motion, never by forces. Its kit controller's
// capsule stands in as the collider's shape; every shape a move touched is
// told to scripts with "OnControllerColliderHit" after the move.
#pragma once

#include "runtime/core/math/Vector2f.h"
#include "runtime/physics/Collider.h"

namespace qphys
{
class CapsuleController;
}

struct RootMotionPayload;
typedef struct _MonoObject MonoObject;

enum : ClassID
{
    kClassCharacterController = 143,
};

extern const char* const kCharacterControllerTriggerError;

// One shape a move touched, as the kit reported it.
struct ControllerHitRecord
{
    Collider* collider = nullptr;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength = 0.0f;
};

class CharacterController : public Collider
{
public:
    CharacterController(MemoryLabel label, int creationMode);
    ~CharacterController() override;

    int DynamicClassID() const override { return kClassCharacterController; }
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void ResetFromSiblings() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(CharacterController)
    static const char* GetClassStringStatic() { return "CharacterController"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    bool SupportsMaterial() const override { return false; }
    // Always refused: the trigger flag stays false.
    void SetIsTrigger(bool trigger) override;
    AABB ReadBounds() const override;
    void CreateShape(Object* ignore) override;
    void ApplyScaleToShape() override;
    void ReleaseShape() override;
    void OnTransformFlags(int mask) override;
    void UpdateGlobalPose() override;

    // The collision flags of this move (0 without a kit controller).
    int Move(const Vector3f& displacement);
    // Walks at the speed's x and z under gravity; whether it is grounded after.
    bool SimpleMove(const Vector3f& speed);
    void OnAnimatorMoveBuiltin(RootMotionPayload& record);

    bool IsGrounded() const { return (m_CollisionFlags & 4) != 0; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    int GetCollisionFlags() const { return m_CollisionFlags; }
    float GetFallSpeed() const { return m_FallSpeed; }
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetSlopeLimit(float degrees);
    float GetStepOffset() const { return m_StepOffset; }
    void SetStepOffset(float offset);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetDetectCollisions(bool detect);
    float GetSkinWidth() const { return m_SkinWidth; }
    // Stored data's field (no script sets it); a live controller is rebuilt.
    void SetSkinWidth(float width);
    float GetMinMoveDistance() const { return m_MinMoveDistance; }

    // Kit radius (x) and the distance between the cap centres (y).
    Vector2f GetScaledCapsule() const;
    Vector3f GetWorldCenter() const;
    // The kit slope limit: the cosine of the stored angle, at least 0.
    float GetKitSlopeLimit() const;
    qphys::CapsuleController* GetKitController() const { return m_Controller; }

private:
    // After a build the kit refused, the next change of what it refused builds again.
    void RebuildIfRefused();

    qphys::CapsuleController* m_Controller = nullptr;
    float m_MinMoveDistance = 0.0f;
    float m_SkinWidth = 0.08f;
    float m_SlopeLimit = 45.0f;
    float m_StepOffset = 0.3f;
    float m_Height = 2.0f;
    float m_Radius = 0.3f;
    Vector3f m_Center;
    bool m_DetectCollisions = true;
    float m_FallSpeed = 0.0f;
    Vector3f m_Velocity;
    Vector3f m_WalkVelocity;
    int m_CollisionFlags = 0;
    // The last build was refused for its size or place (not for a missing scene).
    bool m_BuildRefused = false;
};

void RegisterClass_CharacterController();

// The managed "ControllerColliderHit" of one record (push false), null
// without the managed class.
MonoObject* NewScriptControllerHit(CharacterController& controller, const ControllerHitRecord& record);

// The hit whose "OnControllerColliderHit" is being delivered, null outside
// a delivery: what a native receiver reads in place of the managed hit.
const ControllerHitRecord* CurrentControllerHit();

template<class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    // Only the component part: a character controller stores no material,
    // trigger or enabled flag of the collider.
    transfer.SetVersion(2);
    Qorta::Component::Transfer(transfer);
    transfer.Transfer(m_Height, "m_Height", kMetaFlag800);
    transfer.Transfer(m_Radius, "m_Radius", kMetaFlag800);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", kMetaFlag800);
    transfer.Transfer(m_StepOffset, "m_StepOffset", kMetaFlag800);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", kMetaFlag800);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
}
