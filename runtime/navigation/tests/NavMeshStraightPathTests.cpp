// Corner paths, the surface move and the two rays, against points worked out
// by hand on the floor round a missing centre cell.
#include "runtime/navigation/tests/NavMeshQueryFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
// Checks string pulling, surface moves and raycasts directly on the query object, without the
// asset around it. Each test builds one tile and names polygons by index, which Polys or an OR
// with base turns into references. Straight runs the corner search in guarded buffers and returns
// Corner values, which ExpectCorners compares with a table. In a corner's flags 1 marks the start,
// 2 the end and 4 the entry to an off-mesh connection; 0 is a plain turn.
struct Corner
{
    float x, y, z;
    unsigned char flags;
};

class FloorPaths : public NavMeshQueryFixture
{
protected:
    // Runs the string pulling and returns the corners.
    std::vector<Corner> Straight(const float* start, const float* end, const std::vector<dtPolyRef>& path, int max,
                                 dtStatus* status, std::vector<dtPolyRef>* refs = nullptr)
    {
        // Each buffer has room for one corner more than max, filled with a marker value. The check
        // after the call reads the first float past the allowed range, so an overrun shows up
        // without damaging the heap.
        std::vector<float> points((size_t)max * 3 + 3, -7.0f);
        std::vector<unsigned char> flags((size_t)max + 1, 0xee);
        std::vector<dtPolyRef> cornerRefs((size_t)max + 1, 0xdeadu);
        // Starting at -1 means that a call which never sets the count gives no corners, as the
        // loop does not run and the assign below treats it as 0.
        int count = -1;
        *status = query->findStraightPath(start, end, path.data(), (int)path.size(), points.data(), flags.data(),
                                          cornerRefs.data(), &count, max);
        EXPECT_EQ(-7.0f, points[(size_t)max * 3]) << "written past the buffer";
        std::vector<Corner> corners;
        for (int i = 0; i < count; ++i)
            corners.push_back({points[i * 3], points[i * 3 + 1], points[i * 3 + 2], flags[i]});
        if (refs)
            refs->assign(cornerRefs.begin(), cornerRefs.begin() + (count > 0 ? count : 0));
        return corners;
    }
};

void ExpectCorners(const std::vector<Corner>& expected, const std::vector<Corner>& actual, const char* name)
{
    // The sizes must match before the loop, which indexes both lists by the expected size; a fatal
    // check stops here instead of reading past the shorter one.
    ASSERT_EQ(expected.size(), actual.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_FLOAT_EQ(expected[i].x, actual[i].x) << name << " corner " << i;
        EXPECT_FLOAT_EQ(expected[i].y, actual[i].y) << name << " corner " << i;
        EXPECT_FLOAT_EQ(expected[i].z, actual[i].z) << name << " corner " << i;
        EXPECT_EQ(expected[i].flags, actual[i].flags) << name << " corner " << i;
    }
}

