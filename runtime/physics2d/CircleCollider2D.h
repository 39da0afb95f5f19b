// CircleCollider2D: a circle whose centre follows the collider's matrix and
// whose radius follows the larger of the transform's x and y scales.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/physics2d/Collider2D.h"
#include "runtime/transfer/MathTransfer.h"

// Declares a collider that stores its circle unscaled, in the collider's own space, and derives
// the scaled one each time CreateShapes runs. Loading and saving share the Transfer template at
// the end.
enum : ClassID
{
    kClassCircleCollider2D = 58,
};

class CircleCollider2D : public Collider2D
{
public:
    // The limits hold for the stored radius and for the scaled one.
    static constexpr float kMinRadius = 1e-4f;
    static constexpr float kMaxRadius = 1e6f;

    CircleCollider2D(MemoryLabel label, int creationMode);

    int DynamicClassID() const override { return kClassCircleCollider2D; }
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void ResetFromSiblings() override;
    void CreateShapes(Rigidbody2D* excluded) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(CircleCollider2D)

    static const char* GetClassStringStatic() { return "CircleCollider2D"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // The stored value, before the transform's scale: the fixture's own radius can differ.
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    const Vector2f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector2f& center);
    void FitToLocalBounds(const AABB* bounds);

    // [1e-4, 1e6]; NaN takes the lower bound.
    static float ClampRadius(float radius);

private:
    // The same default that ResetToDefaults and a fit without bounds put back.
    float m_Radius = 0.5f;
    Vector2f m_Center;
};

void RegisterClass_CircleCollider2D();

template<class TransferFunction>
void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    // The base class goes first, so its fields come ahead of the circle's in the stream.
    Collider2D::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center");
}
