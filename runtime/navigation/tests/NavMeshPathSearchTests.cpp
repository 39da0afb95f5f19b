// The sliced path search against shortest paths worked out by hand, each case
// run one iteration per call and all at once.
#include "runtime/navigation/tests/NavMeshQueryFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Runs sliced searches over small floors with known polygon numbers and compares statuses and
// polygon lists with expected ones. Most tests go through Search, which chains init, update and
// finalize; those that stop part way, alter nodes or check a rejected call drive the query
// directly. Search state lives in the query between calls until finalize clears it. On the floor
// without its centre, polygons 0 to 2 run along low z, 3 and 4 are the left and right sides, and 5
// to 7 run along high z.
struct SearchResult
{
    // Kept apart because the stages can differ: update may end in plain success while finalize
    // adds DT_PARTIAL_RESULT.
    dtStatus init = 0, update = 0, finalize = 0;
    std::vector<dtPolyRef> path;
};

// A failed init is copied into update, so the loop is skipped; finalize still runs and reports the
// failure with a count of 0.
SearchResult Search(dtNavMeshQuery& query, dtPolyRef start, dtPolyRef end, const float* startPos, const float* endPos,
                    const dtQueryFilter& filter, int iterationsPerCall, int maxPath = 64)
{
    SearchResult result;
    result.init = query.initSlicedFindPath(start, end, startPos, endPos, &filter);
    result.update = result.init;
    while (dtStatusInProgress(result.update))
        result.update = query.updateSlicedFindPath(iterationsPerCall, nullptr);
    std::vector<dtPolyRef> path((size_t)maxPath);
    int count = 0;
    result.finalize = query.finalizeSlicedFindPath(path.data(), &count, maxPath);
    path.resize((size_t)count);
    result.path = path;
    return result;
}

// One iteration per call makes the search stop and resume between expansions; 65535 is far more
// than these meshes of at most nine polygons need.
const int kIterationSteps[] = {1, 65535};

class FloorSearch : public NavMeshQueryFixture
{
protected:
    const float from[3] = {0.5f, 0, 0.5f};
};

TEST_F(FloorSearch, ShortestPathsRoundTheMissingCentre)
{
    NavMeshTileWriter tile = FloorWithoutCentre();
    // Sets polygon 1 apart, so a cost or a flag bit can act on the lower way round and leave the
    // upper one alone.
    tile.polygons[1].area = 1;
    Build(tile);
    const float toRight[3] = {2.5f, 0, 1.5f};
    struct Case
    {
        const char* name;
        int end;
        const float* endPos;
        float area1Cost;
        uint32_t include;
        int maxPath;
        dtStatus finalize;
        std::vector<int> path;
    };
    // The lower way has two polygons between start and goal, the upper way four. At cost 10 the
    // one unit across polygon 1 outweighs the two extra polygons. DT_BUFFER_TOO_SMALL means the
    // path filled the buffer: with 4 slots for 4 polygons nothing is lost, yet it is set. A cut
    // path keeps its start.
    const Case cases[] = {
        {"below the hole", 4, toRight, 1.0f, 0xffffffffu, 64, DT_SUCCESS, {0, 1, 2, 4}},
        {"area cost 10 sends it round the top", 4, toRight, 10.0f, 0xffffffffu, 64, DT_SUCCESS, {0, 3, 5, 6, 7, 4}},
        {"same polygon", 0, from, 1.0f, 0xffffffffu, 64, DT_SUCCESS, {0}},
        {"cut at maxPath", 4, toRight, 1.0f, 0xffffffffu, 2, DT_SUCCESS | DT_BUFFER_TOO_SMALL, {0, 1}},
        {"exactly maxPath", 4, toRight, 1.0f, 0xffffffffu, 4, DT_SUCCESS | DT_BUFFER_TOO_SMALL, {0, 1, 2, 4}},
        // Area 1 (polygon 1) left out: polygon 4 is still reached round the top.
        {"excluded area", 4, toRight, 1.0f, 0x1u, 64, DT_SUCCESS, {0, 3, 5, 6, 7, 4}},
    };
    for (const Case& c : cases)
        for (int step : kIterationSteps)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", " << step << " per call");
            // The filter outlives the case, so both settings are written for each run; a leftover
            // cost of 10 would bend the next path.
            filter.setAreaCost(1, c.area1Cost);
            filter.setIncludeFlags(c.include);
            const SearchResult r = Search(*query, base | 0, base | (dtPolyRef)c.end, from, c.endPos, filter, step, c.maxPath);
            EXPECT_EQ(c.finalize, r.finalize);
            std::vector<dtPolyRef> expected;
            for (int i : c.path)
                expected.push_back(base | (dtPolyRef)i);
            EXPECT_EQ(expected, r.path);
        }
}

