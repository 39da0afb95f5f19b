// Materials: keywords and their mask, properties the shader does not
// declare, private instances (procedural ones cloned by their class), hashes
// that follow only the names they read, colours in linear space, textures
// that change their sampling under a sheet, the render queue and the stored
// form.
#include "runtime/shaders/tests/ShaderAssetTestSupport.h"

#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/SettingsRegistrations.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/procedural/ProceduralMaterial.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cmath>

namespace
{
using Qorta::Material;

// Checks materials across three layers: the saved properties that are stored with a material, the
// property sheet built from them and the shader's defaults, and results derived from the sheet,
// such as the state key and the pass states. A setter of a declared name reaches both saved values
// and sheet, and the tests drop, rebuild or change one layer to see what the others do. The
// fixture owns the materials handed to Keep and destroys them before the base class cleans up.
// This shader declares the property types the tests need, and its pass reads both blend factors
// from floats.
const char kPropertiesShader[] = R"(Shader "Props" {
Properties {
    _Color ("Main Color", Color) = (1, 0.5, 0.25, 0.75)
    _Tint ("Tint", Vector) = (0.5, 0.5, 0.5, 1)
    _Shine ("Shininess", Range (0, 1)) = 0.5
    _SrcBlend ("Src", Float) = 1
    _DstBlend ("Dst", Float) = 0
    _MainTex ("Base", 2D) = "white" { }
}
SubShader { Tags { "Queue" = "Transparent" "RenderType" = "Fade" } Pass { Blend [_SrcBlend] [_DstBlend] } }
})";

// Gives the floats' raw bytes in the machine's own order, four each, to be joined with Words when
// a stored form is spelled out.
std::string Floats(std::initializer_list<float> values)
{
    std::string bytes;
    for (float value : values)
        bytes.append(reinterpret_cast<const char*>(&value), 4);
    return bytes;
}

// Collects what a test creates and undoes the global state it changed, so that hooks and colour
// space do not leak into the next test.
class Materials : public ShaderAssetTest
{
protected:
    // Materials go first, while their shaders and the registry are still there, and the base class
    // part runs last.
    void DestroyObjects() override
    {
        for (Material* material : m_Materials)
            DestroyObjectNoChecks(material);
        m_Materials.clear();
        Qorta::ResetBuiltinMaterials();
        Qorta::GetMaterialHooks() = Qorta::MaterialHooks();
        // Set only by tests that called UseLinearColorSpace; the slot is emptied before the object
        // it points at is destroyed.
        if (m_PlayerSettings != nullptr)
        {
            SetGlobalManagerSlot(kPlayerSettingsSlot, nullptr);
            DestroyObjectNoChecks(m_PlayerSettings);
            Registered<GfxDeviceSlots>().HasSRGBTextureSupport = nullptr;
        }
        ShaderAssetTest::DestroyObjects();
    }

    // Hands the material to the fixture for destruction and returns it, so a creating call can be
    // wrapped. A material must be passed in only once, or it would be destroyed twice.
    Material* Keep(Material* material)
    {
        m_Materials.push_back(material);
        return material;
    }
    Material* NewMaterial(Shader* shader) { return Keep(Material::CreateWithShader(shader, 0)); }

    // Call this before creating the material under test, because colours are converted when they
    // are written to a sheet, not when the setting changes.
    void UseLinearColorSpace()
    {
        m_PlayerSettings = static_cast<PlayerSettings*>(
            Object::CreateByClassID(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault));
        m_PlayerSettings->m_ActiveColorSpace = 1;
        SetGlobalManagerSlot(kPlayerSettingsSlot, m_PlayerSettings);
        Registered<GfxDeviceSlots>().HasSRGBTextureSupport = [] { return true; };
    }

    std::vector<Material*> m_Materials;
    PlayerSettings* m_PlayerSettings = nullptr;
};

