#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/RaySegmentBounds.h"
#include "runtime/core/tests/MathTestReference.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using mathref::ExpectNear;

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

RaycastSegment Segment(const Vector3f& from, const Vector3f& to)
{
    return RaycastSegment{0, from, to};
}

// Enclosing box of the eight transformed corners, in double.
void ReferenceTransform(const AABB& box, const Matrix4x4f& m, Vector3f& center, Vector3f& extent)
{
    const mathref::D4 d = mathref::ToD(m);
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int corner = 0; corner < 8; ++corner)
    {
        double p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = double(box.m_Center[i]) + ((corner >> i) & 1 ? 1 : -1) * double(box.m_Extent[i]);
        for (int i = 0; i < 3; ++i)
        {
            const double v = d.m[i][0] * p[0] + d.m[i][1] * p[1] + d.m[i][2] * p[2] + d.m[i][3];
            lo[i] = std::min(lo[i], v);
            hi[i] = std::max(hi[i], v);
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        center[i] = float((lo[i] + hi[i]) / 2);
        extent[i] = float((hi[i] - lo[i]) / 2);
    }
}
} // namespace

TEST(AABB, OverlapsCountsTouching)
{
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const struct
    {
        const char* name;
        AABB other;
        bool overlaps;
    } cases[] = {
        {"touching faces", {{2, 0, 0}, {1, 1, 1}}, true},
        {"just apart", {{2.001f, 0, 0}, {1, 1, 1}}, false},
        {"apart on z only", {{0, 0, -3}, {0.5f, 0.5f, 0.5f}}, false},
        {"inside", {{0.1f, 0.2f, 0.3f}, {0.1f, 0.1f, 0.1f}}, true},
        {"touching corners", {{-1.5f, 1.5f, 1.5f}, {0.5f, 0.5f, 0.5f}}, true},
        {"zero-size box on the surface", {{0, -1, 0}, {0, 0, 0}}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.overlaps, AABB::Overlaps(unit, c.other));
        EXPECT_EQ(c.overlaps, AABB::Overlaps(c.other, unit)) << "symmetric";
    }
}

TEST(AABB, TransformAABBByCornersEnclosesTheTransformedBox)
{
    const struct
    {
        const char* name;
        AABB box;
        Matrix4x4f m;
        Vector3f center, extent; // worked by hand; zero extents mean "use the double reference"
    } cases[] = {
        {"identity", {{1, 2, 3}, {4, 5, 6}}, Matrix4x4f(), {1, 2, 3}, {4, 5, 6}},
        {"45 degrees about z, moved",
         {{0, 0, 0}, {1, 1, 1}},
         Matrix4x4f::FromRotationTranslation(Vector3f(1, 2, 3), Quaternionf(0, 0, 0.38268343f, 0.92387953f)),
         {1, 2, 3},
         {1.4142135f, 1.4142135f, 1}},
        {"mirrored scale",
         {{1, 1, 1}, {1, 2, 3}},
         Matrix4x4f::FromRotationTranslationScale(Vector3f(0, 0, 0), Quaternionf(), Vector3f(-2, 1, 3)),
         {-2, 1, 3},
         {2, 2, 9}},
        {"general",
         {{0.5f, -1, 2}, {0.25f, 3, 1}},
         Matrix4x4f::FromRotationTranslationScale(Vector3f(4, 5, -6), Quaternionf(0.18257419f, 0.36514837f, 0.54772256f, 0.73029674f),
                                                  Vector3f(1.5f, 0.5f, 2)),
         {},
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3f center = c.center, extent = c.extent;
        if (extent == Vector3f())
            ReferenceTransform(c.box, c.m, center, extent);
        AABB out;
        TransformAABBByCorners(c.box, c.m, out);
        ExpectNear(center, out.m_Center, 1e-5);
        ExpectNear(extent, out.m_Extent, 1e-5);
    }
}

TEST(RaySegmentBounds, RaySegmentsBounds)
{
    MinMaxAABB box(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
    const RaycastSegment one = Segment(Vector3f(1, 2, 3), Vector3f(-1, 5, 0));
    RaySegmentsBounds(box, &one, 1);
    EXPECT_EQ(MinMaxAABB(Vector3f(-1, 2, 0), Vector3f(1, 5, 3)), box);

    const RaycastSegment several[] = {one, Segment(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), Segment(Vector3f(7, -2, 1), Vector3f(3, 3, 3))};
    RaySegmentsBounds(box, several, 3);
    EXPECT_EQ(MinMaxAABB(Vector3f(-1, -2, 0), Vector3f(7, 5, 3)), box);

    RaySegmentsBounds(box, nullptr, 0);
    EXPECT_EQ(MinMaxAABB(Vector3f(kInf, kInf, kInf), Vector3f(-kInf, -kInf, -kInf)), box) << "empty for no segments";
}

TEST(RaySegmentBounds, RaySegmentOverlapsAnyBox)
{
    const AABB boxes[] = {
        {{10, 10, 10}, {1, 1, 1}},
        {{3, 3, 3}, {1, 1, 1}},   // touches (2, 2, 2)
        {{-1.5f, 0, 0}, {1, 1, 1}}, // ends at x = -0.5
    };
    const struct
    {
        const char* name;
        RaycastSegment segment;
        int count;
        bool overlaps;
    } cases[] = {
        {"zero length on a surface", Segment(Vector3f(2, 2, 3), Vector3f(2, 2, 3)), 3, true},
        {"touches the corner", Segment(Vector3f(0, 0, 0), Vector3f(2, 2, 2)), 3, true},
        {"reversed touches the corner", Segment(Vector3f(2, 2, 2), Vector3f(0, 0, 0)), 3, true},
        {"misses every box", Segment(Vector3f(0, 0, 0), Vector3f(1.9f, 1.9f, 1.9f)), 3, false},
        {"only the first box counted", Segment(Vector3f(0, 0, 0), Vector3f(2, 2, 2)), 1, false},
        {"negative direction reaches the third", Segment(Vector3f(1, 0.5f, 0), Vector3f(-0.5f, 0, 0)), 3, true},
        {"no boxes", Segment(Vector3f(0, 0, 0), Vector3f(20, 20, 20)), 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.overlaps, RaySegmentOverlapsAnyBox(c.segment, boxes, c.count));
    }
}
