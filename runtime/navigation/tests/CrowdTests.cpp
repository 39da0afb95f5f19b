// The crowd's storage, move requests and update on the holed floor and the
// linked floors: slots, stale paths, the job split, worker-count independence,
// the walk round the hole, braking, separation and links.
#include "runtime/navigation/core/NavMeshGeometry.h"
#include "runtime/navigation/tests/CrowdTestMeshes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Drives small crowds over hand-made floors and checks slots, targets, states and positions after
// a counted number of fixed steps. Tests build their own CrowdOn, add agents and, where movement
// matters, send them to a target and step the crowd; a request is taken up by an update, so checks
// on a corridor's target come after one. Agent pointers are fetched after a test's last add, since
// an add can grow the storage, and are then read across updates. Many checks are exact, because
// targets and link ends are values a float holds exactly.
const float kDt = 1.0f / 30.0f;

TEST(Crowd, GrowsByDoublingAndReusesAFailedSlot)
{
    CrowdOn on(HoledFloor());
    ASSERT_TRUE(on.ok);
    const dtCrowdAgentParams p = AgentParams();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(i, on.Add(0.5f + (float)i, 0.5f, p));
    EXPECT_EQ(4, on.crowd.getAgentCapacity());
    // CrowdOn starts with four slots, all taken now, so this fifth agent forces the growth from 4
    // to 8.
    EXPECT_EQ(4, on.Add(0.5f, 1.5f, p));
    EXPECT_EQ(8, on.crowd.getAgentCapacity());
    EXPECT_EQ(-1, on.Add(40, 40, p)) << "far from the mesh";
    for (int i = 5; i < 8; ++i)
        EXPECT_EQ(i, on.Add(0.5f + (float)i - 4, 1.5f, p)) << "the failed slot went to the next";
    int handle = 2;
    // The handle is passed by reference and comes back as -1, so the caller does not keep the
    // freed slot. The other seven are taken, so the next agent fits without growth only in slot 2.
    on.crowd.removeAgent(handle);
    EXPECT_EQ(-1, handle);
    EXPECT_EQ(2, on.Add(0.5f, 2.5f, p));
    EXPECT_EQ(8, on.crowd.getAgentCapacity());
    const float nan[3] = {NAN, 0, 0};
    EXPECT_EQ(-1, on.crowd.addAgent(nan, &p));
}

// A velocity that is not a number is refused: integrated, it would put the
// agent nowhere and invalidate its path.
TEST(Crowd, ANonFiniteVelocityIsRefused)
{
    CrowdOn on(HoledFloor());
    ASSERT_TRUE(on.ok);
    const int a = on.Add(1, 1, AgentParams());
    ASSERT_TRUE(on.MoveTo(a, 2.5f, 1.0f));
    // Two steps let the agent pick up a velocity of its own to compare with after the refused
    // call.
    on.Run(2);
    const dtCrowdAgent* ag = on.crowd.getAgent(a);
    const float before[3] = {ag->vel[0], ag->vel[1], ag->vel[2]};
    const float nan[3] = {NAN, 0, INFINITY};
    on.crowd.setAgentVelocity(a, nan);
    EXPECT_EQ(0, memcmp(before, ag->vel, sizeof(before)));
    on.Run(1);
    EXPECT_TRUE(ag->corridor.isValid());
    EXPECT_TRUE(dtVisfinite(ag->npos));
}

// The last call wins: a new destination requested after an adjustment in
// the same frame is not moved towards the adjusted point.
TEST(Crowd, ARequestAfterAnAdjustmentGoesWhereItWasSent)
{
    CrowdOn on(HoledFloor());
    ASSERT_TRUE(on.ok);
    const int a = on.Add(1, 1, AgentParams());
    ASSERT_TRUE(on.MoveTo(a, 1.5f, 1.5f));
    // This step serves the first request, so the adjustment and the new request below are what the
    // next update finds.
    on.Run(1);
    ASSERT_TRUE(on.MoveTo(a, 1.5f, 7.5f, true));
    ASSERT_TRUE(on.MoveTo(a, 2.5f, 1.5f));
    on.Run(1);
    const dtCrowdAgent* ag = on.crowd.getAgent(a);
    EXPECT_EQ(0, ag->requestPending);
    EXPECT_EQ(2.5f, ag->corridor.getTarget()[0]);
    // An adjustment still applied on top would pull z away from 1.5 towards 7.5.
    EXPECT_EQ(1.5f, ag->corridor.getTarget()[2]);
}

