// BoxCollider2D: a rectangle in the collider's space, mapped into body space
// (so scale and tilt of the transform shape it) and built as one polygon.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/physics2d/Collider2D.h"
#include "runtime/transfer/MathTransfer.h"

enum : ClassID
{
    kClassBoxCollider2D = 61,
};

class BoxCollider2D : public Collider2D
{
public:
    static constexpr float kMinSize = 1e-4f;

    BoxCollider2D(MemoryLabel label, int creationMode);

    int DynamicClassID() const override { return kClassBoxCollider2D; }
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void ResetFromSiblings() override;
    void CreateShapes(Rigidbody2D* excluded) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(BoxCollider2D)

    static const char* GetClassStringStatic() { return "BoxCollider2D"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    const Vector2f& GetSize() const { return m_Size; }
    void SetSize(const Vector2f& size);
    const Vector2f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector2f& center);
    // Size and centre from the game object's local bounds, when it has any.
    void FitToLocalBounds(const AABB* bounds);

private:
    Vector2f m_Size = Vector2f(1.0f, 1.0f);
    Vector2f m_Center;
};

void RegisterClass_BoxCollider2D();

template<class TransferFunction>
void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Collider2D::Transfer(transfer);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
}
