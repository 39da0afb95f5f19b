// The vertex-lit loop over a recording device: the pass an object draws by
// its lightmap, and the vertex lights an object gets under the device's limit.
#include "runtime/render/tests/RenderLoopFixture.h"

#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/LightmapSettings.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/render/loops/VertexLitRenderLoop.h"
#include "runtime/scene/managers/GlobalManagerTable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Each loop test builds shaders whose passes carry a distinct marker, puts named drawables in
// front of the fixture's camera, runs Render and compares what was recorded. A recorded draw reads
// "name:B", so the letter tells which LightMode pass the loop picked for that object. Lightmap
// state comes from the object's lightmap index, the settings object in the global manager table
// and the device capabilities, so a test sets these up before it renders. The filter test calls
// VertexLitPassFilter directly and needs no scene.
const char kVertexLit[] = "Shader \"T/VertexLit\" { SubShader {"
                          " Pass { Tags { \"LightMode\" = \"Vertex\" } " QT_PASS_A " }"
                          " Pass { Tags { \"LightMode\" = \"VertexLM\" } " QT_PASS_B " } } }";

// Holds both lightmap passes, so a draw marked B or C shows which one the loop preferred; with
// kVertexLit a lightmapped object has just B to draw.
const char kVertexLitRGBM[] = "Shader \"T/VertexLitRGBM\" { SubShader {"
                              " Pass { Tags { \"LightMode\" = \"Vertex\" } " QT_PASS_A " }"
                              " Pass { Tags { \"LightMode\" = \"VertexLM\" } " QT_PASS_B " }"
                              " Pass { Tags { \"LightMode\" = \"VertexLMRGBM\" } " QT_PASS_C " } } }";

class VertexLitLoopTest : public RenderLoopTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        RenderLoopTest::AddStandIns(standIns);
        RegisterClass_LightmapSettings();
    }
    // The slot is emptied before the settings object is destroyed, so the global table never
    // points at a dead object. Both members stay null in tests that create no lightmaps. The base
    // fixture is torn down last, after the objects made on top of it are gone.
    void TearDown() override
    {
        SetGlobalManagerSlot(kLightmapSettingsSlot, nullptr);
        if (m_Lightmaps != nullptr)
            DestroyObjectNoChecks(m_Lightmaps);
        if (m_Texture != nullptr)
            DestroyObjectNoChecks(m_Texture);
        RenderLoopTest::TearDown();
    }
    // Empties both lists before filling them, so that a test can render several times without
    // carrying objects over from the call before. Just list 0 is drawn.
    void Render()
    {
        m_State->lists[0].clear();
        m_State->lists[1].clear();
        FillRenderObjectLists(*m_State, m_Output);
        RenderVertexLitObjects(*m_State, m_State->lists[0], true, m_Output.activeLights, false, false);
    }
    LightmapSettings* m_Lightmaps = nullptr;
    Texture2D* m_Texture = nullptr;
};

