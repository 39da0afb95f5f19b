// The height map's physics height field: made, reloaded and released through
// the physics module, and in the real kit a height-field shape whose ray hits
// lie on the interpolated terrain, also after a corner's samples change.
#include "platform/physics/tests/KitFixture.h"
#include "runtime/terrain/tests/TerrainTestFixture.h"
#include "testing/GravityOnlyPhysics.h"

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace
{
// Hands height fields to a kit SDK and counts the calls.
class HeightFieldPhysics : public GravityOnlyPhysics
{
public:
    // The call is counted before the kit is looked at, so created tells how many fields were asked
    // for, not how many exist: a request without a kit still adds one and returns null.
    void* CreateKitHeightField(const void* description) override
    {
        ++created;
        return sdk != nullptr ? sdk->createHeightField(*static_cast<const qphys::HeightFieldDesc*>(description))
                              : nullptr;
    }
    void ReleaseKitHeightField(void* field) override
    {
        ++released;
        if (sdk != nullptr && field != nullptr)
            sdk->releaseHeightField(*static_cast<qphys::HeightField*>(field));
    }
    // Null until StartKit, so a test can first run the map without a kit. TearDown of the fixture
    // releases it.
    qphys::Sdk* sdk = nullptr;
    int created = 0, released = 0;
};

// The values stay between 0.1 and 0.9, clear of the clamps at 0 and 1, with i running fastest as
// SetHeights expects.
std::vector<float> SineHills(int side)
{
    std::vector<float> values((size_t)side * side);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            values[(size_t)j * side + i] = 0.5f + 0.4f * std::sin(i * 0.3f) * std::cos(j * 0.2f);
    return values;
}
} // namespace

class HeightFieldTest : public TerrainTest
{
protected:
    // The module is swapped before a test makes its terrain, so the map's requests reach the
    // counting physics.
    void SetUp() override
    {
        TerrainTest::SetUp();
        m_Saved = IPhysicsInstance();
        SetIPhysicsInstance(&m_Physics);
    }
    void TearDown() override
    {
        // The base teardown comes first, while the module and its kit still stand, so a height
        // field given back during it finds a living SDK. Then the scene goes before the SDK that
        // made it, and the saved module returns last.
        TerrainTest::TearDown();
        if (m_Scene != nullptr)
            m_Physics.sdk->releaseScene(*m_Scene);
        if (m_Physics.sdk != nullptr)
            m_Physics.sdk->release();
        SetIPhysicsInstance(m_Saved);
    }
    void StartKit()
    {
        m_Physics.sdk = qphys::createSdk(qphys::kInterfaceVersion, m_Allocator, &m_Output);
        ASSERT_NE(m_Physics.sdk, nullptr);
        m_Scene = m_Physics.sdk->createScene(qphys::SceneDesc());
        ASSERT_NE(m_Scene, nullptr);
    }
    // The terrain's height-field shape as the terrain collider describes it.
    qphys::Shape* PlaceShape(Heightmap& map, float x, float z)
    {
        qphys::HeightFieldShapeDesc shape;
        shape.heightField = map.GetPhysicsHeightField();
        // A full sample of 32766 must come out as the map's height: with a height of 12, sample
        // 16383 lies at 6. Rows run along x and columns along z.
        shape.heightScale = map.GetScale().y / 32766.0f;
        shape.rowScale = map.GetScale().x;
        shape.columnScale = map.GetScale().z;
        shape.holeMaterial = 1;
        shape.meshFlags = 1;
        qphys::ActorDesc actor;
        actor.globalPose = { {}, { x, 0.0f, z } };
        // The actor description holds only a pointer to the local shape description, so both must
        // live until createActor has returned.
        actor.shapes.push_back(&shape);
        qphys::Actor* placed = m_Scene->createActor(actor);
        return placed != nullptr ? placed->getShapes()[0] : nullptr;
    }
    static float HitHeight(qphys::Shape& shape, float x, float z)
    {
        // The ray starts at 100, above the 12 m terrain, and points straight down. A miss gives
        // -1, which no terrain height can equal, so it fails the comparison instead of passing as
        // ground level.
        qphys::RaycastHit hit;
        const qphys::Ray ray{ { x, 100.0f, z }, { 0.0f, -1.0f, 0.0f } };
        return shape.raycast(ray, 1000.0f, hit) ? hit.worldImpact.y : -1.0f;
    }

    HeightFieldPhysics m_Physics;
    IPhysics* m_Saved = nullptr;
    RecordingAllocator m_Allocator;
    RecordingOutput m_Output;
    qphys::Scene* m_Scene = nullptr;
};

TEST_F(HeightFieldTest, TheFieldIsMadeReloadedAndReleasedThroughThePhysicsModule)
{
    TerrainData* terrain = NewTerrain(33);
    Heightmap& map = terrain->GetHeightmap();
    map.InitializePhysics();
    EXPECT_EQ(m_Physics.created, 1);
    EXPECT_EQ(map.GetExistingPhysicsHeightField(), nullptr) << "no kit, no field";

    StartKit();
    // Asking for the field makes it on demand. This is the second creation; the InitializePhysics
    // below finds it and adds none, which leaves the count at 2.
    qphys::HeightField* field = map.GetPhysicsHeightField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getNbRows(), 33u);
    map.InitializePhysics();
    EXPECT_EQ(m_Physics.created, 2) << "an existing field is reloaded";
    map.SetResolution(65);
    // The pointer from before the resize is used on purpose: the field is reloaded in place, so
    // shapes that refer to it keep a valid field.
    EXPECT_EQ(field->getNbRows(), 65u);
    EXPECT_EQ(field->getNbColumns(), 65u);

    // Taken off the fixture's list first, because the test destroys the terrain itself and the
    // fixture must not meet the dead pointer.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), terrain));
    DestroyObjectNoChecks(terrain);
    EXPECT_EQ(m_Physics.released, 1);
    EXPECT_EQ(m_Physics.sdk->getNbHeightFields(), 0u);
}

