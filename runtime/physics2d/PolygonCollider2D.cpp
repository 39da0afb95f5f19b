// Polygon colliders: paths through the shape matrix, the odd-rule convex
// pieces of the tessellator, each validated before it becomes a fixture.
#include "runtime/physics2d/PolygonCollider2D.h"

#include "platform/tess/Tessellator.h"
#include "runtime/core/CoreRegistrations.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/physics2d/Box2DAdapter.h"
#include "runtime/physics2d/PolygonShapeValidation.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <cmath>

namespace
{
// Turns a polygon outline into convex fixtures on a body, and makes the outlines themselves from a
// regular shape or a sprite. CreateShapes finds the body and the matrix, DecomposePaths maps each
// path into body space, has the tessellator cut them together and validates each piece, and
// CreateFixtures receives what is left. PolygonCollider2D supplies the outline through GetPolygon.
// Changing the outline does not by itself touch the fixtures: that takes Recreate, which
// CreatePrimitive calls after generating.
typedef std::vector<Box2DAdapter::ShapeDesc, StlAllocator<Box2DAdapter::ShapeDesc, kMemTempAlloc>> PolygonPieces;

// Pieces of the tessellator taken in the order it lists them.
const int kPieceVertices = kMaxPolygonShapeVertices;
} // namespace

// The caller must give out room for path.size() points, since none may be welded. Neighbours are
// compared in path order only; the last point is not compared with the first.
int PolygonColliderBase2D::TransformPathPoints(const Polygon2D::Path& path, const Matrix4x4f& m, Vector2f* out)
{
    int kept = 0;
    for (const Vector2f& p : path)
    {
        const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3);
        const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3);
        const float z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 3);
        // Written as a negated <= so that a sum that overflows to infinity is refused too. One bad
        // point voids the whole path, because leaving it out would change the outline.
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !(x * x + y * y + z * z <= kMaxPointDistanceSquared))
            return 0;
        if (kept > 0)
        {
            const float dx = x - out[kept - 1].x;
            const float dy = y - out[kept - 1].y;
            // The limit is 0.005 squared, measured from the last kept point and not the last one
            // seen. With x at 0, 0.004 and 0.008, the second is dropped, but the third is 0.008
            // from the first and stays, so a run of close points cannot vanish entirely.
            if (dx * dx + dy * dy <= kWeldDistanceSquared)
                continue;
        }
        out[kept++] = Vector2f(x, y);
    }
    return kept;
}

template<class ShapeVector>
void PolygonColliderBase2D::DecomposePaths(ShapeVector& shapes, const Matrix4x4f& matrix)
{
    shapes.clear();
    // Every return after the tessellator is made has to delete it.
    const Polygon2D& polygon = GetPolygon();
    Tessellator* tess = NewTessellator();
    if (tess == nullptr)
        return;
    int added = 0;
    std::vector<Vector2f, StlAllocator<Vector2f, kMemTempAlloc>> points;
    for (int i = 0; i < polygon.GetPathCount(); ++i)
    {
        const Polygon2D::Path& path = polygon.GetPath(i);
        if (path.size() < 3)
            continue;
        // Sized for the full path, as welding may remove nothing; taken then says how many entries
        // count.
        points.resize(path.size());
        const int taken = TransformPathPoints(path, matrix, points.data());
        TessAddContour(tess, points.data(), (int)sizeof(Vector2f), taken);
        ++added;
    }
    // All paths go in before the one tessellation, because the odd rule works on them together: a
    // square inside another is enclosed twice, an even number, and so becomes a hole.
    if (added == 0 || !TessTessellatePolygons(tess, kTessWindingOdd, kPieceVertices) || TessGetElementCount(tess) == 0)
    {
        DeleteTessellator(tess);
        return;
    }
    // These arrays belong to the tessellator, so it is deleted only after the last piece is read.
    const float* vertices = TessGetVertices(tess);
    const int* elements = TessGetElements(tess);
    const int count = TessGetElementCount(tess);
    shapes.reserve((size_t)count);
    for (int e = 0; e < count; ++e)
    {
        // Each piece takes eight index places whatever its size. Piece 2 starts at place 16, and a
        // triangle there fills three places, followed by a negative index that ends the loop.
        const int* piece = elements + e * kPieceVertices;
        Vector2f taken[kPieceVertices];
        int n = 0;
        for (int k = 0; k < kPieceVertices && piece[k] >= 0; ++k)
        {
            // Vertices lie as x, y pairs: index 5 reads floats 10 and 11.
            const Vector2f v(vertices[piece[k] * 2], vertices[piece[k] * 2 + 1]);
            if (n > 0)
            {
                const float dx = v.x - taken[n - 1].x;
                const float dy = v.y - taken[n - 1].y;
                // Welded again because tessellating can add vertices, at crossings for instance,
                // that lie close to others.
                if (dx * dx + dy * dy <= kWeldDistanceSquared)
                    continue;
            }
            taken[n++] = v;
        }
        Box2DAdapter::ShapeDesc shape;
        shape.kind = Box2DAdapter::kShapePolygon;
        // The validator writes its hull straight into the shape, so the fixture gets the checked
        // hull and not the raw piece.
        if (n <= 2 || !IsValidPolygonShape(taken, n, shape.points, &shape.pointCount))
        {
            m_ErrorState = kCollider2DSomePiecesDropped;
            continue;
        }
        shapes.push_back(shape);
    }
    DeleteTessellator(tess);
}

