// The tree renderer: inert databases, renderers per tree and sub-mesh, the
// rebuild after a full leaf, and the per-camera properties of full trees
// (no imposter texture on this host: no billboards).
#include "runtime/render/tests/CameraFixture.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/terrain/ImposterRenderTexture.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/mesh/MeshIntermediateRenderer.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/render/lights/Light.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"
#include "runtime/terrain/TerrainData.h"
#include "runtime/terrain/TerrainInstance.h"
#include "runtime/terrain/TerrainManager.h"
#include "runtime/terrain/TerrainRenderer.h"
#include "runtime/terrain/TreeRenderer.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
class TreeRendererTest : public CameraTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        CameraTest::AddStandIns(standIns);
        const auto drop = [&standIns](ClassID id) {
            standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                          [id](const StandInClass& c) { return c.classID == id; }),
                           standIns.end());
        };
        for (ClassID id : { ClassID(kClassTimeManager), ClassID(21), ClassID(23), ClassID(25), ClassID(27),
                            ClassID(28), ClassID(33), ClassID(43), ClassID(48), ClassID(108) })
            drop(id);
        RegisterClass_TimeManager();
        RegisterClass_Texture();
        RegisterClass_Texture2D();
        RegisterClass_Shader();
        RegisterClass_Material();
        RegisterClass_Mesh();
        RegisterClass_MeshRenderer();
        RegisterClass_Light();
        RegisterClass_MeshFilter();
        RegisterClass_TerrainData();
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        m_Time = static_cast<TimeManager*>(
            Object::CreateByClassID(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetGlobalManagerSlot(kTimeManagerSlot, m_Time);
        m_Time->ResetState();
        // Billboards need render textures; tests that want them say so.
        m_SavedRenderTextures = GetGfxCaps().hasRenderTextures;
        GetGfxCaps().hasRenderTextures = false;
        if (LightManagerInstance() == nullptr)
        {
            CreateLightManager();
            m_OwnsLights = true;
        }
    }
    void TearDown() override
    {
        m_Renderer.reset();
        TreeRenderer::ReleaseRetiredRenderers(true); // before the objects they refer to
        SetGlobalManagerSlot(kTimeManagerSlot, nullptr);
        DestroyObjectNoChecks(m_Time);
        for (Object* object : m_Objects)
            DestroyObjectNoChecks(object);
        CameraTest::TearDown();
        GetGfxCaps().hasRenderTextures = m_SavedRenderTextures;
        if (m_OwnsLights)
            DestroyLightManager();
    }
    template<class T>
    T* Keep(T* object)
    {
        m_Objects.push_back(object);
        return object;
    }
    // A terrain 100 m across whose one prototype has a mesh of two
    // sub-meshes (2 m wide, 4 m tall) and the given number of materials.
    TreeDatabase& NewForest(int materialCount)
    {
        m_Terrain = Keep(static_cast<TerrainData*>(
            Object::CreateByClassID(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault)));
        m_Terrain->GetHeightmap().SetResolution(33);
        m_Terrain->GetHeightmap().SetSize(Vector3f(100, 10, 100));
        Qorta::GameObject* prefab = NewObject("oak");
        Mesh* mesh = Keep(Mesh::CreateForScript());
        const Vector3f corners[3] = { { -1, 0, -1 }, { 1, 4, 1 }, { 0, 2, 0 } };
        const uint32_t triangle[3] = { 0, 1, 2 };
        mesh->SetVertices(corners, 3);
        mesh->SetSubMeshCount(2, false);
        mesh->SetTrianglesFromScript(triangle, 3, 0, kPrimitiveTriangles);
        mesh->SetTrianglesFromScript(triangle, 3, 1, kPrimitiveTriangles);
        mesh->RecalculateBounds();
        Add<MeshFilter>(prefab, kClassMeshFilter)->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer* renderer = Add<MeshRenderer>(prefab, kClassMeshRenderer);
        renderer->SetMaterialCount(materialCount);
        for (int i = 0; i < materialCount; ++i)
            renderer->SetMaterialSlot(
                i, PPtr<Qorta::Material>(Keep(Qorta::Material::CreateEmpty(kInstantiateOrCreateFromCodeAwakeFromLoad))));
        TreeDatabase& trees = m_Terrain->GetTreeDatabase();
        std::vector<TreePrototype> prototypes(1);
        prototypes[0].prefab = PPtr<Qorta::GameObject>(prefab);
        trees.SetTreePrototypes(prototypes);
        return trees;
    }
    static TreeInstance Planted(float x, float z, float heightScale = 1.0f)
    {
        TreeInstance tree;
        tree.position = Vector3f(x, 0, z);
        tree.heightScale = heightScale;
        return tree;
    }
    std::unique_ptr<TreeRenderer> m_Renderer;
    TerrainData* m_Terrain = nullptr;
    TimeManager* m_Time = nullptr;
    std::vector<Object*> m_Objects;
    bool m_OwnsLights = false;
    bool m_SavedRenderTextures = false;
};
} // namespace