TEST(VertexLitPassFilter, DrawsThePassOfTheLightmapState)
{
    struct Case
    {
        int mode;
        bool lightmapped, rgbm, drawn;
    };
    // An Always pass draws in either state. Vertex needs an object without a lightmap, VertexLM a
    // lightmapped one without RGBM, and VertexLMRGBM both flags. For a lightmapped RGBM object
    // this leaves Vertex and VertexLM out, so the lightmap passes never draw on top of each other.
    const Case cases[] = {
        {kPassLightModeAlways, false, false, true},      {kPassLightModeAlways, true, true, true},
        {kPassLightModeVertex, false, false, true},      {kPassLightModeVertex, true, false, false},
        {kPassLightModeVertexLM, true, false, true},     {kPassLightModeVertexLM, true, true, false},
        {kPassLightModeVertexLM, false, false, false},   {kPassLightModeVertexLMRGBM, true, true, true},
        {kPassLightModeVertexLMRGBM, true, false, false}, {kPassLightModeForwardBase, false, false, false},
        {kPassLightModeForwardAdd, false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VertexLitPassFilter(0, 0, c.mode, c.lightmapped, c.rgbm), c.drawn)
            << c.mode << " lightmapped " << c.lightmapped << " rgbm " << c.rgbm;
    // The table accepts an Always pass in both lightmap states, so the refusal here comes from the
    // second argument being 1 alone.
    EXPECT_FALSE(VertexLitPassFilter(0, 1, kPassLightModeAlways, false, false));
}

// With the capabilities the OpenGL ES devices give (shader level 30, RGBM
// lightmaps), a lightmapped object draws the RGBM pass and not the plain one.
TEST_F(VertexLitLoopTest, LightmappedObjectsDrawTheRGBMPassWhereTheDeviceDecodesIt)
{
    m_Lightmaps = static_cast<LightmapSettings*>(
        Object::CreateByClassID(kClassLightmapSettings, 0, kMemManager, kCreateObjectDefault));
    m_Lightmaps->ResetToDefaults();
    m_Texture = static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    LightmapData lightmap;
    lightmap.m_Lightmap = PPtr<Texture2D>(m_Texture);
    // This makes one entry, at index 0, which SetLightmapIndex(0) below refers to.
    m_Lightmaps->SetLightmaps({lightmap});
    SetGlobalManagerSlot(kLightmapSettingsSlot, m_Lightmaps);
    GfxCaps& caps = GetGfxCaps();
    // The capabilities are shared by the whole process, so the old values are put back at the end.
    // EXPECT_EQ lets the test run on after a mismatch, so a failing row does not skip that.
    const int savedLevel = caps.graphicsShaderLevel;
    const uint8_t savedRGBM = caps.supportsRGBMLightmaps;
    // The RGBM pass needs both conditions: level 30 with the flag draws C, while level 30 without
    // it or level 20 with it falls back to B.
    const struct
    {
        int shaderLevel;
        uint8_t rgbm;
        const char* drawn;
    } rows[] = {{30, 1, "lightmapped:C"}, {30, 0, "lightmapped:B"}, {20, 1, "lightmapped:B"}};
    Qorta::Material* material = NewMaterial(kVertexLitRGBM);
    TestRenderer* lightmapped = NewDrawable("lightmapped", Vector3f(0, 0, 6), {material});
    lightmapped->SetLightmapIndex(0);
    MakeVisible({lightmapped});
    for (const auto& row : rows)
    {
        caps.graphicsShaderLevel = row.shaderLevel;
        caps.supportsRGBMLightmaps = row.rgbm;
        // Each row expects exactly one entry, so the draw of the row before has to go first.
        Draws().clear();
        Render();
        EXPECT_EQ(Draws(), (std::vector<std::string>{row.drawn})) << row.shaderLevel << " " << int(row.rgbm);
    }
    caps.graphicsShaderLevel = savedLevel;
    caps.supportsRGBMLightmaps = savedRGBM;
}

TEST_F(VertexLitLoopTest, UnlitObjectsDrawVertexAndLightmappedOnesVertexLM)
{
    m_Lightmaps = static_cast<LightmapSettings*>(
        Object::CreateByClassID(kClassLightmapSettings, 0, kMemManager, kCreateObjectDefault));
    m_Lightmaps->ResetToDefaults();
    m_Texture = static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    LightmapData withTexture, withoutTexture;
    withTexture.m_Lightmap = PPtr<Texture2D>(m_Texture);
    // Index 1 is a valid entry with no texture in it. The object using it is treated as not
    // lightmapped and draws pass A, so having an index is not enough.
    m_Lightmaps->SetLightmaps({withTexture, withoutTexture});
    SetGlobalManagerSlot(kLightmapSettingsSlot, m_Lightmaps);

    Qorta::Material* material = NewMaterial(kVertexLit);
    TestRenderer* unlit = NewDrawable("unlit", Vector3f(0, 0, 5), {material});
    TestRenderer* lightmapped = NewDrawable("lightmapped", Vector3f(0, 0, 6), {material});
    lightmapped->SetLightmapIndex(0);
    TestRenderer* noTexture = NewDrawable("notexture", Vector3f(0, 0, 7), {material});
    noTexture->SetLightmapIndex(1);
    MakeVisible({unlit, lightmapped, noTexture});
    Render();
    std::vector<std::string> draws = Draws();
    // Sorting keeps the check independent of the order in which the loop draws the three objects.
    std::sort(draws.begin(), draws.end());
    EXPECT_EQ(draws, (std::vector<std::string>{"lightmapped:B", "notexture:A", "unlit:A"}));
}

TEST_F(VertexLitLoopTest, TwelveLightsGiveTheDevicesLimit)
{
    for (int limit : {4, 8})
    {
        GetGfxCaps().maxLights = limit;
        // Starts the second round from an empty light list again, so both limits are tested
        // against 12 lights and not 12 and then 24.
        m_Output.activeLights = ActiveLights();
        for (int i = 0; i < 12; ++i)
            AddActiveLight(NewLight(("P" + std::to_string(i)).c_str(), kLightPoint, Vector3f(0, 0, 4.5f)));
        MakeVisible({NewDrawable("a", Vector3f(0, 0, 5), {NewMaterial(kVertexLit)})});
        AllLightsReachEveryNode();
        // Drops what the setup logged, so the count covers this one render.
        m_Device->log.clear();
        Render();
        // rfind with position 0 is a starts-with test: a line counts if it begins with "light ",
        // not if the word comes later. With 12 lights in reach, the count must equal the limit, 4
        // and then 8.
        const long assigned = std::count_if(m_Device->log.begin(), m_Device->log.end(),
                                            [](const std::string& line) { return line.rfind("light ", 0) == 0; });
        EXPECT_EQ(assigned, limit);
    }
}
} // namespace
