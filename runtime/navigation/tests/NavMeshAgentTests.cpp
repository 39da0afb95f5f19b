// The agent component, the navigation manager and the scene settings on the
// holed floor: defaults and scaled parameters, walking through the manager's
// step, stop and resume, the messages without a mesh, path sampling, and how
// the crowd follows the scene's mesh.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavMeshAsset.h"
#include "runtime/navigation/NavMeshManager.h"
#include "runtime/navigation/NavMeshSettings.h"
#include "runtime/navigation/NavigationModule.h"
#include "runtime/navigation/core/Crowd.h"
#include "runtime/navigation/tests/NavMeshSceneFixture.h"
#include "runtime/navigation/tests/NavMeshTestMeshes.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/lod/LODGroupBounds.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/tests/ObjectTestClasses.h"
#include "runtime/scene/time/TimeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The holed floor of the crowd tests (8 x 8, hole x 3..5, z 3..5) as a set.
std::string HoledFloorSet()
{
    NavMeshSetWriter set;
    set.tileWidth = set.tileHeight = 4.0f;
    set.maxTiles = 4;
    set.maxPolys = 64;
    for (int ty = 0; ty < 2; ++ty)
        for (int tx = 0; tx < 2; ++tx)
        {
            NavMeshTileWriter tile = TileAt(tx, ty, 4.0f);
            // The hole is split over the four tiles. Along x, its 3..4 half is column 3 of the
            // left tiles and its 4..5 half is column 0 of the right ones; rows work the same way.
            const int hc = tx == 0 ? 3 : 0, hr = ty == 0 ? 3 : 0;
            tile.AddQuadGrid(4, 4, 0.0f, [&](int c, int r) { return c == hc && r == hr; });
            // The reference packs salt 1 from bit 8 up, the tile index from bit 6 and the polygon
            // index in the low six bits, enough for 64. Tile (1, 1) has index 3, which gives 256 +
            // 192 = 448.
            set.records.push_back({(1u << 8) | (uint32_t)((ty * 2 + tx) << 6), tile.Build()});
        }
    return set.Build();
}

// Two floors that only a one-way link from (3.5, 0, 2) to (5.5, 0, 2) joins.
std::string LinkedFloorsSet()
{
    NavMeshSetWriter set;
    set.tileWidth = set.tileHeight = 4.0f;
    set.maxTiles = 4;
    set.maxPolys = 64;
    NavMeshTileWriter left = TileAt(0, 0, 4.0f), right = TileAt(1, 0, 4.0f);
    left.AddQuadGrid(4, 4, 0.0f, [](int, int) { return false; });
    NavMeshTileWriter::Connection link;
    link.start = {3.5f, 0, 2};
    link.end = {5.5f, 0, 2};
    // Side 0 is the +x direction, from the left tile to the right one. The connection is stored in
    // the tile that holds its start.
    link.side = 0;
    link.bidirectional = false;
    link.userId = 77;
    left.connections.push_back(link);
    // Dropping column 0 starts the right floor at x = 5. That leaves a gap from 4 to 5, so the
    // tiles do not join along their border and only the link crosses.
    right.AddQuadGrid(4, 4, 0.0f, [](int c, int) { return c == 0; });
    set.records.push_back({(1u << 8), left.Build()});
    set.records.push_back({(1u << 8) | (1u << 6), right.Build()});
    return set.Build();
}

using NavMeshAgentTest = NavMeshSceneFixture;