TEST_F(TreeRendererTest, AnInertRendererIgnoresEverything)
{
    TreeDatabase& trees = NewForest(0);
    trees.GetInstances() = { Planted(0.5f, 0.5f) };
    m_Renderer = std::make_unique<TreeRenderer>(trees, Vector3f(0, 0, 0), -1);
    EXPECT_TRUE(m_Renderer->IsInert());
    m_Renderer->ReloadTrees();
    trees.GetInstances().push_back(Planted(0.2f, 0.2f));
    m_Renderer->InjectTree();
    Camera* camera = NewCamera("eye", 0.0f, Vector3f(50, 2, 40));
    m_Renderer->Render(*camera, {}, 50, 100, 5, 50, 0);
    EXPECT_EQ(m_Renderer->GetSpatialTree(), nullptr);
    EXPECT_EQ(m_Renderer->GetRendererCount(0), 0);
}

TEST_F(TreeRendererTest, OneRendererPerUsableSubMeshWithScaledBounds)
{
    // Three materials, two sub-meshes: two renderers.
    TreeDatabase& trees = NewForest(3);
    trees.GetInstances() = { Planted(0.5f, 0.5f, 2.0f) };
    m_Renderer = std::make_unique<TreeRenderer>(trees, Vector3f(10, 0, 0), -1);
    ASSERT_FALSE(m_Renderer->IsInert());
    ASSERT_EQ(m_Renderer->GetRendererCount(0), 2);
    AABB world;
    m_Renderer->GetRenderer(0, 1)->GetWorldAABB(world);
    // Mesh centre y 2, extent y 2: raised by 2, extent doubled; base (60, 0, 50).
    EXPECT_FLOAT_EQ(world.m_Center.y, 4.0f);
    EXPECT_FLOAT_EQ(world.m_Extent.y, 4.0f);
    EXPECT_FLOAT_EQ(world.m_Center.x, 60.0f);
    EXPECT_FLOAT_EQ(world.m_Extent.x, 1.0f);
}

TEST_F(TreeRendererTest, AFullLeafIsRebuiltAndStillDraws)
{
    TreeDatabase& trees = NewForest(1);
    trees.GetInstances().assign(1000, Planted(0.5f, 0.4f));
    m_Renderer = std::make_unique<TreeRenderer>(trees, Vector3f(0, 0, 0), -1);
    const TreeBinaryTree* before = m_Renderer->GetSpatialTree();
    trees.GetInstances().push_back(Planted(0.5f, 0.4f));
    m_Renderer->InjectTree();
    EXPECT_NE(m_Renderer->GetSpatialTree(), before) << "rebuilt";
    EXPECT_EQ(m_Renderer->GetSpatialTree()->root.instances.size(), 1001u);
    EXPECT_EQ(m_Renderer->GetRendererCount(1000), 1);
    Camera* camera = NewCamera("eye", 0.0f, Vector3f(50, 2, 30));
    m_Renderer->Render(*camera, {}, 50, 100, 5, 50, 0);
    EXPECT_EQ(m_Renderer->GetFullTrees().size(), 1001u);
    std::vector<AABB> bounds;
    std::vector<SceneNode> nodes;
    m_Renderer->CollectTreeRenderers(bounds, nodes);
    EXPECT_EQ(nodes.size(), 1001u);
    EXPECT_EQ(bounds.size(), 1001u);
}

