// Carving obstacles, crowd obstacles and off-mesh link components in a scene:
// which tiles a change touches, the baked tile coming back, paths round a
// carved hole, the obstacle's change tracking, agents keeping their link
// across a carve, and the link component's life.
#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavMeshCarving.h"
#include "runtime/navigation/NavMeshObstacle.h"
#include "runtime/navigation/OffMeshLink.h"
#include "runtime/navigation/core/Crowd.h"
#include "runtime/navigation/core/NavMeshQuery.h"
#include "runtime/navigation/tests/NavMeshSceneFixture.h"
#include "runtime/navigation/tests/NavMeshTestMeshes.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/scene/lod/LODGroupBounds.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/transfer/BinaryReadTransfer.h"
#include "runtime/scene/transfer/BinaryWriteTransfer.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/transfer/MemoryCacheReader.h"
#include "runtime/transfer/MemoryCacheWriter.h"
#include "testing/StoredFieldBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Two 4 x 4 tiles of unit quads over x 8..16, z 8..12 at y 0, clear of the
// world origin (a new obstacle's first dirty box).
std::string CarvingFloorSet()
{
    NavMeshSetWriter set;
    set.tileWidth = set.tileHeight = 4.0f;
    set.maxTiles = 4;
    set.maxPolys = 256;
    for (int i = 0; i < 2; ++i)
    {
        NavMeshTileWriter tile = TileAt(2 + i, 2, 4.0f);
        tile.AddQuadGrid(4, 4, 0.0f, [](int, int) { return false; });
        // The record's reference is built by hand: 256 polygons take the low 8 bits and 4 tiles
        // the next 2, so the tile index starts at bit 8 and the salt, 1, at bit 10.
        set.records.push_back({(1u << 10) | ((uint32_t)i << 8), tile.Build()});
    }
    return set.Build();
}

// Two floors, x 0..4 and x 5..8 (z 0..4), that only a link can join; the left
// one carries a one-way baked connection from (3.5, 0, 2) to (5.5, 0, 2)
// when asked for.
std::string SplitFloorsSet(bool bakedConnection)
{
    NavMeshSetWriter set;
    set.tileWidth = set.tileHeight = 4.0f;
    set.maxTiles = 4;
    set.maxPolys = 256;
    NavMeshTileWriter left = TileAt(0, 0, 4.0f), right = TileAt(1, 0, 4.0f);
    left.AddQuadGrid(4, 4, 0.0f, [](int, int) { return false; });
    // The callback leaves out the first column of quads, x 4..5. That is the gap between the
    // floors.
    right.AddQuadGrid(4, 4, 0.0f, [](int c, int) { return c == 0; });
    if (bakedConnection)
    {
        NavMeshTileWriter::Connection link;
        link.start = {3.5f, 0, 2};
        link.end = {5.5f, 0, 2};
        link.side = 0;
        link.bidirectional = false;
        left.connections.push_back(link);
    }
    set.records.push_back({(1u << 10), left.Build()});
    set.records.push_back({(1u << 10) | (1u << 8), right.Build()});
    return set.Build();
}

// A tile's stored bytes without the link area and the polygons' first-link
// words, which the mesh rewrites whenever a neighbour comes or goes.
std::string TileBytes(const dtMeshTile* tile)
{
    if (tile == nullptr || tile->data == nullptr || tile->header == nullptr)
        return std::string();
    // The zeroing below works on a copy, so comparing tiles never disturbs the live mesh.
    std::string bytes(reinterpret_cast<const char*>(tile->data), (size_t)tile->dataSize);
    // The links lie inside the tile's own data block, so the difference of the two pointers is
    // their offset in the copy.
    const size_t links = (size_t)(reinterpret_cast<const uint8_t*>(tile->links) - tile->data);
    std::memset(&bytes[links], 0, sizeof(dtLink) * (size_t)tile->header->maxLinkCount);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        const size_t at = (size_t)(reinterpret_cast<const uint8_t*>(&tile->polys[i].firstLink) - tile->data);
        std::memset(&bytes[at], 0, sizeof(uint32_t));
    }
    return bytes;
}

class NavMeshObstacleTest : public NavMeshSceneFixture
{
protected:
    // Without the bounds service an obstacle's carving box comes from its radius and height, which
    // the numbers in these tests rely on. The service is shared by the whole program, so TearDown
    // puts the old pointer back.
    void SetUp() override
    {
        NavMeshSceneFixture::SetUp();
        m_SavedBounds = GetLODServices().CalculateObjectLocalAABB;
        GetLODServices().CalculateObjectLocalAABB = nullptr;
    }
    void TearDown() override
    {
        GetLODServices().CalculateObjectLocalAABB = m_SavedBounds;
        NavMeshSceneFixture::TearDown();
    }

    // The bytes have to be taken straight after loading, before any obstacle exists. IsBaked
    // compares with them later, slot 0 being the left tile and slot 1 the right.
    NavMesh* LoadCarvingFloor()
    {
        m_Asset = NewAsset(CarvingFloorSet());
        LoadScene(m_Asset);
        m_Baked[0] = TileBytes(Mesh()->getTile(0));
        m_Baked[1] = TileBytes(Mesh()->getTile(1));
        return m_Asset;
    }

    dtNavMesh* Mesh() { return m_Asset->GetInternalNavMesh(); }
    bool IsBaked(int slot) { return TileBytes(Mesh()->getTile(slot)) == m_Baked[slot]; }