TEST_F(NavMeshAgentTest, DefaultsAndTheCrowdParametersTheyGive)
{
    // The mesh has to be loaded before the agent is made, so that the agent finds a crowd to join.
    LoadScene(NewAsset(HoledFloorSet()));
    NavMeshAgent* agent = NewAgent(1, 1);
    EXPECT_EQ(0.5f, agent->GetRadius());
    EXPECT_EQ(2.0f, agent->GetHeight());
    EXPECT_EQ(3.5f, agent->GetSpeed());
    EXPECT_EQ(120.0f, agent->GetAngularSpeed());
    EXPECT_EQ(8.0f, agent->GetAcceleration());
    EXPECT_EQ(50, agent->GetAvoidancePriority());
    EXPECT_EQ(4, agent->GetObstacleAvoidanceType());
    EXPECT_TRUE(agent->GetAutoTraverseOffMeshLink() && agent->GetAutoBraking() && agent->GetAutoRepath());
    ASSERT_TRUE(agent->InCrowd());
    const dtCrowdAgent* crowdAgent = Crowd()->getAgent(agent->GetCrowdHandle());
    EXPECT_EQ(0.5f, crowdAgent->params.radius);
    // The crowd's priority is one lower than the component's: 50 becomes 49.
    EXPECT_EQ(49, crowdAgent->params.priority);
    // The comparison covers the whole flag word, so auto repath, though on, must not add a bit
    // here.
    EXPECT_EQ(DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK | DT_CROWD_AUTO_BRAKING,
              crowdAgent->params.updateFlags);

    // No frame runs between the change and the check: a new scale reaches the crowd's parameters
    // at once, through the same agent pointer.
    TransformOf(agent)->SetLocalScale(Vector3f(2, 1, 1));
    EXPECT_EQ(1.0f, crowdAgent->params.radius) << "scale 2 in x doubles the radius";

    // A stored type beyond the five avoidance sets is brought back to the last.
    agent->SetObstacleAvoidanceType(7);
    EXPECT_EQ(4, agent->GetObstacleAvoidanceType());
    EXPECT_EQ(4, crowdAgent->params.obstacleAvoidanceType);
    // Below the range the type becomes 0, which also switches the avoidance flag off.
    agent->SetObstacleAvoidanceType(-3);
    EXPECT_EQ(0, crowdAgent->params.obstacleAvoidanceType);
    EXPECT_EQ(0, crowdAgent->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE);
}

TEST_F(NavMeshAgentTest, SizeFromSiblingBoundsAndWithout)
{
    LODServices& lod = GetLODServices();
    // The bounds callback is shared by the whole process, so it is put back at the end. Only
    // EXPECT checks stand in between; they do not leave the test early and skip that step.
    const auto saved = lod.CalculateObjectLocalAABB;
    lod.CalculateObjectLocalAABB = nullptr;
    NavMeshAgent* agent = NewAgent(1, 1);
    agent->SetRadius(3);
    // Without a callback there are no bounds, and the reset falls back to the defaults, replacing
    // the radius of 3 set just before.
    agent->ResetFromSiblings();
    EXPECT_EQ(0.5f, agent->GetRadius());
    EXPECT_EQ(2.0f, agent->GetHeight());
    EXPECT_EQ(0.0f, agent->GetBaseOffset());
    lod.CalculateObjectLocalAABB = [](Qorta::GameObject&, AABB& bounds) {
        bounds = AABB(Vector3f(0.1f, 0.5f, 0.0f), Vector3f(0.3f, 0.5f, 0.6f));
        return true;
    };
    // The expected sizes follow from adding the two vectors: (0.4, 1.0, 0.6). The radius is the
    // larger of x and z, 0.6; the base offset is y, 1.0; the height is twice that, 2.0.
    agent->ResetFromSiblings();
    EXPECT_FLOAT_EQ(0.6f, agent->GetRadius());
    EXPECT_FLOAT_EQ(2.0f, agent->GetHeight());
    EXPECT_FLOAT_EQ(1.0f, agent->GetBaseOffset());
    lod.CalculateObjectLocalAABB = saved;
}

TEST_F(NavMeshAgentTest, WalksItsTransformAndItsOwnWriteBackIsNoTeleport)
{
    LoadScene(NewAsset(HoledFloorSet()));
    NavMeshAgent* agent = NewAgent(1, 1);
    // The hole begins at x = 3, so the way from (1, 1) to (1, 7) is a straight line along +z. That
    // is why the yaw below can be expected to be 0.
    ASSERT_TRUE(agent->SetDestination(Vector3f(1, 0, 7)));
    for (int i = 0; i < 30; ++i)
        Frame();
    const Vector3f at = TransformOf(agent)->WorldPosition();
    EXPECT_GT(at.z, 2.0f);
    const dtCrowdAgent* crowdAgent = Crowd()->getAgent(agent->GetCrowdHandle());
    // The comparison is exact: the transform receives the crowd's own position.
    EXPECT_EQ(at.z, crowdAgent->npos[2]);
    EXPECT_GE(crowdAgent->remainingDistance, 0.0f) << "a teleport would have cleared it";
    EXPECT_EQ(DT_CROWDAGENT_STATE_WALKING, crowdAgent->state);
    EXPECT_TRUE(agent->HasPath());
    EXPECT_NEAR(0.0f, EulerAnglesOfQuaternion(TransformOf(agent)->WorldRotation()).y, 1e-3f) << "heading +z";

    // A move by anyone else is one.
    TransformOf(agent)->SetWorldPosition(Vector3f(6, 0, 1));
    EXPECT_EQ(6.0f, crowdAgent->npos[0]);
    // -1 marks a remaining distance that is not known. The teleport sets it at once, without a
    // frame in between.
    EXPECT_EQ(-1.0f, crowdAgent->remainingDistance);
}