TEST_F(TreeRendererTest, FullTreesWithoutImpostersAndTheirProperties)
{
    TreeDatabase& trees = NewForest(1);
    // 10 m, 40 m and 70 m from the camera at (50, 2, 30).
    trees.GetInstances() = { Planted(0.5f, 0.4f), Planted(0.5f, 0.7f), Planted(0.5f, 1.0f) };
    m_Renderer = std::make_unique<TreeRenderer>(trees, Vector3f(0, 0, 0), 3);
    Camera* camera = NewCamera("eye", 0.0f, Vector3f(50, 2, 30));

    // Without the imposter texture the billboard distance is the tree
    // distance in effect, whatever the cross-fade: no billboards at all.
    struct Case { float billboard; float tree; float crossFade; size_t full; };
    const Case cases[] = { { 50, 100, 5, 2 }, { 200, 100, -3, 3 }, { 20, 100, 0, 1 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.billboard);
        m_Renderer->Render(*camera, {}, c.billboard, c.tree, c.crossFade, 50, 0);
        EXPECT_EQ(m_Renderer->GetFullTrees().size(), c.full);
        EXPECT_TRUE(m_Renderer->GetBatches().empty());
        EXPECT_EQ(camera->GetIntermediateRenderers().Count(), 0);
    }

    // Fade 1: shadows on, no squash, lightmapped terrain → 254; no wind:
    // identity bend and zero "_Wind".
    MeshIntermediateRenderer* near = m_Renderer->GetRenderer(0, 0);
    const MaterialPropertyBlock* block = near->GetPropertyBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_FLOAT_EQ(*block->FindFloat(FastPropertyName("_SquashAmount")), 1.0f);
    const float* wind = block->FindVector(FastPropertyName("_Wind"));
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(wind[0] + wind[1] + wind[2] + wind[3], 0.0f);
    const float* bend = block->GetMatrix(FastPropertyName("_TerrainEngineBendTree"));
    ASSERT_NE(bend, nullptr);
    const Matrix4x4f identity;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(bend[i], identity.GetPtr()[i], 1e-6f) << i;
    EXPECT_TRUE(near->GetCastShadows());
    EXPECT_EQ(near->GetLightmapIndex(), 254);
    ColorRGBAf color;
    ASSERT_TRUE(block->GetColor(FastPropertyName("_Color"), color));
    EXPECT_FLOAT_EQ(color.r, 255.0f / 255.0f) << "(255 * 256) >> 8";
}

TEST_F(TreeRendererTest, UpToFourLightsAndBlackForTheRest)
{
    // The global properties live in the shader module.
    Tintwork::CleanupModule();
    Tintwork::InitializeModule();
    TreeDatabase& trees = NewForest(1);
    trees.GetInstances() = { Planted(0.5f, 0.4f) };
    m_Renderer = std::make_unique<TreeRenderer>(trees, Vector3f(0, 0, 0), -1);
    Camera* camera = NewCamera("eye", 0.0f, Vector3f(50, 2, 30));
    std::vector<Light*> lights;
    for (int i = 0; i < 6; ++i)
    {
        Light* light = Add<Light>(NewObject("sun"), kClassLight);
        light->SetColor(ColorRGBAf(0.1f * (i + 1), 0.5f, 0.25f, 1.0f));
        light->SetIntensity(2.0f);
        lights.push_back(light);
    }
    struct Case { int lights; float red[4]; };
    const Case cases[] = { { 1, { 0.2f, 0, 0, 0 } }, { 6, { 0.2f, 0.4f, 0.6f, 0.8f } } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lights);
        m_Renderer->Render(*camera, std::vector<Light*>(lights.begin(), lights.begin() + c.lights), 50, 100, 5, 50, 0);
        for (int j = 0; j < 4; ++j)
        {
            const std::string name = "_TerrainTreeLightColors" + std::to_string(j);
            const float* value = Tintwork::GlobalPropertySheet()->GetVector(FastPropertyName(name.c_str()));
            ASSERT_NE(value, nullptr);
            EXPECT_NEAR(value[0], c.red[j], 1e-6f) << j;
            EXPECT_NEAR(value[1], j < c.lights ? 1.0f : 0.0f, 1e-6f) << j;
        }
    }
    m_Renderer.reset();
    Tintwork::CleanupModule();
}

