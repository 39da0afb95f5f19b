// EdgeCollider2D: points through the shape matrix, welded, then one
// two-sided edge fixture per segment (no ghost-vertex smoothing).
#include "runtime/physics2d/EdgeCollider2D.h"

#include "runtime/physics2d/Box2DAdapter.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <cmath>

namespace
{
// A horizontal segment of length 1 centred on the origin.
const Vector2f kDefaultPoints[2] = {Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)};
}

EdgeCollider2D::EdgeCollider2D(MemoryLabel label, int creationMode) : Collider2D(label, creationMode)
{
    m_Points.assign(kDefaultPoints, kDefaultPoints + 2);
}

void EdgeCollider2D::ResetToDefaults()
{
    Collider2D::ResetToDefaults();
    m_Points.assign(kDefaultPoints, kDefaultPoints + 2);
}

// The renderer bounds come with the mesh module; until then a new edge keeps
// its points.
void EdgeCollider2D::ResetFromSiblings() { FitToLocalBounds(nullptr); }

void EdgeCollider2D::FitToLocalBounds(const AABB* bounds)
{
    if (bounds == nullptr)
        return;
    // The half-width is compared with the weld constant, so bounds with almost no width fall back
    // to the default segment instead of a degenerate one.
    if (bounds->m_Extent.x < kWeldDistanceSquared)
    {
        m_Points.assign(kDefaultPoints, kDefaultPoints + 2);
        return;
    }
    // The edge runs across the middle of the box: centre (2, 1) with x extent 3 gives (-1, 1) to
    // (5, 1).
    const Vector2f points[2] = {Vector2f(bounds->m_Center.x - bounds->m_Extent.x, bounds->m_Center.y),
                                Vector2f(bounds->m_Center.x + bounds->m_Extent.x, bounds->m_Center.y)};
    SetPoints(points, 2);
}

// Bad input leaves the old points and fixtures alone. Otherwise the fixtures are rebuilt at once,
// with exits reported for touching pairs.
bool EdgeCollider2D::SetPoints(const Vector2f* points, int count)
{
    if (points == nullptr || count < 2)
        return false;
    m_Points.assign(points, points + count);
    Recreate(true, nullptr);
    return true;
}

// The output needs room for count points. Each point is measured against the last one kept, not
// its input neighbour, so a run of tiny steps still adds up to a new point.
int EdgeCollider2D::TransformAndWeldPoints(const Vector2f* points, int count, const Matrix4x4f& matrix, Vector2f* out)
{
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const Vector2f p = MapColliderPoint(matrix, points[i].x, points[i].y);
        if (kept > 0)
        {
            const float dx = p.x - out[kept - 1].x;
            const float dy = p.y - out[kept - 1].y;
            // Written as a negated comparison so that a NaN distance also drops the point.
            if (!(dx * dx + dy * dy > kWeldDistanceSquared))
                continue;
        }
        out[kept++] = p;
    }
    return kept;
}

void EdgeCollider2D::CreateShapes(Rigidbody2D* excluded)
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    if (m_Points.size() <= 1)
    {
        m_ErrorState = kCollider2DNoShapes;
        return;
    }
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    FindBodyAndShapeMatrix(excluded, body, matrix);

    std::vector<Vector2f, StlAllocator<Vector2f, kMemTempAlloc>> welded(m_Points.size());
    const int kept = TransformAndWeldPoints(m_Points.data(), (int)m_Points.size(), matrix, welded.data());
    // Infinite coordinates pass the weld test, so they are caught here before reaching Box2D.
    bool finite = true;
    for (int i = 0; i < kept; ++i)
        finite = finite && std::isfinite(welded[i].x) && std::isfinite(welded[i].y);
    if (kept < 2 || !finite)
    {
        m_ErrorState = kCollider2DNoShapes;
        return;
    }
    // At least two points remain here, so the size cannot wrap. Four points give three segments,
    // and neighbours share an endpoint, which keeps the chain joined.
    std::vector<Box2DAdapter::ShapeDesc, StlAllocator<Box2DAdapter::ShapeDesc, kMemTempAlloc>> segments((size_t)kept - 1);
    for (int i = 0; i + 1 < kept; ++i)
    {
        segments[i].kind = Box2DAdapter::kShapeEdge;
        segments[i].points[0] = welded[i];
        segments[i].points[1] = welded[i + 1];
        segments[i].pointCount = 2;
    }
    CreateFixtures(body, segments.data(), (int)segments.size());
}

QORTA_IMPLEMENT_COLLIDER2D_CLASS(EdgeCollider2D)
