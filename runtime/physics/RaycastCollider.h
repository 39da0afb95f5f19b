// RaycastCollider: a collider that is a segment rather than a volume: from
// its centre down the transform's −Y axis for its length, a kit capsule of
// negligible radius flagged as swept. It collides and reports like other
// colliders but never adds mass to its body.
#pragma once

#include "runtime/physics/Collider.h"
#include "runtime/transfer/MathTransfer.h"

enum : ClassID
{
    kClassRaycastCollider = 140,
};

class RaycastCollider : public Collider
{
public:
    RaycastCollider(MemoryLabel label, int creationMode) : Collider(label, creationMode) {}
    int DynamicClassID() const override { return kClassRaycastCollider; }
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void ResetFromSiblings() override;
    void CreateShape(Object* ignore) override;
    void ApplyScaleToShape() override;
    void UpdateGlobalPose() override;
    bool ComputeRelativeTransform(Transform& own, Transform& body, Vector3f& position,
                                  Quaternionf& rotation) const override;
    void OnTransformFlags(int mask) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(RaycastCollider)
    static const char* GetClassStringStatic() { return "RaycastCollider"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    float GetLength() const { return m_Length; }
    void SetLength(float length);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetScaledLength() const;
    // The capsule's world position and rotation: the middle of the segment,
    // the transform's rotation turned half about X (its own +Y down the −Y).
    void ComputeShapeWorldPose(Vector3f& position, Quaternionf& rotation) const;

private:
    Vector3f m_Center;
    float m_Length = 1.0f;
};

void RegisterClass_RaycastCollider();

template<class TransferFunction>
void RaycastCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.AlignTo4();
    transfer.Transfer(m_Center, "m_Center", kMetaFlag800);
    transfer.Transfer(m_Length, "m_Length", kMetaFlag800);
}