    static Qorta::GameObject* NewObjectAt(const char* name, const Vector3f& position)
    {
        Qorta::GameObject* object = NewGameObjectWithComponents(name, "Transform", nullptr);
        object->FindTransformComponent()->SetLocalPosition(position);
        return object;
    }

    // With its default size and no scale the obstacle's box reaches 0.5 to each side in x and z.
    // The default threshold of 0 makes any change count, so tests about small moves pass their
    // own.
    NavMeshObstacle* NewObstacle(const Vector3f& position, bool carve, float threshold = 0.0f)
    {
        Qorta::GameObject* object = NewObjectAt("obstacle", position);
        EngineString error;
        auto* obstacle =
            static_cast<NavMeshObstacle*>(AddComponentByClassID(*object, NavMeshObstacle::kClassID, nullptr, &error));
        obstacle->SetMoveThreshold(threshold);
        obstacle->SetCarving(carve);
        return obstacle;
    }

    OffMeshLink* NewLink(Transform* start, Transform* end)
    {
        Qorta::GameObject* object = NewObjectAt("link", Vector3f(0, 0, 0));
        EngineString error;
        auto* link = static_cast<OffMeshLink*>(AddComponentByClassID(*object, OffMeshLink::kClassID, nullptr, &error));
        link->SetStartTransform(PPtr<Transform>(start));
        link->SetEndTransform(PPtr<Transform>(end));
        // Builds the link at once, so that a test can read its reference without running a frame.
        // With a missing end there is nothing to build and the reference stays 0.
        link->UpdatePositions();
        return link;
    }

    static Transform* TransformOf(Qorta::Component* component) { return component->GetGameObject().FindTransformComponent(); }
    NavMeshCarving* Carving() { return NavMeshManagerInstance()->GetCarving(); }

    NavMesh* m_Asset = nullptr;
    std::string m_Baked[2];
    bool (*m_SavedBounds)(Qorta::GameObject&, AABB&) = nullptr;
};

TEST_F(NavMeshObstacleTest, OnlyTilesAChangeReallyOverlapsAreRebuilt)
{
    LoadCarvingFloor();
    // The right tile's box ends at x 16 + 0.5 (the agent radius): a box from
    // 16.5 only touches it.
    NavMeshObstacle* touching = NewObstacle(Vector3f(17.0f, 0, 10), true);
    EXPECT_FALSE(Carving()->Update()) << "touching is no overlap";
    EXPECT_TRUE(IsBaked(0) && IsBaked(1));
    // The box is used up although no tile was rebuilt; kept, it would be tested again on each
    // update.
    EXPECT_EQ(0, Carving()->GetDirtyBoundsCount());

    // The box 9.5..10.5 ends short of the right tile's grown box, which starts at 12 - 0.5 = 11.5.
    TransformOf(touching)->SetWorldPosition(Vector3f(10, 0, 10));
    EXPECT_TRUE(Carving()->Update());
    EXPECT_FALSE(IsBaked(0)) << "the hole is cut";
    EXPECT_TRUE(IsBaked(1)) << "the other tile keeps its data";

    // Moved away: the left tile only needs its baked state back.
    TransformOf(touching)->SetWorldPosition(Vector3f(30, 0, 30));
    EXPECT_TRUE(Carving()->Update());
    EXPECT_TRUE(IsBaked(0));
    EXPECT_FALSE(Carving()->Update()) << "nothing changed since";

    // Back in, then taken away: the next frame restores what it covered.
    TransformOf(touching)->SetWorldPosition(Vector3f(12, 0, 10));
    EXPECT_TRUE(Carving()->Update());
    EXPECT_FALSE(IsBaked(0) || IsBaked(1));
    // Disabling takes the obstacle off the list at once, but the holes stay until the next update
    // works through the box it left.
    touching->ChangeEnabled(false);
    EXPECT_EQ(0, Carving()->GetObstacleCount());
    EXPECT_TRUE(Carving()->Update());
    EXPECT_TRUE(IsBaked(0) && IsBaked(1));
}

TEST_F(NavMeshObstacleTest, WithoutAMeshAssetNothingIsCarvedAndDirtyBoxesWait)
{
    LoadScene(nullptr);
    ASSERT_NE(nullptr, Carving()) << "loading no mesh still creates the carving";
    NavMeshObstacle* obstacle = NewObstacle(Vector3f(10, 0, 10), true);
    // The obstacle gets its place in the list before there is any mesh to carve.
    EXPECT_EQ(0, obstacle->GetCarvingIndex());
    obstacle->ChangeEnabled(false);
    // The obstacle is gone, so what waits is the box of its last place. The update returns false
    // and must not throw the box away.
    EXPECT_FALSE(Carving()->Update());
    EXPECT_EQ(1, Carving()->GetDirtyBoundsCount());
    EXPECT_FALSE(Carving()->Update());
    EXPECT_EQ(1, Carving()->GetDirtyBoundsCount()) << "kept until a mesh is there";
}

