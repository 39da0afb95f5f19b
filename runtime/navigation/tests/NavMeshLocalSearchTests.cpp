// The nearest wall, the neighbourhood of a point and a polygon's wall
// segments, against edges worked out by hand.
#include "runtime/navigation/tests/NavMeshQueryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Gives these tests a suite name of their own over the shared floor. In that floor base refers to
// polygon 0, and base | n to polygon n of the same tile.
class LocalSearch : public NavMeshQueryFixture
{
};

TEST_F(LocalSearch, DistanceToWallFindsTheNearestEdge)
{
    // The returned filter refuses polygon 3, which turns the edges leading into it into walls
    // without changing the mesh.
    const dtQueryFilter noPoly3 = BuildFloorMarking(3);
    struct Case
    {
        const char* name;
        int start;
        float centre[3];
        const dtQueryFilter* filter;
        uint32_t mask;
        float hit[3], normal[3];
    };
    // Each centre is clearly nearest to one wall: 0.3 from x = 1, 0.2 from z = 1 and 0.1 from z =
    // 1. The normal points from the wall back towards the centre. The mask is 0 where nothing lies
    // behind the edge and 2 where the filter refused a neighbour.
    const Case cases[] = {
        // Polygon 3's edge (1, 2) -> (1, 1) borders the hole.
        {"the hole's side", 3, {0.7f, 0, 1.5f}, &filter, 0, {1, 0, 1.5f}, {-1, 0, 0}},
        // Polygon 1's edge (1, 1) -> (2, 1) borders the hole from below.
        {"the hole's bottom", 1, {1.5f, 0, 0.8f}, &filter, 0, {1.5f, 0, 1}, {0, 0, -1}},
        // Polygon 0's edge (0, 1) -> (1, 1) leads into the excluded polygon 3.
        {"excluded neighbour", 0, {0.5f, 0, 0.9f}, &noPoly3, 2, {0.5f, 0, 1}, {0, 0, -1}},
    };
    for (const Case& c : cases)
    {
        uint32_t mask = 99;
        // The outputs start with values no case expects, so one that the query leaves unwritten
        // fails the comparison.
        float normal[3] = {9, 9, 9}, hit[3] = {9, 9, 9};
        EXPECT_EQ(DT_SUCCESS, query->findDistanceToWall(base | (dtPolyRef)c.start, c.centre, c.filter, &mask, normal, hit))
            << c.name;
        EXPECT_EQ(c.mask, mask) << c.name;
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_FLOAT_EQ(c.hit[k], hit[k]) << c.name;
            EXPECT_FLOAT_EQ(c.normal[k], normal[k]) << c.name;
        }
        EXPECT_FLOAT_EQ(1.0f, std::sqrt(normal[0] * normal[0] + normal[2] * normal[2])) << c.name;
    }
    // A centre that is not a number is refused as a bad parameter, before any distance could be
    // compared with it.
    const float centre[3] = {0.5f, 0, 0.5f}, nan[3] = {NAN, 0, 0.5f};
    uint32_t mask;
    float normal[3], hit[3];
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, query->findDistanceToWall(base, nan, &filter, &mask, normal, hit));

    // A wide quad under a narrow strip: from near the strip, the strip's far
    // side (z = 1.2) is nearer than any wall of the quad itself.
    NavMeshTileWriter strip = TileAt(0, 0, 3.0f);
    NavMeshTileWriter::Polygon wide, narrow;
    wide.verts = {{0, 0, 0}, {0, 0, 1}, {2, 0, 1}, {2, 0, 0}};
    narrow.verts = {{0, 0, 1}, {0, 0, 1.2f}, {2, 0, 1.2f}, {2, 0, 1}};
    strip.polygons = {wide, narrow};
    Build(strip);
    // From z 0.9 the quad's own walls are 0.9 (z = 0) and 1 (x = 0 and x = 2) away, the strip's
    // far side 0.3. The shared edge at z = 1 is only 0.1 away but is a portal, so the search must
    // go through it instead of reporting it.
    const float nearStrip[3] = {1, 0, 0.9f};
    EXPECT_EQ(DT_SUCCESS, query->findDistanceToWall(base, nearStrip, &filter, &mask, normal, hit));
    EXPECT_EQ(0u, mask);
    EXPECT_FLOAT_EQ(1.0f, hit[0]);
    EXPECT_FLOAT_EQ(1.2f, hit[2]);
    EXPECT_FLOAT_EQ(-1.0f, normal[2]);
    // A zero reference gives the bare failure here, while the neighbourhood and wall segment
    // queries add the bad parameter detail.
    EXPECT_EQ(DT_FAILURE, query->findDistanceToWall(0, centre, &filter, &mask, normal, hit));
}

