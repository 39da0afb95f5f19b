// The splat and base-map materials over the built-in terrain shaders.
#include "runtime/terrain/SplatMaterials.h"

#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/terrain/SplatDatabase.h"
#include "runtime/terrain/tests/TerrainTestFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Checks how a terrain's splat prototypes become materials. The fixture gives a 500 m terrain a
// chosen number of splats, a SplatMaterials object is built on it, and the tests read shaders,
// textures, scales and offsets back from the materials it returns. The SplatMaterials object keeps
// those materials between calls: it refreshes them from the database, replaces them when the
// template changes and destroys them in Cleanup. The tests therefore note an instance ID before a
// step that destroys a material and look that ID up afterwards.
class SplatMaterialsTest : public TerrainShaderTest
{
protected:
    // A 500 x 500 m terrain with n splats, each its own one-pixel texture.
    TerrainData* TerrainWithSplats(int n)
    {
        TerrainData* terrain = NewTerrain(33);
        terrain->GetHeightmap().SetSize(Vector3f(500.0f, 50.0f, 500.0f));
        std::vector<SplatPrototype> splats(n);
        // Separate texture objects let the tests tell the splats apart by pointer. The red value
        // makes the pixels differ too, for example 40 for splat 4.
        for (int i = 0; i < n; ++i)
            splats[i].texture = PPtr<Texture2D>(NewTexture(1, 1, [i](int, int) {
                return ColorRGBA32(uint8_t(10 * i), 0, 0, 255);
            }));
        terrain->GetSplatDatabase().SetSplatPrototypes(splats);
        return terrain;
    }
    static Texture* Tex(Qorta::Material* material, const char* name)
    {
        return material->GetTexture(FastPropertyName(name));
    }
    Texture* SplatTexture(TerrainData* terrain, int i)
    {
        // The list is read anew at each call, so after SetSplatPrototypes an index means the splat
        // that now stands in that place.
        return terrain->GetSplatDatabase().GetSplatPrototypes()[i].texture.Resolve();
    }
};

TEST_F(SplatMaterialsTest, PassesOfFourSplatsEachWithTheirAlphamap)
{
    AddTerrainShaders();
    TerrainData* terrain = TerrainWithSplats(6);
    SplatMaterials materials{PPtr<TerrainData>(terrain)};
    int passes = 0;
    Qorta::Material* const* slots = materials.GetSplatMaterials(nullptr, passes);
    // Six splats at four to a pass need two passes: splats 0 to 3 go in the first, 4 and 5 in the
    // second.
    ASSERT_EQ(passes, 2);
    ASSERT_NE(slots[0], nullptr);
    ASSERT_NE(slots[1], nullptr);
    EXPECT_EQ(slots[0]->GetShader()->GetShaderName(), "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
    EXPECT_EQ(slots[1]->GetShader()->GetShaderName(), "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    EXPECT_EQ(slots[0]->GetHideFlags(), kTerrainOwnedHideFlags);
    // The expected queue is taken relative to the shader's own, so the check holds whatever queue
    // the shader declares.
    EXPECT_EQ(slots[1]->GetRenderQueue(), slots[1]->GetShader()->GetRuntimeShader()->renderQueue + 1);
    SplatDatabase& splats = terrain->GetSplatDatabase();
    EXPECT_EQ(Tex(slots[0], "_Control"), splats.GetAlphamapTexture(0));
    EXPECT_EQ(Tex(slots[1], "_Control"), splats.GetAlphamapTexture(1));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Tex(slots[0], ("_Splat" + std::to_string(k)).c_str()), SplatTexture(terrain, k)) << k;
    EXPECT_EQ(Tex(slots[1], "_Splat0"), SplatTexture(terrain, 4));
    EXPECT_EQ(Tex(slots[1], "_Splat1"), SplatTexture(terrain, 5));
    // This slot would belong to splat 6, past the end of the list, so it has to be null.
    EXPECT_EQ(Tex(slots[1], "_Splat2"), nullptr);

    // The same materials again, refreshed from the database.
    std::vector<SplatPrototype> changed = splats.GetSplatPrototypes();
    // The swap is made in a copy. The database sees it only when the whole list is handed back.
    std::swap(changed[0], changed[1]);
    splats.SetSplatPrototypes(changed);
    // Kept before the next call, because slots is overwritten there and the check needs the
    // earlier pointer.
    Qorta::Material* first = slots[0];
    slots = materials.GetSplatMaterials(nullptr, passes);
    EXPECT_EQ(slots[0], first);
    // SplatTexture reads the swapped list, so this is the texture that was in slot 1 before.
    EXPECT_EQ(Tex(slots[0], "_Splat0"), SplatTexture(terrain, 0));

    // The base map draws with the shader the first pass names.
    Qorta::Material* base = materials.GetSplatBaseMaterial(nullptr);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetShader()->GetShaderName(), "Hidden/TerrainEngine/Splatmap/Lightmap-BaseMap");
    EXPECT_EQ(Tex(base, "_MainTex"), splats.GetBasemap());
    // With its texture still set the base material is reused. Clearing _MainTex is what forces a
    // new one, as the last test shows.
    EXPECT_EQ(materials.GetSplatBaseMaterial(nullptr), base);

    // Clean-up destroys what it made.
    const int firstID = first->GetInstanceID(), baseID = base->GetInstanceID();
    // The IDs were read above because both pointers dangle after this call; an ID can still be
    // looked up and gives null.
    materials.Cleanup();
    EXPECT_EQ(PPtr<Qorta::Material>(firstID).Resolve(), nullptr);
    EXPECT_EQ(PPtr<Qorta::Material>(baseID).Resolve(), nullptr);
}