TEST_F(TreeRendererTest, BillboardQuadsAndTheirBackToFrontOrder)
{
    TreeDatabase& trees = NewForest(1);
    trees.GetInstances() = { Planted(0.2f, 0.5f), Planted(0.8f, 0.5f), Planted(0.5f, 0.2f) };
    trees.GetInstances()[1].widthScale = 2.0f;
    m_Renderer = std::make_unique<TreeRenderer>(trees, Vector3f(0, 0, 0), -1);
    const TreeDatabase::Prototype& oak = *trees.GetPrototypes()[0];
    Mesh* mesh = Keep(Mesh::CreateForScript());
    m_Renderer->GenerateBillboardMesh(*mesh, { 0, 1 }, true);
    ASSERT_EQ(mesh->GetVertexCount(), 8u);
    std::vector<Vector2f> uvs, offsets;
    mesh->GetUV(0, uvs);
    mesh->GetUV(1, offsets);
    const float M = std::max(oak.treeHeight, oak.treeWidth);
    EXPECT_FLOAT_EQ(uvs[4 + 3].y, 0.5f * 2.0f * M) << "the second tree is twice as wide";
    EXPECT_FLOAT_EQ(offsets[4 + 1].x, 0.5f * oak.treeWidth * 2.0f);
    EXPECT_FLOAT_EQ(offsets[2].y, oak.bounds.m_Center.y + M / 2);
    std::vector<uint32_t> indices;
    mesh->GetTriangles(indices);
    EXPECT_EQ(indices, (std::vector<uint32_t>{ 0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7 }));

    // Cells around a box from (0, 0) to (10, 10) in x and z.
    const AABB box(Vector3f(5, 0, 5), Vector3f(5, 1, 5));
    struct Cell { Vector3f camera; int cell; };
    const Cell cells[] = { { { -1, 0, 11 }, 0 }, { { 5, 0, 5 }, 4 }, { { 11, 0, -1 }, 8 }, { { 0, 0, 5 }, 3 } };
    for (const Cell& c : cells)
        EXPECT_EQ(TreeRenderer::CameraCell(box, c.camera), c.cell) << c.camera.x << ", " << c.camera.z;

    // A leaf seen from inside keeps its instance order; a new batch has no
    // sort cell until it is ordered.
    TreeBinaryTree::Node& leaf = const_cast<TreeBinaryTree::Node&>(m_Renderer->GetSpatialTree()->root);
    ASSERT_TRUE(leaf.IsLeaf());
    m_Renderer->PrepareBatch(leaf, leaf.bounds.m_Center);
    ASSERT_NE(leaf.batch, nullptr);
    EXPECT_EQ(leaf.batchState, 1);
    EXPECT_EQ(leaf.lastSortCell, 4);
    leaf.batch->GetTriangles(indices);
    ASSERT_EQ(indices.size(), 18u);
    EXPECT_EQ(indices[6], 4u);
    EXPECT_EQ(indices[12], 8u);
}