TEST_F(FloorPaths, StringPullingTurnsAtTheHoleCorners)
{
    NavMeshTileWriter tile = FloorWithoutCentre();
    NavMeshTileWriter::Connection jump;
    // The link runs from the middle of polygon 0 to the middle of polygon 7. Connections are
    // numbered after the ground polygons, and eight of those make it 8.
    jump.start = {0.5f, 0, 0.5f};
    jump.end = {2.5f, 0, 2.5f};
    tile.connections.push_back(jump); // polygon 8
    Build(tile);
    const float start[3] = {0.5f, 0, 0.5f}, right[3] = {2.5f, 0, 1.5f}, corner[3] = {0.2f, 0, 0.8f},
                top[3] = {2.8f, 0, 2.2f}, inside[3] = {0.7f, 0, 0.3f};
    struct Case
    {
        const char* name;
        const float* from;
        const float* to;
        std::vector<int> path;
        int max;
        dtStatus status;
        std::vector<Corner> corners;
    };
    // The straight line from (0.5, 0.5) to (2.5, 1.5) is at z 1.25 when x is 2, which is inside
    // the hole, so the path bends at (2, 1). Three corners in a buffer of three still report a
    // small buffer, although the end is there. Polygons 0 and 2 share no edge, so the broken path
    // ends at (1, 1), the point of polygon 0 closest to the goal.
    const Case cases[] = {
        {"below the hole", start, right, {0, 1, 2, 4}, 8, DT_SUCCESS, {{0.5f, 0, 0.5f, 1}, {2, 0, 1, 0}, {2.5f, 0, 1.5f, 2}}},
        {"round the top",
         start,
         right,
         {0, 3, 5, 6, 7, 4},
         8,
         DT_SUCCESS,
         {{0.5f, 0, 0.5f, 1}, {1, 0, 2, 0}, {2, 0, 2, 0}, {2.5f, 0, 1.5f, 2}}},
        {"one polygon", start, inside, {0}, 8, DT_SUCCESS, {{0.5f, 0, 0.5f, 1}, {0.7f, 0, 0.3f, 2}}},
        {"same point", start, start, {0}, 8, DT_SUCCESS, {{0.5f, 0, 0.5f, 2}}},
        {"exactly full", start, right, {0, 1, 2, 4}, 3, DT_SUCCESS | DT_BUFFER_TOO_SMALL,
         {{0.5f, 0, 0.5f, 1}, {2, 0, 1, 0}, {2.5f, 0, 1.5f, 2}}},
        {"cut short", start, right, {0, 1, 2, 4}, 2, DT_SUCCESS | DT_BUFFER_TOO_SMALL, {{0.5f, 0, 0.5f, 1}, {2, 0, 1, 0}}},
        {"only the start fits", start, right, {0, 1, 2, 4}, 1, DT_SUCCESS | DT_BUFFER_TOO_SMALL, {{0.5f, 0, 0.5f, 1}}},
        {"over the connection",
         corner,
         top,
         {0, 8, 7},
         8,
         DT_SUCCESS,
         {{0.2f, 0, 0.8f, 1}, {0.5f, 0, 0.5f, 4}, {2.5f, 0, 2.5f, 0}, {2.8f, 0, 2.2f, 2}}},
        {"broken portal", start, right, {0, 2, 4}, 8, DT_SUCCESS | DT_PARTIAL_RESULT, {{0.5f, 0, 0.5f, 1}, {1, 0, 1, 0}}},
    };
    for (const Case& c : cases)
    {
        dtStatus status = 0;
        std::vector<dtPolyRef> refs;
        ExpectCorners(c.corners, Straight(c.from, c.to, Polys(c.path), c.max, &status, &refs), c.name);
        EXPECT_EQ(c.status, status) << c.name;
        // Only paths that really arrive are checked here: a cut or broken path has no corner
        // flagged 2 at its back.
        if (!refs.empty() && c.corners.back().flags == 2)
        {
            EXPECT_EQ(0u, refs.back()) << c.name << ": the end carries no polygon";
        }
    }
    dtStatus status = 0;
    std::vector<dtPolyRef> refs;
    // The broken path is run again on its own to look at its references. Both corners name polygon
    // 0, since the path never got past it; a reached end would carry 0 as its reference instead.
    Straight(start, right, Polys({0, 2, 4}), 8, &status, &refs);
    EXPECT_EQ(Polys({0, 0}), refs) << "the closest point of a broken path names its last polygon";
}

TEST_F(FloorPaths, StringPullingRefusesWhatItCannotFollow)
{
    Build(FloorWithoutCentre());
    const float start[3] = {0.5f, 0, 0.5f}, nan[3] = {NAN, 0, 0.5f};
    float points[12];
    int count = -1;
    const dtPolyRef none[] = {0};
    const std::vector<dtPolyRef> path = Polys({0, 1, 2});
    // A path that begins with reference 0 names no polygon. The count started at -1, so the check
    // below also shows that a refused call sets it to 0.
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, query->findStraightPath(start, start, none, 1, points, nullptr, nullptr, &count, 4));
    EXPECT_EQ(0, count);
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, query->findStraightPath(nan, start, path.data(), 3, points, nullptr, nullptr, &count, 4));
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, query->findStraightPath(start, nan, path.data(), 3, points, nullptr, nullptr, &count, 4));
    // All else is valid in this call; a buffer of no corners is refused by itself.
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, query->findStraightPath(start, start, path.data(), 3, points, nullptr, nullptr, &count, 0));
    // A path whose first polygon is gone with its tile.
    const std::vector<dtPolyRef> stale = Polys({0, 1});
    // References taken before the tile goes no longer match the mesh. This has to come last in the
    // test, because nothing is left to query afterwards.
    ASSERT_EQ(DT_SUCCESS, mesh->removeTile(base, nullptr, nullptr));
    const float end[3] = {1.5f, 0, 0.5f};
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, query->findStraightPath(start, end, stale.data(), 2, points, nullptr, nullptr, &count, 4));
}

