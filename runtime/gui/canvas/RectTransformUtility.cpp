// RectTransformUtility: screen-point containment and the pixel snapping of
// points and rectangles to the canvas's pixel grid.
#include "runtime/gui/canvas/RectTransformUtility.h"

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Ray.h"
#include "runtime/gui/canvas/Canvas.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/scene/gameobject/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace RectTransformUtility
{
namespace
{
// Projects p onto the line through a and b and measures to the nearest point of the segment. For a
// = (0, 0), b = (10, 0) and p = (4, 3), t is 40 / 100 = 0.4 and the distance 3; for p = (13, 4), t
// is 1.3, so the distance to b counts, which is 5.
float PointToSegmentDistance(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f ab = b - a;
    const float lengthSquared = SqrMagnitude(ab);
    // A segment of no length has no direction and would divide by zero below.
    if (lengthSquared == 0.0f)
        return Magnitude(p - a);
    const float t = Dot(p - a, ab) / lengthSquared;
    if (t < 0.0f)
        return Magnitude(p - a);
    if (t > 1.0f)
        return Magnitude(p - b);
    return Magnitude(p - (a + ab * t));
}

// (0, 0, 0) when w is too close to 0 to divide by.
Vector3f ApplyProjective(const Matrix4x4f& m, const Vector3f& p)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return m.MultiplyPoint3(p) / w;
}

// The two matrices are inverses of each other, and scale must not be 0, which MakeGrid ensures.
// Snap does not apply the offset; callers add it to the point beforehand.
struct PixelGrid
{
    Matrix4x4f toCanvas, fromCanvas;
    Rectf rect;
    float scale;
    Vector3f offset;

    Vector3f Snap(const Vector3f& point) const
    {
        const Vector3f p = ApplyProjective(toCanvas, point);
        // Adding 0.5 before the floor rounds halves upwards. With scale 2, rect.x -50 and p.x
        // 10.3, floor(20.6 + 50 + 0.5) is 71, and (-50 + 71) / 2 gives 10.5. Depth passes through
        // unrounded.
        const Vector3f snapped((rect.x + std::floor(scale * p.x - rect.x + 0.5f)) / scale,
                               (rect.y + std::floor(scale * p.y - rect.y + 0.5f)) / scale, p.z);
        return ApplyProjective(fromCanvas, snapped);
    }
};

// False where no snapping applies.
bool MakeGrid(Transform& element, UI::Canvas* canvas, PixelGrid& grid)
{
    if (canvas == nullptr)
        return false;
    UI::Canvas* root = canvas->GetRootCanvas();
    RectTransform* canvasRect = canvas->GetRectTransform();
    // Render mode and scale factor are read from the root, while the rectangle is that of the
    // canvas passed in. A scale of 0 is refused because Snap and CanvasPixelOffset divide by it.
    if (root->GetRenderMode() == UI::kRenderModeWorldSpace || root->GetScaleFactor() == 0.0f || canvasRect == nullptr)
        return false;
    Matrix4x4f elementToWorld;
    element.LocalToWorldMatrix(elementToWorld);
    grid.toCanvas = canvasRect->WorldToLocalMatrix();
    // The product takes a point from the element's local space through world space into the
    // canvas's local space.
    grid.toCanvas *= elementToWorld;
    Matrix4x4f::InvertGeneral(grid.toCanvas, grid.fromCanvas);
    grid.rect = canvasRect->GetRect();
    grid.scale = root->GetScaleFactor();
    grid.offset = CanvasPixelOffset(element, canvasRect, grid.scale);
    return true;
}
} // namespace