TEST_F(NavMeshAgentTest, StopThenResumeTurnsPositionUpdatesBackOn)
{
    LoadScene(NewAsset(HoledFloorSet()));
    NavMeshAgent* agent = NewAgent(1, 1);
    ASSERT_TRUE(agent->SetDestination(Vector3f(1, 0, 7)));
    Frame();
    // Position updates are already off when the agent stops. Resume must still turn them on, which
    // the test checks through the getter and then through movement.
    agent->SetUpdatePosition(false);
    agent->Stop(true);
    EXPECT_TRUE(agent->GetStateBits() & NavMeshAgent::kPositionSuspended);
    // The position is taken after the stop, so the next frame may not add anything to it.
    const Vector3f held = TransformOf(agent)->WorldPosition();
    Frame();
    EXPECT_EQ(held.z, TransformOf(agent)->WorldPosition().z);
    agent->Resume();
    EXPECT_TRUE(agent->GetUpdatePosition());
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_GT(TransformOf(agent)->WorldPosition().z, held.z);
}

TEST_F(NavMeshAgentTest, EveryOperationWithoutAMeshNamesItself)
{
    // No scene is loaded in this test, so the agent never joins a crowd. It is declared outside
    // the block so that the first capture holds only the messages of its creation.
    NavMeshAgent* agent;
    {
        LogCapture log;
        agent = NewAgent(1, 1);
        ASSERT_FALSE(log.Lines().empty());
        // Only the first line of the message is compared; whatever follows the line break is left
        // out.
        EXPECT_EQ("Failed to create agent because there is no valid NavMesh",
                  log.Lines()[0].text.substr(0, log.Lines()[0].text.find('\n')));
    }
    NavMeshHit hit;
    NavMeshPath path;
    struct Case
    {
        const char* name;
        std::function<void()> call;
    };
    // Each entry checks the fallback result of its call, such as INFINITY for the remaining
    // distance, and gives the name the message must use. That name can differ from the method's:
    // FindClosestEdge reports itself as "DistanceToEdge".
    const Case cases[] = {
        {"SetDestination", [&] { EXPECT_FALSE(agent->SetDestination(Vector3f(1, 0, 1))); }},
        {"GetRemainingDistance", [&] { EXPECT_EQ(INFINITY, agent->GetRemainingDistance()); }},
        {"CalculatePolygonPath", [&] { EXPECT_EQ(0, agent->CalculatePolygonPath(Vector3f(1, 0, 1), path)); }},
        {"SetPath", [&] { EXPECT_FALSE(agent->SetPath(path)); }},
        {"ResetPath", [&] { agent->ResetPath(); }},
        {"DistanceToEdge", [&] { EXPECT_FALSE(agent->FindClosestEdge(hit)); }},
        {"Raycast", [&] { EXPECT_FALSE(agent->Raycast(Vector3f(1, 0, 1), hit)); }},
        {"SamplePathPosition", [&] { EXPECT_FALSE(agent->SamplePathPosition(~0u, 1, hit)); }},
        {"Stop", [&] { agent->Stop(false); }},
        {"Resume", [&] { agent->Resume(); }},
        {"CompleteOffMeshLink", [&] { agent->CompleteOffMeshLink(); }},
        {"SetLayerCost", [&] { agent->SetLayerCost(0, 1); }},
        {"GetLayerCost", [&] { EXPECT_EQ(0.0f, agent->GetLayerCost(0)); }},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case makes the count below mean one message per call, with
        // nothing carried over from the case before.
        LogCapture log;
        c.call();
        ASSERT_EQ(1u, log.Lines().size()) << c.name;
        EXPECT_EQ(std::string("\"") + c.name + "\" can only be called on an active agent that has been placed on a NavMesh.",
                  log.Lines()[0].text.substr(0, log.Lines()[0].text.find('\n')));
    }
    // These two queries have plain answers without a mesh, so they stand outside the table and no
    // message is expected of them here.
    EXPECT_EQ(kPathInvalid, agent->GetPathStatus());
    EXPECT_FALSE(agent->HasPath());
}

