// Weld, gift-wrapping hull, edge length and area: a polygon that fails any
// of them would trip the library's assertions or give it a degenerate mass.
#include "runtime/physics2d/PolygonShapeValidation.h"

#include <cmath>

namespace
{
// The library's own weld: points nearer than half its linear slop (0.005)
// are one. A wider weld would drop small shapes it builds well, such as a
// widget's box under a UI root that scales screen points to a few thousandths.
constexpr float kWeldDistance = 0.0025f;
constexpr float kWeldDistanceSquared = kWeldDistance * kWeldDistance;
const float kEpsilon = 1.1920929e-7f;
const float kMinEdgeLengthSquared = 1.4210855e-14f;

float DistanceSquared(const Vector2f& a, const Vector2f& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}
} // namespace

bool IsValidPolygonShape(const Vector2f* points, int count, Vector2f* hullOut, int* hullCountOut)
{
    if (count < 3 || count > kMaxPolygonShapeVertices)
        return false;
    // A non-finite point slips through every comparison below and would
    // leave a hull without it: refuse it outright.
    for (int i = 0; i < count; ++i)
    {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            return false;
    }

    Vector2f ps[kMaxPolygonShapeVertices];
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        bool unique = true;
        for (int j = 0; j < n; ++j)
        {
            if (DistanceSquared(points[i], ps[j]) < kWeldDistanceSquared)
            {
                unique = false;
                break;
            }
        }
        if (unique)
            ps[n++] = points[i];
    }
    if (n < 3)
        return false;

    int i0 = 0;
    for (int i = 1; i < n; ++i)
    {
        if (ps[i].x > ps[i0].x || (ps[i].x == ps[i0].x && ps[i].y < ps[i0].y))
            i0 = i;
    }

    int hull[kMaxPolygonShapeVertices];
    int m = 0;
    int ih = i0;
    for (;;)
    {
        if (m == kMaxPolygonShapeVertices)
            return false;
        hull[m] = ih;
        int ie = 0;
        for (int j = 1; j < n; ++j)
        {
            if (ie == ih)
            {
                ie = j;
                continue;
            }
            const Vector2f r(ps[ie].x - ps[ih].x, ps[ie].y - ps[ih].y);
            const Vector2f v(ps[j].x - ps[ih].x, ps[j].y - ps[ih].y);
            const float c = r.x * v.y - r.y * v.x;
            if (c < 0.0f)
                ie = j;
            if (c == 0.0f && v.x * v.x + v.y * v.y > r.x * r.x + r.y * r.y)
                ie = j;
        }
        ++m;
        ih = ie;
        if (ie == i0)
            break;
    }
    if (m < 3)
        return false;

    float area = 0.0f;
    for (int i = 0; i < m; ++i)
    {
        const Vector2f& a = ps[hull[i]];
        const Vector2f& b = ps[hull[(i + 1) % m]];
        if (!(DistanceSquared(a, b) > kMinEdgeLengthSquared))
            return false;
        area += 0.5f * (a.x * b.y - a.y * b.x);
    }
    if (!std::isfinite(area) || !(area > kEpsilon))
        return false;

    if (hullOut != nullptr)
    {
        for (int i = 0; i < m; ++i)
            hullOut[i] = ps[hull[i]];
    }
    if (hullCountOut != nullptr)
        *hullCountOut = m;
    return true;
}
