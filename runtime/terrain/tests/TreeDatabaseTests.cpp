// The tree database: validation of indices and positions, adding seated
// trees, removing within a radius, and the run-time prototype records made
// from prefabs with a mesh of known bounds.
#include "runtime/gfx/GfxCaps.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/tintwork/BuildShader.h"
#include "runtime/terrain/tests/TerrainTestFixture.h"

#include <cmath>
#include <vector>

namespace
{
// The fields not set here keep the defaults of TreeInstance. No range is checked, so tests can
// pass positions outside 0 to 1 and indices without a prototype.
TreeInstance PlacedTree(float x, float y, float z, int index)
{
    TreeInstance tree;
    tree.position = Vector3f(x, y, z);
    tree.index = index;
    return tree;
}
} // namespace

class TreeTest : public TerrainTest
{
protected:
    // Makes a new terrain on each call and points m_Terrain at it, so a loop over cases starts
    // from an empty instance list. The prototypes have no prefab, which is enough for tests that
    // need just the valid index range, 0 to prototypes - 1.
    TreeDatabase& Trees(int prototypes)
    {
        m_Terrain = NewTerrain(33);
        m_Terrain->GetTreeDatabase().SetTreePrototypes(std::vector<TreePrototype>(prototypes));
        return m_Terrain->GetTreeDatabase();
    }
    // A prefab whose mesh spans the box and whose renderer has the materials.
    Qorta::GameObject* NewPrefab(const char* name, const AABB& bounds, const std::vector<Qorta::Material*>& materials)
    {
        Qorta::GameObject* prefab = NewObject(name);
        Mesh* mesh = Keep(Mesh::CreateForScript());
        // Two opposite corners are enough for RecalculateBounds to give back the box. The mesh has
        // no triangles: it supplies sizes, not something to draw.
        const Vector3f corners[2] = { bounds.GetMin(), bounds.GetMax() };
        mesh->SetVertices(corners, 2);
        mesh->RecalculateBounds();
        Add<MeshFilter>(prefab, kClassMeshFilter)->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer* renderer = Add<MeshRenderer>(prefab, kClassMeshRenderer);
        // A null entry in materials stays as an empty slot, which the missing material case relies
        // on.
        renderer->SetMaterialCount((int)materials.size());
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterialSlot((int)i, PPtr<Qorta::Material>(materials[i]));
        return prefab;
    }
    // Null until Trees is called, so tests call Trees before they use it.
    TerrainData* m_Terrain = nullptr;
};

TEST_F(TreeTest, ValidationClampsPositionsAndDropsBadIndicesWithOneMessageEach)
{
    TreeDatabase& trees = Trees(2);
    // A reference to the database's own list, so it shows what ValidateTrees leaves behind.
    std::vector<TreeInstance>& instances = trees.GetInstances();
    // With two prototypes the valid indices are 0 and 1. Four of the six trees have index 5 or -1
    // and go; the second and the last remain, in that order.
    instances = { PlacedTree(0.1f, 0, 0, 5), PlacedTree(-0.2f, 0.5f, 1.3f, 1), PlacedTree(0, 0, 0, 5), PlacedTree(0.5f, 0.5f, 0.5f, -1),
                  PlacedTree(0, 0, 0, 5), PlacedTree(NAN, 0.2f, 2.0f, 0) };
    LogCapture log;
    trees.ValidateTrees();
    // Three trees with index 5 share one message, and -1 is reported before 5 although a 5 comes
    // first in the list.
    EXPECT_EQ(JoinedMessages(log),
              "Tree removed: invalid prototype index -1\nTree removed: invalid prototype index 5\n");
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_EQ(instances[0].position.x, 0.0f);
    EXPECT_EQ(instances[0].position.y, 0.5f);
    EXPECT_EQ(instances[0].position.z, 1.0f);
    EXPECT_EQ(instances[1].position.x, 0.0f) << "not a number becomes the low edge";
    EXPECT_EQ(instances[1].index, 0);
}