// A removed agent's request does not follow the next agent into its slot:
// the newcomer's target adjustment would wait on the old agent's search
// (slow here: four iterations per update) instead of taking effect at once.
TEST(Crowd, ARemovedAgentsRequestDoesNotReachTheNextInItsSlot)
{
    CrowdOn on(HoledFloor());
    ASSERT_TRUE(on.ok);
    // Initialised again to replace the 100 iterations CrowdOn asks for, with which the search
    // could end inside one update; the mesh is then set anew.
    ASSERT_TRUE(on.crowd.init(4, 4));
    ASSERT_TRUE(on.crowd.setNavMesh(on.mesh.get(), 2.0f));
    int a = on.Add(1, 1, AgentParams());
    ASSERT_TRUE(on.MoveTo(a, 7.5f, 7.5f));
    on.Run(1);
    // The case needs a search still under way when its agent is removed.
    ASSERT_EQ(DT_MOVEREQUEST_WAITING_FOR_PATH, on.crowd.getMoveRequests()[0].state);
    on.crowd.removeAgent(a);
    const int b = on.Add(1, 1, AgentParams());
    ASSERT_EQ(0, b);
    ASSERT_TRUE(on.MoveTo(b, 0.5f, 0.5f, true));
    on.Run(1);
    const dtCrowdAgent* ag = on.crowd.getAgent(b);
    EXPECT_EQ(0, ag->requestPending);
    EXPECT_EQ(0.5f, ag->corridor.getTarget()[0]);
    EXPECT_EQ(0.5f, ag->corridor.getTarget()[2]);
}

TEST(Crowd, MaskChangeMakesALongCorridorStale)
{
    CrowdOn on(HoledFloor());
    ASSERT_TRUE(on.ok);
    dtCrowdAgentParams p = AgentParams();
    const int a = on.Add(0.5f, 0.5f, p);
    ASSERT_TRUE(on.MoveTo(a, 7.5f, 7.5f));
    on.Run(3);
    // The corridor must span several polygons for the mask change to matter here.
    ASSERT_GT(on.crowd.getAgent(a)->corridor.getPathCount(), 1);
    EXPECT_FALSE(on.crowd.getAgent(a)->corridor.isStale());
    // 0xfffffffe | 1 is 0xffffffff, every bit set, which equals the mask the agent already has.
    // The later 0x7fffffff differs from it in the top bit alone, and that is enough to make the
    // corridor stale.
    p.walkableMask = 0xfffffffeu | 1u;
    on.crowd.updateAgentParameters(a, &p);
    EXPECT_FALSE(on.crowd.getAgent(a)->corridor.isStale()) << "the same mask changes nothing";
    p.walkableMask = 0x7fffffffu;
    on.crowd.updateAgentParameters(a, &p);
    EXPECT_TRUE(on.crowd.getAgent(a)->corridor.isStale());
}

TEST(Crowd, UnreachableSetPathLeavesTheAgentIdleAndInvalid)
{
    CrowdOn on(LinkedFloors());
    ASSERT_TRUE(on.ok);
    const int a = on.Add(0.5f, 0.5f, AgentParams());
    // A path over the second floor alone: it does not hold the agent's
    // polygon and cannot be walked to from it.
    const float at[3] = {6.5f, 0, 2.5f}, ext[3] = {0.5f, 1, 0.5f};
    dtPolyRef far = 0;
    float nearest[3];
    on.crowd.getNavMeshQuery()->findNearestPoly(at, ext, on.crowd.getFilter(a), &far, nearest);
    ASSERT_NE(0u, far);
    // The call reports failure and also changes the agent: its old corridor is not kept, so a
    // caller has to send it again.
    EXPECT_FALSE(on.crowd.setAgentPath(a, nearest, nearest, &far, 1, false));
    EXPECT_EQ(DT_CROWDAGENT_STATE_IDLE, on.crowd.getAgent(a)->state);
    EXPECT_FALSE(on.crowd.getAgent(a)->corridor.isValid());
}