TEST_F(HeightFieldTest, RaysHitTheInterpolatedTerrainAndFollowACornerEdit)
{
    StartKit();
    TerrainData* terrain = NewTerrain(33);
    Heightmap& map = terrain->GetHeightmap();
    // Width and length differ, and the origin is off zero on both axes, so swapped rows and
    // columns or a lost offset would move the hits.
    map.SetSize(Vector3f(64.0f, 12.0f, 48.0f));
    const std::vector<float> hills = SineHills(33);
    map.SetHeights(0, 0, 33, 33, hills.data(), false);
    const Vector3f origin(10.0f, 0.0f, -5.0f);
    qphys::Shape* shape = PlaceShape(map, origin.x, origin.z);
    ASSERT_NE(shape, nullptr);

    std::mt19937 random(3);
    // The margin keeps the rays off the rim, at least 1.28 m inside along x.
    std::uniform_real_distribution<float> u(0.02f, 0.98f);
    std::vector<Vector2f> points;
    for (int k = 0; k < 10; ++k)
        points.push_back(Vector2f(u(random), u(random)));
    points.push_back(Vector2f(0.03f, 0.04f)); // in the corner edited below
    for (const Vector2f& p : points)
        EXPECT_NEAR(HitHeight(*shape, origin.x + p.x * 64.0f, origin.z + p.y * 48.0f),
                    map.GetInterpolatedHeight(p.x, p.y), 1e-3f)
            << p.x << ", " << p.y;

    // Taken from the shape, not from the map, so that the later comparison can be exact.
    std::vector<float> before;
    for (const Vector2f& p : points)
        before.push_back(HitHeight(*shape, origin.x + p.x * 64.0f, origin.z + p.y * 48.0f));
    const std::vector<float> raised(4 * 4, 1.0f);
    map.SetHeights(0, 0, 4, 4, raised.data(), false);
    for (size_t k = 0; k < points.size(); ++k)
    {
        const Vector2f& p = points[k];
        const float now = HitHeight(*shape, origin.x + p.x * 64.0f, origin.z + p.y * 48.0f);
        EXPECT_NEAR(now, map.GetInterpolatedHeight(p.x, p.y), 1e-3f) << p.x << ", " << p.y;
        // In sample units the edit covers 0 to 3. Below 3 on both axes all corners of a cell are
        // raised, so the hit is the full 12 m; (0.03, 0.04) lies at (0.96, 1.28). Beyond 4 on
        // either axis no corner changed. Cells between 3 and 4 mix both and are compared with the
        // map only.
        const bool inCorner = p.x * 32.0f < 3.0f && p.y * 32.0f < 3.0f;
        if (inCorner)
            EXPECT_NEAR(now, 12.0f, 1e-3f);
        else if (p.x * 32.0f > 4.0f || p.y * 32.0f > 4.0f)
            EXPECT_EQ(now, before[k]) << "outside the corner nothing moves";
    }
    EXPECT_TRUE(m_Output.messages.empty());
}

namespace
{
// Counts first and then runs the hook, so a test can change the links while the map is still going
// through its colliders.
struct RecordingCollider : HeightmapColliderLink
{
    void RecreateShape() override
    {
        ++recreated;
        if (onRecreate)
            onRecreate();
    }
    int recreated = 0;
    std::function<void()> onRecreate;
};
} // namespace

TEST_F(HeightFieldTest, LinkedCollidersRemakeTheirShapesOnEveryChange)
{
    TerrainData* terrain = NewTerrain(33);
    Heightmap& map = terrain->GetHeightmap();
    RecordingCollider first, second;
    map.AddCollider(first);
    map.AddCollider(second);
    // Adding a linked collider again changes nothing, so the count stays at 2.
    map.AddCollider(first);
    EXPECT_EQ(map.GetColliderCount(), 2);
    const float one = 1.0f;
    map.SetHeights(3, 3, 1, 1, &one, false);
    EXPECT_EQ(first.recreated, 0) << "without a height field nothing is asked";

    StartKit();
    map.InitializePhysics();
    EXPECT_EQ(first.recreated, 1);
    // The sample already holds this value, yet the shapes are remade: the edit counts, not the
    // difference. With the creation of the field and the three calls below, that makes five.
    map.SetHeights(3, 3, 1, 1, &one, false);
    map.SetSize(Vector3f(10.0f, 2.0f, 10.0f));
    map.SetResolution(65);
    map.SetDefaultPhysicMaterial(PPtr<PhysicMaterial>());
    EXPECT_EQ(first.recreated, 5);
    EXPECT_EQ(second.recreated, 5);

    // A collider that drops another while remaking its shape: that one is not asked.
    first.onRecreate = [&] { second.Unlink(); };
    // The first collider is asked before the second and unlinks it during the walk. Asked in the
    // other order, the second would read 6.
    map.SetSize(Vector3f(20.0f, 2.0f, 20.0f));
    EXPECT_EQ(second.recreated, 5);
    EXPECT_EQ(map.GetColliderCount(), 1);

    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), terrain));
    DestroyObjectNoChecks(terrain);
    EXPECT_EQ(first.GetLinkedHeightmap(), nullptr) << "the map unlinks what it leaves behind";
}