TEST_F(NavMeshObstacleTest, APathOverACarvedTileGoesRoundTheGrownHole)
{
    NavMesh* asset = LoadCarvingFloor();
    NewObstacle(Vector3f(10, 0, 10), true); // box x, z 9.5..10.5, grown by 0.5: 9..11
    ASSERT_TRUE(Carving()->Update());
    dtQueryFilter filter;
    NavMeshPath path;
    // Both ends lie at z 9.8, inside the hole's range 9..11, so the straight way is blocked. The
    // side at z 9 is 0.8 off and the one at z 11 is 1.2 off, so the path turns at (9, 9) and (11,
    // 9).
    ASSERT_GT(asset->CalculatePolygonPath(path, Vector3f(8.2f, 0, 9.8f), Vector3f(11.8f, 0, 9.8f), filter), 0);
    EXPECT_EQ(kPathComplete, path.status);
    Vector3f corners[16];
    const int n = asset->CalculatePathCorners(corners, 16, path);
    ASSERT_EQ(4, n);
    const Vector3f expected[4] = {{8.2f, 0, 9.8f}, {9, 0, 9}, {11, 0, 9}, {11.8f, 0, 9.8f}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(expected[i].x, corners[i].x, 1e-3f);
        EXPECT_NEAR(expected[i].z, corners[i].z, 1e-3f);
    }
    NavMeshHit hit;
    // A reach of 0.5 from the centre stays inside the hole, whose walls are 1 away.
    EXPECT_FALSE(asset->SamplePosition(hit, Vector3f(10, 0, 10), filter, 0.5f)) << "the hole has no polygon";
}

// The carve re-places the walking agent, whose way to its next corner now
// runs into the hole's wall (the re-placing ray asks for no hit point).
TEST_F(NavMeshObstacleTest, ACarveAcrossAWalkingAgentsWayKeepsItWalking)
{
    LoadCarvingFloor();
    NavMeshAgent* agent = NewAgent(8.5f, 10);
    ASSERT_TRUE(agent->SetDestination(Vector3f(15.5f, 0, 10)));
    Frame();
    Frame();
    // The grown hole covers x 10..12, z 9..11, right across the agent's line along z 10, so the
    // agent has to find a way round it.
    NewObstacle(Vector3f(11, 0, 10), true);
    Frame();
    ASSERT_TRUE(agent->InCrowd());
    // Stops early once the agent is there; 120 frames is the limit for an agent that never
    // arrives.
    for (int i = 0; i < 120 && TransformOf(agent)->WorldPosition().x < 15.0f; ++i)
        Frame();
    EXPECT_GT(TransformOf(agent)->WorldPosition().x, 15.0f);
}

// A scene's objects may wake in any order: an asset waking after its
// settings rebuilds the mesh the crowd runs on, and the crowd follows it; the
// last scene's settings destroyed after the next scene's woke leave its crowd.
TEST_F(NavMeshObstacleTest, TheCrowdSurvivesTheLoadOrderOfAScene)
{
    NavMeshSettings* previous = LoadScene(nullptr);
    NavMesh* asset = LoadCarvingFloor();
    NavMeshAgent* agent = NewAgent(9, 9);
    ASSERT_TRUE(agent->InCrowd());
    // Waking again gives the asset a newly built mesh. The manager must end up with that one, as a
    // crowd left on the old mesh would use freed data.
    asset->AwakeAfterLoad(kDidLoadFromDisk);
    ASSERT_NE(nullptr, Crowd());
    EXPECT_EQ(asset->GetInternalNavMesh(), NavMeshManagerInstance()->GetNavMesh());
    EXPECT_TRUE(agent->InCrowd());
    // The old scene's settings go last here, after the new scene has made its crowd. Their
    // clean-up must not take that crowd along.
    DestroyObjectNoChecks(previous);
    ASSERT_NE(nullptr, Crowd());
    EXPECT_TRUE(agent->InCrowd());
    EXPECT_TRUE(agent->SetDestination(Vector3f(15, 0, 11)));
}

TEST_F(NavMeshObstacleTest, SmallStepsReCarveOnceTheirSumPassesTheThreshold)
{
    LoadCarvingFloor();
    NavMeshObstacle* obstacle = NewObstacle(Vector3f(10, 0, 10), true, 0.5f);
    ASSERT_TRUE(Carving()->Update());
    const std::string first = TileBytes(Mesh()->getTile(0));
    Transform* transform = TransformOf(obstacle);
    // Moves count from the place last carved, not from the last step: 0.2 and 0.4 stay under 0.5,
    // and 0.6 passes it although that step, too, was only 0.2.
    for (int step = 1; step <= 2; ++step)
    {
        transform->SetWorldPosition(Vector3f(10 + 0.2f * (float)step, 0, 10));
        EXPECT_FALSE(obstacle->NeedsCarveUpdate()) << step;
        EXPECT_FALSE(Carving()->Update()) << step;
    }
    EXPECT_EQ(first, TileBytes(Mesh()->getTile(0)));
    transform->SetWorldPosition(Vector3f(10.6f, 0, 10));
    EXPECT_TRUE(obstacle->NeedsCarveUpdate());
    EXPECT_TRUE(Carving()->Update());
    EXPECT_NE(first, TileBytes(Mesh()->getTile(0)));
    // The carve clears the noted changes, so measuring starts again from the new place.
    EXPECT_EQ(0, obstacle->GetChangeFlags());
}

