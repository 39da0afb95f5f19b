/*
 * Checks box overlap, containment, distance, ray and transform functions, and the bounds and
 * overlap helpers for ray segments, against tables of worked cases. A table row carries its input
 * and expected result, and SCOPED_TRACE puts the row's name into a failure message. Boxes are
 * given as centre and extent, so {2, 0, 0} with {1, 1, 1} spans 1 to 3 on x. Many expected values
 * sit exactly on a boundary and are compared without tolerance, which pins down whether touching
 * counts. Where no hand-worked result is given, the transform test computes one itself in double
 * precision.
 */
#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Ray.h"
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
    // Starts as an inverted range, so the first corner replaces both ends whatever its sign.
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int corner = 0; corner < 8; ++corner)
    {
        double p[3];
        // Bit i of the corner number picks the side on axis i: corner 5, binary 101, takes plus on
        // x, minus on y and plus on z. Eight numbers thus visit each corner once.
        for (int i = 0; i < 3; ++i)
            p[i] = double(box.m_Center[i]) + ((corner >> i) & 1 ? 1 : -1) * double(box.m_Extent[i]);
        for (int i = 0; i < 3; ++i)
        {
            // Row i of the matrix times the point, plus the translation in column 3. There is no
            // divide by w, so the reference holds for affine matrices only.
            const double v = d.m[i][0] * p[0] + d.m[i][1] * p[1] + d.m[i][2] * p[2] + d.m[i][3];
            lo[i] = std::min(lo[i], v);
            hi[i] = std::max(hi[i], v);
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        // Back from minimum and maximum to centre and half size; the narrowing to float happens
        // only here, after the sums.
        center[i] = float((lo[i] + hi[i]) / 2);
        extent[i] = float((hi[i] - lo[i]) / 2);
    }
}
} // namespace

TEST(AABB, OverlapsCountsTouchingAndStrictDoesNot)
{
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const struct
    {
        const char* name;
        AABB other;
        // The two differ when the boxes share just a boundary. The first row's box spans 1 to 3 on
        // x and the unit box ends at 1, so overlaps is true and strict is false. One touching axis
        // is enough to make strict false, however deep the others go.
        bool overlaps, strict;
    } cases[] = {
        {"touching faces", {{2, 0, 0}, {1, 1, 1}}, true, false},
        {"just apart", {{2.001f, 0, 0}, {1, 1, 1}}, false, false},
        {"apart on z only", {{0, 0, -3}, {0.5f, 0.5f, 0.5f}}, false, false},
        {"inside", {{0.1f, 0.2f, 0.3f}, {0.1f, 0.1f, 0.1f}}, true, true},
        {"touching corners", {{-1.5f, 1.5f, 1.5f}, {0.5f, 0.5f, 0.5f}}, true, false},
        {"zero-size box on the surface", {{0, -1, 0}, {0, 0, 0}}, true, false},
        {"touching on y only, deep on x and z", {{0.5f, 2, 0.5f}, {1, 1, 1}}, true, false},
        {"zero-size box inside", {{0, 0, 0}, {0, 0, 0}}, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.overlaps, AABB::Overlaps(unit, c.other));
        EXPECT_EQ(c.overlaps, AABB::Overlaps(c.other, unit)) << "symmetric";
        EXPECT_EQ(c.strict, AABB::OverlapsStrict(unit, c.other));
        EXPECT_EQ(c.strict, AABB::OverlapsStrict(c.other, unit)) << "symmetric";
    }
}