TEST_F(Materials, KeywordListAndMask)
{
    Material* material = NewMaterial(NewShader(kPropertiesShader));
    // The list keeps duplicates and order, while the mask has one bit per keyword: bit 0 for SPOT
    // and bit 13 for LIGHTMAP_ON, so 0x2001 here.
    material->SetShaderKeywords({"SPOT", "LIGHTMAP_ON", "SPOT"});
    const uint64_t expected = (uint64_t(1) << 0) | (uint64_t(1) << 13);
    EXPECT_EQ(expected, material->GetShaderKeywordMask());
    // Enabling a keyword that is already listed adds nothing, so the count stays 3.
    material->EnableKeyword("SPOT");
    EXPECT_EQ(3u, material->GetShaderKeywords().size());
    // Only the first occurrence is removed. SPOT, LIGHTMAP_ON, SPOT becomes LIGHTMAP_ON, SPOT, and
    // the mask keeps bit 0 because one SPOT is left.
    material->DisableKeyword("SPOT");
    ASSERT_EQ(2u, material->GetShaderKeywords().size());
    EXPECT_EQ(EngineString("LIGHTMAP_ON"), material->GetShaderKeywords()[0]);
    EXPECT_EQ(EngineString("SPOT"), material->GetShaderKeywords()[1]);
    EXPECT_EQ(expected, material->GetShaderKeywordMask());
    // With the last SPOT gone its bit is cleared too, and 0x2000 remains.
    material->DisableKeyword("SPOT");
    EXPECT_EQ(uint64_t(1) << 13, material->GetShaderKeywordMask());
}

TEST_F(Materials, LerpClampsItsFactorAndANaNFactorGivesTheStart)
{
    Shader* shader = NewShader(kPropertiesShader);
    Material* start = NewMaterial(shader);
    Material* end = NewMaterial(shader);
    Material* blend = NewMaterial(shader);
    const FastPropertyName shine("_Shine"), tint("_Tint");
    // Ends of 0 and 1 make the blended value equal to the clamped factor, so the table can list it
    // directly.
    start->SetFloat(shine, 0.0f);
    end->SetFloat(shine, 1.0f);
    start->SetColor(tint, ColorRGBAf(0, 0, 0, 0));
    end->SetColor(tint, ColorRGBAf(1, 1, 1, 1));
    // A script's 0 / 0 (a fade of no duration) is a NaN factor.
    const struct
    {
        float t;
        float expected;
    } cases[] = {{-1.0f, 0.0f}, {0.25f, 0.25f}, {2.0f, 1.0f}, {std::nanf(""), 0.0f}};
    // A NaN compares false with everything, so what a clamp makes of it depends on how its tests
    // are written; the last row pins the result to the start value.
    for (const auto& c : cases)
    {
        // The result goes to a third material, which leaves both ends unchanged for the next row.
        blend->Lerp(*start, *end, c.t);
        EXPECT_EQ(c.expected, blend->GetFloat(shine)) << c.t;
        EXPECT_EQ(c.expected, blend->GetColor(tint).g) << c.t;
    }
}

TEST_F(Materials, AnUndeclaredFloatLivesOnlyUntilTheSheetIsRebuilt)
{
    Shader* shader = NewShader(kPropertiesShader);
    Material* material = NewMaterial(shader);
    const FastPropertyName undeclared("_Undeclared");
    // The shader does not declare this name, so the value goes into the sheet alone: it can be
    // read back but is absent from the saved floats.
    material->SetFloat(undeclared, 3.0f);
    EXPECT_EQ(3.0f, material->GetFloat(undeclared));
    EXPECT_EQ(0u, material->GetSavedProperties().m_Floats.count(undeclared));
    material->SetFloat(FastPropertyName("_Shine"), 0.25f);
    // A new shader means a new sheet built from saved values, and the undeclared float, never
    // saved, reads as 0.
    material->SetShader(NewShader("Shader \"Other\" { SubShader { Pass { } } }"));
    EXPECT_EQ(0.0f, material->GetFloat(undeclared));
    // "_Shine" comes back as 0.25 although the shader in between did not declare it, because the
    // saved map is not trimmed to the current shader.
    material->SetShader(shader);
    EXPECT_EQ(0.25f, material->GetFloat(FastPropertyName("_Shine"))); // saved values stay with the material
    EXPECT_EQ(0.0f, material->GetFloat(undeclared));
}

