// Terrain instances and the terrain manager: the enabled list and the active
// terrain, neighbour links that never outlive their target, change notices
// and height questions.
#include "runtime/terrain/TerrainInstance.h"

#include "runtime/terrain/TerrainManager.h"
#include "runtime/terrain/tests/TerrainTestFixture.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Checks terrain instances against a live terrain manager, with each test building its instances
// on fresh game objects and terrain data. Enabling or disabling an instance changes the manager's
// list, its active terrain and the users of the terrain data, and the tests read all three back.
// The manager has to exist before the first instance and outlast the last one. Height queries go
// to the manager directly and need no instance.
class TerrainInstanceTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        // The class initialise publishes the manager.
        CreateTerrainManager();
        m_Manager = ITerrainManagerInstance();
    }
    void TearDown() override
    {
        // Instances are destroyed while the manager and the base fixture's objects still exist,
        // since clearing up an instance reaches other terrains' links.
        m_Instances.clear();
        DestroyTerrainManager();
        TerrainTest::TearDown();
    }
    TerrainInstance& NewInstance(const char* name, TerrainData* terrain)
    {
        // Held by pointer so that the references handed to a test stay valid when the vector grows
        // or an earlier element is erased.
        m_Instances.push_back(std::make_unique<TerrainInstance>(NewObject(name)));
        m_Instances.back()->terrainData = PPtr<TerrainData>(terrain);
        return *m_Instances.back();
    }
    ITerrainManager* m_Manager = nullptr;
    std::vector<std::unique_ptr<TerrainInstance>> m_Instances;
};

TEST_F(TerrainInstanceTest, EnabledTerrainsAndTheActiveOne)
{
    ASSERT_NE(m_Manager, nullptr);
    TerrainData* terrain = NewTerrain();
    TerrainInstance& a = NewInstance("a", terrain);
    TerrainInstance& b = NewInstance("b", terrain);
    a.OnEnable();
    // Enabling twice must not add a second entry, or one disable would leave a stale one behind.
    a.OnEnable();
    EXPECT_EQ(m_Manager->GetActiveTerrains().size(), 1u) << "listed once";
    EXPECT_TRUE(terrain->HasUser(a.GetGameObject()));
    b.OnEnable();
    EXPECT_EQ(m_Manager->GetActiveTerrain(), &b);
    // Disabling the active one leaves none active although a is enabled.
    b.OnDisable();
    EXPECT_EQ(m_Manager->GetActiveTerrain(), nullptr);
    EXPECT_EQ(m_Manager->GetActiveTerrains(), std::vector<TerrainInstance*>{&a});
    EXPECT_FALSE(terrain->HasUser(b.GetGameObject()));
}

TEST_F(TerrainInstanceTest, NeighbourLinksDieWithTheirTarget)
{
    TerrainData* terrain = NewTerrain();
    TerrainInstance& a = NewInstance("a", terrain);
    TerrainInstance& b = NewInstance("b", terrain);
    TerrainInstance& c = NewInstance("c", terrain);
    a.OnEnable();
    b.OnEnable();
    // An argument's position is the index GetNeighbor takes: b is passed third and read back as 2,
    // c fourth and read back as 3.
    a.SetNeighbors(nullptr, nullptr, &b, &c);
    b.SetNeighbors(&a, nullptr, nullptr, nullptr);
    // c was never enabled: its clean-up still clears a's link to it.
    m_Instances.pop_back();
    EXPECT_EQ(a.GetNeighbor(3), nullptr);
    EXPECT_EQ(a.GetNeighbor(2), &b);
    // Disabling b clears every link to it; b's own links stay.
    b.OnDisable();
    EXPECT_EQ(a.GetNeighbor(2), nullptr);
    EXPECT_EQ(b.GetNeighbor(0), &a);
    m_Instances.erase(m_Instances.begin()); // a goes
    EXPECT_EQ(b.GetNeighbor(0), nullptr);
}

TEST_F(TerrainInstanceTest, ChangeNoticesAndSettings)
{
    TerrainInstance& a = NewInstance("a", NewTerrain());
    a.OnTerrainChanged(kTerrainFlushAllRenderers);
    EXPECT_EQ(a.pendingChanges, 0) << "a flush records nothing";
    a.OnTerrainChanged(kTerrainHeightsChanged);
    a.OnTerrainChanged(kTerrainHeightsChangedLodDeferred);
    // Notices gather as bits, so the second one adds to the first instead of replacing it, until
    // ApplyPendingChanges resets them.
    EXPECT_EQ(a.pendingChanges, kTerrainHeightsChanged | kTerrainHeightsChangedLodDeferred);
    a.ApplyPendingChanges();
    EXPECT_EQ(a.pendingChanges, 0);

    // Densities are held to 0..1, and NaN, which fails every ordered comparison, has to end as 0
    // rather than pass through.
    const struct
    {
        float given, stored;
    } densities[] = {{1.5f, 1.0f}, {-2.0f, 0.0f}, {NAN, 0.0f}, {0.25f, 0.25f}};
    for (const auto& d : densities)
    {
        a.SetDetailObjectDensity(d.given);
        EXPECT_EQ(a.GetDetailObjectDensity(), d.stored) << d.given;
    }
    a.SetLightmapIndex(3);
    EXPECT_EQ(a.GetLightmapIndex(), 3);
}

TEST_F(TerrainInstanceTest, InterpolatedHeightOnlyOverTheTerrain)
{
    TerrainData* terrain = NewTerrain(33);
    Heightmap& heightmap = terrain->GetHeightmap();
    heightmap.SetSize(Vector3f(32.0f, 10.0f, 64.0f));
    std::vector<float> heights(33 * 33, 0.5f);
    heightmap.SetHeights(0, 0, 33, 33, heights.data(), false);
    const Vector3f origin(100.0f, 7.0f, -50.0f);
    // With this origin and size the terrain spans x 100..132 and z -50..14. Both far borders count
    // as inside, while 99.9 and 14.1 are just past an edge. The flat 0.5 samples give 0.5 * 10 = 5
    // m, raised by the origin's 7 to 12.
    const struct
    {
        Vector3f point;
        bool found;
    } cases[] = {
        {Vector3f(116.0f, 0.0f, -18.0f), true}, {Vector3f(100.0f, 0.0f, -50.0f), true},
        {Vector3f(132.0f, 0.0f, 14.0f), true},  {Vector3f(99.9f, 0.0f, -18.0f), false},
        {Vector3f(116.0f, 0.0f, 14.1f), false}, {Vector3f(NAN, 0.0f, -18.0f), false},
    };
    for (const auto& c : cases)
    {
        float height = -1.0f;
        EXPECT_EQ(m_Manager->GetInterpolatedHeight(terrain, origin, c.point, height), c.found) << c.point.x;
        if (c.found)
            EXPECT_NEAR(height, 7.0f + 5.0f, 1e-3f);
    }
    float height = 0.0f;
    Qorta::GameObject* notTerrain = NewObject("other");
    EXPECT_FALSE(m_Manager->GetInterpolatedHeight(notTerrain, origin, Vector3f(116, 0, -18), height));
    EXPECT_FALSE(m_Manager->GetInterpolatedHeight(nullptr, origin, Vector3f(116, 0, -18), height));
    EXPECT_EQ(m_Manager->GetTerrainSize(heightmap), Vector3f(32.0f, 10.0f, 64.0f));
}
} // namespace
