// Polygon colliders: an outline of closed paths (islands and holes by the odd
// rule, not necessarily convex) cut by the tessellator into convex pieces of
// at most eight vertices, one polygon fixture each, all on the collider's body.
#pragma once

#include "runtime/core/geometry/Polygon2D.h"
#include "runtime/physics2d/Collider2D.h"
#include "runtime/transfer/MathTransfer.h"

#include <vector>

class Sprite;

enum : ClassID
{
    kClassPolygonCollider2D = 60,
    kClassPolygonColliderBase2D = 69,
};

class PolygonColliderBase2D : public Collider2D
{
public:
    // Points closer than this (squared) to the last kept one are dropped.
    static constexpr float kWeldDistanceSquared = 2.5e-5f;
    // Points farther than 1e6 from the body origin (squared) void their path.
    static constexpr float kMaxPointDistanceSquared = 1e12f;

    PolygonColliderBase2D(MemoryLabel label, int creationMode) : Collider2D(label, creationMode) {}

    int DynamicClassID() const override { return kClassPolygonColliderBase2D; }
    void CreateShapes(Rigidbody2D* excluded) override;
    virtual const Polygon2D& GetPolygon() const = 0;

    static const char* GetClassStringStatic() { return "PolygonColliderBase2D"; }
    static void RegisterClass();

    // The pieces in body space, ready for the fixtures; empty when no path is
    // taken or the tessellator gives nothing. Dropped pieces set error state 2.
    template<class ShapeVector>
    void DecomposePaths(ShapeVector& shapes, const Matrix4x4f& matrix);
    // Maps a path through the matrix and welds it; 0 when any point is not
    // finite or too far away.
    static int TransformPathPoints(const Polygon2D::Path& path, const Matrix4x4f& matrix, Vector2f* out);
};

class PolygonCollider2D : public PolygonColliderBase2D
{
public:
    PolygonCollider2D(MemoryLabel label, int creationMode);

    int DynamicClassID() const override { return kClassPolygonCollider2D; }
    void ResetToDefaults() override;
    void ResetFromSiblings() override;
    const Polygon2D& GetPolygon() const override { return m_Poly; }

    QORTA_DECLARE_OBJECT_SERIALIZE(PolygonCollider2D)

    static const char* GetClassStringStatic() { return "PolygonCollider2D"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // The outline the bindings edit; they call OnPolygonChanged after.
    Polygon2D& GetPolygonForEdit() { return m_Poly; }
    void OnPolygonChanged() { Recreate(true, nullptr); }
    // One path of n points round the ellipse of the scale, the first at the top.
    void GeneratePrimitive(int sides, const Vector2f& scale, const Vector2f& offset);
    void CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset);
    // The sprite's physics outline; false (outline unchanged) when it gives
    // no path.
    bool FitToSprite(const Sprite* sprite);

private:
    Polygon2D m_Poly;
};

void RegisterClass_PolygonCollider2D();

// "m_Poly" of type "Polygon2D" holds "m_Paths", a vector of vectors of points.
template<>
struct SerializeTraits<Polygon2D>
{
    static const char* GetTypeString() { return "Polygon2D"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinStoredSize = 4;
    template<class TransferFunction>
    static void Transfer(Polygon2D& data, TransferFunction& transfer)
    {
        std::vector<std::vector<Vector2f>> paths;
        for (int i = 0; i < data.GetPathCount(); ++i)
            paths.push_back(data.GetPath(i));
        transfer.Transfer(paths, "m_Paths");
        if constexpr (TransferFunction::kIsReading)
        {
            data.SetPathCount((int)paths.size());
            for (size_t i = 0; i < paths.size(); ++i)
                data.SetPath((int)i, paths[i]);
        }
    }
};

template<class TransferFunction>
void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Collider2D::Transfer(transfer);
    transfer.Transfer(m_Poly, "m_Poly");
}