TEST_F(LocalSearch, NeighbourhoodGrowsThroughNearPortals)
{
    const dtQueryFilter noPoly1 = BuildFloorMarking(1);
    const float centre[3] = {0.5f, 0, 0.5f};
    dtPolyRef refs[8], parents[8];
    int count = -1;
    // The portals of polygon 0 at x = 1 and z = 1 are 0.5 from the centre and are crossed. The
    // next ones, at x = 2 and z = 2, are 1.5 away, past the radius of 1, so the search ends with
    // three polygons.
    EXPECT_EQ(DT_SUCCESS, query->findLocalNeighbourhood(base, centre, 1.0f, &filter, refs, parents, &count, 8));
    ASSERT_EQ(3, count);
    EXPECT_EQ(base, refs[0]);
    EXPECT_EQ(0u, parents[0]);
    std::vector<dtPolyRef> found(refs + 1, refs + 3);
    // Both neighbours are equally near, so the test sorts them and does not depend on which is
    // found first.
    std::sort(found.begin(), found.end());
    EXPECT_EQ((std::vector<dtPolyRef>{base | 1, base | 3}), found) << "portals beyond the radius are not crossed";
    EXPECT_EQ(base, parents[1]);
    EXPECT_EQ(base, parents[2]);

    EXPECT_EQ(DT_SUCCESS, query->findLocalNeighbourhood(base, centre, 1.0f, &noPoly1, refs, nullptr, &count, 8));
    EXPECT_EQ(2, count);
    EXPECT_EQ(base | 3, refs[1]);

    // A full buffer is still a success: the start polygon is kept, the rest is dropped and the
    // extra status bit says so. With room for none, null arrays are accepted and the count is set
    // to 0.
    EXPECT_EQ(DT_SUCCESS | DT_BUFFER_TOO_SMALL, query->findLocalNeighbourhood(base, centre, 1.0f, &filter, refs, parents, &count, 1));
    EXPECT_EQ(1, count);
    EXPECT_EQ(base, refs[0]);
    EXPECT_EQ(DT_SUCCESS | DT_BUFFER_TOO_SMALL, query->findLocalNeighbourhood(base, centre, 1.0f, &filter, nullptr, nullptr, &count, 0));
    EXPECT_EQ(0, count);
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, query->findLocalNeighbourhood(0, centre, 1.0f, &filter, refs, parents, &count, 8));
}

TEST_F(LocalSearch, NeighbourhoodGrowsPastTheQueueLengthAlongAStrip)
{
    NavMeshTileWriter tile = TileAt(0, 0, 3.0f);
    // Sixty quads across a tile 3 wide are 0.05 wide each, so the centre lies in the middle of the
    // first. The radius of 10 covers the whole strip, leaving nothing but a limit in the search to
    // cut it short.
    tile.AddQuadGrid(60, 1, 0.0f, [](int, int) { return false; });
    Build(tile);
    const float centre[3] = {0.025f, 0, 1.5f};
    dtPolyRef refs[64];
    int count = -1;
    EXPECT_EQ(DT_SUCCESS, query->findLocalNeighbourhood(base, centre, 10.0f, &filter, refs, nullptr, &count, 64));
    EXPECT_EQ(60, count) << "only the queue's length at one time is bounded";
}