TEST(Crowd, JobSplit)
{
    struct Case
    {
        int agents, workers;
        std::vector<int> slices;
    };
    // The slices add up to the agent count. 49 agents stay whole even with 8 workers, and 100 stay
    // whole with none but halve with 3. 160 / 3 is 53, so the last slice takes the rest, 54. One
    // worker still gets eight slices of 625, so the slice count is not the worker count.
    const Case cases[] = {
        {49, 8, {49}}, {100, 0, {100}}, {100, 3, {50, 50}}, {160, 3, {53, 53, 54}}, {5000, 1, {625, 625, 625, 625, 625, 625, 625, 625}},
        {1600, 8, std::vector<int>(16, 100)},
    };
    for (const Case& c : cases)
    {
        int slices[kCrowdMaxJobs];
        const int n = dtCrowd::splitJobs(c.agents, c.workers, slices);
        // Just the first n entries are filled; the rest of the array is uninitialised and must not
        // be read.
        std::vector<int> got(slices, slices + n);
        EXPECT_EQ(c.slices, got) << c.agents << " agents, " << c.workers << " workers";
    }
}

// Distance in the xz plane from p to the nearest segment of the line; height is ignored. A line of
// fewer than two points has no segment and gives INFINITY.
float DistanceToPolyline(const float* p, const std::vector<std::array<float, 3>>& line)
{
    float best = INFINITY;
    // Written as i + 1 < size because size() - 1 would wrap round on an empty line.
    for (size_t i = 0; i + 1 < line.size(); ++i)
    {
        float t;
        best = std::fmin(best, std::sqrt(distancePtSegSqr2D(p, line[i].data(), line[i + 1].data(), t)));
    }
    return best;
}

TEST(Crowd, WalksTheCornerPathRoundTheHoleAndStopsOnTheTarget)
{
    CrowdOn on(HoledFloor());
    dtCrowdAgentParams p;
    const int a = AddCornerWalker(on, p);
    ASSERT_GE(a, 0);
    on.Run(1, kDt);
    const dtCrowdAgent* ag = on.crowd.getAgent(a);
    // Round the hole's north-west corner: start, (3, 5), target.
    ASSERT_GE(ag->ncorners, 2);
    const std::vector<std::array<float, 3>> path = {{2, 0, 2.5f}, {3, 0, 5}, {6, 0, 6}};
    EXPECT_EQ(3.0f, ag->cornerVerts[0]);
    EXPECT_EQ(5.0f, ag->cornerVerts[2]);
    const float length = std::hypot(1.0f, 2.5f) + std::hypot(3.0f, 1.0f);
    // The straight distance from the start equals the path walked only while the agent is on the
    // first leg: one step covers at most 2 / 30 = 0.067 of its 2.69.
    const float walked = std::hypot(ag->npos[0] - 2.0f, ag->npos[2] - 2.5f);
    EXPECT_NEAR(length - walked, on.crowd.getRemainingDistance(a), 1e-4f);

    bool arrived = false;
    // The path is about 5.85 long, some 88 steps at full speed, so 200 leave ample room for
    // braking.
    for (int frame = 0; frame < 200 && !arrived; ++frame)
    {
        on.crowd.update(kDt, nullptr);
        // The agent may stray by its radius plus one step: 0.3 + 2 / 30 = 0.367.
        EXPECT_LE(DistanceToPolyline(ag->npos, path), p.radius + p.maxSpeed * kDt) << frame;
        // Exact on purpose: the agent has to land on the target itself, not merely near it.
        arrived = ag->npos[0] == 6.0f && ag->npos[2] == 6.0f;
    }
    ASSERT_TRUE(arrived);
    EXPECT_EQ(0.0f, ag->vel[0]);
    EXPECT_EQ(0.0f, ag->vel[2]);
    on.Run(3);
    EXPECT_EQ(6.0f, ag->npos[0]) << "it stays";
    EXPECT_EQ(6.0f, ag->npos[2]);
}

TEST(Crowd, AStoppedAgentIsStillPushedApart)
{
    CrowdOn on(HoledFloor());
    ASSERT_TRUE(on.ok);
    const dtCrowdAgentParams p = AgentParams(0.5f, 2.0f, DT_CROWD_OBSTACLE_AVOIDANCE);
    // Radii of 0.5 at 0.4 apart overlap by 0.6. Both targets lie straight ahead in z, so a wider
    // gap in x can come only from the push.
    const int a = on.Add(1, 1, p), b = on.Add(1.4f, 1, p);
    ASSERT_TRUE(on.MoveTo(a, 1, 7));
    ASSERT_TRUE(on.MoveTo(b, 1.4f, 7));
    on.crowd.setStopped(a, true);
    on.crowd.setStopped(b, true);
    on.Run(2);
    const dtCrowdAgent* agA = on.crowd.getAgent(a);
    const dtCrowdAgent* agB = on.crowd.getAgent(b);
    EXPECT_EQ(0.0f, agA->desiredSpeed);
    EXPECT_GT(std::fabs(agB->npos[0] - agA->npos[0]), 0.4f + 0.1f);
}

