// Geometry helpers: the edges of each test (touching, strictness, parallel
// rays, vanishing w, empty boxes).
#include "runtime/render/CullingGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks box, plane, ray, triangle and frustum helpers, then the sphere and box fits for shadows,
// on inputs small enough to work out by hand. The tests share no state: inputs are locals, and
// results come back through out-parameters that later calls overwrite, so a result is read before
// the next call. A plane is a normal n and a distance d, and a point p lies in front of it when
// n·p + d is positive. The first two tests compare positions exactly, the shadow fits within a
// small tolerance.
TEST(CullingGeometry, BoxesAndPlanes)
{
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // Spans x 1 to 3 while the unit box ends at x = 1, so the two share a face and no volume; this
    // is where the strict test parts from the plain one.
    const AABB touching(Vector3f(2, 0, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(AABB::Overlaps(unit, touching));
    EXPECT_FALSE(AABBOverlapsStrict(unit, touching));

    Vector3f closest;
    float distance = -1;
    AABBClosestPoint(Vector3f(0.5f, 0.2f, 0), unit, closest, distance);
    EXPECT_EQ(closest, Vector3f(0.5f, 0.2f, 0));
    EXPECT_EQ(distance, 0.0f);
    AABBClosestPoint(Vector3f(3, 0, 0), unit, closest, distance);
    EXPECT_EQ(closest, Vector3f(1, 0, 0));
    // The distance comes back squared: (3 - 1)² = 4.
    EXPECT_EQ(distance, 4.0f);

    struct PlaneCase
    {
        const char* name;
        Plane plane;
        bool inside;
    };
    // A box is rejected when its farthest point along the normal is behind the plane. For the
    // first two that point is x = 1, giving 1 - 1 = 0, kept, and 1 - 1.001 = -0.001, rejected. The
    // third plane passes through the centre.
    const PlaneCase planes[] = {
        {"touching from behind", {{1, 0, 0}, -1}, true},
        {"just behind", {{1, 0, 0}, -1.001f}, false},
        {"straddling", {{0.6f, 0.8f, 0}, 0}, true},
    };
    for (const PlaneCase& c : planes)
        EXPECT_EQ(IntersectAABBPlanes(unit, &c.plane, 1), c.inside) << c.name;
    EXPECT_TRUE(TestPlanesAABB(nullptr, 0, unit)) << "no planes reject nothing";
    const Plane behind{{1, 0, 0}, -5};
    EXPECT_FALSE(IntersectAABBPlaneMask(unit, &behind, 1));
    // The same plane rejects the box above (1 - 5 = -4); with its mask bit clear it isn't tested.
    EXPECT_TRUE(IntersectAABBPlaneMask(unit, &behind, 0));
    const Plane two[2] = {{{1, 0, 0}, -2}, {{0, 1, 0}, -5}};
    // The origin is 2 behind the first plane and 5 behind the second, and the smaller depth is
    // returned. At (9, 9, 0) the distances are 7 and 4, both in front, which gives 0.
    EXPECT_EQ(NearestPlaneDepthBehind(Vector3f(0, 0, 0), two, 2), 2.0f);
    EXPECT_EQ(NearestPlaneDepthBehind(Vector3f(9, 9, 0), two, 2), 0.0f);

    EXPECT_TRUE(MinMaxAABBIsEmpty(MinMaxAABBMerge(MinMaxAABB(), MinMaxAABB())));
    const MinMaxAABB b(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    // An empty box is the neutral element of a merge, so a union can start from a
    // default-constructed one.
    EXPECT_EQ(MinMaxAABBMerge(MinMaxAABB(), b), b);

    AABB rotated;
    // A quarter turn about z, then a shift of 5 in x. The centre (1, 0, 0) goes to (0 + 5, 1, 0);
    // the extents go through the absolute values, so the -1 still gives x = 2, and y = 1.
    TransformAABBByAbsMatrix(AABB(Vector3f(1, 0, 0), Vector3f(1, 2, 3)), [] {
        Matrix4x4f m;
        m.Get(0, 0) = 0; m.Get(0, 1) = -1; m.Get(1, 0) = 1; m.Get(1, 1) = 0; m.Get(0, 3) = 5;
        return m;
    }(), rotated);
    EXPECT_EQ(rotated, AABB(Vector3f(5, 1, 0), Vector3f(2, 1, 3)));
}

TEST(CullingGeometry, RaysSegmentsAndCorners)
{
    const Plane ground{{0, 1, 0}, 0};
    float t = -1;
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(0, -1, 0)), ground, t)) << "origin on the plane";
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 1, 0), Vector3f(1, 0, 0)), ground, t)) << "parallel";
    // t counts multiples of the direction as given, not units of length: the plane is 2 away and
    // the direction is 2 long, so t is 1.
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 2, 0), Vector3f(0, -2, 0)), ground, t));
    EXPECT_EQ(t, 1.0f);

    Vector3f point;
    // Both ends belong to a segment, unlike a ray's origin, which doesn't count as a hit.
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 1, 0), ground, point)) << "t = 0";
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, -1, 0), Vector3f(0, 0, 0), ground, point)) << "t = 1";
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(0, 2, 0), ground, point));

    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    EXPECT_TRUE(IntersectRayTriangleDistance(Ray(Vector3f(0.2f, 0.2f, 1), Vector3f(0, 0, -1)), a, b, c, t));
    EXPECT_EQ(t, 1.0f);
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.2f, 0.2f, -1), Vector3f(0, 0, 1)), a, b, c)) << "two-sided";
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0.2f, 0.2f, 1), Vector3f(0, 0, 1)), a, b, c)) << "behind";
    EXPECT_EQ(TriangleArea(a, b, c), 0.5f);

    Matrix4x4f flat; // w = 0 wherever clip z is -1 or 1 with this last row
    flat.Get(3, 2) = 1;
    flat.Get(3, 3) = 1;
    Vector3f corners[8];
    // Here w = z + 1. At clip z -1 that is 0, and the corner comes out as zero instead of a
    // division by zero; at clip z 1 it is 2, which halves (-1, -1, 1).
    FrustumCornersFromInverseMatrix(flat, corners);
    EXPECT_EQ(corners[0], Vector3f(0, 0, 0));
    EXPECT_EQ(corners[4], Vector3f(-0.5f, -0.5f, 0.5f));

    const Vector3f triangle[3] = {{0, 1, 0}, {1, 1, 0}, {0, 2, 0}};
    Vector3f out[8], cut[8];
    uint8_t cutCount = 0;
    ASSERT_EQ(ClipPolygonByPlane(triangle, 3, ground, out, 8, cut, cutCount, 8), 3);
    EXPECT_EQ(out[0], triangle[1]) << "starts with the successor of vertex 0";
    // Vertex 0 is below the plane and the other two above, so two edges cross it, at x = 0.5 and x
    // = -0.5. With the two kept vertices that makes 4 points, 2 of them on the cut.
    const Vector3f straddling[3] = {{0, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    EXPECT_EQ(ClipPolygonByPlane(straddling, 3, ground, out, 8, cut, cutCount, 8), 4);
    EXPECT_EQ(cutCount, 2);
}

TEST(ShadowFitGeometry, SpheresAroundFourCorners)
{
    Vector3f center;
    float radius = 0.0f;
    // The four points lie on the unit sphere and not in one plane, so just one sphere passes
    // through them.
    CircumscribedSphereOfFourPoints(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(-1, 0, 0), center,
                                    radius);
    EXPECT_NEAR(Magnitude(center), 0.0f, 1e-5f);
    EXPECT_NEAR(radius, 1.0f, 1e-5f);
    // Frustum corner order over boxes: near face 0-3, far face 4-7.
    struct Case
    {
        const char* name;
        float nearHalf, farHalf;
        Vector3f center;
        float radius;
    };
    // In the cube, a sphere on the far diagonal has radius √2, but the near corners are √6 from
    // its centre. In the wide case the radius is √32, about 5.66, and the near corners are only
    // about 2 away.
    const Case cases[] = {
        // A cube: neither diagonal holds the other two corners.
        {"cube", 1.0f, 1.0f, Vector3f(0, 0, 0), std::sqrt(3.0f)},
        // A wide far face: its diagonal 5-7 holds the near corners.
        {"wide far face", 0.1f, 4.0f, Vector3f(0, 0, 1), std::sqrt(32.0f)},
    };
    for (const Case& c : cases)
    {
        const float n = c.nearHalf, f = c.farHalf;
        const Vector3f corners[8] = {{-n, -n, -1}, {n, -n, -1}, {n, n, -1}, {-n, n, -1},
                                     {-f, -f, 1},  {f, -f, 1},  {f, f, 1},  {-f, f, 1}};
        BoundingSphereOfFourCorners(corners, center, radius);
        EXPECT_NEAR(Magnitude(center - c.center), 0.0f, 1e-4f) << c.name;
        EXPECT_NEAR(radius, c.radius, 1e-4f) << c.name;
    }
}

TEST(ShadowFitGeometry, ClippedBoxAndItsExtrusionStayInsideTheBounds)
{
    const Vector3f box[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    struct Case
    {
        const char* name;
        MinMaxAABB bounds;
        int minimumPoints;
        MinMaxAABB extent;
    };
    const Case cases[] = {
        // The bounds' corner (0.5, 0.5, 0.5) lies inside the box; extruded
        // against +z the cut reaches the bounds' near side.
        {"overlapping corner", MinMaxAABB(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(2, 2, 2)), 8,
         MinMaxAABB(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(1, 1, 1))},
        {"bounds holding the box", MinMaxAABB(Vector3f(-1, -1, -3), Vector3f(2, 2, 2)), 8,
         MinMaxAABB(Vector3f(0, 0, -3), Vector3f(1, 1, 1))},
        // Bounds wholly inside the box cross none of its faces: their own
        // corners are the cut.
        {"bounds inside the box", MinMaxAABB(Vector3f(0.25f, 0.25f, 0.25f), Vector3f(0.75f, 0.75f, 0.75f)), 8,
         MinMaxAABB(Vector3f(0.25f, 0.25f, 0.25f), Vector3f(0.75f, 0.75f, 0.75f))},
        {"apart", MinMaxAABB(Vector3f(3, 3, 3), Vector3f(4, 4, 4)), 0, MinMaxAABB()},
    };
    for (const Case& c : cases)
    {
        // Twice the clip limit leaves room for the cut points and their extruded copies.
        Vector3f points[2 * kClipBoxMaxPoints];
        const int count = ClipBoxFacesAndExtrude(box, Vector3f(0, 0, 1), c.bounds, points);
        // The count is only bounded from below; the shape is checked through the extent of the
        // points.
        EXPECT_GE(count, c.minimumPoints) << c.name;
        if (c.minimumPoints == 0)
        {
            EXPECT_EQ(count, 0) << c.name;
            continue;
        }
        // Starts empty, so the first point sets both ends.
        MinMaxAABB extent;
        for (int i = 0; i < count; ++i)
            extent.Encapsulate(points[i]);
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_NEAR(extent.m_Min[a], c.extent.m_Min[a], 1e-5f) << c.name << " axis " << a;
            EXPECT_NEAR(extent.m_Max[a], c.extent.m_Max[a], 1e-5f) << c.name << " axis " << a;
        }
    }
}