TEST_F(FloorSearch, UnreachableGoalEndsNearestToIt)
{
    NavMeshTileWriter tile = FloorWithoutCentre();
    tile.polygons[4].flags = 2; // polygon 4 is walled off for a filter of bit 0
    Build(tile);
    filter.setIncludeFlags(1);
    // The z of 1.4 breaks a tie: the goal is 0.4 from polygon 2's edge at z 1 and 0.6 from polygon
    // 7's at z 2, so the partial path ends at 2.
    const float goal[3] = {2.5f, 0, 1.4f};
    for (int step : kIterationSteps)
    {
        SCOPED_TRACE(step);
        const SearchResult r = Search(*query, base | 0, base | 4, from, goal, filter, step);
        EXPECT_EQ(DT_SUCCESS, r.update);
        EXPECT_EQ(DT_SUCCESS | DT_PARTIAL_RESULT, r.finalize);
        EXPECT_EQ(Polys({0, 1, 2}), r.path);
    }
    filter.setIncludeFlags(2);
    EXPECT_EQ(DT_FAILURE, query->initSlicedFindPath(base | 0, base | 4, from, goal, &filter)) << "start outside the filter";
    // Starts non-zero to show that a failing finalize writes 0 and does not leave the old count.
    int count = 5;
    dtPolyRef path[4];
    EXPECT_EQ(DT_FAILURE, query->finalizeSlicedFindPath(path, &count, 4));
    EXPECT_EQ(0, count);
    // Index 30 fits the reference field of a mesh made for 64 polygons, but the tile holds 8, so
    // the reference itself is invalid, unlike the filtered start above.
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, query->initSlicedFindPath(base | 0, base | 30, from, goal, &filter));
}

TEST_F(FloorSearch, PartialFinalizeEndsAtTheLastVisitedPolygonOfTheOldPath)
{
    Build(FloorWithoutCentre());
    const float goal[3] = {2.5f, 0, 1.5f};
    ASSERT_EQ(DT_IN_PROGRESS, query->initSlicedFindPath(base | 0, base | 4, from, goal, &filter));
    ASSERT_EQ(DT_IN_PROGRESS, query->updateSlicedFindPath(2, nullptr)); // polygons 0 and 1 expanded
    // Expanding 0 gave nodes to 1 and 3, and expanding 1 gave one to 2. Polygon 5 has none yet, so
    // the old path is matched as far as 3.
    const std::vector<dtPolyRef> old = Polys({0, 3, 5});
    dtPolyRef path[8];
    int count = 0;
    EXPECT_EQ(DT_SUCCESS, query->finalizeSlicedFindPathPartial(old.data(), (int)old.size(), path, &count, 8));
    EXPECT_EQ(Polys({0, 3}), std::vector<dtPolyRef>(path, path + count));
    EXPECT_EQ(DT_FAILURE, query->finalizeSlicedFindPathPartial(old.data(), 0, path, &count, 8));
}

// Once finalized, the state is cleared: finalizing again has no search to
// report and must not hand back a path.
TEST_F(FloorSearch, FinalizeWithoutASearchFails)
{
    Build(FloorWithoutCentre());
    const float goal[3] = {2.5f, 0, 1.5f};
    ASSERT_EQ(DT_SUCCESS, Search(*query, base | 0, base | 4, from, goal, filter, 65535).finalize);
    const std::vector<dtPolyRef> old = Polys({0, 1});
    dtPolyRef path[8];
    int count = 5;
    EXPECT_EQ(DT_FAILURE, query->finalizeSlicedFindPath(path, &count, 8));
    EXPECT_EQ(0, count);
    count = 5;
    EXPECT_EQ(DT_FAILURE, query->finalizeSlicedFindPathPartial(old.data(), (int)old.size(), path, &count, 8));
    EXPECT_EQ(0, count);
}