// Separation may not push an agent beyond its desired speed, nor slow it
// below: the sum is cut back to exactly that length.
TEST(Crowd, SeparationKeepsTheDesiredSpeed)
{
    CrowdOn on(HoledFloor());
    ASSERT_TRUE(on.ok);
    const int a = on.Add(0.5f, 1.0f, AgentParams(0.3f, 2.0f, DT_CROWD_OBSTACLE_AVOIDANCE));
    // The same x as the first agent, so the push points straight along z and leaves the heading to
    // the target alone.
    on.Add(0.5f, 1.4f, AgentParams(0.3f, 2.0f, 0));
    ASSERT_TRUE(on.MoveTo(a, 2.5f, 1.0f));
    // The steps of an update are called by hand, as one job over all agents, and end after
    // steering, so dvel is read as steering left it. The first batch has to come before, since it
    // finds the neighbours and corners that steering works from.
    ASSERT_TRUE(on.crowd.beginUpdate(kDt, nullptr));
    const int n = on.crowd.getActiveAgentCount();
    on.crowd.batchNeighboursAndCorners(0, n, on.crowd.getJobQuery(0));
    on.crowd.triggerOffMeshLinks();
    on.crowd.snapshotPositions();
    on.crowd.batchSteering(0, n, kDt);
    const dtCrowdAgent* ag = on.crowd.getAgent(a);
    ASSERT_EQ(2.0f, ag->desiredSpeed);
    // Heading +x at 2, pushed towards -z by the neighbour 0.4 away.
    const float push = (1.0f - (0.4f / 0.75f) * (0.4f / 0.75f)) * 0.7f;
    // The push is (1 - 0.284) * 0.7 = 0.501 and the summed length 2.062; scaled back to 2, the
    // velocity is about (1.940, -0.486).
    const float len = std::sqrt(4.0f + push * push);
    EXPECT_NEAR(2.0f * 2.0f / len, ag->dvel[0], 1e-5f);
    EXPECT_NEAR(-push * 2.0f / len, ag->dvel[2], 1e-5f);
    EXPECT_NEAR(2.0f, std::sqrt(dtVdot(ag->dvel, ag->dvel)), 1e-5f);
}

// The agents walk from the first floor to the second over the link.
TEST(Crowd, LinksAreTakenOneAtATime)
{
    CrowdOn on(LinkedFloors());
    ASSERT_TRUE(on.ok);
    const dtCrowdAgentParams p = AgentParams(0.2f, 2.0f, DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK);
    const int a = on.Add(3.0f, 2.0f, p), b = on.Add(3.0f, 1.4f, p);
    ASSERT_TRUE(on.MoveTo(a, 6.5f, 2));
    ASSERT_TRUE(on.MoveTo(b, 6.5f, 2));
    const dtCrowdAgent* agA = on.crowd.getAgent(a);
    const dtCrowdAgent* agB = on.crowd.getAgent(b);
    int frame = 0;
    // Which agent gets there first is left open; the roles are assigned from the states
    // afterwards.
    while (frame < 60 && agA->state != DT_CROWDAGENT_STATE_OFFMESH && agB->state != DT_CROWDAGENT_STATE_OFFMESH)
        on.crowd.update(kDt, nullptr), ++frame;
    ASSERT_TRUE(agA->state == DT_CROWDAGENT_STATE_OFFMESH || agB->state == DT_CROWDAGENT_STATE_OFFMESH);
    const dtCrowdAgent* first = agA->state == DT_CROWDAGENT_STATE_OFFMESH ? agA : agB;
    const dtCrowdAgent* second = first == agA ? agB : agA;
    const int firstIdx = first == agA ? a : b, secondIdx = first == agA ? b : a;
    EXPECT_TRUE(on.crowd.isOffMeshConnectionOccupied(on.crowd.getAnimation(firstIdx)->polyRef));

    // A new request while on the link keeps it there.
    ASSERT_TRUE(on.MoveTo(firstIdx, 7, 3));
    // No update has run since the request, so this checks that the request itself leaves the state
    // alone.
    EXPECT_EQ(DT_CROWDAGENT_STATE_OFFMESH, first->state);

    bool waited = false;
    for (int i = 0; i < 60 && first->state == DT_CROWDAGENT_STATE_OFFMESH; ++i)
    {
        on.crowd.update(kDt, nullptr);
        waited = waited || second->state == DT_CROWDAGENT_STATE_WAITING_OFFMESH;
        // This also covers the step in which the first agent gets off: the second may not get on
        // within that same update.
        EXPECT_NE(DT_CROWDAGENT_STATE_OFFMESH, second->state) << "the link is taken";
    }
    EXPECT_TRUE(waited);
    EXPECT_EQ(DT_CROWDAGENT_STATE_WALKING, first->state);
    // The second floor begins at x 5, its first column being left out, so a larger x means the
    // agent is across.
    EXPECT_GT(first->npos[0], 5.0f);
    on.Run(60);
    EXPECT_GT(second->npos[0], 5.0f) << "the second followed once the link was free";
    (void)secondIdx;
}