TEST_F(SplatMaterialsTest, NoSplatsGiveOnePassWithClearedSlots)
{
    AddTerrainShaders();
    TerrainData* terrain = TerrainWithSplats(0);
    SplatMaterials materials{PPtr<TerrainData>(terrain)};
    int passes = 0;
    Qorta::Material* const* slots = materials.GetSplatMaterials(nullptr, passes);
    // The count never drops to zero here, so slots[0] can be read even for a terrain without
    // splats.
    ASSERT_EQ(passes, 1);
    EXPECT_EQ(Tex(slots[0], "_Control"), nullptr);
    EXPECT_EQ(Tex(slots[0], "_Splat0"), nullptr);
}

TEST_F(SplatMaterialsTest, TilingBecomesTextureScaleAndOffset)
{
    AddTerrainShaders();
    TerrainData* terrain = TerrainWithSplats(3);
    std::vector<SplatPrototype> splats = terrain->GetSplatDatabase().GetSplatPrototypes();
    // The tile size keeps its default, which the table below takes as 15, so an offset of 3
    // becomes 3 / 15 = 0.2.
    splats[0].tileOffset = Vector2f(3.0f, 0.0f);
    // Tiles that are no size cover the terrain once instead of an infinite
    // or NaN number of times.
    splats[1].tileSize = Vector2f(0.0f, -2.0f);
    splats[2].tileSize = Vector2f(NAN, 10.0f);
    // The x offset has no usable tile size to be divided by and the y offset is itself NaN, so
    // both are expected as 0.
    splats[2].tileOffset = Vector2f(1.0f, NAN);
    terrain->GetSplatDatabase().SetSplatPrototypes(splats);
    SplatMaterials materials{PPtr<TerrainData>(terrain)};
    int passes = 0;
    Qorta::Material* pass = materials.GetSplatMaterials(nullptr, passes)[0];
    // Scale is terrain size over tile size: 500 / 15 is about 33.33 for the first splat and 500 /
    // 10 = 50 for the third in y. An axis with a zero, negative or NaN tile size gets scale 1, and
    // each axis is judged by itself.
    const struct
    {
        const char* name;
        Vector2f scale, offset;
    } cases[] = {
        {"_Splat0", Vector2f(500.0f / 15.0f, 500.0f / 15.0f), Vector2f(0.2f, 0.0f)},
        {"_Splat1", Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f)},
        {"_Splat2", Vector2f(1.0f, 50.0f), Vector2f(0.0f, 0.0f)},
    };
    for (const auto& c : cases)
    {
        const Vector2f scale = pass->GetTextureScale(FastPropertyName(c.name));
        const Vector2f offset = pass->GetTextureOffset(FastPropertyName(c.name));
        // A NaN result fails these checks too, since no comparison with NaN holds.
        EXPECT_NEAR(scale.x, c.scale.x, 1e-3f) << c.name;
        EXPECT_NEAR(scale.y, c.scale.y, 1e-3f) << c.name;
        EXPECT_NEAR(offset.x, c.offset.x, 1e-6f) << c.name;
        EXPECT_NEAR(offset.y, c.offset.y, 1e-6f) << c.name;
    }
}

