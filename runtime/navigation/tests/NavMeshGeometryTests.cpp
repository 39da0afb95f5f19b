// The geometry primitives' edge cases, whose tolerances every query inherits.
#include "runtime/navigation/core/NavMeshGeometry.h"

#include <gtest/gtest.h>

namespace
{
// Corners as x, y, z triples in the order (0,0), (0,1), (1,1), (1,0) on x and z. Edge i runs from
// corner i to the next, so edge 2 is the one at x = 1.
const float kSquare[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};

TEST(NavMeshGeometry, EdgeCases)
{
    float t = -1;
    const float p[3] = {1, 0, 1}, pt[3] = {4, 7, 5};
    // Height is ignored: 3 x 3 + 4 x 4 = 25, whatever the 7 in y.
    EXPECT_FLOAT_EQ(25.0f, distancePtSegSqr2D(pt, p, p, t)) << "degenerate segment: distance to p";
    EXPECT_EQ(0.0f, t);
    const float q[3] = {3, 0, 1}, mid[3] = {2, 0, 3};
    EXPECT_FLOAT_EQ(4.0f, distancePtSegSqr2D(mid, p, q, t));
    EXPECT_FLOAT_EQ(0.5f, t);

    float tmin, tmax;
    int segMin, segMax;
    const float inside[3] = {0.5f, 0, 0.5f}, outside[3] = {2.5f, 0, 0.5f};
    ASSERT_TRUE(intersectSegmentPoly2D(inside, outside, kSquare, 4, tmin, tmax, segMin, segMax));
    EXPECT_EQ(0.0f, tmin);
    // The segment starts inside, so it enters through no edge and the index is -1. It leaves after
    // 0.5 of its length of 2, hence 0.25 for tmax.
    EXPECT_EQ(-1, segMin);
    EXPECT_FLOAT_EQ(0.25f, tmax);
    EXPECT_EQ(2, segMax) << "leaves through the edge x = 1";
    ASSERT_TRUE(intersectSegmentPoly2D(inside, inside, kSquare, 4, tmin, tmax, segMin, segMax)) << "degenerate inside";
    EXPECT_EQ(0.0f, tmin);
    EXPECT_EQ(1.0f, tmax);
    const float far0[3] = {2, 0, 2}, far1[3] = {3, 0, 3};
    EXPECT_FALSE(intersectSegmentPoly2D(far0, far1, kSquare, 4, tmin, tmax, segMin, segMax));

    const float a[3] = {0, 0, 0}, b[3] = {0, 1, 1}, c[3] = {1, 2, 0};
    float h = 0;
    const float justOutside[3] = {-0.00005f, 0, 0.5f};
    EXPECT_TRUE(closestHeightPointTriangle(justOutside, a, b, c, h)) << "within 0.0001 of the edge";
    const float wellOutside[3] = {-0.01f, 0, 0.5f};
    EXPECT_FALSE(closestHeightPointTriangle(wellOutside, a, b, c, h));
    const float centre[3] = {0.25f, 9, 0.25f};
    ASSERT_TRUE(closestHeightPointTriangle(centre, a, b, c, h));
    // The corners put the plane at 2x + z, so the centre gives 0.5 + 0.25; the point's own y of 9
    // plays no part.
    EXPECT_FLOAT_EQ(0.75f, h);

    const float onEdge[3] = {1, 0, 0.5f};
    EXPECT_TRUE(pointInConvexPolygon(onEdge, kSquare, 4));
    EXPECT_FALSE(pointInConvexPolygon(outside, kSquare, 4));
    const float sharing[] = {1, 0, 0, 1, 0, 1, 2, 0, 1, 2, 0, 0};
    EXPECT_FALSE(overlapPolyPoly2D(kSquare, 4, sharing, 4)) << "shared edge does not overlap";
    const float overlapping[] = {0.5f, 0, 0, 0.5f, 0, 1, 2, 0, 1, 2, 0, 0};
    EXPECT_TRUE(overlapPolyPoly2D(kSquare, 4, overlapping, 4));

    const float bmin[3] = {0, 0, 0}, bmax[3] = {1, 1, 1};
    struct Outcode
    {
        float x, z;
        unsigned char direction;
    };
    // The directions count round from +x at 0 through +z at 2, -x at 4 and -z at 6, with the
    // corners at the odd numbers; 255 means inside. The bounds are half open: x = 1 is already
    // beyond the maximum, while x = 0 is still inside.
    const Outcode outcodes[] = {{1, 0.5f, 0}, {0, 0.5f, 255}, {0.5f, 0.5f, 255}, {2, 2, 1}, {0.5f, 2, 2}, {-1, 2, 3},
                                {-1, 0.5f, 4}, {-1, -1, 5}, {0.5f, -1, 6}, {2, -1, 7}};
    for (const Outcode& o : outcodes)
    {
        const float pos[3] = {o.x, 0, o.z};
        EXPECT_EQ(o.direction, outcodeToNeighbourDirection(pos, bmin, bmax)) << o.x << ", " << o.z;
    }

    float edged[4], edget[4];
    EXPECT_TRUE(distancePtPolyEdgesSqr(inside, kSquare, 4, edged, edget));
    EXPECT_FALSE(distancePtPolyEdgesSqr(outside, kSquare, 4, edged, edget));
    // The distances are filled in although the point is outside and the call returned false. From
    // x 2.5 to the edge at x = 1 it is 1.5, stored squared.
    EXPECT_FLOAT_EQ(1.5f * 1.5f, edged[2]);

    float closest[3];
    const float above[3] = {0.2f, 5, 0.2f};
    const float ta[3] = {0, 0, 0}, tb[3] = {0, 0, 1}, tc[3] = {1, 0, 0};
    closestPtPointTriangle(closest, above, ta, tb, tc);
    EXPECT_FLOAT_EQ(0.2f, closest[0]);
    EXPECT_FLOAT_EQ(0.0f, closest[1]);
    EXPECT_FLOAT_EQ(0.2f, closest[2]);
    // Beyond corner a in both x and z, so the result clamps to that corner instead of to an edge.
    const float beyondCorner[3] = {-1, 0, -1};
    closestPtPointTriangle(closest, beyondCorner, ta, tb, tc);
    EXPECT_EQ(0.0f, closest[0]);
    EXPECT_EQ(0.0f, closest[2]);
}
} // namespace
