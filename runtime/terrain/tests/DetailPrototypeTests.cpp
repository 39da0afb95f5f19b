// Detail prototypes: the mesh arrays each kind of prototype yields, the
// shared atlas and its rectangles, and the flush after a new prototype list.
#include "runtime/terrain/tests/TerrainTestFixture.h"

#include "runtime/mesh/VertexData.h"

#include <vector>

namespace
{
// Builds both kinds of prototype in memory: grass from a flat texture, and mesh details from a
// prefab whose filter supplies the mesh and whose renderer supplies the materials.
class DetailPrototypeTest : public TerrainShaderTest
{
protected:
    // A prefab of one quad mesh (with or without normals and colours)
    // and a renderer with the given materials.
    Qorta::GameObject* NewDetailPrefab(const char* name, const std::vector<Qorta::Material*>& materials, bool normals)
    {
        Qorta::GameObject* prefab = NewObject(name);
        Mesh* mesh = Keep(Mesh::CreateForScript());
        const Vector3f positions[4] = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } };
        const Vector2f uvs[4] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
        const Vector3f facing[4] = { { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 } };
        const uint32_t triangles[6] = { 0, 1, 2, 0, 2, 3 };
        mesh->SetVertices(positions, 4);
        mesh->SetUV(0, uvs, 4);
        // Normals are the one optional stream. No colours are set in either case, so white in the
        // result is the fallback and not mesh data.
        if (normals)
            mesh->SetNormals(facing, 4);
        mesh->SetTrianglesFromScript(triangles, 6, 0, kPrimitiveTriangles);
        Add<MeshFilter>(prefab, kClassMeshFilter)->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer* renderer = Add<MeshRenderer>(prefab, kClassMeshRenderer);
        renderer->SetMaterialCount((int)materials.size());
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterialSlot((int)i, PPtr<Qorta::Material>(materials[i]));
        return prefab;
    }
    // One flat colour, so the texel at the centre of the texture's atlas rectangle can be compared
    // exactly.
    Texture2D* NewGrass(ColorRGBA32 color) { return NewTexture(8, 8, [color](int, int) { return color; }); }
};

// Leaves the render mode and the mesh flag at their defaults. The texture may be null; such a
// prototype ends up with empty arrays.
DetailPrototype Grass(Texture2D* texture)
{
    DetailPrototype prototype;
    prototype.prototypeTexture = PPtr<Texture2D>(texture);
    return prototype;
}

// The flag makes the prefab the source instead of a texture. The prefab may be null, which also
// gives empty arrays.
DetailPrototype MeshDetail(Qorta::GameObject* prefab)
{
    DetailPrototype prototype;
    prototype.prototype = PPtr<Qorta::GameObject>(prefab);
    prototype.usePrototypeMesh = 1;
    prototype.renderMode = kDetailVertexLit;
    return prototype;
}
} // namespace