TEST_F(FloorPaths, SurfaceMoveStaysOnTheMesh)
{
    Build(FloorWithoutCentre());
    struct Case
    {
        const char* name;
        int startPoly;
        float from[3], to[3];
        int maxVisited;
        dtStatus status;
        float reached[3];
        std::vector<int> visited;
    };
    // A target off the mesh slides to the nearest reachable edge: z -1 ends at z 0, and a move
    // into the hole stops at x 1. The third case shows that the height is the target's own 3, not
    // the floor's. In the last one, room for a single visited polygon shortens only the list; the
    // move still reaches x 2.5.
    const Case cases[] = {
        {"off the floor", 0, {0.5f, 0, 0.5f}, {0.5f, 0, -1.0f}, 8, DT_SUCCESS, {0.5f, 0, 0}, {0}},
        {"into the hole", 3, {0.5f, 0, 1.5f}, {1.5f, 0, 1.5f}, 8, DT_SUCCESS, {1, 0, 1.5f}, {3}},
        {"inside the start polygon", 0, {0.5f, 0, 0.5f}, {0.8f, 3, 0.2f}, 8, DT_SUCCESS, {0.8f, 3, 0.2f}, {0}},
        {"along the bottom row", 0, {0.5f, 0, 0.5f}, {2.5f, 0, 0.5f}, 8, DT_SUCCESS, {2.5f, 0, 0.5f}, {0, 1, 2}},
        {"visited cut", 0, {0.5f, 0, 0.5f}, {2.5f, 0, 0.5f}, 1, DT_SUCCESS | DT_BUFFER_TOO_SMALL, {2.5f, 0, 0.5f}, {0}},
    };
    for (const Case& c : cases)
    {
        float reached[3];
        // Eight entries cover the largest maxVisited in the table; a new case with a larger value
        // needs a larger array.
        dtPolyRef visited[8] = {};
        int count = -1;
        EXPECT_EQ(c.status, query->moveAlongSurface(base | (dtPolyRef)c.startPoly, c.from, c.to, &filter, reached, visited,
                                                    &count, c.maxVisited))
            << c.name;
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(c.reached[k], reached[k]) << c.name;
        EXPECT_EQ(Polys(c.visited),
                  std::vector<dtPolyRef>(visited, visited + (count > 0 ? count : 0)))
            << c.name;
    }
    const float from[3] = {0.5f, 0, 0.5f}, nan[3] = {0.5f, NAN, 0.5f};
    float reached[3];
    dtPolyRef visited[4];
    int count = -1;
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, query->moveAlongSurface(0, from, from, &filter, reached, visited, &count, 4));
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, query->moveAlongSurface(base, from, nan, &filter, reached, visited, &count, 4));
    // A filter that includes no flags refuses the start polygon. The result is a plain failure
    // without the invalid parameter bit, because the arguments themselves are well formed.
    dtQueryFilter none;
    none.setIncludeFlags(0);
    EXPECT_EQ(DT_FAILURE, query->moveAlongSurface(base, from, from, &none, reached, visited, &count, 4));
    EXPECT_EQ(0, count);
}

TEST_F(FloorPaths, SurfaceMoveCrossesMorePolygonsThanItQueuesAtOnce)
{
    // Sixty thin quads in a row: the queue holds one polygon at a time, so a
    // move over 56 of them fits the tiny pool and reaches its target.
    NavMeshTileWriter tile = TileAt(0, 0, 3.0f);
    tile.AddQuadGrid(60, 1, 0.0f, [](int, int) { return false; });
    Build(tile);
    // Each quad is 3 / 60 = 0.05 wide. The move starts in the middle of quad 0, at 0.025, and ends
    // in the middle of quad 55, which spans 2.75 to 2.8, so it visits 56 polygons.
    const float from[3] = {0.025f, 0, 1.5f}, to[3] = {2.775f, 0, 1.5f};
    float reached[3];
    dtPolyRef visited[64];
    int count = 0;
    // The visited array holds 64, more than the 56 needed, so the plain success status says that
    // nothing was cut.
    EXPECT_EQ(DT_SUCCESS, query->moveAlongSurface(base, from, to, &filter, reached, visited, &count, 64));
    EXPECT_FLOAT_EQ(2.775f, reached[0]);
    ASSERT_EQ(56, count);
    EXPECT_EQ(base | 55, visited[55]);
}