TEST_F(Materials, InstancesBelongToOneOwnerEach)
{
    Shader* shader = NewShader(kPropertiesShader);
    Material* material = NewMaterial(shader);
    material->SetObjectName("Mat");
    // Shaders serve as owners here merely because they are objects with an instance ID.
    Object* first = NewShader("Shader \"Owner1\" { }", false);
    Object* second = NewShader("Shader \"Owner2\" { }", false);
    Material* instance = Keep(Material::InstantiateForOwner(material, first));
    EXPECT_STREQ("Mat (Instance)", instance->GetObjectName());
    EXPECT_EQ(first->GetInstanceID(), instance->GetOwner());
    // The owner already has this instance, so the same pointer comes back. It is deliberately not
    // passed to Keep, which holds it already.
    EXPECT_EQ(instance, Material::InstantiateForOwner(instance, first));
    // A different owner gets a copy of the copy, which is why the suffix appears twice.
    Material* again = Keep(Material::InstantiateForOwner(instance, second));
    EXPECT_STREQ("Mat (Instance) (Instance)", again->GetObjectName());
    EXPECT_EQ(0, again->GetHideFlags());
}

TEST_F(Materials, AnInstanceOfAMaterialWithoutASheetDrawsItsShadersDefaults)
{
    Shader* shader = NewShader(kPropertiesShader);
    Material* material = NewMaterial(shader);
    material->SetFloat(FastPropertyName("_Shine"), 0.75f);
    // Only the saved values are left in the source now, so the instance has no sheet to copy and
    // must build its own.
    material->ReleasePropertySheet();
    ASSERT_EQ(nullptr, material->GetPropertySheet());
    // The owner is itself a shader, which also shows that the instance takes its shader from the
    // source and not from the owner.
    Material* instance = Keep(Material::InstantiateForOwner(material, m_ErrorShader));
    ASSERT_NE(nullptr, instance->GetPropertySheet());
    EXPECT_EQ(shader, instance->GetShader());
    const float* color = instance->GetPropertySheet()->GetVector(FastPropertyName("_Color"));
    ASSERT_NE(nullptr, color);
    // 0.25 is the blue of the shader's default "_Color", while the 0.75 below is the saved value
    // winning over the default of 0.5.
    EXPECT_EQ(0.25f, color[2]);
    EXPECT_EQ(0.75f, *instance->GetPropertySheet()->GetFloat(FastPropertyName("_Shine")));
}

TEST_F(Materials, StateKeyIsRecomputedOnlyForTheNamesItReads)
{
    Material* material = NewMaterial(NewShader(kPropertiesShader));
    const uint32_t initial = material->GetStateKey();
    EXPECT_NE(0u, initial);
    // Changed behind the material's back: only a setter of a listed name sees it.
    const float two = 2.0f;
    // Writing straight to the sheet bypasses the material's setters, so the key is now out of step
    // with the sheet.
    material->GetPropertySheet()->SetFloatProperty(FastPropertyName("_SrcBlend"), two);
    // The pass state does not read "_Shine", so this setter leaves the old key in place.
    material->SetFloat(FastPropertyName("_Shine"), 0.1f);
    EXPECT_EQ(initial, material->GetStateKey());
    // The value written is the 0 already there. The key still changes, because this name triggers
    // a recomputation and that picks up the source factor of 2 set above.
    material->SetFloat(FastPropertyName("_DstBlend"), 0.0f);
    EXPECT_NE(initial, material->GetStateKey());
    // With the factors back at 1 and 0 the first key returns, so it depends on the values and not
    // on how often they were set.
    material->SetFloat(FastPropertyName("_SrcBlend"), 1.0f);
    EXPECT_EQ(initial, material->GetStateKey());
}