TEST_F(LocalSearch, NeighbourhoodDropsPolygonsOverlappingOnesFound)
{
    // A ramp up from the start quad, two landings, and a bridge back over
    // the start: the bridge overlaps the start in xz without being linked to
    // the landing it is entered from.
    NavMeshTileWriter tile = TileAt(0, 0, 3.0f, 0.0f);
    // The height range has to hold both the floor at y 0 and the surfaces at y 2.
    tile.bmin[1] = -1, tile.bmax[1] = 3;
    NavMeshTileWriter::Polygon start, ramp, landing1, landing2, bridge;
    start.verts = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    ramp.verts = {{1, 0, 0}, {1, 0, 1}, {2, 2, 1}, {2, 2, 0}};
    landing1.verts = {{2, 2, 0}, {2, 2, 1}, {3, 2, 1}, {3, 2, 0}};
    landing2.verts = {{2, 2, 1}, {2, 2, 2}, {3, 2, 2}, {3, 2, 1}};
    // It shares the edge x = 2, z 1..2 with landing2, so the search does reach it. In xz it covers
    // x 0.5..1, z 0.5..1 of the start quad, which is why it is dropped; the radius of 5 would have
    // let it in.
    bridge.verts = {{0.5f, 2, 0.5f}, {0.5f, 2, 2}, {2, 2, 2}, {2, 2, 1}, {1.5f, 2, 0.5f}};
    tile.polygons = {start, ramp, landing1, landing2, bridge};
    Build(tile);
    const float centre[3] = {0.5f, 0, 0.5f};
    dtPolyRef refs[8];
    int count = -1;
    EXPECT_EQ(DT_SUCCESS, query->findLocalNeighbourhood(base, centre, 5.0f, &filter, refs, nullptr, &count, 8));
    EXPECT_EQ((std::vector<dtPolyRef>{base, base | 1, base | 2, base | 3}), std::vector<dtPolyRef>(refs, refs + count));
}

TEST_F(LocalSearch, WallSegmentsSplitAHalfCoveredBorderEdge)
{
    // Tile 0's quad meets tile 1's quad only along z 0.5..1 of its edge
    // (1, 1) -> (1, 0).
    mesh = MakeMesh(NavParams(1, 1, 4, 16), 4);
    NavMeshTileWriter left = TileAt(0, 0, 1.0f), right = TileAt(1, 0, 1.0f);
    NavMeshTileWriter::Polygon a, b;
    a.verts = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    b.verts = {{1, 0, 0.5f}, {1, 0, 1}, {2, 0, 1}, {2, 0, 0.5f}};
    left.polygons = {a};
    right.polygons = {b};
    dtTileRef leftRef = 0, rightRef = 0;
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, left.Build(), &leftRef));
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, right.Build(), &rightRef));
    query.reset(dtAllocNavMeshQuery(mesh.get(), 64));
    const dtMeshTile* tile = mesh->getTileByRef(leftRef);
    ASSERT_NE(kDtNullLink, tile->polys[0].firstLink);
    const dtLink& link = tile->links[tile->polys[0].firstLink];
    ASSERT_EQ(rightRef, link.ref);
    // Edge 2 runs from vertex 2 to vertex 3, from z 1 down to z 0. The link's range counts in
    // 255ths from the edge's start, so 0..128 is the half next to z 1.
    ASSERT_EQ(2, link.edge);
    ASSERT_EQ(0, link.bmin);
    ASSERT_NEAR(128, link.bmax, 1) << "half the edge";
    // Taken from the stored byte, not from 0.5: with 128 the cut is at 1 - 128 / 255, about 0.498.
    const float cut = 1.0f - link.bmax / 255.0f; // z where the wall starts

    float segs[8 * 6];
    dtPolyRef segRefs[8];
    int count = -1;
    // Without a reference array the query gives walls alone: edges 0, 1 and 3 whole and the
    // uncovered part of edge 2. Each segment is six floats, start then end, so the third begins at
    // 2 * 6.
    EXPECT_EQ(DT_SUCCESS, query->getPolyWallSegments(leftRef, &filter, segs, nullptr, &count, 8));
    ASSERT_EQ(4, count);
    const float wall[6] = {1, 0, cut, 1, 0, 0};
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(wall[k], segs[2 * 6 + k]) << "edge 2 is wall from 128/255 on";

    // Asking for references adds the portals. Edge 2 now gives two segments in the order of the
    // edge, the portal first, and the walls carry reference 0.
    EXPECT_EQ(DT_SUCCESS, query->getPolyWallSegments(leftRef, &filter, segs, segRefs, &count, 8));
    ASSERT_EQ(5, count);
    const float portal[6] = {1, 0, 1, 1, 0, cut};
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_FLOAT_EQ(portal[k], segs[2 * 6 + k]);
        EXPECT_FLOAT_EQ(wall[k], segs[3 * 6 + k]);
    }
    EXPECT_EQ((std::vector<dtPolyRef>{0, 0, rightRef, 0, 0}), std::vector<dtPolyRef>(segRefs, segRefs + 5));

    EXPECT_EQ(DT_SUCCESS | DT_BUFFER_TOO_SMALL, query->getPolyWallSegments(leftRef, &filter, segs, segRefs, &count, 3));
    EXPECT_EQ(3, count);
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, query->getPolyWallSegments(0, &filter, segs, segRefs, &count, 8));
}