TEST_F(TreeTest, AddedTreesStandOnTheGroundAndBadIndicesAreRefused)
{
    TreeDatabase& trees = Trees(1);
    Heightmap& map = m_Terrain->GetHeightmap();
    map.SetSize(Vector3f(32.0f, 20.0f, 32.0f));
    // 33 samples span 32 steps, so the height rises from 0 at x = 0 to 1 at x = 1 and is the same
    // along z. At x = 0.25 the sample is number 8, with height 8 / 32 = 0.25.
    std::vector<float> slope(33 * 33);
    for (int j = 0; j < 33; ++j)
        for (int i = 0; i < 33; ++i)
            slope[j * 33 + i] = (float)i / 32.0f;
    map.SetHeights(0, 0, 33, 33, slope.data(), false);
    // The user joins after the heights are set and the notices are cleared, so the one counted
    // below comes from AddTree.
    NewUser(*m_Terrain, "user");
    Notices().clear();
    // The given y of 0.9 has to give way to the ground: 0.25 * 20 = 5 m, which over the height
    // scale of 20 is 0.25 again.
    EXPECT_TRUE(trees.AddTree(PlacedTree(0.25f, 0.9f, 0.5f, 0)));
    ASSERT_EQ(trees.GetInstances().size(), 1u);
    EXPECT_NEAR(trees.GetInstances()[0].position.y, 0.25f, 1e-4f) << "the ground over the height scale";
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].flags, kTerrainTreesChanged);

    LogCapture log;
    // One prototype makes 0 the sole valid index. A refused tree leaves the list as it was and
    // sends no notice, hence the unchanged counts below.
    EXPECT_FALSE(trees.AddTree(PlacedTree(0.5f, 0, 0.5f, 1)));
    EXPECT_EQ(JoinedMessages(log), "Cannot add tree instance: invalid prototype index 1\n");
    EXPECT_EQ(trees.GetInstances().size(), 1u);
    EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(TreeTest, RemovalTakesTreesWithinTheRadiusIncludingItsEdge)
{
    struct Case
    {
        const char* what;
        float x, z, radius;
        int prototype;
        int removed;
    };
    // From (0.5, 0.5) the three trees are 0.25, 0 and about 0.57 away, the first and last of
    // prototype 0 and the middle one of prototype 1. The values 0.75, 0.5 and 0.25 are exact in
    // binary, so rounding cannot blur the edge case. A prototype of -1 matches any.
    const Case cases[] = {
        { "exactly at the radius", 0.5f, 0.5f, 0.25f, 0, 1 },
        { "any prototype", 0.5f, 0.5f, 0.25f, -1, 2 },
        { "nothing near", 0.0f, 0.0f, 0.1f, -1, 0 },
        { "another prototype", 0.5f, 0.5f, 0.25f, 1, 1 },
        // A script's NaN reaches no tree rather than every one.
        { "NaN radius", 0.5f, 0.5f, NAN, -1, 0 },
        { "NaN place", NAN, 0.5f, 0.25f, -1, 0 },
        { "infinite radius", 0.5f, 0.5f, INFINITY, -1, 3 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new terrain for each case, as the removal changes the list.
        TreeDatabase& trees = Trees(2);
        trees.GetInstances() = { PlacedTree(0.75f, 0, 0.5f, 0), PlacedTree(0.5f, 0, 0.5f, 1), PlacedTree(0.9f, 0, 0.9f, 0) };
        NewUser(*m_Terrain, "user");
        Notices().clear();
        EXPECT_EQ(trees.RemoveTrees(c.x, c.z, c.radius, c.prototype), c.removed);
        EXPECT_EQ(trees.GetInstances().size(), 3u - c.removed);
        // One notice covers the whole removal, however many trees went, and a call that removes
        // nothing stays silent.
        EXPECT_EQ(Notices().size(), c.removed > 0 ? 1u : 0u);
    }
}

TEST_F(TreeTest, PrototypeRecordsTakeSizesFromTheMeshAndCopiesOfTheMaterials)
{
    Qorta::Material* bark = Keep(Qorta::Material::CreateEmpty(kInstantiateOrCreateFromCodeAwakeFromLoad));
    Qorta::Material* leaves = Keep(Qorta::Material::CreateEmpty(kInstantiateOrCreateFromCodeAwakeFromLoad));
    // Centre (1, 3, -0.5), extents (2, 3, 1): height 6, top 6, width 1.9 x 3.
    const AABB bounds(Vector3f(1.0f, 3.0f, -0.5f), Vector3f(2.0f, 3.0f, 1.0f));
    Qorta::GameObject* prefab = NewPrefab("oak", bounds, { bark, leaves });
    TreeDatabase& trees = Trees(0);
    std::vector<TreePrototype> prototypes(1);
    prototypes[0].prefab = PPtr<Qorta::GameObject>(prefab);
    prototypes[0].bendFactor = 0.3f;
    // Registered while the database has no prototypes, so the single notice belongs to the
    // SetTreePrototypes call below.
    NewUser(*m_Terrain, "user");
    Notices().clear();
    LogCapture log;
    trees.SetTreePrototypes(prototypes);
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].flags, kTerrainFlushAllRenderers);
    ASSERT_EQ(trees.GetPrototypes().size(), 1u);
    const TreeDatabase::Prototype& oak = *trees.GetPrototypes()[0];
    EXPECT_FLOAT_EQ(oak.treeHeight, 6.0f);
    EXPECT_FLOAT_EQ(oak.treeVisibleHeight, 6.0f);
    // The box is off centre: x runs from 1 - 2 = -1 to 1 + 2 = 3. The 3 in the width matches that
    // furthest x, where the half width alone would give 2.
    EXPECT_FLOAT_EQ(oak.treeWidth, 1.9f * 3.0f);
    EXPECT_FLOAT_EQ(oak.treeAspectRatio, 1.9f * 3.0f / 6.0f);
    EXPECT_FLOAT_EQ(oak.bendFactor, 0.3f);
    ASSERT_EQ(oak.materials.size(), 2u);
    for (int slot = 0; slot < 2; ++slot)
    {
        // The record must not share the prefab's materials, or a change made for terrain drawing
        // would show on the prefab as well.
        Qorta::Material* copy = oak.materials[slot].Resolve();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, slot == 0 ? bark : leaves) << "a private copy";
        EXPECT_EQ(copy->GetHideFlags(), kTerrainOwnedHideFlags);
        EXPECT_EQ(oak.inverseAlphaCutoff[slot], 1.0f) << "no _Cutoff";
        EXPECT_EQ(oak.originalMaterialColors[slot].r, 1.0f) << "no _Color";
    }
    // Materials without a billboard shader still draw, with a warning each.
    EXPECT_NE(JoinedMessages(log).find("The tree oak must use the Nature/Soft Occlusion shader."), std::string::npos);

    // A missing material leaves the record without materials.
    Qorta::GameObject* broken = NewPrefab("dead", bounds, { bark, nullptr });
    prototypes[0].prefab = PPtr<Qorta::GameObject>(broken);
    // A capture of its own, so that the exact comparison below is not upset by the warnings of the
    // first call.
    LogCapture second;
    trees.SetTreePrototypes(prototypes);
    EXPECT_EQ(JoinedMessages(second), "The tree dead couldn't be instanced because one of the materials is missing\n");
    // One missing material empties the whole list, including the slot whose material was there.
    EXPECT_TRUE(trees.GetPrototypes()[0]->materials.empty());
}

