// The terrain collider in the real physics kit: its height-field shape over
// the terrain data, the tree capsules, the release on the data's
// destruction, a body resting on the surface and a hit's texture coordinate.
#include "platform/physics/PhysicsKit.h"
#include "runtime/core/math/Ray.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/tests/PhysicsTestFixture.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/terrain/TerrainCollider.h"
#include "runtime/terrain/TerrainData.h"
#include "runtime/terrain/TerrainModule.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Runs a terrain collider in a live physics scene and compares what it builds with values worked
// out by hand. The fixture makes a bowl-shaped terrain and tree prefabs, and a test hands the
// terrain data to a collider, which then builds one height field and a capsule for each usable
// tree. Later changes reach the collider through the height map or through notices sent to the
// terrain's users, so tests of destruction depend on whether the ground object was added as a
// user. Actor counts taken before the build show whether anything is left behind.
constexpr float kPi = 3.14159265f;
// Samples over a 33 x 33 map: a bowl whose lowest sample is (8, 8).
float BowlSample(int i, int j) { return 0.3f - 0.2f * std::sin(i * kPi / 16.0f) * std::sin(j * kPi / 16.0f); }
} // namespace

// Owns the terrain assets a test creates, while game objects come from the physics fixture's own
// helpers. A test that destroys a terrain itself has to take it out of m_Assets first, or TearDown
// would destroy it a second time.
class TerrainColliderTest : public PhysicsTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterClass_NamedObject();
        // As the player registers them: the terrain module's own list.
        RegisterTerrainModuleClasses(nullptr);
    }
    void TearDown() override
    {
        // The assets go before the base fixture is torn down, so the colliders lose their terrain
        // data while the physics scene still exists.
        for (Object* object : m_Assets)
            DestroyObjectNoChecks(object);
        PhysicsTest::TearDown();
    }
    // A 33 x 33 terrain of 32 x 10 x 32 metres with the bowl's heights.
    TerrainData* NewTerrain()
    {
        TerrainData* terrain = static_cast<TerrainData*>(
            Object::CreateByClassID(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        m_Assets.push_back(terrain);
        Heightmap& map = terrain->GetHeightmap();
        // With 33 samples over 32 m there is one sample per metre, so a sample index is also a
        // distance in metres from the terrain's corner.
        map.SetResolution(33);
        map.SetSize(Vector3f(32.0f, 10.0f, 32.0f));
        // Stored row by row with j along z, so sample (8, 8) is entry 8 * 33 + 8 = 272.
        std::vector<float> heights(33 * 33);
        for (int j = 0; j < 33; ++j)
            for (int i = 0; i < 33; ++i)
                heights[(size_t)j * 33 + i] = BowlSample(i, j);
        map.SetHeights(0, 0, 33, 33, heights.data(), false);
        return terrain;
    }
    TerrainCollider* AddTerrainCollider(Qorta::GameObject* gameObject)
    {
        return static_cast<TerrainCollider*>(
            AddComponentByClassID(*gameObject, kClassTerrainCollider, nullptr, nullptr));
    }
    // A tree prefab with a capsule far below the terrain.
    Qorta::GameObject* NewTreePrefab(float radius, float height, const Vector3f& center, int layer)
    {
        // The prefab is an ordinary object with a live capsule of its own; at -500 it stays clear
        // of the balls and rays used in the tests.
        Qorta::GameObject* prefab = NewObject("tree", Vector3f(0.0f, -500.0f, 0.0f));
        prefab->SetLayer(layer);
        CapsuleCollider* capsule = AddCapsule(prefab);
        capsule->SetRadius(radius);
        capsule->SetHeight(height);
        capsule->SetCenter(center);
        return prefab;
    }
    static void PlantTree(TerrainData& terrain, Qorta::GameObject* prefab, const Vector3f& position, float widthScale,
                          float heightScale)
    {
        TreeDatabase& trees = terrain.GetTreeDatabase();
        // Only the first call adds a prototype. Later trees refer to that one even if another
        // prefab is passed in.
        if (trees.GetTreePrototypes().empty())
        {
            TreePrototype prototype;
            prototype.prefab = PPtr<Qorta::GameObject>(prefab);
            trees.GetTreePrototypes().push_back(prototype);
        }
        TreeInstance tree;
        tree.position = position;
        tree.widthScale = widthScale;
        tree.heightScale = heightScale;
        // The tree goes straight into the list, and that sends no notice. Trees have to be planted
        // before the collider is given the data, or they wait for the next rebuild.
        trees.GetInstances().push_back(tree);
    }
    std::vector<Object*> m_Assets;
};

TEST_F(TerrainColliderTest, TreeCapsulesTakeTheScaledSizesAndStandOnTheTerrain)
{
    struct Case
    {
        float widthScale, heightScale;
        float radius, height;
    };
    // The kit's height is the cylinder without its caps: prefab height times height scale, less
    // twice the scaled radius. The first case gives 4 * 1 - 2 * 1 = 2. The second gives 4 * 0.25 -
    // 2 = -1, which is raised to 1e-5. In the third the negative width scale counts by its size,
    // so the radius is 0.5 * 2 = 1.
    const Case cases[] = {
        {2.0f, 1.0f, 1.0f, 2.0f},
        {2.0f, 0.25f, 1.0f, 1e-5f},
        {-2.0f, 1.0f, 1.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        // A new terrain for each case keeps the tree count at one, which the checks below rely on.
        TerrainData* terrain = NewTerrain();
        Qorta::GameObject* prefab = NewTreePrefab(0.5f, 4.0f, Vector3f(0.0f, 2.0f, 0.0f), 9);
        PlantTree(*terrain, prefab, Vector3f(0.5f, 0.2f, 0.25f), c.widthScale, c.heightScale);
        Qorta::GameObject* ground = NewObject("ground", Vector3f(2.0f, 0.0f, 3.0f));
        AddRecorder(ground); // asks for the collision messages: group 2
        TerrainCollider* collider = AddTerrainCollider(ground);
        collider->SetTerrainData(PPtr<TerrainData>(terrain));
        ASSERT_NE(collider->GetShape(), nullptr);
        ASSERT_EQ(collider->GetTreeShapes().size(), 1u) << c.widthScale << " " << c.heightScale;
        const qphys::Shape& capsule = *collider->GetTreeShapes()[0];
        EXPECT_EQ(capsule.getType(), qphys::ShapeType::Capsule);
        EXPECT_FLOAT_EQ(capsule.getRadius(), c.radius);
        EXPECT_FLOAT_EQ(capsule.getHeight(), c.height);
        // The shape's group is the prefab's layer, while the actor's group comes from the ground
        // object.
        EXPECT_EQ(capsule.getGroup(), 9);
        EXPECT_EQ(capsule.userData, collider);
        EXPECT_EQ(capsule.getActor().userData, nullptr); // static
        EXPECT_EQ(capsule.getActor().getGroup(), 2);
        // Tree positions are fractions of the terrain size: x is 2 + 0.5 * 32 = 18 and z is 3 +
        // 0.25 * 32 = 11. The height is 0.2 * 10 = 2 plus the capsule's centre scaled by the
        // height scale, so 2.5 in the second case. The bowl is 3 m high at this place, so the
        // height comes from the tree's stored position and not from the surface.
        const qphys::Vec3 p = capsule.getGlobalPose().p;
        EXPECT_NEAR(p.x, 2.0f + 16.0f, 1e-4f);
        EXPECT_NEAR(p.y, 2.0f + 2.0f * c.heightScale, 1e-4f);
        EXPECT_NEAR(p.z, 3.0f + 8.0f, 1e-4f);
        // The collider and its shapes go before the next case, and before TearDown destroys the
        // terrain.
        DestroyObjectWithChecks(ground, 0);
    }
}

TEST_F(TerrainColliderTest, ShapeFollowsTheTerrainDataAndItsDestruction)
{
    TerrainData* terrain = NewTerrain();
    Qorta::GameObject* prefab = NewTreePrefab(0.5f, 4.0f, Vector3f(0.0f, 0.0f, 0.0f), 0);
    PlantTree(*terrain, prefab, Vector3f(0.5f, 0.0f, 0.5f), 1.0f, 1.0f);
    Qorta::GameObject* ground = NewObject("ground");
    TerrainCollider* collider = AddTerrainCollider(ground);
    // A collider without terrain data has neither a height field nor tree capsules.
    EXPECT_EQ(collider->GetShape(), nullptr);
    EXPECT_TRUE(collider->GetTreeShapes().empty());

    collider->SetTerrainData(PPtr<TerrainData>(terrain));
    ASSERT_NE(collider->GetShape(), nullptr);
    ASSERT_EQ(collider->GetTreeShapes().size(), 1u);
    EXPECT_TRUE(collider->IsLinkedToHeightmap());
    EXPECT_FLOAT_EQ(collider->GetReciprocalSize().x, 1.0f / 32.0f);
    EXPECT_FLOAT_EQ(collider->GetReciprocalSize().z, 1.0f / 32.0f);

    // The same data again builds nothing: the tree keeps the place it had.
    TransformOf(ground)->SetWorldPosition(Vector3f(5.0f, 0.0f, 0.0f));
    collider->SetTerrainData(PPtr<TerrainData>(terrain));
    // The tree was built at 0.5 * 32 = 16 with the ground at 0; a rebuild would have put it at 21.
    // The height field follows the transform, the tree capsules do not.
    EXPECT_NEAR(collider->GetTreeShapes()[0]->getGlobalPose().p.x, 16.0f, 1e-4f);
    EXPECT_NEAR(collider->GetShape()->getGlobalPose().p.x, 5.0f, 1e-4f);

    // Other notices leave the shapes; the destruction's releases both.
    MessageData data;
    data.SetInt(kTerrainFlushAllRenderers);
    ground->SendMessageToComponents(kTerrainChanged, data);
    EXPECT_NE(collider->GetShape(), nullptr);
    EXPECT_EQ(collider->GetTreeShapes().size(), 1u);
    // Being a user is what brings the destruction notice to the collider. Without this the shape
    // stays, as the test with no user shows.
    terrain->AddUser(ground);
    m_Assets.erase(std::find(m_Assets.begin(), m_Assets.end(), terrain));
    DestroyObjectNoChecks(terrain);
    EXPECT_EQ(collider->GetShape(), nullptr);
    EXPECT_TRUE(collider->GetTreeShapes().empty());
    EXPECT_FALSE(collider->IsLinkedToHeightmap());
    EXPECT_EQ(collider->GetTerrainData(), nullptr);
}

TEST_F(TerrainColliderTest, WithoutTreeCollidersOnlyTheHeightFieldIsMadeAndOnlyWhileEnabled)
{
    TerrainData* terrain = NewTerrain();
    PlantTree(*terrain, NewTreePrefab(0.5f, 4.0f, Vector3f(0.0f, 0.0f, 0.0f), 0), Vector3f(0.5f, 0.0f, 0.5f), 1.0f,
              1.0f);
    TerrainCollider* collider = AddTerrainCollider(NewObject("ground"));
    // Set before the data, because giving the data is what builds the shapes.
    collider->SetCreateTreeColliders(false);
    collider->SetTerrainData(PPtr<TerrainData>(terrain));
    EXPECT_NE(collider->GetShape(), nullptr);
    EXPECT_TRUE(collider->GetTreeShapes().empty());
    collider->SetIsTrigger(true);
    // A terrain collider does not take the trigger switch; the flag reads false even after it was
    // set to true.
    EXPECT_FALSE(collider->GetIsTrigger());

    // Switched off, new data makes no shape until the collider comes on.
    collider->SetEnabled(false);
    // The data is remembered while the collider is off, and enabling it builds from that data.
    collider->SetTerrainData(PPtr<TerrainData>(NewTerrain()));
    EXPECT_EQ(collider->GetShape(), nullptr);
    collider->SetEnabled(true);
    EXPECT_NE(collider->GetShape(), nullptr);
}

TEST_F(TerrainColliderTest, SphereRestsOnTheInterpolatedHeight)
{
    TerrainData* terrain = NewTerrain();
    const Vector3f origin(2.0f, 1.0f, 3.0f);
    TerrainCollider* collider = AddTerrainCollider(NewObject("ground", origin));
    collider->SetTerrainData(PPtr<TerrainData>(terrain));
    ASSERT_NE(collider->GetShape(), nullptr);
    // The bowl's lowest point, where a resting ball stays.
    const float ground = origin.y + terrain->GetHeightmap().GetInterpolatedHeight(0.25f, 0.25f);
    // 0.25 * 32 is sample 8, where both sines are 1, so the height is 10 * (0.3 - 0.2) = 1 m and
    // the surface lies at 2 in world space. The stored samples are rounded, hence the tolerance.
    ASSERT_NEAR(ground, 1.0f + 10.0f * BowlSample(8, 8), 1e-3f); // 16-bit samples
    Qorta::GameObject* ball = NewObject("ball", Vector3f(origin.x + 8.0f, ground + 3.0f, origin.z + 8.0f));
    AddSphere(ball, 0.5f);
    AddBody(ball);
    // Long enough for the ball to fall the 2.5 m under it and come to rest.
    Step(300);
    const Vector3f rest = TransformOf(ball)->WorldPosition();
    EXPECT_NEAR(rest.y, ground + 0.5f, 0.02f);
    // The ground rises on every side of this point, so the ball stays near it; the wider tolerance
    // allows for a small drift.
    EXPECT_NEAR(rest.x, origin.x + 8.0f, 0.05f);
    EXPECT_NEAR(rest.z, origin.z + 8.0f, 0.05f);
}

TEST_F(TerrainColliderTest, HitsGiveTheTerrainTextureCoordinateWhereverTheTerrainMoves)
{
    TerrainData* terrain = NewTerrain();
    Qorta::GameObject* ground = NewObject("ground", Vector3f(2.0f, 0.0f, 3.0f));
    TerrainCollider* collider = AddTerrainCollider(ground);
    collider->SetTerrainData(PPtr<TerrainData>(terrain));
    ASSERT_NE(collider->GetShape(), nullptr);
    // Rotation does not turn the height field; moving it moves it.
    TransformOf(ground)->SetWorldPositionAndRotation(Vector3f(-4.0f, 2.0f, 1.0f),
                                                     Quaternionf::FromEulerRadians(Vector3f(0.0f, 1.0f, 0.0f)));
    struct Case
    {
        float u, v;
    };
    // The coordinates fall on whole samples: 0.3125 * 32 = 10 and 0.75 * 32 = 24. The height there
    // is the sample itself, however a cell is split into triangles.
    for (const Case& c : {Case{0.3125f, 0.75f}, Case{0.5f, 0.5f}, Case{0.0625f, 0.9375f}})
    {
        // Worked out from the new position alone. The first case gives x = -4 + 10 = 6 and z = 1 +
        // 24 = 25, which would be wrong if the turn of one radian had any effect on the field.
        const Vector3f above(-4.0f + 32.0f * c.u, 50.0f, 1.0f + 32.0f * c.v);
        RaycastHit hit;
        // The terrain reaches at most 2 + 5 = 7 in height, so a ray of 100 m from 50 crosses it.
        ASSERT_TRUE(collider->Raycast(Ray(above, Vector3f(0.0f, -1.0f, 0.0f)), 100.0f, hit)) << c.u << " " << c.v;
        EXPECT_EQ(hit.collider, collider);
        EXPECT_NEAR(hit.point.y, 2.0f + terrain->GetHeightmap().GetInterpolatedHeight(c.u, c.v), 1e-3f);
        const Vector2f uv = CalculateRaycastTexCoord(hit.collider, hit.barycentric, hit.point, hit.faceIndex, 0);
        EXPECT_NEAR(uv.x, c.u, 1e-5f);
        EXPECT_NEAR(uv.y, c.v, 1e-5f);
    }
}

TEST_F(TerrainColliderTest, StoredFormEndsWithTheTerrainDataAndTheTreeSwitch)
{
    // Registered by the terrain module as a collider.
    EXPECT_TRUE(Object::IsDerivedFromClassID(kClassTerrainCollider, kClassCollider));
    TerrainData* terrain = NewTerrain();
    TerrainCollider* source = AddTerrainCollider(NewObject("source"));
    source->SetTerrainData(PPtr<TerrainData>(terrain));
    source->SetCreateTreeColliders(false);
    const std::string bytes = StoredBytes(*source);
    // The offsets below count back from the end, so a shorter string has to stop the test here.
    ASSERT_GE(bytes.size(), 9u);
    EXPECT_EQ(StoredAt<uint8_t>(bytes, bytes.size() - 1), 0) << "m_CreateTreeColliders";
    // A memory copy keeps the reference as the instance ID.
    EXPECT_EQ(StoredAt<int32_t>(bytes, bytes.size() - 9), terrain->GetInstanceID()) << "m_TerrainData";
    // Before it the Collider part, as every collider stores it: the game
    // object, the material, the two switches, aligned.
    SphereCollider* sphere = AddSphere(NewObject("sphere"));
    const std::string sphereBytes = StoredBytes(*sphere);
    // The Collider part takes 20 bytes: 8 for the game object, 8 for the material, 2 for the
    // switches and 2 of padding. The terrain adds an 8-byte reference and a one-byte switch.
    EXPECT_EQ(bytes.size(), 20u + 9u);
    // The first 8 bytes are left out because they name the game object, which differs between the
    // two colliders.
    EXPECT_EQ(bytes.substr(8, 12), sphereBytes.substr(8, 12));

    TerrainCollider* loaded = AddTerrainCollider(NewObject("loaded"));
    LoadBytes(*loaded, bytes);
    EXPECT_EQ(loaded->GetTerrainData(), terrain);
    EXPECT_FALSE(loaded->GetCreateTreeColliders());
}

TEST_F(TerrainColliderTest, ThousandsOfTreesBuildAndRebuildWithoutStrayActorsAndSkipUnknownPrototypes)
{
    TerrainData* terrain = NewTerrain();
    Qorta::GameObject* prefab = NewTreePrefab(0.5f, 4.0f, Vector3f(0.0f, 2.0f, 0.0f), 9);
    // Lays the trees out in 50 rows of 60, so tree k stands at x = (k % 60) / 60 of the terrain's
    // width.
    for (int k = 0; k < 3000; ++k)
        PlantTree(*terrain, prefab, Vector3f(float(k % 60) / 60.0f, 0.1f, float(k / 60) / 60.0f), 1.0f, 1.0f);
    std::vector<TreeInstance>& trees = terrain->GetTreeDatabase().GetInstances();
    // One index lies below the list and one beyond it. Both trees are passed over without stopping
    // the rest, which leaves 3000 - 2 = 2998.
    trees[5].index = -1;
    trees[6].index = 7; // one prototype only
    const qphys::Scene& scene = *PhysicsSceneInstance();
    // Taken after the prefab exists, so the differences below count only what the terrain collider
    // adds.
    const uint32_t actorsBefore = scene.getNbActors();
    TerrainCollider* collider = AddTerrainCollider(NewObject("ground"));
    collider->SetTerrainData(PPtr<TerrainData>(terrain));
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_EQ(collider->GetTreeShapes().size(), 2998u);
    // One actor for the height field and one for each capsule.
    EXPECT_EQ(scene.getNbActors(), actorsBefore + 1 + 2998);
    Step(2);
    // The height map's remake request builds the set anew, not beside the old one.
    terrain->GetHeightmap().SetSize(Vector3f(64.0f, 10.0f, 64.0f));
    EXPECT_EQ(collider->GetTreeShapes().size(), 2998u);
    EXPECT_EQ(scene.getNbActors(), actorsBefore + 1 + 2998);
    EXPECT_NEAR(collider->GetTreeShapes()[0]->getGlobalPose().p.x, 0.0f, 1e-4f);
    // Tree 1 stands at 1/60 of the width, which is now 64 m, so about 1.067 instead of 0.533. This
    // shows the capsules were placed again for the new size.
    EXPECT_NEAR(collider->GetTreeShapes()[1]->getGlobalPose().p.x, 64.0f / 60.0f, 1e-4f);
    // Releases the tree capsules along with the height field, which brings the count back to where
    // it began.
    collider->ReleaseShape();
    EXPECT_EQ(scene.getNbActors(), actorsBefore);
}

TEST_F(TerrainColliderTest, NonFiniteTreesAndSizesBuildNothingTheKitWouldRefuse)
{
    TerrainData* terrain = NewTerrain();
    Qorta::GameObject* prefab = NewTreePrefab(0.5f, 4.0f, Vector3f(0.0f, 2.0f, 0.0f), 9);
    PlantTree(*terrain, prefab, Vector3f(0.5f, 0.1f, 0.5f), 1.0f, 1.0f);
    PlantTree(*terrain, prefab, Vector3f(0.5f, 0.1f, 0.5f), NAN, NAN); // both sizes fall to 1e-5
    // This tree has ordinary sizes but no valid place, and it alone makes the set of capsules
    // fail.
    PlantTree(*terrain, prefab, Vector3f(NAN, 0.1f, 0.5f), 1.0f, 1.0f);
    const uint32_t actorsBefore = PhysicsSceneInstance()->getNbActors();
    TerrainCollider* collider = AddTerrainCollider(NewObject("ground"));
    {
        LogCapture log;
        collider->SetTerrainData(PPtr<TerrainData>(terrain));
        // The kit refuses the tree placed at NaN: every tree capsule goes, once reported.
        int reports = 0;
        // Counts only the tree message, so other log lines do not upset the result.
        for (const std::string& message : log.Messages())
            reports += message.find(kTerrainCouldNotCreateTreeColliders) != std::string::npos ? 1 : 0;
        EXPECT_EQ(reports, 1);
    }
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_TRUE(collider->GetTreeShapes().empty());
    // The extra actor is the height field. Capsules that were made before the refusal must be gone
    // as well.
    EXPECT_EQ(PhysicsSceneInstance()->getNbActors(), actorsBefore + 1);
    // A size that is no number or negative is refused: the shape stays as it was.
    for (const Vector3f& size : {Vector3f(NAN, 10.0f, 32.0f), Vector3f(32.0f, -10.0f, 32.0f)})
    {
        LogCapture log;
        EXPECT_FALSE(terrain->GetHeightmap().SetSize(size));
        EXPECT_NE(collider->GetShape(), nullptr) << size.x << " " << size.y << " " << size.z;
        EXPECT_EQ(PhysicsSceneInstance()->getNbActors(), actorsBefore + 1);
    }
    // Zero is accepted as a size, unlike NaN or a negative one, but no height field can be made
    // from it, so the old shape is released.
    for (const Vector3f& size : {Vector3f(32.0f, 0.0f, 32.0f), Vector3f(0.0f, 10.0f, 0.0f)})
    {
        LogCapture log;
        EXPECT_TRUE(terrain->GetHeightmap().SetSize(size));
        EXPECT_EQ(collider->GetShape(), nullptr) << size.x << " " << size.y << " " << size.z;
        EXPECT_EQ(PhysicsSceneInstance()->getNbActors(), actorsBefore);
    }
    // Still asked by the map: a valid size builds the shape again.
    terrain->GetHeightmap().SetSize(Vector3f(32.0f, 10.0f, 32.0f));
    // The collider kept its link to the height map while it had no shape, so the new size alone is
    // enough to rebuild it.
    EXPECT_NE(collider->GetShape(), nullptr);
    EXPECT_TRUE(collider->IsLinkedToHeightmap());
    Step(2);
}

TEST_F(TerrainColliderTest, DataDestroyedWithoutTheColliderAsUserLeavesAShapeThatStillAnswers)
{
    TerrainData* terrain = NewTerrain();
    Qorta::GameObject* ground = NewObject("ground");
    TerrainCollider* collider = AddTerrainCollider(ground);
    collider->SetTerrainData(PPtr<TerrainData>(terrain));
    // Removed from the fixture's list because the test destroys the terrain itself. The ground was
    // never added as a user, so no notice reaches the collider.
    m_Assets.erase(std::find(m_Assets.begin(), m_Assets.end(), terrain));
    DestroyObjectNoChecks(terrain);
    // The kit keeps the released field while the shape reads it.
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_FALSE(collider->IsLinkedToHeightmap());
    Qorta::GameObject* ball = NewObject("ball", Vector3f(8.0f, 8.0f, 8.0f));
    AddSphere(ball, 0.5f);
    AddBody(ball);
    // The scene is stepped with a ball falling onto the field, so the kit reads the samples after
    // their terrain data is gone.
    Step(100);
    RaycastHit hit;
    ASSERT_TRUE(collider->Raycast(Ray(Vector3f(8.0f, 50.0f, 8.0f), Vector3f(0.0f, -1.0f, 0.0f)), 100.0f, hit));
    const Vector2f uv = CalculateRaycastTexCoord(hit.collider, hit.barycentric, hit.point, hit.faceIndex, 0);
    // 8 / 32 = 0.25. The terrain data can no longer supply its size, so the coordinate has to come
    // from what the collider and the hit still hold.
    EXPECT_NEAR(uv.x, 0.25f, 1e-5f);
    EXPECT_NEAR(uv.y, 0.25f, 1e-5f);
    // The next build finds no data and makes no shape.
    ground->Deactivate(0);
    // Switching the object off and on makes the collider build again, this time from a reference
    // that no longer resolves.
    ground->Activate();
    EXPECT_EQ(collider->GetShape(), nullptr);
}