TEST(AABB, ContainsAndSquaredDistance)
{
    // Spans 0 to 2 on x, 0 to 4 on y and 2.5 to 3.5 on z; the expected distances below are
    // measured from these faces.
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 2, 0.5f));
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        AABB box;
        Vector3f p;
        bool contains;
        // Sum over the axes of the squared excess past the box, 0 inside or on the surface. Point
        // (3, 5, 1) is 1 beyond x, 1 beyond y and 1.5 below z, giving 1 + 1 + 2.25. The inverted
        // box is 1 away even from its own centre, because its x extent is -1. A NaN coordinate
        // adds nothing to the distance yet is not contained, so a distance of 0 does not prove
        // containment.
        float squaredDistance;
    } cases[] = {
        {"centre", box, {1, 2, 3}, true, 0},
        {"on a face", box, {2, 2, 3}, true, 0},
        {"on a corner", box, {0, 0, 3.5f}, true, 0},
        {"past a face", box, {2.5f, 2, 3}, false, 0.25f},
        {"below on two axes", box, {-2, -1, 3}, false, 4 + 1},
        {"outside on all axes", box, {3, 5, 1}, false, 1 + 1 + 2.25f},
        {"zero box at its point", {{0, 0, 0}, {0, 0, 0}}, {0, 0, 0}, true, 0},
        {"zero box elsewhere", {{0, 0, 0}, {0, 0, 0}}, {3, 4, 0}, false, 25},
        {"inverted box holds nothing", {{0, 0, 0}, {-1, 1, 1}}, {0, 0, 0}, false, 1},
        {"NaN coordinate", box, {kNaN, 2, 3}, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.contains, AABB::Contains(c.box, c.p));
        EXPECT_FLOAT_EQ(c.squaredDistance, AABB::SquaredDistanceTo(c.p, c.box));
    }
}

TEST(AABB, IntersectRayAABBRange)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // A value no row expects, so an output written on a miss shows up.
    const float kUntouched = 12345.0f;
    const struct
    {
        const char* name;
        Ray ray;
        bool hit;
        // Parameters along the direction as given, not lengths: from -4 with direction 2, the
        // faces at -1 and 1 are reached at 3 / 2 = 1.5 and 5 / 2 = 2.5. The entry may be negative
        // when the origin is inside, and an exit of exactly 0 still counts as a hit, while a box
        // wholly behind the origin is a miss.
        float tNear, tFar;
    } cases[] = {
        {"from outside", {{-5, 0, 0}, {1, 0, 0}}, true, 4, 6},
        {"from inside", {{0, 0, 0}, {1, 0, 0}}, true, -1, 1},
        {"pointing away", {{-5, 0, 0}, {-1, 0, 0}}, false, 0, 0},
        {"box ends at the origin", {{1, 0, 0}, {1, 0, 0}}, true, -2, 0},
        {"grazes an edge", {{0, 2, 0}, {1, -1, 0}}, true, 1, 1},
        {"diagonal, unnormalised", {{-4, -4, -4}, {2, 2, 2}}, true, 1.5f, 2.5f},
        {"parallel, outside the slab", {{-5, 2, 0}, {1, 0, 0}}, false, 0, 0},
        {"parallel, inside the slab", {{-5, 0.5f, 0}, {1, 0, 0}}, true, 4, 6},
        {"along the lower face", {{-5, -1, 0}, {1, 0, 0}}, true, 4, 6},
        {"along the upper face, negative zero", {{-5, 1, 0}, {1, -0.0f, 0}}, true, 4, 6},
        {"zero direction inside", {{0.5f, 0, 0}, {0, 0, 0}}, true, -std::numeric_limits<float>::infinity(),
         std::numeric_limits<float>::infinity()},
        {"zero direction outside", {{3, 0, 0}, {0, 0, 0}}, false, 0, 0},
        {"NaN direction", {{-5, 0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0, 0}}, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        float tNear = kUntouched, tFar = kUntouched, distance = kUntouched;
        EXPECT_EQ(c.hit, IntersectRayAABBRange(c.ray, box, tNear, tFar));
        EXPECT_EQ(c.hit, AABB::IntersectRay(c.ray, box, distance));
        // Compared exactly: the inputs are chosen so that the quotients have exact float values.
        EXPECT_EQ(c.hit ? c.tNear : kUntouched, tNear);
        EXPECT_EQ(c.hit ? c.tFar : kUntouched, tFar);
        EXPECT_EQ(c.hit ? c.tNear : kUntouched, distance) << "the entry alone, nothing written on a miss";
    }
}