TEST_F(FloorPaths, RaycastFollowsPolygonsToTheWall)
{
    NavMeshTileWriter tile = FloorWithoutCentre();
    tile.polygons[1].area = 1; // flags 2
    Build(tile);
    // The start values are ones that no ray here can give, so a zero normal below must have been
    // written by the call.
    float t = -1, hitPos[3] = {-7, -7, -7}, normal[3] = {9, 9, 9};
    dtPolyRef path[8];
    int count = -1;
    const float from[3] = {0.5f, 0, 0.5f}, near[3] = {0.9f, 0, 0.1f}, across[3] = {2.5f, 0, 0.5f};
    EXPECT_EQ(DT_SUCCESS, query->raycast(base, from, near, &filter, &t, hitPos, normal, path, &count, 8));
    // FLT_MAX means that the ray reached its end without meeting a wall. The normal is then zero,
    // and the path lists the polygons crossed, here only the first.
    EXPECT_EQ(FLT_MAX, t);
    EXPECT_EQ(Polys({0}), std::vector<dtPolyRef>(path, path + count));
    EXPECT_EQ(0.0f, normal[0]);

    EXPECT_EQ(DT_SUCCESS, query->raycast(base, from, across, &filter, &t, hitPos, normal, path, &count, 8));
    EXPECT_EQ(FLT_MAX, t);
    EXPECT_EQ(Polys({0, 1, 2}), std::vector<dtPolyRef>(path, path + count));
    // With room for two of the three polygons the call still succeeds; only the list is cut, and
    // the status says so.
    EXPECT_EQ(DT_SUCCESS | DT_BUFFER_TOO_SMALL, query->raycast(base, from, across, &filter, &t, hitPos, normal, path, &count, 2));
    EXPECT_EQ(Polys({0, 1}), std::vector<dtPolyRef>(path, path + count));

    // Into the hole from the left: polygon 3's edge x = 1 runs from (1, 2) to (1, 1).
    const float left[3] = {0.5f, 0, 1.5f}, hole[3] = {1.5f, 0, 1.5f};
    EXPECT_EQ(DT_SUCCESS, query->raycast(base | 3, left, hole, &filter, &t, hitPos, normal, path, &count, 8));
    // t is a fraction of the whole ray: it runs from x 0.5 to 1.5 and meets the wall at x 1,
    // halfway. The normal points back to the left.
    EXPECT_FLOAT_EQ(0.5f, t);
    EXPECT_FLOAT_EQ(-1.0f, normal[0]);
    EXPECT_EQ(0.0f, normal[2]);
    EXPECT_FLOAT_EQ(1.0f, hitPos[0]);
    EXPECT_FLOAT_EQ(1.5f, hitPos[2]);

    // A filter that leaves out polygon 1 makes its edge a wall.
    dtQueryFilter noMiddle;
    // Polygon 1 carries flag 2 from its area, and ~2u includes all flags but that one.
    noMiddle.setIncludeFlags(~2u);
    EXPECT_EQ(DT_SUCCESS, query->raycast(base, from, across, &noMiddle, &t, hitPos, normal, path, &count, 8));
    // The ray is 2 long and polygon 0 ends after 0.5 of it, so t is 0.25. The refused polygon is
    // not added to the path.
    EXPECT_FLOAT_EQ(0.25f, t);
    EXPECT_EQ(Polys({0}), std::vector<dtPolyRef>(path, path + count));

    const float nan[3] = {NAN, 0, 0};
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, query->raycast(base, from, nan, &filter, &t, hitPos, normal, path, &count, 8));
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, query->raycast(0, from, near, &filter, &t, hitPos, normal, nullptr, nullptr, 0));
}

TEST_F(FloorPaths, RaycastTakesTheWallHeightAtTheHit)
{
    // One quad whose right edge climbs from (1, 0, 0) to (1, 1, 1).
    NavMeshTileWriter tile = TileAt(0, 0, 1.0f);
    NavMeshTileWriter::Polygon quad;
    // Along the right edge the height equals z, which lets the test tell the height of the wall
    // from the height of the ray.
    quad.verts = {{0, 0, 0}, {0, 0, 1}, {1, 1, 1}, {1, 0, 0}};
    tile.polygons = {quad};
    Build(tile);
    const float from[3] = {0.2f, 0, 0.25f}, to[3] = {2.2f, 0, 0.25f};
    float t, hitPos[3], normal[3];
    int count;
    dtPolyRef path[2];
    EXPECT_EQ(DT_SUCCESS, query->raycast(base, from, to, &filter, &t, hitPos, normal, path, &count, 2));
    // The ray covers 2 along x and meets the edge after 0.8, so t is 0.4. It stays at height 0,
    // yet the hit is at 0.25, the edge's height at z 0.25. The normal stays level although the
    // edge climbs.
    EXPECT_FLOAT_EQ(0.4f, t);
    EXPECT_FLOAT_EQ(1.0f, hitPos[0]);
    EXPECT_FLOAT_EQ(0.25f, hitPos[1]);
    EXPECT_FLOAT_EQ(0.25f, hitPos[2]);
    EXPECT_FLOAT_EQ(-1.0f, normal[0]);
    EXPECT_EQ(0.0f, normal[1]);
}

