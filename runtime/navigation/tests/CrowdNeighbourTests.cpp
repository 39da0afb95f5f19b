// Who an agent looks out for: the proximity grid, the neighbour list with its
// time-to-contact keys, and the walls of the local boundary.
#include "runtime/navigation/core/LocalBoundary.h"
#include "runtime/navigation/core/ProximityGrid.h"
#include "runtime/navigation/tests/CrowdTestMeshes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
struct Placed
{
    float x, z, y;
    float vx, vz;
    int priority;
};

// Places the agents (the first is the one asking), sets their velocities
// and builds the grid as the update does.
void Place(CrowdOn& on, const std::vector<Placed>& agents)
{
    for (const Placed& a : agents)
    {
        dtCrowdAgentParams p = AgentParams(0.5f, 2.0f, DT_CROWD_OBSTACLE_AVOIDANCE);
        p.priority = a.priority;
        const int idx = on.Add(a.x, a.z, p);
        ASSERT_GE(idx, 0);
        dtCrowdAgent* ag = on.crowd.getEditableAgent(idx);
        ag->npos[1] = a.y;
        const float vel[3] = {a.vx, 0, a.vz};
        on.crowd.setAgentVelocity(idx, vel);
    }
    on.crowd.collectActive();
    on.crowd.buildProximityGrid();
}

TEST(CrowdNeighbours, KeyIsTheTimeToContactWithinTwoSeconds)
{
    struct Case
    {
        const char* name;
        Placed self, other;
        int expectedCount;
        float expectedKey;
    };
    // Two agents of radius 0.5 on a line in x; the key is dist * gap / closing
    // speed times dist (the dot of the offset with the relative velocity).
    const Case cases[] = {
        {"closing, contact in exactly 2 s", {1, 1, 0, 1, 0, 49}, {4, 1, 0, 0, 0, 49}, 1, 3.0f * 2.0f / (3.0f * 1.0f)},
        {"closing, beyond 2 s", {1, 1, 0, 0.3f, 0, 49}, {4, 1, 0, 0, 0, 49}, 0, 0},
        {"moving apart", {1, 1, 0, -1, 0, 49}, {4, 1, 0, 0, 0, 49}, 0, 0},
        {"touching, even moving apart", {1, 1, 0, -1, 0, 49}, {1.9f, 1, 0, 0, 0, 49}, 1, 0.0f},
        {"higher priority is listed", {1, 1, 0, 0, 0, 49}, {1.5f, 1, 0, 0, 0, 60}, 1, 0.0f},
        {"lower priority never is", {1, 1, 0, 0, 0, 49}, {1.5f, 1, 0, 0, 0, 10}, 0, 0},
        {"stacked beyond the height", {1, 1, 0, 0, 0, 49}, {1.2f, 1, 2.5f, 0, 0, 49}, 0, 0},
        {"stacked within the height", {1, 1, 0, 0, 0, 49}, {1.2f, 1, 1.5f, 0, 0, 49}, 1, 0},
    };
    for (const Case& c : cases)
    {
        CrowdOn on(HoledFloor());
        ASSERT_TRUE(on.ok);
        Place(on, {c.self, c.other});
        on.crowd.findNeighbours(0);
        const dtCrowdAgent* ag = on.crowd.getAgent(0);
        ASSERT_EQ(c.expectedCount, ag->nneis) << c.name;
        if (c.expectedCount)
        {
            EXPECT_EQ(1, ag->neis[0].idx) << c.name;
            EXPECT_FLOAT_EQ(c.expectedKey, ag->neis[0].dist) << c.name;
        }
    }
}

TEST(CrowdNeighbours, NineCandidatesKeepTheEightSoonest)
{
    CrowdOn on(HoledFloor(), 16);
    ASSERT_TRUE(on.ok);
    // The asking agent runs along x at 4 m/s; the others stand ahead of it,
    // farther each time, so the keys grow with the index.
    std::vector<Placed> agents = {{0.5f, 0.5f, 0, 4, 0, 49}};
    for (int i = 0; i < 9; ++i)
        agents.push_back({1.6f + 0.7f * (float)i, 0.5f + 0.1f * (float)(i % 2), 0, 0, 0, 49});
    Place(on, agents);
    on.crowd.findNeighbours(0);
    const dtCrowdAgent* ag = on.crowd.getAgent(0);
    ASSERT_EQ(8, ag->nneis);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(i + 1, ag->neis[i].idx) << i;
        if (i > 0)
            EXPECT_LT(ag->neis[i - 1].dist, ag->neis[i].dist) << i;
    }
}

TEST(CrowdNeighbours, StillAgentsWithoutSizeGetUnitCells)
{
    CrowdOn on(HoledFloor());
    ASSERT_TRUE(on.ok);
    dtCrowdAgentParams p = AgentParams(0.0f);
    ASSERT_GE(on.Add(1, 1, p), 0);
    ASSERT_GE(on.Add(1, 1, p), 0);
    on.crowd.collectActive();
    on.crowd.buildProximityGrid();
    EXPECT_EQ(1.0f, on.crowd.getGrid()->getInvCellSizeX());
    EXPECT_EQ(1.0f, on.crowd.getGrid()->getInvCellSizeZ());
    on.crowd.findNeighbours(0);
    EXPECT_EQ(1, on.crowd.getAgent(0)->nneis) << "two points in one place touch";
}