TEST(Crowd, WithoutAutoTraverseTheAgentStaysOnTheLink)
{
    CrowdOn on(LinkedFloors());
    ASSERT_TRUE(on.ok);
    const int a = on.Add(3.0f, 2.0f, AgentParams(0.2f, 2.0f, 0));
    ASSERT_TRUE(on.MoveTo(a, 6.5f, 2));
    const dtCrowdAgent* ag = on.crowd.getAgent(a);
    // Two seconds are plenty for the half unit from x 3 to the link's start at 3.5.
    for (int i = 0; i < 60 && ag->state != DT_CROWDAGENT_STATE_OFFMESH; ++i)
        on.crowd.update(kDt, nullptr);
    ASSERT_EQ(DT_CROWDAGENT_STATE_OFFMESH, ag->state);
    const float held[3] = {ag->npos[0], ag->npos[1], ag->npos[2]};
    on.Run(30);
    EXPECT_EQ(DT_CROWDAGENT_STATE_OFFMESH, ag->state);
    EXPECT_EQ(held[0], ag->npos[0]);
    EXPECT_EQ(held[2], ag->npos[2]);
    // Takes effect at once, with no update in between: the agent is put on the link's end, x 5.5,
    // and walks again.
    on.crowd.completeOffMeshLink(a);
    EXPECT_EQ(DT_CROWDAGENT_STATE_WALKING, ag->state);
    EXPECT_EQ(5.5f, ag->npos[0]);
}

TEST(Crowd, ALinkWithoutLengthCompletesAtItsEnd)
{
    // Ends one above the other: no xz length to travel.
    NavMeshPtr mesh = MakeMesh(NavParams(4, 4, 8, 64), 8);
    NavMeshTileWriter low = TileAt(0, 0, 4.0f), high = TileAt(0, 0, 4.0f, 3.0f);
    low.AddQuadGrid(4, 4, 0.0f, [](int, int) { return false; });
    // Both tiles lie in cell (0, 0); the layer tells them apart.
    high.layer = 1;
    high.AddQuadGrid(4, 4, 3.0f, [](int, int) { return false; });
    NavMeshTileWriter::Connection up;
    up.start = {2, 0, 2};
    up.end = {2, 3, 2};
    up.bidirectional = false;
    up.side = 3; // lands in the other tile of this cell
    low.connections.push_back(up);
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, high.Build()));
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, low.Build()));
    CrowdOn on(std::move(mesh));
    ASSERT_TRUE(on.ok);
    const int a = on.Add(1.0f, 2.0f, AgentParams(0.2f, 2.0f, DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK));
    // Searched by hand because MoveTo looks round y 0 with a reach of 1 and would miss the floor
    // at 3. A reach of 0.5 round y 3 in turn keeps the lower floor out.
    const float target[3] = {3.5f, 3, 2.5f}, ext[3] = {0.5f, 0.5f, 0.5f};
    dtPolyRef ref = 0;
    float nearest[3];
    on.crowd.getNavMeshQuery()->findNearestPoly(target, ext, on.crowd.getFilter(a), &ref, nearest);
    ASSERT_TRUE(on.crowd.requestMoveTarget(a, ref, nearest));
    const dtCrowdAgent* ag = on.crowd.getAgent(a);
    bool crossed = false;
    for (int i = 0; i < 90 && !crossed; ++i)
    {
        on.crowd.update(kDt, nullptr);
        // Progress divided by a length of zero would show up here as a position that is not
        // finite, in the very step it happens.
        ASSERT_TRUE(dtVisfinite(ag->npos)) << i;
        // Standing at height 3 is not enough: the agent must also have left the link.
        crossed = ag->npos[1] == 3.0f && ag->state != DT_CROWDAGENT_STATE_OFFMESH;
    }
    EXPECT_TRUE(crossed);
}
}