TEST_F(FloorPaths, RaycastWithCostWeighsWhatItCrosses)
{
    NavMeshTileWriter tile = FloorWithoutCentre();
    tile.polygons[1].area = 1; // flags 2
    Build(tile);
    filter.setAreaCost(1, 3.0f);
    // Both copies are made after the cost is set, so they keep it and differ from the shared
    // filter only in the flags they accept.
    dtQueryFilter excludeArea1 = filter;
    excludeArea1.setIncludeFlags(~2u);
    dtQueryFilter excludeStart = filter;
    // Flag 1 belongs to the area 0 polygons, so this filter refuses the start polygon itself.
    excludeStart.setIncludeFlags(~1u);
    struct Case
    {
        const char* name;
        int startPoly;
        float from[3], to[3];
        const dtQueryFilter* filter;
        float t;
        float normal[3];
        // The mask has the area's bit set for the polygon where the ray ends or by which it is
        // refused: 1 for area 0 and 2 for area 1. It is 0 at a wall with nothing behind it.
        uint32_t mask;
        float cost;
    };
    // Cost is the length inside each polygon times its area's cost: 0.5 x 1 + 0.5 x 3 = 2, and 0.5
    // + 3 + 0.5 = 4 over three polygons. A wall keeps the cost up to the hit, while a polygon
    // refused by the filter gives FLT_MAX. A refused start stops at t 0. The last ray differs only
    // in height, so its length on the ground is zero; it counts as arrived at no cost.
    const Case cases[] = {
        {"costs 1 then 3", 0, {0.5f, 0, 0.5f}, {1.5f, 0, 0.5f}, &filter, 1.0f, {0, 0, 0}, 2, 0.5f + 0.5f * 3.0f},
        {"three polygons", 0, {0.5f, 0, 0.5f}, {2.5f, 0, 0.5f}, &filter, 1.0f, {0, 0, 0}, 1, 0.5f + 3.0f + 0.5f},
        {"wall of the hole", 3, {0.5f, 0, 1.5f}, {1.5f, 0, 1.5f}, &filter, 0.5f, {-1, 0, 0}, 0, 0.5f},
        {"excluded neighbour", 0, {0.5f, 0, 0.5f}, {2.5f, 0, 0.5f}, &excludeArea1, 0.25f, {-1, 0, 0}, 2, FLT_MAX},
        {"excluded start", 0, {0.5f, 0, 0.5f}, {2.5f, 0, 0.5f}, &excludeStart, 0.0f, {0, 0, 0}, 1, FLT_MAX},
        {"no length", 0, {0.5f, 0, 0.5f}, {0.5f, 2, 0.5f}, &filter, 1.0f, {0, 0, 0}, 1, 0.0f},
    };
    for (const Case& c : cases)
    {
        float t = -1, normal[3] = {9, 9, 9}, cost = -1, height = -1;
        uint32_t mask = 99;
        EXPECT_EQ(DT_SUCCESS, query->raycastWithCost(base | (dtPolyRef)c.startPoly, c.from, c.to, c.filter, &t, normal,
                                                     &mask, &cost, &height))
            << c.name;
        EXPECT_FLOAT_EQ(c.t, t) << c.name;
        for (int k = 0; k < 3; ++k)
        {
            // A ray without length has no direction, and dividing by that length would give NaN,
            // so this is checked by name before the values are compared.
            EXPECT_FALSE(std::isnan(normal[k])) << c.name;
            EXPECT_FLOAT_EQ(c.normal[k], normal[k]) << c.name;
        }
        EXPECT_EQ(c.mask, mask) << c.name;
        EXPECT_FLOAT_EQ(c.cost, cost) << c.name;
        // This holds for the last case too, whose target is 2 above the floor: the height comes
        // from the mesh and not from the ray.
        EXPECT_FLOAT_EQ(0.0f, height) << c.name << ": the floor's height";
    }
    float t, normal[3];
    uint32_t mask;
    const float from[3] = {0.5f, 0, 0.5f}, nan[3] = {0.5f, 0, NAN};
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, query->raycastWithCost(base, from, nan, &filter, &t, normal, &mask, nullptr, nullptr));
    // Start and end are the same valid point here, which the table shows is accepted, so only the
    // reference 0 can cause the refusal.
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, query->raycastWithCost(0, from, from, &filter, &t, normal, &mask, nullptr, nullptr));
}
} // namespace