// A parent chain that meets itself (a search over costs below zero could
// close one) is cut at its first repeated node: the path holds each polygon
// once and reports partial, never a loop written out to maxPath.
TEST_F(FloorSearch, AParentChainThatLoopsIsCut)
{
    Build(FloorWithoutCentre());
    const float goal[3] = {2.5f, 0, 1.5f};
    ASSERT_EQ(DT_IN_PROGRESS, query->initSlicedFindPath(base | 0, base | 4, from, goal, &filter));
    ASSERT_EQ(DT_SUCCESS, query->updateSlicedFindPath(65535, nullptr));
    // The query hands out its pool as const; the cast lets the test rewire a parent, which has to
    // happen after the last update and before finalize.
    dtNodePool& pool = const_cast<dtNodePool&>(*query->getNodePool());
    dtNode* start = pool.findNode(base | 0);
    dtNode* third = pool.findNode(base | 2);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(third, nullptr);
    // Parents are stored as pool indices, hence getNodeIdx. The walk back collects 4, 2, 1, 0,
    // stops on meeting 2 again, and is reversed into the expected path.
    start->setPidx(pool.getNodeIdx(third)); // 4 -> 2 -> 1 -> 0 -> 2 ...
    dtPolyRef path[64];
    int count = 0;
    EXPECT_EQ(DT_SUCCESS | DT_PARTIAL_RESULT, query->finalizeSlicedFindPath(path, &count, 64));
    EXPECT_EQ(Polys({0, 1, 2, 4}), std::vector<dtPolyRef>(path, path + count));
}

// Polygons 0, 1, 3 and 2 use up the four nodes, so 4 gets none. The search goes on with what it
// has, and finalize returns the way to 2, the nearest reached, keeping DT_OUT_OF_NODES beside
// DT_PARTIAL_RESULT.
TEST_F(FloorSearch, ExhaustedPoolKeepsSearching)
{
    Build(FloorWithoutCentre(), 4);
    const float goal[3] = {2.5f, 0, 1.5f};
    for (int step : kIterationSteps)
    {
        SCOPED_TRACE(step);
        const SearchResult r = Search(*query, base | 0, base | 4, from, goal, filter, step);
        EXPECT_EQ(DT_SUCCESS | DT_OUT_OF_NODES, r.update);
        EXPECT_EQ(DT_SUCCESS | DT_OUT_OF_NODES | DT_PARTIAL_RESULT, r.finalize);
        EXPECT_EQ(Polys({0, 1, 2}), r.path);
    }
}

// The shared edge runs from z 0.5 to 0.505. Its midpoint would be 0.5025, but across so short a
// portal the node takes the left end, z 0.505.
TEST_F(FloorSearch, ShortPortalPutsTheNodeOnItsLeftEnd)
{
    NavMeshTileWriter tile = TileAt(0, 0, 3.0f);
    NavMeshTileWriter::Polygon a, b;
    a.verts = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0.505f}, {1, 0, 0.5f}};
    b.verts = {{1, 0, 0.5f}, {1, 0, 0.505f}, {2, 0, 1}, {2, 0, 0}};
    tile.polygons = {a, b};
    Build(tile);
    const float goal[3] = {1.5f, 0, 0.5f};
    for (int step : kIterationSteps)
    {
        const SearchResult r = Search(*query, base | 0, base | 1, from, goal, filter, step);
        EXPECT_EQ(Polys({0, 1}), r.path);
        // Finalize clears the search state but leaves the pool filled, so the node can still be
        // read.
        const dtNode* node = query->getNodePool()->findNode(base | 1);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(1.0f, node->pos[0]);
        EXPECT_EQ(0.505f, node->pos[2]);
    }
}

TEST_F(FloorSearch, BakedConnectionsAreTakenWhenCheaperAndCanBeSwitchedOff)
{
    NavMeshTileWriter tile = FloorWithoutCentre();
    NavMeshTileWriter::Connection jump;
    jump.start = {0.5f, 0, 0.5f};
    jump.end = {2.5f, 0, 2.5f};
    jump.costOverride = 0.1f;
    jump.linkType = 5;
    tile.connections.push_back(jump);
    tile.polygons[3].area = 1; // the way round the top costs more, so the detour is one way
    Build(tile);
    filter.setAreaCost(1, 10.0f);
    const float goal[3] = {2.5f, 0, 2.5f};
    // The connection is numbered after the eight ground polygons, so it shows up in the path as
    // polygon 8.
    for (int step : kIterationSteps)
        EXPECT_EQ(Polys({0, 8, 7}), Search(*query, base | 0, base | 7, from, goal, filter, step).path);
    float left[3], right[3];
    unsigned char fromType, toType;
    // On leaving a connection the portal shrinks to its end point, so left and right are both
    // checked against (2.5, 0, 2.5).
    ASSERT_EQ(DT_SUCCESS, query->getPortalPoints(base | 8, base | 7, left, right, fromType, toType));
    EXPECT_EQ(1, fromType);
    EXPECT_EQ(0, toType);
    EXPECT_EQ(2.5f, left[0]);
    EXPECT_EQ(2.5f, right[2]);
    EXPECT_FLOAT_EQ(0.1f, query->getAreaCost(&filter, base | 8));

    ASSERT_EQ(DT_SUCCESS, mesh->setOffMeshConnectionActive(base | 8, 0));
    uint32_t userId;
    uint16_t linkType;
    int activated = 1;
    ASSERT_TRUE(mesh->getOffMeshLinkInfo(base | 8, &userId, &linkType, &activated));
    EXPECT_EQ(5, linkType);
    EXPECT_EQ(0, activated);
    // Both walks to polygon 7 are equally long; the cost of 10 on polygon 3 settles it for the
    // lower one.
    EXPECT_EQ(Polys({0, 1, 2, 4, 7}), Search(*query, base | 0, base | 7, from, goal, filter, 65535).path);
    EXPECT_EQ(DT_FAILURE, mesh->setOffMeshConnectionActive(base | 7, 1)) << "not a connection";
}