TEST_F(TreeRendererTest, WithImpostersFarTreesBecomeBillboards)
{
    GetGfxCaps().hasRenderTextures = true;
    TreeDatabase& trees = NewForest(1);
    // 10 m and 70 m from the camera.
    trees.GetInstances() = { Planted(0.5f, 0.4f), Planted(0.5f, 1.0f) };
    m_Renderer = std::make_unique<TreeRenderer>(trees, Vector3f(0, 0, 0), -1);
    if (!m_Renderer->ImpostersAvailable())
        GTEST_SKIP() << "render textures are not enabled on this device";
    Camera* camera = NewCamera("eye", 0.0f, Vector3f(50, 2, 30));
    struct Case { float billboard; float tree; size_t full; bool anyBillboard; };
    // Billboard distance past the tree distance counts as the tree distance: no billboards.
    const Case cases[] = { { 20, 100, 1, true }, { 200, 100, 2, false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.billboard);
        camera->GetIntermediateRenderers().Clear(0);
        m_Renderer->Render(*camera, {}, c.billboard, c.tree, 0, 50, 0);
        EXPECT_EQ(m_Renderer->GetFullTrees().size(), c.full);
        EXPECT_EQ(camera->GetIntermediateRenderers().Count() > 0, c.anyBillboard);
    }
}

// A camera's cull lists the full trees' renderers; a script may reload the
// trees or flush the terrain before that camera draws. The listed renderers
// stay usable for the rest of the frame and go at the next frame's pass.
TEST_F(TreeRendererTest, RenderersListedByACullOutliveAReloadUntilTheNextFrame)
{
    TreeDatabase& trees = NewForest(2);
    trees.GetInstances() = { Planted(0.5f, 0.3f), Planted(0.52f, 0.3f) };
    Camera* camera = NewCamera("eye", 0.0f, Vector3f(50, 2, 20));
    struct Case { const char* name; bool destroy; };
    for (const Case& c : { Case{ "reload", false }, Case{ "destroyed", true } })
    {
        SCOPED_TRACE(c.name);
        m_Renderer.reset();
        TreeRenderer::ReleaseRetiredRenderers(true);
        m_Renderer = std::make_unique<TreeRenderer>(trees, Vector3f(0, 0, 0), -1);
        m_Renderer->Render(*camera, {}, 50, 100, 5, 50, 0);
        std::vector<AABB> bounds;
        std::vector<SceneNode> nodes;
        m_Renderer->CollectTreeRenderers(bounds, nodes);
        ASSERT_EQ(nodes.size(), 4u);
        if (c.destroy)
            m_Renderer.reset();
        else
            m_Renderer->ReloadTrees();
        EXPECT_EQ(TreeRenderer::RetiredRendererCount(), 4);
        TreeRenderer::ReleaseRetiredRenderers(false);
        EXPECT_EQ(TreeRenderer::RetiredRendererCount(), 4) << "same frame: still listed";
        for (const SceneNode& node : nodes)
        {
            AABB world;
            node.renderer->GetWorldAABB(world); // the sanitizer sees any freed renderer
            EXPECT_NEAR(world.m_Center.z, 30.0f, 1.0f);
        }
        m_Time->Update();
        TreeRenderer::ReleaseRetiredRenderers(false);
        EXPECT_EQ(TreeRenderer::RetiredRendererCount(), 0) << "a later frame";
    }
}