TEST_F(NavMeshObstacleTest, ThresholdZeroReCarvesOnAnyChange)
{
    LoadCarvingFloor();
    NavMeshObstacle* obstacle = NewObstacle(Vector3f(10, 0, 10), true);
    Transform* transform = TransformOf(obstacle);
    // Each change is small, a move of 0.01, a turn of 0.6 degrees or one hundredth in scale, so
    // that any leftover tolerance shows up as a missed carve.
    const struct
    {
        const char* name;
        void (*change)(Transform&);
    } cases[] = {
        {"position", [](Transform& t) { t.SetWorldPosition(t.WorldPosition() + Vector3f(0.01f, 0, 0)); }},
        {"rotation", [](Transform& t) { t.SetLocalEulerAngles(Vector3f(0, 0.6f, 0)); }},
        {"scale", [](Transform& t) { t.SetLocalScale(Vector3f(1.01f, 1, 1)); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Uses up the change from the case before, or the first carve, so the flag checked next
        // can be set by this case alone.
        Carving()->Update();
        EXPECT_FALSE(obstacle->NeedsCarveUpdate());
        c.change(*transform);
        EXPECT_TRUE(obstacle->NeedsCarveUpdate());
        EXPECT_TRUE(Carving()->Update());
    }
}

TEST_F(NavMeshObstacleTest, CarvingSwapsTheCrowdObstacleForAHoleAndBack)
{
    LoadCarvingFloor();
    // An obstacle that does not carve takes a slot in the crowd, which agents steer round. The
    // index -1 marks the form it does not have: no carving entry now, and no crowd slot once it
    // carves.
    NavMeshObstacle* obstacle = NewObstacle(Vector3f(10, 0, 10), false);
    ASSERT_GE(obstacle->GetCrowdSlot(), 0);
    EXPECT_EQ(-1, obstacle->GetCarvingIndex());
    EXPECT_FALSE(Carving()->Update()) << "a crowd obstacle carves nothing";

    obstacle->SetCarving(true);
    EXPECT_EQ(-1, obstacle->GetCrowdSlot());
    EXPECT_EQ(0, obstacle->GetCarvingIndex());
    EXPECT_TRUE(Carving()->Update());
    EXPECT_FALSE(IsBaked(0));

    // Switching back gives up the carving entry at once, but the hole closes with the next update.
    obstacle->SetCarving(false);
    EXPECT_GE(obstacle->GetCrowdSlot(), 0);
    EXPECT_EQ(-1, obstacle->GetCarvingIndex());
    EXPECT_TRUE(Carving()->Update());
    EXPECT_TRUE(IsBaked(0));

    // After the mesh is loaded again a carving obstacle is a crowd obstacle too.
    obstacle->SetCarving(true);
    // Loading sets up the crowd again and gives every enabled obstacle a slot, carving or not, so
    // this one holds both forms from here on.
    LoadScene(m_Asset);
    EXPECT_GE(obstacle->GetCrowdSlot(), 0);
    EXPECT_EQ(0, obstacle->GetCarvingIndex());
}

TEST_F(NavMeshObstacleTest, CrowdSlotFollowsSizeVelocityAndMoves)
{
    LoadCarvingFloor();
    NavMeshObstacle* obstacle = NewObstacle(Vector3f(10, 0, 10), false);
    Transform* transform = TransformOf(obstacle);
    // The default radius of 0.5 takes the larger horizontal scale without its sign, max(2, 4) = 4,
    // and the default height of 2 takes the y scale of 3.
    transform->SetLocalScale(Vector3f(2, 3, -4));
    // The pointer is kept through the rest of the test, so it also shows that the velocity and the
    // move are written into the same slot instead of a new one.
    const dtCrowdObstacle* slot = Crowd()->getObstacle(obstacle->GetCrowdSlot());
    EXPECT_FLOAT_EQ(0.5f * 4.0f, slot->radius) << "the larger of |x| and |z| scale";
    EXPECT_FLOAT_EQ(2.0f * 3.0f, slot->height);

    Vector3f velocity(1, 0, -2);
    MessageData data;
    data.SetRecord(&velocity, kMessageParameterVelocity);
    // The velocity arrives as a message to the object's components. It must reach the crowd slot
    // at once, without a frame in between.
    obstacle->GetGameObject().SendMessageToComponents(kDidVelocityChange, data);
    EXPECT_EQ(1.0f, slot->vel[0]);
    EXPECT_EQ(-2.0f, slot->vel[2]);
    EXPECT_EQ(velocity, obstacle->GetVelocity());

    transform->SetWorldPosition(Vector3f(11, 0, 9));
    EXPECT_EQ(11.0f, slot->pos[0]);
    EXPECT_EQ(9.0f, slot->pos[2]);
    EXPECT_EQ(32u, obstacle->MessageInterestMask());
}

TEST_F(NavMeshObstacleTest, StoredSizesAreCheckedAndBoundsGiveTheCarvingBox)
{
    LoadCarvingFloor();
    NavMeshObstacle* obstacle = NewObstacle(Vector3f(10, 0, 10), true);
    // Radius -3, height 1.5, threshold -1, carve on, as a file could hold them.
    const float stored[3] = {-3.0f, 1.5f, -1.0f};
    std::string bytes(reinterpret_cast<const char*>(stored), sizeof(stored));
    bytes += '\1';
    // The component is written first to get a valid head for the stream. Only its own 13 bytes,
    // after the first 12, are then replaced, so the object reference and the enabled byte stay
    // good.
    DynamicArray<UInt8> data(kMemTempAlloc);
    {
        MemoryCacheWriter writer(data);
        BinaryWriteTransfer transfer(0, -2, 0);
        transfer.GetCursor().Begin(writer);
        obstacle->SerializeWrite(transfer);
        transfer.GetCursor().Finish();
    }
    ASSERT_EQ(12u + bytes.size(), data.size()) << "game object, enabled byte padded to 4, three floats, one byte";
    std::memcpy(data.data() + 12, bytes.data(), bytes.size());
    {
        MemoryCacheReader reader(data);
        BinaryReadTransfer transfer(0);
        transfer.GetCursor().Begin(reader, 0, data.size());
        obstacle->SerializeRead(transfer);
        transfer.GetCursor().EndReading();
    }
    // The odd values are corrected here, after reading. The radius of -3 becomes 0.00001, the
    // threshold of -1 becomes 0 and the valid height is left alone.
    obstacle->CheckConsistency();
    EXPECT_EQ(0.00001f, obstacle->GetRadius());
    EXPECT_EQ(1.5f, obstacle->GetHeight());
    EXPECT_EQ(0.0f, obstacle->GetMoveThreshold());

    Matrix4x4f matrix;
    Vector3f extents;
    obstacle->GetCarveShape(matrix, extents);
    // The extents are half sizes, and the height goes in as it is, not halved.
    EXPECT_EQ(Vector3f(0.00001f, 1.5f, 0.00001f), extents) << "without bounds: the cylinder's box";
    // A lambda that captures nothing converts to the plain function pointer the service holds.
    // Returning true says that bounds were found.
    GetLODServices().CalculateObjectLocalAABB = [](Qorta::GameObject&, AABB& bounds) {
        bounds = AABB(Vector3f(1, 1, 1), Vector3f(0.3f, 0.4f, 0.5f));
        return true;
    };
    obstacle->GetCarveShape(matrix, extents);
    EXPECT_EQ(Vector3f(0.3f, 0.4f, 0.5f), extents);
    EXPECT_EQ(Vector3f(10, 0, 10), matrix.GetPosition()) << "centred on the object's origin, not the bounds' centre";
    TransformOf(obstacle)->SetWorldPosition(Vector3f(10, 0, 11));
    Carving()->Update();
    const CarveObstacleRecord& record = Carving()->GetRecord(0);
    // The box stores its lowest corner first, then its highest: 10 - 0.3 = 9.7 in x, 11 - 0.5 =
    // 10.5 in z, and 11 + 0.5 = 11.5 at index 5.
    EXPECT_FLOAT_EQ(9.7f, record.worldBounds[0]);
    EXPECT_FLOAT_EQ(10.5f, record.worldBounds[2]);
    EXPECT_FLOAT_EQ(11.5f, record.worldBounds[5]);
}

TEST_F(NavMeshObstacleTest, CarvingOrderIsPositionThenSize)
{
    auto record = [](float x, float y, float z, float extent) {
        CarveObstacleRecord r{};
        r.localToWorld.SetPosition(Vector3f(x, y, z));
        r.halfExtents = Vector3f(extent, extent, extent);
        return r;
    };
    // In the first two cases the keys that come later favour the other record, so the order holds
    // only if the earlier key decides. In the second, y 9 against 0 loses to z 1 against 2.
    const struct
    {
        const char* name;
        CarveObstacleRecord a, b;
    } cases[] = {
        {"smaller x first", record(1, 9, 9, 1), record(2, 0, 0, 1)},
        {"then smaller z", record(1, 9, 1, 1), record(1, 0, 2, 1)},
        {"then smaller y", record(1, 1, 1, 1), record(1, 2, 1, 1)},
        {"then the larger box", record(1, 1, 1, 2), record(1, 1, 1, 1)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(CompareCarveObstacles(c.a, c.b));
        // Asking the other way round as well shows that the order is strict, as a sort needs.
        EXPECT_FALSE(CompareCarveObstacles(c.b, c.a));
    }
}

// An agent crossing a link when the tile under it is carved keeps a
// reference to the link: a baked connection's is encoded again in the new
// tile, a component's run-time link is the one the component built again.
TEST_F(NavMeshObstacleTest, AgentsKeepTheirLinkAcrossACarve)
{
    for (bool baked : {true, false})
    {
        SCOPED_TRACE(baked ? "baked connection" : "link component");
        m_Asset = NewAsset(SplitFloorsSet(baked));
        LoadScene(m_Asset);
        OffMeshLink* link = nullptr;
        if (!baked)
            link = NewLink(TransformOf(NewObstacle(Vector3f(3.5f, 0, 2), false)),
                           TransformOf(NewObstacle(Vector3f(5.5f, 0, 2), false)));
        NavMeshAgent* agent = NewAgent(0.5f, 2);
        ASSERT_TRUE(agent->SetDestination(Vector3f(7, 0, 2)));
        // Waits until the agent has walked to the link and started to cross. The check after the
        // loop ends the test if 90 frames were not enough.
        for (int i = 0; i < 90 && !agent->IsOnOffMeshLink(); ++i)
            Frame();
        ASSERT_TRUE(agent->IsOnOffMeshLink());
        const dtPolyRef before = agent->GetCurrentOffMeshLinkRef();

        // The hole covers x 0..2, z 0..2 of the left tile: enough to have the tile rebuilt, but
        // clear of the link's start at x 3.5.
        NavMeshObstacle* carving = NewObstacle(Vector3f(1, 0, 1), true);
        Frame();
        const dtPolyRef after = agent->GetCurrentOffMeshLinkRef();
        // The old reference died with the old tile, so an agent that kept it would hold a link
        // that no longer exists.
        EXPECT_NE(before, after);
        if (baked)
            EXPECT_EQ(Mesh()->encodeOffMeshConnectionRef(0, 0), after);
        else
            EXPECT_EQ(link->GetRuntimeLink(), after);
        EXPECT_TRUE(agent->IsOnOffMeshLink());
        for (int i = 0; i < 90 && TransformOf(agent)->WorldPosition().x < 6.0f; ++i)
            Frame();
        EXPECT_GT(TransformOf(agent)->WorldPosition().x, 6.0f) << "it reaches the far floor";
        // The second pass loads its own floor. The obstacle and the agent must go first, or the
        // hole and the old crowd member would be there again.
        DestroyGameObjectHierarchy(carving->GetGameObject());
        DestroyGameObjectHierarchy(agent->GetGameObject());
        if (link)
            DestroyGameObjectHierarchy(link->GetGameObject());
    }
}

TEST_F(NavMeshObstacleTest, RunTimeLinkLife)
{
    m_Asset = NewAsset(SplitFloorsSet(false));
    LoadScene(m_Asset);
    Transform* start = TransformOf(NewObstacle(Vector3f(3.5f, 0, 2), false));
    Transform* end = TransformOf(NewObstacle(Vector3f(5.5f, 0, 2), false));
    NavMeshManager& manager = *NavMeshManagerInstance();

    OffMeshLink* notWalkable = NewLink(start, end);
    notWalkable->SetNavMeshLayer(OffMeshLink::kNotWalkableLayer);
    EXPECT_EQ(0u, notWalkable->GetRuntimeLink()) << "the Not Walkable layer is never built";
    // The manager's own pass over its links in a frame must not build it either.
    Frame();
    EXPECT_EQ(0u, notWalkable->GetRuntimeLink());

    OffMeshLink* missingEnd = NewLink(start, nullptr);
    EXPECT_EQ(0u, missingEnd->GetRuntimeLink());
    // A link without both ends has nothing to compare, so it never asks for a rebuild.
    EXPECT_FALSE(missingEnd->EndPointsMoved());

    OffMeshLink* link = NewLink(start, end);
    const dtPolyRef built = link->GetRuntimeLink();
    ASSERT_NE(0u, built);
    EXPECT_GE(link->GetManagerIndex(), 0);
    // Deactivating takes the link out of the mesh and off the manager's list. The old reference
    // then finds nothing, and activating again builds a new link.
    link->SetActivated(false);
    EXPECT_EQ(0u, link->GetRuntimeLink());
    EXPECT_EQ(-1, link->GetManagerIndex());
    EXPECT_EQ(nullptr, Mesh()->getDynamicOffMeshLink(built));
    link->SetActivated(true);
    EXPECT_NE(0u, link->GetRuntimeLink());
    EXPECT_GE(link->GetManagerIndex(), 0);

    // The landing radius is the tile's agent radius, 0.5.
    link->SetAutoUpdatePositions(true);
    const dtPolyRef kept = link->GetRuntimeLink();
    // The end is now 0.3 from where the link was built, under the radius of 0.5, so the link keeps
    // its reference and its old end at z 2.
    end->SetWorldPosition(Vector3f(5.5f, 0, 2.3f));
    Frame();
    EXPECT_EQ(kept, link->GetRuntimeLink()) << "moved less than the landing radius";
    EXPECT_EQ(2.0f, Mesh()->getDynamicOffMeshLink(kept)->endPoint[2]);
    // The distance counts from the built end at z 2.0: 0.6 is past the radius, although the end
    // moved only 0.3 since the last frame.
    end->SetWorldPosition(Vector3f(5.5f, 0, 2.6f));
    EXPECT_TRUE(link->EndPointsMoved());
    Frame();
    ASSERT_NE(nullptr, Mesh()->getDynamicOffMeshLink(link->GetRuntimeLink()));
    EXPECT_EQ(2.6f, Mesh()->getDynamicOffMeshLink(link->GetRuntimeLink())->endPoint[2]) << "rebuilt at the new end";

    // Direction changes wait for a rebuild.
    const dtPolyRef twoWay = link->GetRuntimeLink();
    // Bit 0 of the flags marks a link that can be crossed both ways.
    EXPECT_EQ(1, Mesh()->getDynamicOffMeshLink(twoWay)->flags & 1);
    link->SetBiDirectional(false);
    Frame();
    EXPECT_EQ(1, Mesh()->getDynamicOffMeshLink(twoWay)->flags & 1);
    link->UpdatePositions();
    EXPECT_EQ(0, Mesh()->getDynamicOffMeshLink(link->GetRuntimeLink())->flags & 1);

    // Unloading forgets the reference, loading asks for a rebuild.
    const int listed = manager.GetOffMeshLinkCount();
    LoadScene(nullptr);
    EXPECT_EQ(0u, link->GetRuntimeLink());
    LoadScene(m_Asset);
    EXPECT_TRUE(link->NeedsRebuild());
    Frame();
    EXPECT_NE(0u, link->GetRuntimeLink());
    EXPECT_EQ(listed, manager.GetOffMeshLinkCount());
}

TEST_F(NavMeshObstacleTest, ABakedConnectionComponentKeepsItsActivationWhenDisabled)
{
    m_Asset = NewAsset(SplitFloorsSet(true));
    LoadScene(m_Asset);
    // The reference of the first connection in tile 0, the one SplitFloorsSet bakes into the left
    // floor.
    const dtPolyRef connection = Mesh()->encodeOffMeshConnectionRef(0, 0);
    Qorta::GameObject* object = NewObjectAt("link", Vector3f(0, 0, 0));
    EngineString error;
    auto* link = static_cast<OffMeshLink*>(AddComponentByClassID(*object, OffMeshLink::kClassID, nullptr, &error));
    link->SetBakedConnection(connection);
    // Waking with a baked connection makes the component its owner: its instance id is written
    // into the connection, where the mesh can be asked for it.
    link->AwakeAfterLoad(kDidLoadFromDisk);
    uint32_t owner = 0;
    ASSERT_TRUE(dtStatusSucceed(Mesh()->getOffMeshLinkUserId(connection, &owner)));
    EXPECT_EQ((uint32_t)link->GetInstanceID(), owner);
    for (bool activated : {false, true})
    {
        SCOPED_TRACE(activated);
        link->ChangeEnabled(true);
        link->SetActivated(activated);
        // Disabling must leave the connection as SetActivated set it. Both values are tried, since
        // a disable that always switched it off would pass with false alone.
        link->ChangeEnabled(false);
        uint32_t id = 0;
        uint16_t type = 0;
        int active = -1;
        ASSERT_TRUE(Mesh()->getOffMeshLinkInfo(connection, &id, &type, &active));
        EXPECT_EQ(activated ? 1 : 0, active);
    }
}

TEST_F(NavMeshObstacleTest, LinkStoredFormVersion2)
{
    Qorta::GameObject* object = NewObjectAt("link", Vector3f(0, 0, 0));
    EngineString error;
    auto* link = static_cast<OffMeshLink*>(AddComponentByClassID(*object, OffMeshLink::kClassID, nullptr, &error));
    link->SetNavMeshLayer(3);
    // Bare ids are enough here: the references are written but never resolved to objects.
    link->SetStartTransform(PPtr<Transform>(11));
    link->SetEndTransform(PPtr<Transform>(12));
    link->SetBakedConnection(0x0405);
    link->SetCostOverride(2.5f);
    link->SetBiDirectional(false);
    link->SetAutoUpdatePositions(true);
    DynamicArray<UInt8> data(kMemTempAlloc);
    {
        MemoryCacheWriter writer(data);
        BinaryWriteTransfer transfer(0, -2, 0);
        transfer.GetCursor().Begin(writer);
        link->SerializeWrite(transfer);
        transfer.GetCursor().Finish();
    }
    uint32_t gameObject = (uint32_t)object->GetInstanceID();
    // References are two words here, the instance id first.
    std::string expected(reinterpret_cast<const char*>(&gameObject), 4);
    // After the id come its zero second word and the enabled byte padded to four. Then follow
    // layer 3, the ids 11 and 12, the connection 0x0405 with its low byte first, 2.5f as
    // 0x40200000 and three bytes without padding. The zero among them is the cleared two-way flag.
    expected += storedfield::FromHex("00000000" "01000000" "03000000" "0b00000000000000" "0c00000000000000" "05040000"
                                     "00002040" "00" "01" "01");
    EXPECT_EQ(expected, std::string(reinterpret_cast<const char*>(data.data()), data.size()));
    TypeTree layout;
    BuildObjectLayout(*link, layout, 0);
    EXPECT_EQ(2, layout.m_Version);
    EXPECT_EQ(1, TypeTree::FindByPath(layout, "m_DtPolyRef")->m_MetaFlag & 1);
}
// Shapes a script can give an obstacle: non-finite places, huge and tiny
// sizes. None may break the pass; once they are gone both tiles are baked.
TEST_F(NavMeshObstacleTest, HostileObstacleShapesLeaveTheMeshUsable)
{
    NavMesh* asset = LoadCarvingFloor();
    const float nan = std::nanf(""), inf = INFINITY;
    std::vector<NavMeshObstacle*> obstacles;
    // Places that are not numbers, infinite, or finite but so large that a tile index computed
    // from them would not fit an integer.
    for (const Vector3f& at : {Vector3f(nan, 0, 10), Vector3f(inf, 0, 10), Vector3f(10, nan, 10), Vector3f(-inf, 0, -inf),
                               Vector3f(1e30f, 0, 1e30f)})
        obstacles.push_back(NewObstacle(at, true));
    NavMeshObstacle* huge = NewObstacle(Vector3f(12, 0, 10), true);
    huge->SetRadius(1e30f);
    huge->SetHeight(1e30f);
    NavMeshObstacle* tiny = NewObstacle(Vector3f(9, 0, 9), true);
    // The setters themselves raise bad sizes to the least value, 1e-5. A value that is not a
    // number compares false with everything, so it needs a test that catches that case too.
    tiny->SetRadius(-1.0f);
    tiny->SetHeight(nan);
    EXPECT_EQ(1e-5f, tiny->GetRadius());
    EXPECT_EQ(1e-5f, tiny->GetHeight());
    NavMeshObstacle* scaled = NewObstacle(Vector3f(14, 0, 10), true);
    // Scale does not go through those setters, so the carving has to cope with a huge, a missing
    // and a zero factor by itself.
    TransformOf(scaled)->SetLocalScale(Vector3f(1e30f, nan, 0));
    obstacles.insert(obstacles.end(), {huge, tiny, scaled});
    // Several frames, so the obstacles are carved and also compared with their own earlier, partly
    // non-finite places.
    for (int i = 0; i < 3; ++i)
        Frame();
    for (NavMeshObstacle* obstacle : obstacles)
        obstacle->ChangeEnabled(false);
    Frame();
    EXPECT_TRUE(IsBaked(0) && IsBaked(1));
    dtQueryFilter filter;
    NavMeshPath path;
    EXPECT_GT(asset->CalculatePolygonPath(path, Vector3f(8.5f, 0, 9), Vector3f(15.5f, 0, 11), filter), 0);
}

// Carving one tile over and over reuses its slot: the mesh keeps two
// tiles, old references die with their tile, and the last carve still
// cuts the hole where the obstacle stands.
TEST_F(NavMeshObstacleTest, RepeatedCarvesReuseTheSlot)
{
    NavMesh* asset = LoadCarvingFloor();
    NavMeshObstacle* obstacle = NewObstacle(Vector3f(10, 0, 10), true);
    Frame();
    // A tile's reference carries its slot's salt, so after a carve the same slot answers to a
    // different reference.
    const dtPolyRef first = Mesh()->getTileRef(Mesh()->getTile(0));
    for (int i = 0; i < 400; ++i)
    {
        // The place changes by 1 on each pass, so with a threshold of 0 every frame carves. The
        // last pass, i = 399, leaves the obstacle at 9.5.
        TransformOf(obstacle)->SetWorldPosition(Vector3f(i % 2 ? 9.5f : 10.5f, 0, 10));
        Frame();
        ASSERT_EQ(2, Mesh()->getTileCount());
    }
    EXPECT_FALSE(Mesh()->isValidPolyRef(first));
    dtQueryFilter filter;
    NavMeshHit hit;
    // The hole there covers x 8.5..10.5, so a reach of 0.3 finds no polygon. Had the tile kept the
    // hole from the pass before, 9.5..11.5, the floor just left of 9.5 would be found.
    EXPECT_FALSE(asset->SamplePosition(hit, Vector3f(9.5f, 0, 10), filter, 0.3f)) << "the hole is where it stands";
    obstacle->ChangeEnabled(false);
    Frame();
    EXPECT_TRUE(IsBaked(0));
}

// An agent on a component's run-time link whose component is destroyed
// under it, then a carve of its tile: it keeps its old reference and the
// frames go on.
TEST_F(NavMeshObstacleTest, AnAgentOnADestroyedComponentsLinkSurvivesACarve)
{
    m_Asset = NewAsset(SplitFloorsSet(false));
    LoadScene(m_Asset);
    OffMeshLink* link = NewLink(TransformOf(NewObstacle(Vector3f(3.5f, 0, 2), false)),
                                TransformOf(NewObstacle(Vector3f(5.5f, 0, 2), false)));
    NavMeshAgent* agent = NewAgent(0.5f, 2);
    ASSERT_TRUE(agent->SetDestination(Vector3f(7, 0, 2)));
    for (int i = 0; i < 90 && !agent->IsOnOffMeshLink(); ++i)
        Frame();
    ASSERT_TRUE(agent->IsOnOffMeshLink());
    agent->ActivateCurrentOffMeshLink(false);
    const dtPolyRef before = agent->GetCurrentOffMeshLinkRef();
    // The agent is still crossing. The component takes its link out of the mesh and the manager's
    // list, so nothing can give the agent a new reference when the tile is carved.
    DestroyGameObjectHierarchy(link->GetGameObject());
    EXPECT_EQ(0, NavMeshManagerInstance()->GetOffMeshLinkCount());
    NewObstacle(Vector3f(1, 0, 1), true);
    Frame();
    EXPECT_EQ(before, agent->GetCurrentOffMeshLinkRef());
    // The agent's reference names a link that is gone; the call and the frames after it have to
    // cope with that.
    agent->ActivateCurrentOffMeshLink(true);
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_TRUE(agent->InCrowd());
}

// A layer past the 32 areas is no area: it builds no link (a low byte of 1
// would otherwise slip past the Not Walkable test).
TEST_F(NavMeshObstacleTest, ALinkOnALayerPastTheAreasIsNeverBuilt)
{
    m_Asset = NewAsset(SplitFloorsSet(false));
    LoadScene(m_Asset);
    Transform* start = TransformOf(NewObstacle(Vector3f(3.5f, 0, 2), false));
    Transform* end = TransformOf(NewObstacle(Vector3f(5.5f, 0, 2), false));
    // The first value is one past the last area. The low bytes of 256 and 257 are 0 and 1, so a
    // layer cut down to a byte would pass as Default or Not Walkable. The last has all bits set.
    for (uint32_t layer : {32u, 256u, 257u, 0xffffffffu})
    {
        SCOPED_TRACE(layer);
        OffMeshLink* link = NewLink(start, end);
        // NewLink has already built the link on its default layer, so the change of layer must
        // also take that one away at once.
        link->SetNavMeshLayer(layer);
        EXPECT_EQ(0u, link->GetRuntimeLink());
        Frame();
        EXPECT_EQ(0u, link->GetRuntimeLink());
    }
}
// Each carve empties the run-time links and the component builds its link
// again: hundreds of carves of its tile neither use up the link pool nor
// lose the link.
TEST_F(NavMeshObstacleTest, ALinkOutlivesManyCarvesOfItsTile)
{
    m_Asset = NewAsset(SplitFloorsSet(false));
    LoadScene(m_Asset);
    OffMeshLink* link = NewLink(TransformOf(NewObstacle(Vector3f(3.5f, 0, 2), false)),
                                TransformOf(NewObstacle(Vector3f(5.5f, 0, 2), false)));
    NavMeshObstacle* carving = NewObstacle(Vector3f(1, 0, 1), true);
    for (int i = 0; i < 300; ++i)
    {
        // The two places are 0.5 apart, so each frame carves again. The hole reaches x 2.5 at
        // most, and the polygon under the link's start at 3.5 is never cut away.
        TransformOf(carving)->SetWorldPosition(Vector3f(i % 2 ? 1.0f : 1.5f, 0, 1));
        Frame();
        // Checked after every frame, so the test stops at the first carve that loses the link and
        // prints its number.
        ASSERT_NE(nullptr, Mesh()->getDynamicOffMeshLink(link->GetRuntimeLink())) << i;
    }
}
} // namespace
