// EdgeCollider2D: an open line through its points. The library on this host
// has one-sided chains only, so every kept segment becomes a two-sided edge
// fixture of its own; the collider still reports one shape and chain bounds.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/physics2d/Collider2D.h"
#include "runtime/transfer/MathTransfer.h"

#include <vector>

enum : ClassID
{
    kClassEdgeCollider2D = 68,
};

class EdgeCollider2D : public Collider2D
{
public:
    typedef std::vector<Vector2f, StlAllocator<Vector2f, kMemPhysics>> Points;
    // Points closer than this (squared) to the last kept one are dropped.
    static constexpr float kWeldDistanceSquared = 5.0249997e-5f;

    EdgeCollider2D(MemoryLabel label, int creationMode);

    int DynamicClassID() const override { return kClassEdgeCollider2D; }
    void ResetToDefaults() override;
    void ResetFromSiblings() override;
    void CreateShapes(Rigidbody2D* excluded) override;
    int GetShapeCount() const override { return m_Fixtures.empty() ? 0 : 1; }

    QORTA_DECLARE_OBJECT_SERIALIZE(EdgeCollider2D)

    static const char* GetClassStringStatic() { return "EdgeCollider2D"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    const Points& GetPoints() const { return m_Points; }
    int GetPointCount() const { return (int)m_Points.size(); }
    int GetEdgeCount() const { return (int)m_Points.size() - 1; }
    // False and no change for fewer than two points.
    bool SetPoints(const Vector2f* points, int count);
    void FitToLocalBounds(const AABB* bounds);

    // Maps the points and drops those within the weld distance of the last
    // kept one; returns how many were kept.
    static int TransformAndWeldPoints(const Vector2f* points, int count, const Matrix4x4f& matrix, Vector2f* out);

private:
    Points m_Points;
};

void RegisterClass_EdgeCollider2D();

template<class TransferFunction>
void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Collider2D::Transfer(transfer);
    transfer.Transfer(m_Points, "m_Points");
}
