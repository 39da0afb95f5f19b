// The terrain data asset: its user set, the notices of loading and
// destruction, and the base map baked on the loading thread and registered
// and uploaded on the main thread.
#include "runtime/terrain/tests/TerrainTestFixture.h"

#include <algorithm>
#include <functional>
#include <vector>

// Follows a terrain data asset through its life and watches the notices it sends to its users. The
// fixture records each notice and can run a callback from within it, which lets a test change the
// user set, read the asset or destroy it while the sender is still at work. Wake-up, the owned
// base map and the tree material copies are checked in the same way, up to the asset's
// destruction. A test that destroys a terrain itself first takes it out of m_Objects, so that the
// fixture does not destroy it again.
TEST_F(TerrainTest, UsersAreASetNoticedInAscendingOrder)
{
    TerrainData* terrain = NewTerrain(33);
    Qorta::GameObject* first = NewUser(*terrain, "first");
    Qorta::GameObject* second = NewUser(*terrain, "second");
    // NewUser has already added this object, so the second call must leave the set at two.
    terrain->AddUser(first);
    EXPECT_EQ(terrain->GetUsers().size(), 2u);
    EXPECT_EQ(terrain->RemoveUser(first), 1);
    EXPECT_FALSE(terrain->HasUser(first)) << "added twice, removed once: gone";
    EXPECT_EQ(terrain->RemoveUser(first), 0);
    EXPECT_FALSE(terrain->HasUser(nullptr));
    terrain->AddUser(first);

    Notices().clear();
    terrain->UpdateUsers(kTerrainTreesChanged);
    ASSERT_EQ(Notices().size(), 2u);
    // The order goes by instance ID, not by name or time of adding. The test does not assume which
    // object got the lower ID, hence min and max.
    EXPECT_EQ(Notices()[0].user, std::min(first->GetInstanceID(), second->GetInstanceID()));
    EXPECT_EQ(Notices()[1].user, std::max(first->GetInstanceID(), second->GetInstanceID()));

    // A receiver that drops itself from the set does not upset the round.
    OnNotice() = [&](int) { terrain->RemoveUser(first); };
    Notices().clear();
    terrain->UpdateUsers(kTerrainHeightsChanged);
    // The callback runs for both notices, and the second removal finds nothing. The other user
    // must still be reached although the set shrank during the round.
    EXPECT_EQ(Notices().size(), 2u);
    EXPECT_FALSE(terrain->HasUser(first));

    // A user destroyed without leaving the set is skipped, not removed.
    const int secondID = second->GetInstanceID();
    DestroyGameObjectHierarchy(*second);
    Notices().clear();
    terrain->UpdateUsers(kTerrainHeightsChanged);
    // The set holds instance IDs, so the ID of a destroyed object stays in it and is passed over
    // when it no longer resolves.
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(terrain->GetUsers().count(secondID), 1u);
}

TEST_F(TerrainTest, WakingSendsFlushAndDestructionSendsItsNoticeWhileTheAssetIsWhole)
{
    TerrainData* terrain = NewTerrain(65);
    NewUser(*terrain, "user");
    Notices().clear();
    terrain->AwakeAfterLoad(0);
    // Needed before the next check, since all_of is true for an empty list.
    ASSERT_FALSE(Notices().empty());
    EXPECT_TRUE(std::all_of(Notices().begin(), Notices().end(),
                            [](const Notice& n) { return n.flags == kTerrainFlushAllRenderers; }));
    EXPECT_NE(terrain->GetSplatDatabase().GetBasemap(), nullptr);

    // Gathering the widths in a list checks two things at once: the notice comes exactly once, and
    // the height map can still be read at that moment.
    std::vector<int> widths;
    OnNotice() = [&](int flags) {
        if (flags == kTerrainDataBeingDestroyed)
            widths.push_back(terrain->GetHeightmap().GetWidth());
    };
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), terrain));
    DestroyObjectNoChecks(terrain);
    EXPECT_EQ(widths, std::vector<int>{ 65 });
}

TEST_F(TerrainTest, TheBaseMapIsBakedOnTheLoadingThreadAndRegisteredOnTheMainThread)
{
    TerrainData* terrain = NewTerrain(33);
    // Called directly, ahead of AwakeAfterLoad, in the order a load runs the two stages.
    terrain->AwakeOnLoadingThread();
    Texture2D* baseMap = terrain->GetSplatDatabase().GetBasemap();
    ASSERT_NE(baseMap, nullptr);
    // An ID of 0 means the texture cannot be found through the object table yet; the main-thread
    // stage below gives it one.
    EXPECT_EQ(baseMap->GetInstanceID(), 0) << "not registered off the main thread";
    EXPECT_FALSE(baseMap->IsUploaded());
    EXPECT_EQ(baseMap->GetRawImageData()[0], 255) << "no splats: white";

    terrain->AwakeAfterLoad(2);
    EXPECT_EQ(terrain->GetSplatDatabase().GetBasemap(), baseMap) << "the bake is not redone";
    EXPECT_NE(baseMap->GetInstanceID(), 0);
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(baseMap->GetInstanceID()), baseMap);
    EXPECT_EQ(baseMap->GetHideFlags(), kTerrainOwnedHideFlags);
    EXPECT_TRUE(baseMap->IsUploaded());
    EXPECT_EQ(baseMap->GetSettings().m_WrapMode, TextureSettings::kWrapClamp);

    // An asset that goes before its main-thread wake-up takes its
    // unregistered base map with it.
    TerrainData* unwoken = NewTerrain(33);
    unwoken->AwakeOnLoadingThread();
    ASSERT_NE(unwoken->GetSplatDatabase().GetBasemap(), nullptr);
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), unwoken));
    // The base map was never registered, so only the asset's own pointer leads to it, and the
    // asset has to release it.
    DestroyObjectNoChecks(unwoken);

    // A script's terrain: the smallest map, woken with mode 4.
    TerrainData* fromScript = NewTerrain(129);
    fromScript->InitializeFromScript();
    // The map asked for had 129 samples a side; initialising from a script sets it back to 33.
    EXPECT_EQ(fromScript->GetHeightmap().GetWidth(), 33);
    EXPECT_NE(fromScript->GetSplatDatabase().GetBasemap(), nullptr);
}