// The asset's destructor tells its users it is going; a terrain's tree
// renderers refer to its tree database and must go with it, before a pending
// tree change reloads them from the freed database.
TEST_F(TreeRendererTest, ATerrainDropsItsTreeRenderersWhenItsAssetGoes)
{
    CreateTerrainManager();
    TreeDatabase& trees = NewForest(1);
    trees.GetInstances() = { Planted(0.5f, 0.3f) };
    auto terrain = std::make_unique<TerrainInstance>(NewObject("ground"));
    terrain->terrainData = PPtr<TerrainData>(m_Terrain);
    terrain->OnEnable();
    Camera* camera = NewCamera("eye", 0.0f, Vector3f(50, 2, 20));
    const auto pass = [&] {
        m_Time->Update();
        Driver().SetCurrentCamera(camera);
        ITerrainManagerInstance()->CullAllTerrains(0xffffffffu);
        camera->GetIntermediateRenderers().Clear(0);
    };
    pass();
    ASSERT_EQ(terrain->GetRendererSets().size(), 1u);
    ASSERT_FALSE(terrain->GetRendererSets()[0].tree->IsInert());
    terrain->OnTerrainChanged(kTerrainTreesChanged);
    terrain->OnTerrainChanged(kTerrainDataBeingDestroyed);
    EXPECT_TRUE(terrain->GetRendererSets().empty());
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), m_Terrain));
    DestroyObjectNoChecks(m_Terrain);
    m_Terrain = nullptr;
    pass(); // the sanitizer sees a reload from the freed database
    EXPECT_TRUE(terrain->GetRendererSets().empty());
    terrain.reset();
    DestroyTerrainManager();
}

// A script replaces the terrain's asset: the sets made for the old one are
// made again for the new one, and a tree added to the new asset never lands
// in a set that outlives it.
TEST_F(TreeRendererTest, ATerrainWhoseAssetIsReplacedRebuildsItsSets)
{
    CreateTerrainManager();
    NewForest(1).GetInstances() = { Planted(0.5f, 0.3f) };
    TerrainData* first = m_Terrain;
    NewForest(1);
    TerrainData* second = m_Terrain;
    auto terrain = std::make_unique<TerrainInstance>(NewObject("ground"));
    terrain->terrainData = PPtr<TerrainData>(first);
    terrain->OnEnable();
    Camera* camera = NewCamera("eye", 0.0f, Vector3f(50, 2, 20));
    const auto pass = [&] {
        m_Time->Update();
        Driver().SetCurrentCamera(camera);
        ITerrainManagerInstance()->CullAllTerrains(0xffffffffu);
        camera->GetIntermediateRenderers().Clear(0);
    };
    pass();
    ASSERT_EQ(terrain->GetRendererSets().size(), 1u);

    terrain->terrainData = PPtr<TerrainData>(second);
    pass();
    ASSERT_EQ(terrain->GetRendererSets().size(), 1u);
    EXPECT_EQ(terrain->GetRendererSets()[0].terrain->GetTerrainData(), second);

    terrain->terrainData = PPtr<TerrainData>(first);
    terrain->AddTreeInstance(Planted(0.4f, 0.3f)); // to the first asset, while the set draws the second
    EXPECT_TRUE(terrain->GetRendererSets().empty());
    terrain->terrainData = PPtr<TerrainData>(second);
    terrain->AddTreeInstance(Planted(0.4f, 0.3f));
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), second));
    DestroyObjectNoChecks(second);
    m_Terrain = nullptr;
    terrain->terrainData = PPtr<TerrainData>(first);
    pass(); // the sanitizer sees a tree renderer left on the freed asset
    ASSERT_EQ(terrain->GetRendererSets().size(), 1u);
    EXPECT_EQ(terrain->GetRendererSets()[0].terrain->GetTerrainData(), first);
    terrain.reset();
    DestroyTerrainManager();
}

// A script sets a shorter tree list (its reload waits for the next pass) and
// then adds a tree: the spatial tree's indices name trees that are gone, so
// the renderer reloads rather than inserting.
TEST_F(TreeRendererTest, AnInjectionAfterTheListShrankReloads)
{
    TreeDatabase& trees = NewForest(1);
    trees.GetInstances().assign(600, Planted(0.5f, 0.4f));
    for (size_t i = 0; i < trees.GetInstances().size(); ++i)
        trees.GetInstances()[i].position.x = (float)i / 600.0f;
    m_Renderer = std::make_unique<TreeRenderer>(trees, Vector3f(0, 0, 0), -1);
    trees.GetInstances().resize(10);
    trees.GetInstances().push_back(Planted(0.9f, 0.4f));
    m_Renderer->InjectTree(); // the sanitizer sees reads past the shorter list
    ASSERT_NE(m_Renderer->GetSpatialTree(), nullptr);
    EXPECT_EQ(m_Renderer->GetSpatialTree()->root.instances.size(), 11u);
    EXPECT_EQ(m_Renderer->GetRendererCount(10), 1);
    EXPECT_EQ(m_Renderer->GetRendererCount(11), 0);
}