TEST_F(SplatMaterialsTest, TemplatesAndMissingShaders)
{
    // Without the terrain shaders "Diffuse" stands in, with one error.
    TerrainData* terrain = TerrainWithSplats(2);
    SplatMaterials materials{PPtr<TerrainData>(terrain)};
    int passes = 0;
    {
        LogCapture log;
        Qorta::Material* const* slots = materials.GetSplatMaterials(nullptr, passes);
        // The second call is there for the log: the comparison below allows the message once, so a
        // repeated report would fail it.
        materials.GetSplatMaterials(nullptr, passes);
        EXPECT_EQ(slots[0]->GetShader()->GetShaderName(), "Diffuse");
        EXPECT_EQ(JoinedMessages(log), "Unable to find shaders used for the terrain engine. Please include "
                                       "Nature/Terrain/Diffuse shader in Graphics settings.\n");
        // "Diffuse" has no "SplatCount" tag: one pass, no control texture.
        EXPECT_EQ(passes, 1);
    }
    // Saved before the template is passed in, since that call destroys the material.
    const int oldID = materials.GetSplatMaterials(nullptr, passes)[0]->GetInstanceID();

    // A template without the tag: its properties, the base map, no splats;
    // the materials made for no template are gone.
    Shader* plain = Keep(m_Shaders.NewShader(
        "Shader \"Custom/Plain\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} _Control (\"C\", 2D) = \"black\" {}"
        " _Splat0 (\"S\", 2D) = \"white\" {} _Tint (\"Tint\", Float) = 0 } SubShader { Pass { } } }"));
    Qorta::Material* templateMaterial = Keep(Qorta::Material::CreateWithShader(plain, 0));
    // Differs from the shader's default of 0, so reading it back proves that the value came from
    // the template.
    templateMaterial->SetFloat(FastPropertyName("_Tint"), 0.75f);
    Qorta::Material* const* slots = materials.GetSplatMaterials(templateMaterial, passes);
    EXPECT_EQ(PPtr<Qorta::Material>(oldID).Resolve(), nullptr);
    ASSERT_EQ(passes, 1);
    EXPECT_EQ(slots[0]->GetShader(), plain);
    EXPECT_EQ(slots[0]->GetFloat(FastPropertyName("_Tint")), 0.75f);
    EXPECT_EQ(Tex(slots[0], "_MainTex"), terrain->GetSplatDatabase().GetBasemap());
    // The terrain does have two splats, and the plain shader declares both properties; they stay
    // null because the shader has no "SplatCount" tag.
    EXPECT_EQ(Tex(slots[0], "_Control"), nullptr);
    EXPECT_EQ(Tex(slots[0], "_Splat0"), nullptr);

    // A base-map material that lost its texture is made anew.
    Qorta::Material* base = materials.GetSplatBaseMaterial(templateMaterial);
    // Clearing the texture marks the kept material as unusable, so the next call destroys it and
    // builds another.
    base->SetTexture(FastPropertyName("_MainTex"), nullptr);
    const int baseID = base->GetInstanceID();
    Qorta::Material* again = materials.GetSplatBaseMaterial(templateMaterial);
    EXPECT_EQ(PPtr<Qorta::Material>(baseID).Resolve(), nullptr);
    EXPECT_EQ(Tex(again, "_MainTex"), terrain->GetSplatDatabase().GetBasemap());
}
} // namespace