// A gap from x 1 to x 2 parts the two polygons, so the same search is partial before the link,
// complete while it exists and partial again once it is removed.
TEST_F(FloorSearch, RunTimeLinksJoinIslands)
{
    NavMeshTileWriter tile = TileAt(0, 0, 3.0f);
    NavMeshTileWriter::Polygon left, right;
    left.verts = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    right.verts = {{2, 0, 0}, {2, 0, 1}, {3, 0, 1}, {3, 0, 0}};
    tile.polygons = {left, right};
    Build(tile);
    const float goal[3] = {2.5f, 0, 0.5f};
    const float start[3] = {0.8f, 0, 0.5f}, end[3] = {2.2f, 0, 0.5f};
    EXPECT_EQ(DT_SUCCESS | DT_PARTIAL_RESULT, Search(*query, base | 0, base | 1, from, goal, filter, 65535).finalize);
    const dtPolyRef link = mesh->AddDynamicOffMeshLink(start, end, 1, 0, 0);
    ASSERT_NE(0u, link);
    for (int step : kIterationSteps)
    {
        const SearchResult r = Search(*query, base | 0, base | 1, from, goal, filter, step);
        EXPECT_EQ(DT_SUCCESS, r.finalize);
        // The link is a step of the path under its own returned reference, not base plus an index.
        EXPECT_EQ((std::vector<dtPolyRef>{base | 0, link, base | 1}), r.path);
    }
    mesh->RemoveDynamicOffMeshLink(link);
    EXPECT_EQ(DT_SUCCESS | DT_PARTIAL_RESULT, Search(*query, base | 0, base | 1, from, goal, filter, 65535).finalize);
}

TEST(NavMeshPathSearch, TwoTileCorridorWithAStep)
{
    NavMeshPtr mesh = MakeMesh(NavParams(4, 4, 4, 16), 4);
    dtTileRef low = 0, high = 0;
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, CorridorTile(0, 0.0f).Build(), &low));
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, CorridorTile(1, 0.4f).Build(), &high));
    NavMeshQueryPtr query(dtAllocNavMeshQuery(mesh.get(), 64));
    dtQueryFilter filter;
    const float start[3] = {0.5f, 0, 0.5f}, goal[3] = {7.5f, 0.4f, 0.5f};
    dtPolyRef startRef = 0, goalRef = 0;
    const float extents[3] = {0.5f, 1, 0.5f};
    float nearest[3];
    query->findNearestPoly(start, extents, &filter, &startRef, nearest);
    // Overwrites nearest, so the height check below concerns the goal. Its x of 7.5 lies 3.5 into
    // the tile that starts at x 4, hence polygon 3.
    query->findNearestPoly(goal, extents, &filter, &goalRef, nearest);
    EXPECT_EQ(low | 0, startRef);
    EXPECT_EQ(high | 3, goalRef);
    EXPECT_FLOAT_EQ(0.4f, nearest[1]);
    for (int step : kIterationSteps)
    {
        SCOPED_TRACE(step);
        const SearchResult r = Search(*query, startRef, goalRef, start, goal, filter, step);
        EXPECT_EQ(DT_SUCCESS, r.finalize);
        EXPECT_EQ((std::vector<dtPolyRef>{low | 0, low | 1, low | 2, low | 3, high | 0, high | 1, high | 2, high | 3}), r.path);
    }
    float left[3], right[3];
    unsigned char fromType, toType;
    // The tiles meet at x 4; going from low to high, left is the end at z 1 and right the end at z
    // 0.
    ASSERT_EQ(DT_SUCCESS, query->getPortalPoints(low | 3, high | 0, left, right, fromType, toType));
    EXPECT_FLOAT_EQ(4.0f, left[0]);
    EXPECT_FLOAT_EQ(1.0f, left[2]);
    EXPECT_FLOAT_EQ(0.0f, right[2]);
}
} // namespace