// A terrain given its asset by a script while enabled is not among the
// asset's users and hears nothing of a shorter list: the next draw reloads.
TEST_F(TreeRendererTest, ADrawAfterTheListShrankUnheardReloads)
{
    TreeDatabase& trees = NewForest(1);
    trees.GetInstances().assign(600, Planted(0.5f, 0.4f));
    for (size_t i = 0; i < trees.GetInstances().size(); ++i)
        trees.GetInstances()[i].position.x = (float)i / 600.0f;
    m_Renderer = std::make_unique<TreeRenderer>(trees, Vector3f(0, 0, 0), -1);
    Camera* camera = NewCamera("eye", 0.0f, Vector3f(50, 2, 30));
    m_Renderer->Render(*camera, {}, 50, 100, 5, 50, 0);
    std::vector<TreeInstance>(trees.GetInstances().begin(), trees.GetInstances().begin() + 10).swap(trees.GetInstances());
    m_Renderer->Render(*camera, {}, 50, 100, 5, 50, 0); // the sanitizer sees reads of the freed list
    ASSERT_NE(m_Renderer->GetSpatialTree(), nullptr);
    EXPECT_EQ(m_Renderer->GetSpatialTree()->root.instances.size(), 10u);
    EXPECT_EQ(m_Renderer->GetRendererCount(9), 1);
}

// The camera's cull tests each listed node's layer against its mask: the
// full trees are listed on the terrain's layer, not the default one.
TEST_F(TreeRendererTest, ListedTreesCarryTheTerrainsLayer)
{
    TreeDatabase& trees = NewForest(1);
    trees.GetInstances() = { Planted(0.5f, 0.3f) };
    m_Renderer = std::make_unique<TreeRenderer>(trees, Vector3f(0, 0, 0), -1);
    Camera* camera = NewCamera("eye", 0.0f, Vector3f(50, 2, 20));
    for (int layer : { 9, 0 })
    {
        m_Renderer->Render(*camera, {}, 50, 100, 5, 50, layer);
        std::vector<AABB> bounds;
        std::vector<SceneNode> nodes;
        m_Renderer->CollectTreeRenderers(bounds, nodes);
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes[0].layer, layer);
    }
}

// Billboard meshes have 16-bit indices: a list longer than 16384 trees
// (65536 vertices) would wrap them onto other trees' corners.
TEST_F(TreeRendererTest, BillboardMeshesStopWhereSixteenBitIndicesEnd)
{
    TreeDatabase& trees = NewForest(1);
    trees.GetInstances() = { Planted(0.5f, 0.3f) };
    m_Renderer = std::make_unique<TreeRenderer>(trees, Vector3f(0, 0, 0), -1);
    Mesh* mesh = Keep(Mesh::CreateForScript());
    for (size_t count : { (size_t)16384, (size_t)16385, (size_t)20000 })
    {
        SCOPED_TRACE(count);
        m_Renderer->GenerateBillboardMesh(*mesh, std::vector<int>(count, 0), true);
        EXPECT_LE(mesh->GetVertexCount(), 65536u);
        std::vector<uint32_t> indices;
        mesh->GetTriangles(indices);
        EXPECT_EQ(indices.size(), (size_t)mesh->GetVertexCount() / 4 * 6);
        for (size_t i = 0; i + 6 <= indices.size(); i += 6)
            ASSERT_EQ(indices[i], (uint32_t)(i / 6 * 4)) << "quad " << i / 6;
    }
}
