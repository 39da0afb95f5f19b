// NavMeshObstacle: makes its game object an obstacle for agents. Without
// carving it is a crowd obstacle, an upright cylinder agents steer round;
// with carving its box is cut out of the navigation mesh, and it re-carves
// only once its transform has moved further than the move threshold.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>

class Transform;

class NavMeshObstacle final : public Behaviour
{
public:
    static constexpr ClassID kClassID = 208;

    enum ChangeFlags : int32_t
    {
        kMoved = 1,
        kRotated = 2,
        kScaled = 4,
        kForceRefresh = 8,
    };

    NavMeshObstacle(MemoryLabel label, int creationMode);
    ~NavMeshObstacle() override;
    int DynamicClassID() const override { return kClassID; }
    void ResetToDefaults() override;
    void ResetFromSiblings() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int mode) override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;
    // It hears the physics velocity message.
    uint32_t MessageInterestMask() override { return 32; }

    QORTA_DECLARE_OBJECT_SERIALIZE(NavMeshObstacle)

    static const char* GetClassStringStatic() { return "NavMeshObstacle"; }
    static void RegisterClass();
    static void RegisterMessageHandlers();
    static Object* Factory(MemoryLabel label, int creationMode);

    // The manager's and the carving's side.
    void AddToCrowd();
    void RemoveFromCrowd();
    void OnNavMeshLoaded();
    void UpdateCarveRegistration();
    // An obstacle that did not change costs one test.
    bool NeedsCarveUpdate() const { return m_ChangeFlags != 0 && ChangeExceedsThreshold(); }
    void GetCarveShape(Matrix4x4f& localToWorld, Vector3f& halfExtents);
    void SetManagerIndex(int index) { m_ManagerIndex = index; }
    void SetCarvingIndex(int index) { m_CarvingIndex = index; }
    int GetCarvingIndex() const { return m_CarvingIndex; }
    int GetCrowdSlot() const { return m_CrowdSlot; }
    int32_t GetChangeFlags() const { return m_ChangeFlags; }

    // Script operations.
    float GetRadius() const { return m_Radius; }
    void SetRadius(float value);
    float GetHeight() const { return m_Height; }
    void SetHeight(float value);
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void OnDidVelocityChange(const Vector3f& velocity);
    bool GetCarving() const { return m_Carve; }
    void SetCarving(bool value);
    float GetMoveThreshold() const { return m_MoveThreshold; }
    void SetMoveThreshold(float value) { m_MoveThreshold = value; }

    // The crowd obstacle's radius and height in world units.
    void GetScaledSize(float& radius, float& height) const;

private:
    static void OnTransformChangedMessage(Object* receiver, int messageIndex, MessageData& data);
    static void OnDidVelocityChangeMessage(Object* receiver, int messageIndex, MessageData& data);
    Transform* OwnTransform() const;
    void RefreshCrowdSlot();
    bool ChangeExceedsThreshold() const;

    int m_ManagerIndex;
    int m_CrowdSlot;
    float m_Radius;
    float m_Height;
    Vector3f m_Velocity;
    float m_MoveThreshold;
    Vector3f m_CarvedPosition;
    Quaternionf m_CarvedRotation;
    Vector3f m_CarvedScale;
    float m_CarvedExtentSqr;
    int32_t m_ChangeFlags;
    int m_CarvingIndex;
    bool m_Carve;
};

void RegisterClass_NavMeshObstacle();

template<class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
    transfer.Transfer(m_Carve, "m_Carve");
}