TEST_F(TerrainTest, ObjectsTheTerrainMadeMayBeDestroyedFirst)
{
    // Every object goes at shut-down in no set order: the base map and the
    // tree material copies must not be destroyed a second time.
    TerrainData* terrain = NewTerrain(33);
    Qorta::Material* bark = Keep(Qorta::Material::CreateEmpty(kInstantiateOrCreateFromCodeAwakeFromLoad));
    Qorta::GameObject* prefab = NewObject("tree");
    Mesh* mesh = Keep(Mesh::CreateForScript());
    // Two corners are enough to give the mesh a box of 1 x 2 x 1; no triangles are set.
    const Vector3f corners[2] = { Vector3f(0, 0, 0), Vector3f(1, 2, 1) };
    mesh->SetVertices(corners, 2);
    Add<MeshFilter>(prefab, kClassMeshFilter)->SetSharedMesh(PPtr<Mesh>(mesh));
    MeshRenderer* renderer = Add<MeshRenderer>(prefab, kClassMeshRenderer);
    renderer->SetMaterialCount(1);
    renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(bark));
    std::vector<TreePrototype> prototypes(1);
    prototypes[0].prefab = PPtr<Qorta::GameObject>(prefab);
    LogCapture log;
    // The prefab has its mesh and material by now, and the database makes its own copy of the bark
    // material from it.
    terrain->GetTreeDatabase().SetTreePrototypes(prototypes);
    terrain->AwakeAfterLoad(0);
    Texture2D* baseMap = terrain->GetSplatDatabase().GetBasemap();
    ASSERT_NE(baseMap, nullptr);
    DestroyObjectNoChecks(baseMap);
    // The database must see that its base map is gone and return null instead of the old pointer.
    EXPECT_EQ(terrain->GetSplatDatabase().GetBasemap(), nullptr);
    // Destroys the database's copy and not the bark material, which the fixture still owns.
    DestroyObjectNoChecks(terrain->GetTreeDatabase().GetPrototypes()[0]->materials[0].Resolve());
    terrain->GetSplatDatabase().RecalculateBasemap(true);
    EXPECT_NE(terrain->GetSplatDatabase().GetBasemap(), nullptr) << "a new one is made";
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), terrain));
    DestroyObjectNoChecks(terrain);
}

TEST_F(TerrainTest, AUserMayDestroyTheTerrainFromItsNotice)
{
    // The receiver of a change notice may destroy the asset (a script
    // dropping its terrain): what sent the notice must not touch it after.
    struct Case
    {
        const char* what;
        // Takes a reference to a terrain that is destroyed before the call returns, so a case must
        // not use it after its one change.
        std::function<void(TerrainData&)> change;
    };
    // Both arrays are captured by reference and have to outlive the cases.
    const float ones[4] = { 1, 1, 1, 1 };
    const int dense[4] = { 3, 3, 3, 3 };
    const Case cases[] = {
        { "set heights", [&](TerrainData& t) { t.GetHeightmap().SetHeights(30, 30, 2, 2, ones, false); } },
        { "set heights, delayed", [&](TerrainData& t) { t.GetHeightmap().SetHeights(0, 0, 2, 2, ones, true); } },
        { "resolution", [](TerrainData& t) { t.GetHeightmap().SetResolution(65); } },
        { "size", [](TerrainData& t) { t.GetHeightmap().SetSize(Vector3f(10, 10, 10)); } },
        { "details", [&](TerrainData& t) { t.GetDetailDatabase().SetLayers(0, 0, 2, 2, 0, dense); } },
        { "tree prototypes", [](TerrainData& t) { t.GetTreeDatabase().SetTreePrototypes({ TreePrototype() }); } },
        { "awake", [](TerrainData& t) { t.AwakeAfterLoad(2); } },
        { "script's new terrain", [](TerrainData& t) { t.InitializeFromScript(); } },
    };
    for (const Case& c : cases)
    {
        TerrainData* terrain = NewTerrain(33);
        // The details case writes to layer 0, which needs one prototype and a detail map to exist.
        terrain->GetDetailDatabase().GetDetailPrototypes().resize(1);
        terrain->GetDetailDatabase().SetDetailResolution(32, 8);
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), terrain));
        NewUser(*terrain, "user");
        // Copied while the terrain is alive, because the callback and the final check must not
        // read it from the object afterwards.
        const int id = terrain->GetInstanceID();
        OnNotice() = [&](int flags) {
            // Destroying the terrain sends a notice of its own, and the flag test keeps the
            // callback from destroying it again from there. The lookup covers any further notice
            // that arrives once the asset has gone.
            if (flags != kTerrainDataBeingDestroyed && Object::InstanceIDToObjectNoLock(id) != nullptr)
                DestroyObjectNoChecks(terrain);
        };
        c.change(*terrain);
        // The callback refers to variables of this round, so it is cleared before they go out of
        // scope.
        OnNotice() = nullptr;
        // Also shows that the change did send a notice, since nothing else destroys the terrain.
        EXPECT_EQ(Object::InstanceIDToObjectNoLock(id), nullptr) << c.what;
    }
}