// A negative extent (a box whose minimum lies above its maximum) is a slab with
// its two planes swapped: the ray meets it as it meets the mirrored box, whether
// its direction crosses that axis or runs parallel to it.
TEST(AABB, IntersectRayAcrossAnInvertedAxis)
{
    const struct
    {
        const char* name;
        Vector3f extent;
        Ray ray;
    } cases[] = {
        {"crossing the inverted axis", {-1, 1, 1}, {{-5, 0, 0}, {1, 0, 0}}},
        {"parallel to the inverted axis, inside its slab", {1, -1, 1}, {{-5, 0.5f, 0}, {1, 0, 0}}},
        {"parallel to the inverted axis, outside its slab", {1, -1, 1}, {{-5, 2, 0}, {1, 0, 0}}},
        {"zero direction inside two inverted slabs", {-1, -1, 1}, {{0.5f, 0.5f, 0}, {0, 0, 1}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const AABB inverted(Vector3f(0, 0, 0), c.extent);
        // The same box with its extents made positive. Its result serves as the expected one, so
        // the rows need no hand-worked distances.
        const AABB mirrored(Vector3f(0, 0, 0), Vector3f(std::fabs(c.extent.x), std::fabs(c.extent.y), std::fabs(c.extent.z)));
        // All four start equal, so for a ray that misses, where nothing is written, the two
        // comparisons below still hold.
        float nearInverted = kInf, farInverted = kInf, nearMirrored = kInf, farMirrored = kInf;
        EXPECT_EQ(IntersectRayAABBRange(c.ray, mirrored, nearMirrored, farMirrored),
                  IntersectRayAABBRange(c.ray, inverted, nearInverted, farInverted));
        EXPECT_EQ(nearMirrored, nearInverted);
        EXPECT_EQ(farMirrored, farInverted);
    }
}

TEST(AABB, TransformAABBByCornersEnclosesTheTransformedBox)
{
    const struct
    {
        const char* name;
        AABB box;
        Matrix4x4f m;
        // Turning a unit cube by 45 degrees about z widens x and y to cos 45 + sin 45 = 1.4142135
        // and leaves z at 1. A scale of -2 moves the centre from 1 to -2 but gives a positive
        // extent of 2.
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
        // Only the rows with empty braces get here. A row whose true extent is zero would also be
        // sent to the reference, and its hand-written centre would be replaced.
        if (extent == Vector3f())
            ReferenceTransform(c.box, c.m, center, extent);
        AABB out;
        TransformAABBByCorners(c.box, c.m, out);
        // The tolerance covers float rounding in the rotation and in the code under test.
        ExpectNear(center, out.m_Center, 1e-5);
        ExpectNear(extent, out.m_Extent, 1e-5);
    }
}

TEST(RaySegmentBounds, RaySegmentsBounds)
{
    // Filled with 9s to show that old contents are overwritten, not merged: a merge would leave 9
    // as the maximum.
    MinMaxAABB box(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
    const RaycastSegment one = Segment(Vector3f(1, 2, 3), Vector3f(-1, 5, 0));
    RaySegmentsBounds(box, &one, 1);
    // The segment's ends are not ordered per axis, so minimum and maximum mix both points: x and z
    // come lowest from the second, y from the first.
    EXPECT_EQ(MinMaxAABB(Vector3f(-1, 2, 0), Vector3f(1, 5, 3)), box);

    const RaycastSegment several[] = {one, Segment(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), Segment(Vector3f(7, -2, 1), Vector3f(3, 3, 3))};
    RaySegmentsBounds(box, several, 3);
    // The 7 and the -2 come from the start of the third segment, the 5 from the end of the first,
    // so both ends of each segment have to be taken in.
    EXPECT_EQ(MinMaxAABB(Vector3f(-1, -2, 0), Vector3f(7, 5, 3)), box);

    // A count of 0 must not read the pointer. The result is the inverted infinite box, which takes
    // the value of the first point merged into it.
    RaySegmentsBounds(box, nullptr, 0);
    EXPECT_EQ(MinMaxAABB(Vector3f(kInf, kInf, kInf), Vector3f(-kInf, -kInf, -kInf)), box) << "empty for no segments";
}

TEST(RaySegmentBounds, RaySegmentOverlapsAnyBox)
{
    // The order matters: the count in a row limits the search to the first boxes of this array.
    const AABB boxes[] = {
        {{10, 10, 10}, {1, 1, 1}},
        {{3, 3, 3}, {1, 1, 1}},   // touches (2, 2, 2)
        {{-1.5f, 0, 0}, {1, 1, 1}}, // ends at x = -0.5
    };
    const struct
    {
        const char* name;
        RaycastSegment segment;
        // With a count of 1 the segment to (2, 2, 2) misses, since only the box from 9 to 11 is
        // tested and the one it touches comes second.
        int count;
        // Touching is enough, also for a segment of zero length: (2, 2, 3) lies on the x and y
        // faces of the second box, which spans 2 to 4.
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