TEST_F(Materials, ColoursConvertInLinearSpaceOnlyForColourProperties)
{
    UseLinearColorSpace();
    Material* material = NewMaterial(NewShader(kPropertiesShader));
    const ColorRGBAf grey(0.5f, 0.5f, 0.5f, 0.5f);
    // "_Color" is declared as a colour and "_Tint" as a vector, so the same grey is converted for
    // the first only.
    material->SetColor(FastPropertyName("_Color"), grey);
    material->SetColor(FastPropertyName("_Tint"), grey);
    // The power part of the sRGB curve, about 0.214 for 0.5.
    const float linear = std::pow((0.5f + 0.055f) / 1.055f, 2.4f);
    const float* color = material->GetPropertySheet()->GetVector(FastPropertyName("_Color"));
    EXPECT_FLOAT_EQ(linear, color[0]);
    EXPECT_EQ(0.5f, color[3]);
    EXPECT_EQ(0.5f, material->GetPropertySheet()->GetVector(FastPropertyName("_Tint"))[0]);
    // The saved copy stays unconverted; only the sheet holds the linear value. GetColor converts
    // back, hence the tolerance for "_Color" and the exact match for "_Tint".
    EXPECT_EQ(0.5f, material->GetSavedProperties().m_Colors[FastPropertyName("_Color")].r);
    EXPECT_NEAR(0.5f, material->GetColor(FastPropertyName("_Color")).r, 1e-4f);
    EXPECT_EQ(0.5f, material->GetColor(FastPropertyName("_Tint")).r);
    // Saved colours are converted again when the sheet is rebuilt.
    material->ReleasePropertySheet();
    // Had the saved colour been stored in linear form, this rebuild would convert it twice, giving
    // about 0.04 instead of 0.214.
    EXPECT_FLOAT_EQ(linear, material->GetOrBuildPropertySheet()->GetVector(FastPropertyName("_Color"))[0]);
}

TEST_F(Materials, QueuesTagsAndUnknownNames)
{
    Material* material = NewMaterial(NewShader(kPropertiesShader));
    // Without a custom queue the number comes from the shader's "Transparent" tag.
    EXPECT_EQ(3000, material->GetRenderQueue());
    // Zero is a real custom queue, whereas a negative value hands the choice back to the shader.
    const struct
    {
        int custom;
        int queue;
    } cases[] = {{0, 0}, {-5, 3000}, {2450, 2450}};
    for (const auto& c : cases)
    {
        material->SetCustomRenderQueue(c.custom);
        EXPECT_EQ(c.queue, material->GetRenderQueue()) << c.custom;
    }
    EXPECT_EQ(EngineString("Fade"), material->GetTag("RenderType", false, "none"));
    EXPECT_EQ(EngineString("none"), material->GetTag("Missing", false, "none"));
    // Names the material doesn't know must give neutral values, so that using them changes
    // nothing: scale 1, offset 0 and the identity matrix.
    const FastPropertyName unknown("_Unknown");
    EXPECT_EQ(1.0f, material->GetTextureScale(unknown).x);
    EXPECT_EQ(0.0f, material->GetTextureOffset(unknown).y);
    EXPECT_TRUE(material->GetMatrix(unknown).IsIdentity(1e-6f));
    // With no shader at all the material falls back to the error shader and its single pass.
    Material* empty = Keep(Material::CreateEmpty(kInstantiateOrCreateFromCodeAwakeFromLoad));
    EXPECT_EQ(m_ErrorShader, empty->GetShaderOrError());
    EXPECT_EQ(1, empty->GetPassCount());
}

TEST_F(Materials, StoredForm)
{
    // An empty material has no declared properties to save, so the body holds exactly the entries
    // put in below.
    Material* material = Keep(Material::CreateEmpty(kInstantiateOrCreateFromCodeAwakeFromLoad));
    material->SetObjectName("M");
    material->SetShaderKeywords({"A"});
    // A reference into the live material, so the checks after the second read see the loaded
    // values.
    Qorta::QortaPropertySheet& saved = material->GetSavedProperties();
    Qorta::QortaTexEnv env;
    env.m_Scale = Vector2f(2.0f, 3.0f);
    env.m_Offset = Vector2f(0.5f, 0.25f);
    saved.m_TexEnvs[FastPropertyName("_MainTex")] = env;
    saved.m_Floats[FastPropertyName("_Shine")] = 0.5f;
    saved.m_Colors[FastPropertyName("_Color")] = ColorRGBAf(1.0f, 0.5f, 0.25f, 0.75f);
    SerializedFileWriter writer;
    // Strings are a length followed by bytes padded to a multiple of four: "M" gets three zeros,
    // "_Shine" two, and "_MainTex" with its 8 bytes none. Lists and maps start with their count,
    // so the words 1, 8 before "_MainTex" mean one entry with a name of 8 bytes.
    const std::string expected = Words({1}) + std::string("M\0\0\0", 4) + Words({0, 0}) + Words({1, 1}) +
                                 std::string("A\0\0\0", 4) + Words({-1}) + Words({1, 8}) + "_MainTex" +
                                 Words({0, 0}) + Floats({2.0f, 3.0f, 0.5f, 0.25f}) + Words({1, 6}) +
                                 std::string("_Shine\0\0", 8) + Floats({0.5f}) + Words({1, 6}) +
                                 std::string("_Color\0\0", 8) + Floats({1.0f, 0.5f, 0.25f, 0.75f});
    EXPECT_EQ(expected, writer.WriteBody(*material));

    // A name stored twice keeps its first value.
    const std::string twice = Words({1}) + std::string("M\0\0\0", 4) + Words({0, 0, 0, -1, 0, 2, 6}) +
                              std::string("_Shine\0\0", 8) + Floats({0.5f}) + Words({6}) +
                              std::string("_Shine\0\0", 8) + Floats({0.75f}) + Words({0});
    DynamicArray<UInt8> data;
    data.assign(twice.begin(), twice.end());
    // Reading into the same material replaces its contents: the stored keyword count of 0 drops
    // "A", and of the two "_Shine" values 0.5 and 0.75 the first stays.
    ReadObjectFromMemory(*material, data, 0);
    ASSERT_EQ(1u, saved.m_Floats.size());
    EXPECT_EQ(0.5f, saved.m_Floats.begin()->second);
    EXPECT_TRUE(material->GetShaderKeywords().empty());
}