void PolygonColliderBase2D::CreateShapes(Rigidbody2D* excluded)
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    const Polygon2D& polygon = GetPolygon();
    if (polygon.GetPathCount() == 0 || polygon.GetPath(0).size() <= 2)
        return;
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    FindBodyAndShapeMatrix(excluded, body, matrix);
    PolygonPieces pieces;
    DecomposePaths(pieces, matrix);
    if (pieces.empty())
    {
        // Replaces the milder state that dropped pieces may have set, since now nothing is left at
        // all.
        m_ErrorState = kCollider2DNoShapes;
        return;
    }
    CreateFixtures(body, pieces.data(), (int)pieces.size());
}

void PolygonColliderBase2D::RegisterClass()
{
    // No factory and marked abstract: GetPolygon is pure virtual, so no object of this class can
    // exist.
    RegisterClassWithBase(kClassPolygonColliderBase2D, kClassCollider2D, Collider2D::RegisterClass,
                          "PolygonColliderBase2D", sizeof(PolygonColliderBase2D), nullptr, true);
}

PolygonCollider2D::PolygonCollider2D(MemoryLabel label, int creationMode) : PolygonColliderBase2D(label, creationMode) {}

void PolygonCollider2D::ResetToDefaults()
{
    Collider2D::ResetToDefaults();
    // Generates without Recreate, so a reset changes the outline alone.
    GeneratePrimitive(5, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

// A new collider beside a sprite renderer takes its sprite's outline; with
// no sprite, or one that traces to nothing, it keeps the default pentagon
// (the object bounds join later).
void PolygonCollider2D::ResetFromSiblings()
{
    const Polygon2DSlots& slots = Registered<Polygon2DSlots>();
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (slots.ShownSprite != nullptr && gameObject != nullptr && FitToSprite(slots.ShownSprite(*gameObject)))
        return;
    GeneratePrimitive(5, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

bool PolygonCollider2D::FitToSprite(const Sprite* sprite)
{
    if (sprite == nullptr)
        return false;
    // Built in a local and assigned only once it has a path, which is what keeps the old outline
    // on failure.
    Polygon2D outline;
    outline.GenerateFromSprite(sprite, Vector2f(0.0f, 0.0f), 0.25f, 200, true);
    if (outline.GetPathCount() == 0)
        return false;
    m_Poly = outline;
    return true;
}

// Sine drives x and cosine y, so the points start at the top and go clockwise for a positive
// scale. Four sides, scale 1 and no offset give (0, 1), (1, 0), (0, -1) and (-1, 0). A negative
// count is treated as 0 and stores an empty path.
void PolygonCollider2D::GeneratePrimitive(int sides, const Vector2f& scale, const Vector2f& offset)
{
    if (sides < 0)
        sides = 0;
    std::vector<Vector2f> points((size_t)sides);
    float angle = 0.0f;
    const float step = sides > 0 ? 6.2831855f / (float)sides : 0.0f;
    for (int i = 0; i < sides; ++i)
    {
        points[(size_t)i] = Vector2f(offset.x + scale.x * std::sin(angle), offset.y + scale.y * std::cos(angle));
        angle += step;
    }
    m_Poly.SetOnePath(points.data(), sides);
}

void PolygonCollider2D::CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset)
{
    GeneratePrimitive(sides, scale, offset);
    Recreate(true, nullptr);
}

Object* PolygonCollider2D::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<PolygonCollider2D>(label, creationMode);
}

void PolygonCollider2D::RegisterClass()
{
    RegisterClassWithBase(kClassPolygonCollider2D, kClassPolygonColliderBase2D, PolygonColliderBase2D::RegisterClass,
                          "PolygonCollider2D", sizeof(PolygonCollider2D), Factory, false);
}

void RegisterClass_PolygonCollider2D()
{
    RegisterClassCallbacks(kClassPolygonCollider2D, PolygonCollider2D::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(PolygonCollider2D)