float DistanceToQuad(const Vector3f corners[4], const Vector2f& point)
{
    bool inside = false;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& a = corners[i];
        const Vector3f& b = corners[(i + 1) % 4];
        // The edge must have one end above the point's height and the other not, so a horizontal
        // edge never counts and the division below never meets zero. Each crossing to the right
        // flips the state: for a square from 0 to 10 and the point (5, 5), only the edge at x = 10
        // flips it, which leaves it inside.
        if ((a.y > point.y) != (b.y > point.y))
        {
            const float x = a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (point.x < x)
                inside = !inside;
        }
    }
    if (inside)
        return 0.0f;
    // Depth is dropped from point and corners. A point on an edge that the crossing test counted
    // as outside still gets 0 here.
    const Vector3f p(point.x, point.y, 0.0f);
    float best = INFINITY;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f a(corners[i].x, corners[i].y, 0.0f);
        const Vector3f b(corners[(i + 1) % 4].x, corners[(i + 1) % 4].y, 0.0f);
        best = std::min(best, PointToSegmentDistance(p, a, b));
    }
    return best;
}

bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, Camera* camera)
{
    if (rect == nullptr)
        return true;
    const Rectf r = rect->GetRect();
    // The corners go round the outline, as DistanceToQuad needs neighbours to form edges, and the
    // two ray triangles share the diagonal from corner 0 to corner 2.
    Vector3f corners[4] = {Vector3f(r.x, r.y, 0.0f), Vector3f(r.x, r.y + r.height, 0.0f),
                           Vector3f(r.x + r.width, r.y + r.height, 0.0f), Vector3f(r.x + r.width, r.y, 0.0f)};
    for (Vector3f& corner : corners)
        corner = rect->TransformPoint(corner);
    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(screenPoint);
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) ||
               IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
    }
    // Without a camera the transformed corners are compared directly with the screen point, so
    // world units serve as pixels.
    return DistanceToQuad(corners, screenPoint) == 0.0f;
}

Vector3f CanvasPixelOffset(Transform& element, Transform* canvasTransform, float scale)
{
    Vector3f offset(0.0f, 0.0f, 0.0f);
    // Starts at the parent, so the element's own position is left out, and stops short of the
    // canvas. If the canvas is not among the ancestors, the walk runs to the top of the hierarchy.
    for (Transform* t = element.GetParent(); t != nullptr && t != canvasTransform; t = t->GetParent())
    {
        const Vector3f& local = t->GetLocalPosition();
        // Sums how far each ancestor's scaled position is from a whole pixel: 10.3 at scale 2 is
        // 20.6, which rounds to 21 and adds 0.4, or 0.2 after the final division. With 0.4999 an
        // exact half rounds down, unlike in Snap.
        offset.x += std::floor(local.x * scale + 0.4999f) - local.x * scale;
        offset.y += std::floor(local.y * scale + 0.4999f) - local.y * scale;
    }
    return Vector3f(offset.x / scale, offset.y / scale, offset.z);
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, UI::Canvas* canvas)
{
    PixelGrid grid;
    if (element == nullptr || !MakeGrid(*element, canvas, grid))
        return point;
    const Vector3f adjusted = grid.Snap(Vector3f(point.x + grid.offset.x, point.y + grid.offset.y, grid.offset.z));
    return Vector2f(adjusted.x, adjusted.y);
}

// Snaps the midpoint of each edge and keeps only the coordinate that edge fixes. Edges round
// separately, so the size can change: on a plain grid of scale 1, x = 0.4 with width 10.2 has
// edges 0.4 and 10.6, which become 0 and 11.
Rectf PixelAdjustRect(RectTransform* rect, UI::Canvas* canvas)
{
    if (rect == nullptr)
        return Rectf();
    const Rectf r = rect->GetRect();
    PixelGrid grid;
    if (!MakeGrid(*rect, canvas, grid))
        return r;
    const Vector3f& o = grid.offset;
    const Vector3f left = grid.Snap(Vector3f(o.x + r.x, o.y + r.y + r.height / 2, o.z));
    const Vector3f bottom = grid.Snap(Vector3f(o.x + r.x + r.width / 2, o.y + r.y, o.z));
    const Vector3f right = grid.Snap(Vector3f(o.x + r.x + r.width, o.y + r.y + r.height / 2, o.z));
    const Vector3f top = grid.Snap(Vector3f(o.x + r.x + r.width / 2, o.y + r.y + r.height, o.z));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
} // namespace RectTransformUtility