TEST_F(Materials, MissingProgramsAndReloadsReachEveryMaterial)
{
    // The two callbacks set next connect shader events to the materials: one releases pass states,
    // the other refreshes what materials derived from their shader.
    InstallShaderAssetBuildHooks();
    GetShaderAssetHooks().releaseMaterialPassStates = Qorta::ReleaseAllMaterialPassStates;
    GetShaderAssetHooks().rebuildMaterialShaderData = Qorta::RefreshAllMaterialShaderState;
    Shader* shader = NewShader(kPropertiesShader);
    Material* material = NewMaterial(shader);
    material->SetFloat(FastPropertyName("_Shine"), 0.2f);
    EXPECT_TRUE(material->PassStatesStale());
    // Recording only notes the shader; the fallback call that follows acts on it, marking the
    // shader unsupported and refreshing the material's pass states.
    RecordShaderMissingPrograms(shader);
    FallbackShadersWithMissingPrograms();
    EXPECT_FALSE(material->PassStatesStale());
    EXPECT_FALSE(shader->IsSupported());
    // A reload makes the shader supported again, and the material must come out of it with a
    // usable, non-zero key.
    ReloadAllShaders();
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_NE(0u, material->GetStateKey());
}
TEST_F(Materials, AProceduralMaterialIsClonedByItsOwnClass)
{
    Shader* shader = NewShader(kPropertiesShader);
    Material* procedural = Keep(static_cast<Material*>(
        Object::CreateByClassID(Material::kProceduralClassID, 0, kMemShader, kCreateObjectDefault)));
    procedural->SetShader(shader);
    procedural->SetObjectName("Substance");
    procedural->SetFloat(FastPropertyName("_Shine"), 0.75f);
    // Same name, shader and value as the procedural material, so the class is the only difference
    // that can decide how it is cloned.
    Material* plain = NewMaterial(shader);
    plain->SetObjectName("Substance");
    plain->SetFloat(FastPropertyName("_Shine"), 0.75f);
    // The kit's clone records its source by the prototype name it gives.
    Material* (*const clone)(Material&) = [](Material& source) -> Material* {
        auto* copy = static_cast<ProceduralMaterial*>(
            Object::CreateByClassID(Material::kProceduralClassID, 0, kMemShader, kCreateObjectDefault));
        // Only the source's ID is recorded and nothing else copied, so the shader, name and
        // "_Shine" checked below have to come from InstantiateForOwner itself.
        copy->m_PrototypeName = std::to_string(source.GetInstanceID()).c_str();
        return copy;
    };
    // The kit is used only when the source is procedural and the hook is set; in the other two
    // rows the instance is a plain material.
    const struct
    {
        Material* source;
        bool kitPresent;
        int classID;
    } cases[] = {
        {procedural, true, Material::kProceduralClassID},
        {plain, true, Material::kClassID}, // only the procedural class clones through the kit
        {procedural, false, Material::kClassID},
    };
    Object* owner = NewShader("Shader \"Owner\" { }", false);
    for (const auto& c : cases)
    {
        Qorta::GetMaterialHooks().cloneProcedural = c.kitPresent ? clone : nullptr;
        Material* instance = Keep(Material::InstantiateForOwner(c.source, owner));
        ASSERT_NE(instance, c.source);
        // The class is checked before the cast below, which is valid only for a procedural
        // instance.
        EXPECT_EQ(c.classID, instance->DynamicClassID()) << c.kitPresent;
        if (c.classID == Material::kProceduralClassID)
        {
            EXPECT_EQ(std::to_string(c.source->GetInstanceID()),
                      static_cast<ProceduralMaterial*>(instance)->m_PrototypeName.c_str());
        }
        EXPECT_STREQ("Substance (Instance)", instance->GetObjectName());
        EXPECT_EQ(shader, instance->GetShader());
        EXPECT_EQ(owner->GetInstanceID(), instance->GetOwner());
        EXPECT_EQ(0.75f, instance->GetFloat(FastPropertyName("_Shine"))) << "the material part is copied";
    }
}