TEST_F(DetailPrototypeTest, EachPrototypeKindYieldsItsArraysAndAtlasRectangle)
{
    Texture2D* green = NewGrass(ColorRGBA32(0, 200, 0, 255));
    Texture2D* brown = NewGrass(ColorRGBA32(120, 80, 20, 255));
    // The shader declares _MainTex so that the material has a texture to contribute to the atlas.
    Shader* textured = Keep(m_Shaders.NewShader(
        "Shader \"Detail Test\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Pass { } } }"));
    Qorta::Material* one = Keep(Qorta::Material::CreateWithShader(textured, 0));
    one->SetTexture(FastPropertyName("_MainTex"), brown);
    Qorta::Material* two = Keep(Qorta::Material::CreateEmpty(kInstantiateOrCreateFromCodeAwakeFromLoad));

    TerrainData* terrain = NewTerrain(33);
    DetailDatabase& details = terrain->GetDetailDatabase();
    // The order matters: the expectations below and the atlas rectangles are matched to this list
    // by index. Entries 0 and 2 share a texture on purpose, and entry 3 has a complete mesh but
    // one material too many.
    details.GetDetailPrototypes() = {
        Grass(green),
        Grass(nullptr),
        Grass(green),
        MeshDetail(NewDetailPrefab("two materials", { one, two }, true)),
        MeshDetail(NewDetailPrefab("bare mesh", { one }, false)),
        MeshDetail(nullptr),
    };
    // Rebuilds the arrays and the atlas at once and clears the dirty mark, so everything below
    // reads finished data.
    details.RefreshPrototypes();
    EXPECT_FALSE(details.ArePrototypesDirty());

    struct Expect { const char* name; size_t vertices; size_t triangles; };
    const Expect expected[] = {
        { "grass", 4, 6 }, { "null texture", 0, 0 }, { "shared texture", 4, 6 },
        { "two materials", 0, 0 }, { "bare mesh", 4, 6 }, { "no prefab", 0, 0 },
    };
    const std::vector<DetailPrototype>& prototypes = details.GetDetailPrototypes();
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(prototypes[i].meshData.vertices.size(), expected[i].vertices);
        EXPECT_EQ(prototypes[i].meshData.triangles.size(), expected[i].triangles);
        EXPECT_EQ(prototypes[i].meshData.uvs.size(), expected[i].vertices);
        EXPECT_EQ(prototypes[i].meshData.colors.size(), expected[i].vertices);
    }

    const std::vector<Rectf>& rects = details.GetAtlasRects();
    // Prototypes that yield no arrays still take a slot, so a prototype's index is also its
    // rectangle's index.
    ASSERT_EQ(rects.size(), prototypes.size());
    EXPECT_EQ(rects[1], Rectf(0, 0, 0, 0)) << "a null texture gets the empty rectangle";
    EXPECT_EQ(rects[0], rects[2]) << "one texture, one rectangle";
    // Entry 4 has no texture of its own; its rectangle comes from the brown texture of its
    // material.
    EXPECT_NE(rects[0], rects[4]);
    EXPECT_GT(rects[4].width, 0.0f);

    // The grass quad's uvs now lie in its rectangle, its colours are the quad's.
    const DetailPrototypeMeshData& grass = prototypes[0].meshData;
    // Corner 2 has uv (1, 1) before the mapping, so it lands on the rectangle's far corner: a
    // rectangle at (0.5, 0) of size 0.5 by 0.5 would give (1, 0.5).
    EXPECT_EQ(grass.uvs[2], Vector2f(rects[0].x + rects[0].width, rects[0].y + rects[0].height));
    EXPECT_EQ(grass.colors[0], ColorRGBA32(160, 160, 160, 0));
    EXPECT_EQ(grass.colors[1], ColorRGBA32(255, 255, 255, 255));
    // A mesh without normals or colours faces up and is white.
    const DetailPrototypeMeshData& bare = prototypes[4].meshData;
    ASSERT_EQ(bare.normals.size(), 4u);
    EXPECT_EQ(bare.normals[3], Vector3f(0, 1, 0));
    EXPECT_EQ(bare.colors[3], ColorRGBA32(255, 255, 255, 255));

    Texture2D* atlas = details.GetAtlasTexture();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->GetHideFlags(), kTerrainOwnedHideFlags);
    EXPECT_NE(atlas->GetInstanceID(), 0);
    // The atlas's texel at the shared rectangle's centre is the green grass.
    std::vector<ColorRGBA32> texels;
    const int w = atlas->ReadDataWidth(), h = atlas->ReadDataHeight();
    texels.resize((size_t)w * h);
    ASSERT_TRUE(atlas->GetPixels32(0, texels.data()));
    // Rectangles are fractions of the atlas, so they are scaled by its size: x = 0.5 and width =
    // 0.5 in 16 texels give column 12. The centre stays clear of texels near a neighbour's edge.
    const int cx = (int)((rects[0].x + rects[0].width / 2) * w), cy = (int)((rects[0].y + rects[0].height / 2) * h);
    EXPECT_EQ(texels[(size_t)cy * w + cx], ColorRGBA32(0, 200, 0, 255));
}

TEST_F(DetailPrototypeTest, NewPrototypesRefreshAndFlushEveryRenderer)
{
    TerrainData* terrain = NewTerrain(33);
    NewUser(*terrain, "user");
    DetailDatabase& details = terrain->GetDetailDatabase();
    // Marked dirty beforehand, so the clean state checked later must come from SetDetailPrototypes
    // itself.
    details.SetDetailPrototypesDirty();
    // Drops the notices of the set-up, so that the count of one below belongs to the setter alone.
    Notices().clear();
    ASSERT_TRUE(details.SetDetailPrototypes({ Grass(NewGrass(ColorRGBA32(1, 2, 3, 255))) }));
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].flags, kTerrainFlushAllRenderers);
    EXPECT_FALSE(details.ArePrototypesDirty());
    EXPECT_EQ(details.GetDetailPrototypes()[0].meshData.vertices.size(), 4u);

    LogCapture log;
    // The call logs a message and leaves the list as it was, so the prototype set above must still
    // be there.
    details.RemoveDetailPrototype(0);
    EXPECT_EQ(JoinedMessages(log).find("only implemented in editor") != std::string::npos, true);
    EXPECT_EQ(details.GetDetailPrototypes().size(), 1u);
}