namespace
{
// Red, green and blue differ so that a mixed-up channel would show. The Dependency line refers to
// the billboard shader by the name it declares below.
const char kTreeShader[] = R"(Shader "Nature/Test Tree" {
Properties {
    _Color ("Main", Color) = (0.5, 0.25, 1, 1)
    _Cutoff ("Cut", Float) = 0.25
}
SubShader { Pass { } }
Dependency "BillboardShader" = "Nature/Test Tree Billboard"
})";
// Has no properties and no BillboardShader dependency, so it serves both as the billboard and as
// the shader of a material that lacks one.
const char kBillboardShader[] = R"(Shader "Nature/Test Tree Billboard" { SubShader { Pass { } } })";
} // namespace

// Tree prototypes over real shaders: the cut-off, colour and billboard
// shader come from the material's shader.
class TreeShaderTest : public TreeTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        TreeTest::AddStandIns(standIns);
        RegisterClass_ScriptMapper();
    }
    void SetUp() override
    {
        TreeTest::SetUp();
        // The mapper is installed on top of the base fixture and taken out again before the base
        // is torn down.
        m_Shaders.Install();
    }
    void TearDown() override
    {
        m_Shaders.RemoveMapper();
        TreeTest::TearDown();
        TerrainShaderMapper::ShutDown();
    }
    Shader* NewShader(const char* text) { return Keep(m_Shaders.NewShader(text)); }
    TerrainShaderMapper m_Shaders;
};

TEST_F(TreeShaderTest, CutOffColourAndBillboardComeFromTheShader)
{
    // Made before the tree shader, so that the name in its Dependency line already exists.
    Shader* billboard = NewShader(kBillboardShader);
    Shader* tree = NewShader(kTreeShader);
    Qorta::Material* leaves = Keep(Qorta::Material::CreateWithShader(tree, 0));
    // The second material uses the billboard shader itself, which covers the fallbacks: no
    // cut-off, no billboard of its own.
    Qorta::Material* plain = Keep(Qorta::Material::CreateWithShader(billboard, 0));
    const AABB bounds(Vector3f(0.0f, 2.0f, 0.0f), Vector3f(1.0f, 2.0f, 1.0f));
    Qorta::GameObject* prefab = NewPrefab("birch", bounds, { leaves, plain });
    TreeDatabase& trees = Trees(0);
    std::vector<TreePrototype> prototypes(1);
    prototypes[0].prefab = PPtr<Qorta::GameObject>(prefab);
    LogCapture log;
    trees.SetTreePrototypes(prototypes);
    const TreeDatabase::Prototype& birch = *trees.GetPrototypes()[0];
    ASSERT_EQ(birch.materials.size(), 2u);
    // The stored value is 0.5 over the cut-off, here 2. A material without the property gets 1, as
    // slot 1 shows.
    EXPECT_FLOAT_EQ(birch.inverseAlphaCutoff[0], 0.5f / 0.25f);
    EXPECT_FLOAT_EQ(birch.originalMaterialColors[0].g, 0.25f);
    ASSERT_NE(birch.imposterMaterials[0].Resolve(), nullptr);
    EXPECT_EQ(birch.imposterMaterials[0].Resolve()->GetShader(), billboard);
    EXPECT_EQ(birch.materials[0].Resolve()->GetShader(), tree) << "the drawn copy keeps its shader";
    EXPECT_EQ(birch.inverseAlphaCutoff[1], 1.0f);
    EXPECT_EQ(birch.imposterMaterials[1].Resolve()->GetShader(), billboard) << "no billboard: the copy's own shader";
    // One warning for two materials: the leaves have a billboard shader and the plain material
    // does not. The comparison is exact, so a second warning would fail it.
    EXPECT_EQ(JoinedMessages(log),
              "The tree birch must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work "
              "correctly.\n");
}