// Sizes past the float range (a hostile stored radius times a large scale)
// make the widest cell infinite: the cells become as wide as a float allows,
// so the giant covers a few of them and still meets its neighbour.
TEST(CrowdNeighbours, AnAgentBeyondTheFloatRangeStillMeetsItsNeighbour)
{
    CrowdOn on(HoledFloor());
    ASSERT_TRUE(on.ok);
    Place(on, {{1, 1, 0, 0, 0, 49}, {1.6f, 1, 0, 0, 0, 49}});
    on.crowd.getEditableAgent(0)->params.radius = FLT_MAX;
    on.crowd.collectActive();
    on.crowd.buildProximityGrid();
    on.crowd.findNeighbours(1);
    ASSERT_EQ(1, on.crowd.getAgent(1)->nneis);
    EXPECT_EQ(0, on.crowd.getAgent(1)->neis[0].idx);
    on.crowd.findNeighbours(0);
    ASSERT_EQ(1, on.crowd.getAgent(0)->nneis);
    EXPECT_EQ(1, on.crowd.getAgent(0)->neis[0].idx);
}

TEST(ProximityGrid, QueriesInOrderAndDropsWhatTheFullPoolCannotHold)
{
    dtProximityGrid grid;
    ASSERT_TRUE(grid.init(6));
    grid.clear(1.0f, 1.0f);
    grid.addItem(1, 0.2f, 0.2f, 0.8f, 0.8f); // one cell
    grid.addItem(2, 1.2f, 0.2f, 2.5f, 1.5f); // four cells
    grid.addItem(3, 0.2f, 1.2f, 1.8f, 1.8f); // two cells, only one fits
    EXPECT_EQ(6, grid.getItemCount());
    grid.addItem(4, 5.0f, 5.0f, 5.5f, 5.5f); // nothing fits, but the bounds still grow
    EXPECT_EQ(6, grid.getItemCount());

    uint16_t ids[8];
    ASSERT_EQ(1, grid.queryItems(0.5f, 0.5f, 0.5f, 0.5f, ids, 8, 0));
    EXPECT_EQ(1, ids[0]);
    ASSERT_EQ(3, grid.queryItems(0, 0, 2.9f, 1.9f, ids, 8, 0));
    EXPECT_EQ(1, ids[0]);
    EXPECT_EQ(2, ids[1]);
    EXPECT_EQ(3, ids[2]);
    // From the highest row and column: item 2 first, then 3 (cell 0, 1), then 1.
    ASSERT_EQ(3, grid.queryItems(0, 0, 2.9f, 1.9f, ids, 8, 3));
    EXPECT_EQ(2, ids[0]);
    EXPECT_EQ(3, ids[1]);
    EXPECT_EQ(1, ids[2]);
    EXPECT_EQ(0, grid.queryItems(5.0f, 5.0f, 6.0f, 6.0f, ids, 8, 0)) << "a dropped item is not found";

    // An infinite box spans every 16-bit cell: it fills the pool, and a query
    // over all those cells finds what the pool holds.
    grid.clear(1.0f, 1.0f);
    grid.addItem(7, -INFINITY, -INFINITY, INFINITY, INFINITY);
    EXPECT_EQ(6, grid.getItemCount());
    ASSERT_EQ(1, grid.queryItems(-INFINITY, -INFINITY, INFINITY, INFINITY, ids, 8, 0));
    EXPECT_EQ(7, ids[0]);
}

TEST(LocalBoundary, KeepsTheEightNearestAndOneAtTheRange)
{
    dtLocalBoundary boundary;
    const float seg[6] = {0, 0, 0, 1, 0, 0};
    const float order[9] = {5, 1, 9, 3, 7, 2, 8, 4, 6};
    for (float d : order)
        boundary.addSegment(d, seg);
    ASSERT_EQ(8, boundary.getSegmentCount());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ((float)(i + 1), boundary.getSegmentDistance(i)) << "the ninth (9) dropped";

    // The holed floor seen from (2, 0, 2.5): the hole's west edge is exactly
    // 1 away, and with range 1 it is kept.
    NavMeshPtr mesh = HoledFloor();
    ASSERT_TRUE(mesh);
    NavMeshQueryPtr query(dtAllocNavMeshQuery(mesh.get(), 0));
    const float pos[3] = {2, 0, 3.5f}, ext[3] = {1, 1, 1};
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    float nearest[3];
    query->findNearestPoly(pos, ext, &filter, &ref, nearest);
    ASSERT_NE(0u, ref);
    boundary.update(ref, pos, 1.0f, query.get(), &filter);
    bool atRange = false;
    for (int i = 0; i < boundary.getSegmentCount(); ++i)
    {
        const float* s = boundary.getSegment(i);
        EXPECT_LE(boundary.getSegmentDistance(i), 1.0f);
        atRange = atRange || (s[0] == 3.0f && s[3] == 3.0f && boundary.getSegmentDistance(i) == 1.0f);
    }
    EXPECT_TRUE(atRange);
    boundary.update(0, pos, 1.0f, query.get(), &filter);
    EXPECT_EQ(0, boundary.getSegmentCount());
    EXPECT_EQ(FLT_MAX, boundary.getCenter()[0]);
}
}