TEST_F(Materials, ATexturesSamplingChangeUnderTheSheetMarksThePassStates)
{
    Material* material = NewMaterial(NewShader(kPropertiesShader));
    // This entry lives inside the sheet, so changing it passes by the material's setters, and the
    // news has to reach the material through the sheet.
    TexturePropertyEntry* entry = material->GetPropertySheet()->FindTextureEntry(FastPropertyName("_MainTex"));
    ASSERT_NE(nullptr, entry);
    // What a texture pushes into the entries that reference it.
    const TexturePropertyEntrySlots& texture = Registered<TexturePropertyEntrySlots>();
    // The slots are function pointers filled by registration, and calling an empty one would crash
    // the test.
    ASSERT_NE(nullptr, texture.SetMipBias);
    const struct
    {
        const char* change;
        void (*push)(const TexturePropertyEntrySlots&, TexturePropertyEntry*);
    } cases[] = {
        {"mip bias", [](const TexturePropertyEntrySlots& t, TexturePropertyEntry* e) { t.SetMipBias(e, -0.5f); }},
        {"UV scale", [](const TexturePropertyEntrySlots& t, TexturePropertyEntry* e) { t.SetUVScale(e, 0.5f, 2.0f); }},
    };
    for (const auto& c : cases)
    {
        // Applying the pass brings its states up to date, so that each row starts clean and the
        // first change can't pass for the second.
        material->SetPass(0);
        ASSERT_FALSE(material->PassStatesStale());
        c.push(texture, entry);
        EXPECT_TRUE(material->PassStatesStale()) << c.change;
    }
}

TEST_F(Materials, ASheetHeldPastItsMaterialNoLongerNamesIt)
{
    // The render thread may keep a sheet after the material let it go (a
    // rebuild, or the material's end); a texture change then reaches no one.
    const struct
    {
        const char* how;
        bool destroy;
    } cases[] = {{"rebuilt", false}, {"destroyed", true}};
    for (const auto& c : cases)
    {
        Material* material = NewMaterial(NewShader(kPropertiesShader));
        Tintwork::PropertySheet* sheet = material->GetPropertySheet();
        // This reference stands in for the render thread's and keeps the sheet alive after the
        // material has let go of it.
        sheet->AddRef();
        if (c.destroy)
        {
            // NewMaterial has just added this material at the end of the list, so pop_back removes
            // the right one; left in, it would be destroyed again at teardown.
            m_Materials.pop_back();
            DestroyObjectNoChecks(material);
        }
        else
            material->BuildPropertySheet();
        // A leaving material must clear the sheet's owner, or the texture change below would
        // follow a pointer to an object that may no longer exist.
        EXPECT_EQ(nullptr, sheet->GetOwner()) << c.how;
        Registered<TexturePropertyEntrySlots>().SetMipBias(sheet->FindTextureEntry(FastPropertyName("_MainTex")), 1.0f);
        if (!c.destroy)
        {
            // The rebuilt material has a new sheet, and that one names it as owner.
            EXPECT_EQ(material, material->GetPropertySheet()->GetOwner());
        }
        // Balances the AddRef above; the sheet must not be touched after this.
        sheet->Release();
    }
}
} // namespace