TEST_F(LocalSearch, WallSegmentsOfInnerEdgesFollowTheFilter)
{
    const dtQueryFilter noPoly3 = BuildFloorMarking(3);
    float segs[8 * 6];
    dtPolyRef refs[8];
    int count = -1;
    // Polygon 0: edges x = 0 (wall), z = 1 (to 3), x = 1 (to 1), z = 0 (wall).
    EXPECT_EQ(DT_SUCCESS, query->getPolyWallSegments(base, &filter, segs, nullptr, &count, 8));
    EXPECT_EQ(2, count);
    EXPECT_EQ(DT_SUCCESS, query->getPolyWallSegments(base, &noPoly3, segs, nullptr, &count, 8));
    ASSERT_EQ(3, count);
    // Index 6 + 2 is the z of the second segment's start.
    EXPECT_EQ(1.0f, segs[6 + 2]) << "the edge into the excluded polygon is a wall";
    // The references name the neighbour even where the filter refuses it: polygon 3 appears here
    // although the call before counted its edge as a wall. A caller can't take a reference as
    // proof that the edge may be crossed.
    EXPECT_EQ(DT_SUCCESS, query->getPolyWallSegments(base, &noPoly3, segs, refs, &count, 8));
    EXPECT_EQ((std::vector<dtPolyRef>{0, base | 3, base | 1, 0}), std::vector<dtPolyRef>(refs, refs + count));
}

TEST(EdgeIntervals, StaySortedAndStopAtSixteen)
{
    dtSegInterval ints[kDtMaxEdgeIntervals];
    int n = 0;
    // The intervals go in out of order and must come out by their lower end. The pairs -1..0 and
    // 255..256 lie just outside the edge's range and bound it on both sides.
    insertInterval(ints, n, 100, 200, 1);
    insertInterval(ints, n, -1, 0, 0);
    insertInterval(ints, n, 0, 50, 2);
    insertInterval(ints, n, 255, 256, 0);
    ASSERT_EQ(4, n);
    const int16_t mins[] = {-1, 0, 100, 255};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mins[i], ints[i].tmin);
    while (n < kDtMaxEdgeIntervals)
        insertInterval(ints, n, 0, 0, 3);
    // With the array full, a further interval is dropped without a write past the end: the count
    // stays and reference 4 is nowhere.
    insertInterval(ints, n, 10, 20, 4);
    EXPECT_EQ(kDtMaxEdgeIntervals, n);
    for (int i = 0; i < n; ++i)
        EXPECT_NE(4u, ints[i].ref);
}
} // namespace