TEST_F(NavMeshAgentTest, SamplePathPositionOffItsOwnPolygonHitsAtTheAgent)
{
    LoadScene(NewAsset(HoledFloorSet()));
    NavMeshAgent* agent = NewAgent(1, 1);
    ASSERT_TRUE(agent->SetDestination(Vector3f(1, 0, 7)));
    // The path is only requested by SetDestination; a frame has to run before there is one to
    // sample.
    Frame();
    NavMeshHit hit;
    // A mask of 0 admits no polygon, not even the one under the agent. The walk ends before it
    // starts: true for a hit, distance 0, at the corridor's position.
    EXPECT_TRUE(agent->SamplePathPosition(0u, 5.0f, hit));
    EXPECT_EQ(1, hit.hit);
    EXPECT_EQ(0.0f, hit.distance);
    const float* pos = Crowd()->getAgent(agent->GetCrowdHandle())->corridor.getPos();
    EXPECT_EQ(pos[0], hit.position.x);
    EXPECT_EQ(pos[2], hit.position.z);
    // With all areas allowed nothing blocks the first half unit, so the result is false and the
    // distance is the full length asked for.
    EXPECT_FALSE(agent->SamplePathPosition(~0u, 0.5f, hit)) << "a clear stretch";
    EXPECT_FLOAT_EQ(0.5f, hit.distance);
    {
        LogCapture log;
        // -1 becomes the largest unsigned value, far past the last layer, and has to be reported
        // instead of used as an index.
        agent->SetLayerCost((unsigned int)-1, 2);
        ASSERT_EQ(1u, log.Lines().size());
        EXPECT_EQ(0u, log.Lines()[0].text.find("Index out of bounds"));
    }
}

TEST_F(NavMeshAgentTest, TheCrowdFollowsTheScenesMesh)
{
    NavMeshManager* manager = NavMeshManagerInstance();
    {
        // The capture takes in the message about the missing mesh that this agent's creation logs.
        LogCapture quiet;
        NavMeshAgent* early = NewAgent(1, 1);
        manager->Update();
        EXPECT_FALSE(early->InCrowd()) << "no mesh: nothing runs";
    }
    NavMesh* asset = NewAsset(HoledFloorSet());
    LoadScene(asset);
    ASSERT_NE(nullptr, Crowd());
    NavMeshAgent* agent = NewAgent(1, 1);
    // The early agent counts too: the manager keeps agents that have no crowd yet, so that they
    // can join one later.
    EXPECT_EQ(2, manager->GetAgentCount());
    EXPECT_TRUE(agent->InCrowd());

    // The avoidance sets 1 to 4.
    const uint8_t sets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i)
    {
        const dtObstacleAvoidanceParams* p = Crowd()->getObstacleAvoidanceParams(i + 1);
        EXPECT_EQ(sets[i][0], p->adaptiveDivs) << i;
        EXPECT_EQ(sets[i][1], p->adaptiveRings) << i;
        EXPECT_EQ(sets[i][2], p->adaptiveDepth) << i;
        EXPECT_EQ(0.7f, p->velBias);
    }

    // A paused frame moves nobody.
    ASSERT_TRUE(agent->SetDestination(Vector3f(1, 0, 7)));
    Frame();
    const Vector3f at = TransformOf(agent)->WorldPosition();
    m_Time->SetTimeScale(0.0f);
    Frame();
    // This confirms that the frame really had no time step. Otherwise the position check below
    // could pass or fail for another reason.
    ASSERT_EQ(0.0f, m_Time->GetDeltaTime());
    m_Time->SetTimeScale(1.0f);
    EXPECT_EQ(at.z, TransformOf(agent)->WorldPosition().z);

    NavMesh* other = NewAsset(HoledFloorSet());
    other->Create();
    // Freeing a mesh that the crowd does not run on must leave the crowd and its agents as they
    // are.
    other->Destroy();
    EXPECT_TRUE(agent->InCrowd()) << "another asset";
    // This is the crowd's own mesh, so the crowd has to go with it, and the agent drops out
    // instead of keeping a handle into it.
    asset->Destroy();
    EXPECT_EQ(nullptr, Crowd());
    EXPECT_FALSE(agent->InCrowd());

    asset->Create();
    // The agent is not made again: loading the scene puts the existing one into the new crowd. The
    // frame that follows shows that it can be given a path there.
    LoadScene(asset);
    EXPECT_TRUE(agent->InCrowd()) << "the agents join the new crowd";
    ASSERT_TRUE(agent->SetDestination(Vector3f(1, 0, 7)));
    Frame();

    // Another scene's mesh while the first asset lives on: the crowd moves
    // over, and freeing the first mesh afterwards leaves it alone.
    NavMesh* next = NewAsset(HoledFloorSet());
    LoadScene(next);
    ASSERT_TRUE(agent->InCrowd());
    EXPECT_EQ(next->GetInternalNavMesh(), Crowd()->getNavMesh());
    // The crowd now runs on the second mesh, so freeing the first must not unload it. The walk
    // afterwards shows that the agent's path lives on the new mesh.
    asset->Destroy();
    EXPECT_TRUE(agent->InCrowd());
    ASSERT_TRUE(agent->SetDestination(Vector3f(7, 0, 7)));
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_FALSE(agent->IsPathStale());
    EXPECT_EQ(kPathComplete, agent->GetPathStatus());
    LoadScene(nullptr);
    EXPECT_EQ(nullptr, Crowd()) << "a scene without a mesh unloads the crowd";
    EXPECT_FALSE(agent->InCrowd());
}

TEST_F(NavMeshAgentTest, LinkDataAndActivation)
{
    LoadScene(NewAsset(LinkedFloorsSet()));
    NavMeshAgent* agent = NewAgent(0.5f, 2);
    ASSERT_TRUE(agent->InCrowd());
    EXPECT_EQ(0, agent->GetNextOffMeshLinkData().valid) << "no path yet";
    ASSERT_TRUE(agent->SetDestination(Vector3f(7, 0, 2)));
    Frame();
    // One frame is enough for the path but not for the three units from x = 0.5 to the link's
    // start at 3.5. The link is therefore the next one and not yet the current one.
    ASSERT_FALSE(agent->IsOnOffMeshLink());
    const OffMeshLinkData next = agent->GetNextOffMeshLinkData();
    EXPECT_EQ(1, next.valid);
    EXPECT_EQ(1, next.activated);
    EXPECT_EQ(77, next.userId);
    EXPECT_EQ(3.5f, next.startPos.x);
    EXPECT_EQ(5.5f, next.endPos.x);
    EXPECT_EQ(0, agent->GetCurrentOffMeshLinkData().valid);
    // The frame limit ends the loop if the agent never reaches the link, and the assertion after
    // it then fails.
    for (int i = 0; i < 60 && !agent->IsOnOffMeshLink(); ++i)
        Frame();
    ASSERT_TRUE(agent->IsOnOffMeshLink());
    EXPECT_EQ(1, agent->GetCurrentOffMeshLinkData().valid);
    // The link is switched off and on again with no frame in between, so the agent's crossing is
    // not disturbed.
    agent->ActivateCurrentOffMeshLink(false);
    EXPECT_EQ(0, agent->GetCurrentOffMeshLinkData().activated);
    agent->ActivateCurrentOffMeshLink(true);
    EXPECT_EQ(1, agent->GetCurrentOffMeshLinkData().activated);
    // Nothing calls CompleteOffMeshLink: auto traverse, on by default, carries the agent over. An
    // x above 5 means it is past the gap, on the right floor.
    for (int i = 0; i < 60 && agent->IsOnOffMeshLink(); ++i)
        Frame();
    EXPECT_GT(TransformOf(agent)->WorldPosition().x, 5.0f);
}

TEST_F(NavMeshAgentTest, ADestinationInTheSamePolygonAdjustsUnlessThePathIsStale)
{
    LoadScene(NewAsset(HoledFloorSet()));
    NavMeshAgent* agent = NewAgent(1, 1);
    // The cells are one unit wide, so (1.3, 7.3), (1.6, 7.6) and (1.4, 7.4) all lie in the square
    // x 1..2, z 7..8 and share one polygon.
    ASSERT_TRUE(agent->SetDestination(Vector3f(1.3f, 0, 7.3f)));
    ASSERT_EQ(1, Crowd()->getMoveRequestCount());
    EXPECT_EQ(DT_MOVEREQUEST_REQUESTING, Crowd()->getMoveRequests()[0].state);
    Frame();
    // The first request has to be finished before the next call, or there would be no path whose
    // end could be adjusted.
    ASSERT_EQ(0, Crowd()->getMoveRequestCount()) << "the path arrived";
    ASSERT_TRUE(agent->SetDestination(Vector3f(1.6f, 0, 7.6f)));
    ASSERT_EQ(1, Crowd()->getMoveRequestCount());
    // The target stays in the path's last polygon, so only the end point moves and no new search
    // is asked for.
    EXPECT_EQ(DT_MOVEREQUEST_ADJUSTING_TARGET, Crowd()->getMoveRequests()[0].state);
    Frame();
    EXPECT_EQ(1.6f, agent->GetPathEndPosition().x);
    // A mask change leaves the long corridor stale: the same polygon asks for a new path.
    agent->SetWalkableMask(0x7fffffffu);
    // The stale state is the only thing that differs from the adjusting case above, so it must
    // hold before the last destination is set.
    ASSERT_TRUE(agent->IsPathStale());
    ASSERT_TRUE(agent->SetDestination(Vector3f(1.4f, 0, 7.4f)));
    EXPECT_EQ(DT_MOVEREQUEST_REQUESTING, Crowd()->getMoveRequests()[0].state);
}
}
