// The forward loop over a recording device: which passes each object draws,
// "FORWARDADD" once per pixel light and never batched, batching across LOD
// fades, render-queue callbacks between the objects' queues and in an empty
// transparent phase (and the ambient a callback there changes), shadow
// maps for opaque lists only, and the main shadow values each receiver's
// base pass sees after other passes and callbacks wrote over them.
#include "runtime/render/tests/RenderLoopFixture.h"

#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/render/BatchRenderer.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/loops/ForwardRenderLoop.h"
#include "runtime/render/loops/RenderLoopShared.h"
#include "runtime/render/shadows/ShadowCullData.h"

#include <gtest/gtest.h>

namespace
{
// Renders small scenes through the forward loop and compares the order of draws, or the device
// values seen at each draw, with an expected list. MakeVisible puts objects in the cull output,
// the active lights are added to it, and Render sorts the objects into lists and draws one of
// them. A single draw is logged as object and pass, such as "a:A", and a batch as "run a b", both
// in the log that Draws returns. Slots, keywords, capabilities and the texture pool are global, so
// the fixture or the test puts them back.
const char kBaseAndAdd[] = "Shader \"T/BaseAdd\" { SubShader {"
                           " Pass { Tags { \"LightMode\" = \"ForwardBase\" } " QT_PASS_A " }"
                           " Pass { Tags { \"LightMode\" = \"ForwardAdd\" } " QT_PASS_B " } } }";
// The tag lets the additional pass use its light's shadow map; with the plain shader above, a
// lamp's pass is drawn without one.
const char kBaseAndShadowedAdd[] = "Shader \"T/BaseShadowedAdd\" { SubShader {"
                                   " Pass { Tags { \"LightMode\" = \"ForwardBase\" } " QT_PASS_A " }"
                                   " Pass { Tags { \"LightMode\" = \"ForwardAdd\" \"SHADOWSUPPORT\" = \"true\" } "
                                   QT_PASS_B " } } }";
const char kBaseOnly[] = "Shader \"T/Base\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } " QT_PASS_A " } } }";
// Has neither a base nor an additional forward pass, so the loop has to fall back to the
// vertex-lit ones.
const char kVertexOnly[] = "Shader \"T/Vertex\" { SubShader {"
                           " Pass { Tags { \"LightMode\" = \"Vertex\" } " QT_PASS_A " }"
                           " Pass { Tags { \"LightMode\" = \"VertexLM\" } " QT_PASS_B " } } }";

// The batch hook below captures nothing, so it reaches the fixture's log through this pointer.
std::vector<std::string>* gRuns = nullptr;

// Adds to the render-loop fixture a log of batches, a one-call render of either list, and the
// lights and capabilities the shadow tests need.
class ForwardLoopTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        // Set before the hook is installed, since the hook writes through it.
        gRuns = &Draws();
        Registered<BatchRendererSlots>().MeshRenderMultiple = [](const BatchEntry* e, size_t n, const ChannelAssigns&) {
            std::string line = "run";
            for (size_t i = 0; i < n; ++i)
                line += " " + std::string(e[i].renderer->GetGameObject().GetObjectName());
            gRuns->push_back(line);
        };
    }
    void TearDown() override
    {
        // The slots outlive the test, and a hook left in them would write to a log that is gone.
        Registered<BatchRendererSlots>() = {};
        GetShadowMapSlots() = {};
        // Also when a shadow test stopped early.
        if (m_ShadowsAllowed)
            RestoreCaps();
        RenderLoopTest::TearDown();
    }
    void Render(bool opaque)
    {
        // FillRenderObjectLists adds to the lists, so a test that renders twice would otherwise
        // draw its objects twice.
        m_State->lists[0].clear();
        m_State->lists[1].clear();
        FillRenderObjectLists(*m_State, m_Output);
        // List 0 holds the opaque objects and list 1 the transparent ones; the flag passed along
        // has to match the list.
        RenderForwardObjects(*m_State, m_State->lists[opaque ? 0 : 1], opaque, false, nullptr, m_Output.activeLights,
                             false, false);
    }
    // Render and depth textures, and the first quality level with shadows,
    // cast up to 100 units away.
    void AllowShadows()
    {
        GfxCaps& caps = GetGfxCaps();
        caps.hasRenderTextures = caps.hasDepthTextures = caps.hasRenderToCubeMap = 1;
        caps.npotRenderTextureLevel = 2;
        // Looks the level up instead of naming one, so the tests don't depend on which default
        // levels have shadows.
        for (int level = 0; level < 6; ++level)
            if (QualitySettings::DefaultLevel(level).shadows != 0)
            {
                m_Quality->SetCurrentIndex(level, false);
                break;
            }
        m_Quality->SetShadowDistance(100.0f);
        // Tells TearDown that the capabilities have to be put back.
        m_ShadowsAllowed = true;
    }
    // The capabilities the fixture's device starts with.
    static void RestoreCaps()
    {
        GfxCaps& caps = GetGfxCaps();
        caps.ResetToDefaults();
        // The reset alone isn't enough: the fixture's device starts with fixed function on.
        caps.hasFixedFunction = 1;
    }
    // A shadow-casting directional main light and a shadow-casting important
    // point light at (0, 0, 4.5).
    void AddShadowedSunAndLamp()
    {
        Light* sun = NewLight("Sun", kLightDirectional);
        sun->SetShadowType(1);
        // Shadows need both the light's own shadow type and this flag on its active entry, which
        // stands for the result of culling.
        AddActiveLight(sun).castsShadows = true;
        m_Output.activeLights.hasMainLight = true;
        Light* lamp = NewLight("Lamp", kLightPoint, Vector3f(0, 0, 4.5f));
        lamp->SetShadowType(1);
        lamp->SetRenderMode(kLightRenderImportant);
        // The entry lives in a growing list, so the reference is used before another light is
        // added.
        ActiveLight& lampActive = AddActiveLight(lamp);
        lampActive.renderMode = kLightRenderImportant;
        lampActive.castsShadows = true;
    }
    bool m_ShadowsAllowed = false;
    // Important lights are per pixel whatever the quality level's limit, so the number asked for
    // is the number of additional draws per object.
    void AddImportantPointLights(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Light* light = NewLight(("P" + std::to_string(i)).c_str(), kLightPoint, Vector3f(0, 0, 4.5f));
            light->SetRenderMode(kLightRenderImportant);
            ActiveLight& active = AddActiveLight(light);
            // The loop reads the mode from the active entry, so it is set here as well as on the
            // light.
            active.renderMode = kLightRenderImportant;
        }
    }
};

TEST(ForwardPassFilter, DecidesByLightModeLightmapAndQuality)
{
    struct Case
    {
        const char* name;
        // Option bits: a pass is dropped when it requires one that the quality bits lack.
        uint32_t quality, required;
        int mode;
        bool lightmapped, rgbm, fallback, pixelLights;
        bool drawn;
    };
    // Outside the fallback, base and always passes draw, and an additional pass draws only when
    // there are pixel lights. In the fallback the lightmap decides: none takes Vertex, a plain one
    // VertexLM, an RGBM one VertexLMRGBM, and the forward base pass is refused.
    const Case cases[] = {
        {"base", 0, 0, kPassLightModeForwardBase, false, false, false, false, true},
        {"always", 0, 0, kPassLightModeAlways, false, false, false, false, true},
        {"add without pixel lights", 0, 0, kPassLightModeForwardAdd, false, false, false, false, false},
        {"add with pixel lights", 0, 0, kPassLightModeForwardAdd, false, false, false, true, true},
        {"vertex pass in a forward subshader", 0, 0, kPassLightModeVertex, false, false, false, false, false},
        {"soft vegetation required, quality off", 0, kPassOptionSoftVegetation, kPassLightModeForwardBase, false,
         false, false, false, false},
        {"soft vegetation required, quality on", kPassOptionSoftVegetation, kPassOptionSoftVegetation,
         kPassLightModeForwardBase, false, false, false, false, true},
        {"fallback: vertex unlit", 0, 0, kPassLightModeVertex, false, false, true, false, true},
        {"fallback: vertex lightmapped", 0, 0, kPassLightModeVertex, true, false, true, false, false},
        {"fallback: vertexlm lightmapped", 0, 0, kPassLightModeVertexLM, true, false, true, false, true},
        {"fallback: vertexlm with rgbm", 0, 0, kPassLightModeVertexLM, true, true, true, false, false},
        {"fallback: vertexlmrgbm with rgbm", 0, 0, kPassLightModeVertexLMRGBM, true, true, true, false, true},
        {"fallback: vertexlmrgbm unlit", 0, 0, kPassLightModeVertexLMRGBM, false, true, true, false, false},
        {"fallback: base", 0, 0, kPassLightModeForwardBase, false, false, true, false, false},
        {"fallback: always", 0, 0, kPassLightModeAlways, true, false, true, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ForwardPassFilter(c.quality, c.required, c.mode, c.lightmapped, c.rgbm, c.fallback, c.pixelLights),
                  c.drawn)
            << c.name;
}

TEST_F(ForwardLoopTest, ForwardAddDrawsOncePerPixelLightAndNeverBatches)
{
    struct Case
    {
        int pixelLights;
        std::vector<std::string> draws;
    };
    // With no pixel light the two base passes join in one batch. With two, both base passes come
    // first and separately, then "a" draws its additional pass twice, once per light, before "b"
    // does.
    const Case cases[] = {
        {0, {"run a b"}},
        {2, {"a:A", "b:A", "a:B", "a:B", "b:B", "b:B"}},
    };
    for (const Case& c : cases)
    {
        Qorta::Material* material = NewMaterial(kBaseAndAdd);
        // Drops the previous case's lights, which would add to the number of additional draws.
        m_Output.activeLights = ActiveLights();
        AddImportantPointLights(c.pixelLights);
        MakeVisible({NewDrawable("a", Vector3f(0, 0, 5), {material}), NewDrawable("b", Vector3f(0, 0, 6), {material})});
        AllLightsReachEveryNode();
        Draws().clear();
        Render(true);
        EXPECT_EQ(Draws(), c.draws) << c.pixelLights << " pixel lights";
    }
}

TEST_F(ForwardLoopTest, PassEntriesMarkTheFirstPassAndObjectsWithTwo)
{
    Qorta::Material* material = NewMaterial(kBaseAndAdd);
    AddImportantPointLights(1);
    MakeVisible({NewDrawable("a", Vector3f(0, 0, 5), {material})});
    AllLightsReachEveryNode();
    Render(true);
    // Base, then one add pass drawn once for the light.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"a:A", "a:B"}));
}

TEST_F(ForwardLoopTest, WithoutAForwardSubshaderTheVertexPassesDraw)
{
    Qorta::Material* material = NewMaterial(kVertexOnly);
    MakeVisible({NewDrawable("a", Vector3f(0, 0, 5), {material})});
    Render(true);
    // The object has no lightmap, so the fallback picks the Vertex pass, A, and leaves out
    // VertexLM, B.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"a:A"}));
}

TEST_F(ForwardLoopTest, CloseLODFadesShareABatch)
{
    struct Case
    {
        float second;
        std::vector<std::string> draws;
    };
    // The fades are 0.5 and the value here: a gap of 0.05 still shares a batch, a gap of 0.1
    // splits it.
    const Case cases[] = {{0.55f, {"run a b"}}, {0.6f, {"a:A", "b:A"}}};
    for (const Case& c : cases)
    {
        Qorta::Material* material = NewMaterial(kBaseOnly);
        MakeVisible({NewDrawable("a", Vector3f(0, 0, 5), {material}), NewDrawable("b", Vector3f(0, 0, 6), {material})},
                    {0.5f, c.second});
        Draws().clear();
        Render(true);
        EXPECT_EQ(Draws(), c.draws) << c.second;
    }
}

// Logs its name when the loop calls it, in the same log as the object draws, so that one list
// shows how the two interleave.
class OrderRecordingRenderable : public Renderable
{
public:
    OrderRecordingRenderable(std::vector<std::string>& log, std::string name) : m_Log(log), m_Name(std::move(name)) {}
    void DrawForCamera(CameraCullOutput&) override { m_Log.push_back(m_Name); }

private:
    // Held by reference, so the log has to outlive the renderable.
    std::vector<std::string>& m_Log;
    std::string m_Name;
};

TEST_F(ForwardLoopTest, QueueCallbacksRunBetweenObjectQueuesAndInAnEmptyTransparentPhase)
{
    Qorta::Material* first = NewMaterial(kBaseOnly);
    first->SetCustomRenderQueue(2000);
    Qorta::Material* second = NewMaterial(kBaseOnly);
    second->SetCustomRenderQueue(2200);
    MakeVisible({NewDrawable("a", Vector3f(0, 0, 5), {first}), NewDrawable("b", Vector3f(0, 0, 6), {second})});
    OrderRecordingRenderable at1000(Draws(), "cb1000"), at2100(Draws(), "cb2100"), at2600(Draws(), "cb2600"),
        at4000(Draws(), "cb4000");
    CameraRenderDriver& driver = *CameraRenderDriverInstance();
    // Added out of order, so the order in the log comes from the queues and not from registration.
    driver.AddRenderable(at4000, 4000);
    driver.AddRenderable(at2100, 2100);
    driver.AddRenderable(at1000, 1000);
    driver.AddRenderable(at2600, 2600);

    Render(true);
    // The state's queue range decides which callbacks a phase runs: 1000 and 2100 fall in the
    // opaque render above, 2600 and 4000 in this one.
    m_State->queueRangeBegin = kTransparentQueueRangeBegin;
    m_State->queueRangeEnd = kTransparentQueueRangeEnd;
    // Neither object is transparent, so this list is empty and the two callbacks run with nothing
    // to draw between them.
    Render(false);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"cb1000", "a:A", "cb2100", "b:A", "cb2600", "cb4000"}));

    Draws().clear();
    // Suppressing stops the callbacks; with no objects in the list either, nothing is logged.
    m_State->suppressQueueCallbacks = true;
    Render(false);
    EXPECT_TRUE(Draws().empty());
    // The driver keeps registered renderables, and these are locals, so they have to be taken out
    // before the test returns.
    for (Renderable* r : std::initializer_list<Renderable*>{&at1000, &at2100, &at2600, &at4000})
        driver.RemoveRenderable(*r);
}

// A callback between the queues that changes the ambient light (another
// camera's scripts may, when the callback renders it): the later queue's
// draws get the new ambient, half of it as every draw gets it.
class AmbientChangingRenderable : public Renderable
{
public:
    AmbientChangingRenderable(RenderSettings& settings, const ColorRGBAf& color) : m_Settings(settings), m_Color(color)
    {
    }
    // Changes the settings and not the device, so the new colour reaches a draw only if the loop
    // reads the settings again after the callback.
    void DrawForCamera(CameraCullOutput&) override { m_Settings.SetAmbientLight(m_Color); }

private:
    // A reference to the live settings, so the change is the one the loop sees.
    RenderSettings& m_Settings;
    ColorRGBAf m_Color;
};

TEST_F(ForwardLoopTest, AQueueCallbackChangingTheAmbientReachesTheLaterQueuesDraws)
{
    Qorta::Material* first = NewMaterial(kBaseOnly);
    first->SetCustomRenderQueue(2000);
    Qorta::Material* second = NewMaterial(kBaseOnly);
    second->SetCustomRenderQueue(2200);
    TestRenderer* a = NewDrawable("a", Vector3f(0, 0, 5), {first});
    TestRenderer* b = NewDrawable("b", Vector3f(0, 0, 6), {second});
    std::vector<ColorRGBAf> ambients;
    for (TestRenderer* renderer : {a, b})
    {
        // Keeps the fixture's logging callback by value, since it is about to be replaced and this
        // local ends with the loop step.
        const auto logDraw = renderer->onRenderSubset;
        renderer->onRenderSubset = [this, logDraw, &ambients](int subset, uint32_t channels) {
            logDraw(subset, channels);
            // Taken during the draw, as the device's ambient may be different again by the end of
            // the render.
            ambients.push_back(m_Device->ambient);
        };
    }
    MakeVisible({a, b});
    m_Settings->SetAmbientLight(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    // Queue 2100 lies between the objects' 2000 and 2200, so "a" draws before the change and "b"
    // after it.
    AmbientChangingRenderable at2100(*m_Settings, ColorRGBAf(0.8f, 0.6f, 0.0f, 0.5f));
    CameraRenderDriver& driver = *CameraRenderDriverInstance();
    driver.AddRenderable(at2100, 2100);

    Render(true);
    driver.RemoveRenderable(at2100);
    // Stops the test here if a draw is missing, because the loop below indexes both lists.
    ASSERT_EQ(Draws(), (std::vector<std::string>{"a:A", "b:A"}));
    ASSERT_EQ(ambients.size(), 2u);
    // Half of each ambient, alpha included: 0.2 gives 0.1 and alpha 1 gives 0.5; after the
    // callback 0.8 gives 0.4 and alpha 0.5 gives 0.25.
    const ColorRGBAf expected[] = {ColorRGBAf(0.1f, 0.2f, 0.3f, 0.5f), ColorRGBAf(0.4f, 0.3f, 0.0f, 0.25f)};
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_FLOAT_EQ(ambients[i].r, expected[i].r) << Draws()[i];
        EXPECT_FLOAT_EQ(ambients[i].g, expected[i].g) << Draws()[i];
        EXPECT_FLOAT_EQ(ambients[i].b, expected[i].b) << Draws()[i];
        EXPECT_FLOAT_EQ(ambients[i].a, expected[i].a) << Draws()[i];
    }
}

TEST_F(ForwardLoopTest, OnlyOpaqueListsRenderShadowMaps)
{
    AllowShadows();
    // Confirms that a level with shadows was found; without one the zero count below would prove
    // nothing.
    ASSERT_NE(m_Quality->GetCurrent().shadows, 0);
    // Static because the slot's lambda captures nothing; it is set to zero again in case the test
    // runs more than once in a process.
    static int shadowMaps = 0;
    shadowMaps = 0;
    GetShadowMapSlots().RenderShadowMap = [](ShadowCascadeInfo&, const ActiveLight&, const AABB&, bool,
                                             Matrix4x4f[4]) -> RenderTexture* {
        ++shadowMaps;
        // Null stands for a map that couldn't be made, and the loop has to go on without it.
        return nullptr;
    };
    Light* sun = NewLight("Sun", kLightDirectional);
    sun->SetShadowType(1);
    ActiveLight& active = AddActiveLight(sun);
    active.castsShadows = true;
    m_Output.activeLights.hasMainLight = true;
    m_Output.shadowCullInfo.reset(new ShadowCullData());
    // m_Output owns the cull data and the state holds a plain pointer to it, so the pointer is set
    // again whenever the data is replaced.
    m_State->shadowCullInfo = m_Output.shadowCullInfo.get();
    Qorta::Material* opaque = NewMaterial(kBaseOnly);
    // Queue 3000 puts the object in the transparent list for the first render; 2000 then moves the
    // same object to the opaque one.
    opaque->SetCustomRenderQueue(3000);
    MakeVisible({NewDrawable("a", Vector3f(0, 0, 5), {opaque})});
    AllLightsReachEveryNode();

    Render(false);
    EXPECT_EQ(shadowMaps, 0);
    opaque->SetCustomRenderQueue(2000);
    Render(true);
    EXPECT_EQ(shadowMaps, 1);
    // No map came back: the object still draws, unshadowed.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"a:A", "a:A"}));

    // A directional light may always cast into the view; its shadow type
    // decides, frame by frame, whether it gets a map.
    const struct
    {
        int shadowType, maps;
    } frames[] = {{0, 0}, {2, 1}, {1, 1}, {0, 0}};
    // Covers shadows going off, on with either type, and off again. The active entry still says
    // the light casts, so the light's own type must be read in each frame.
    for (const auto& frame : frames)
    {
        sun->SetShadowType(frame.shadowType);
        shadowMaps = 0;
        Render(true);
        EXPECT_EQ(shadowMaps, frame.maps) << "shadow type " << frame.shadowType;
    }
}
} // namespace

namespace
{
// Each light's shadow map renders under that light's shadow keywords, which
// choose the casters' pass variants (a point light's caster writes distances
// into its cube map), and the keywords are off again afterwards.
TEST_F(ForwardLoopTest, ShadowMapsRenderUnderTheirLightsKeywords)
{
    AllowShadows();
    // Per map: its light's type and the keywords "SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_CUBE" (1 on).
    static std::vector<std::pair<int, std::string>> maps;
    // Static for the same reason as a counter in a slot's lambda, so entries from an earlier run
    // have to go.
    maps.clear();
    GetShadowMapSlots().RenderShadowMap = [](ShadowCascadeInfo&, const ActiveLight& light, const AABB&, bool,
                                             Matrix4x4f[4]) -> RenderTexture* {
        std::string on;
        // One digit per keyword in the order off, depth, cube: "010" is depth alone and "001" cube
        // alone.
        for (ShadowKeyword keyword : {kShadowKeywordOff, kShadowKeywordDepth, kShadowKeywordCube})
            on += GlobalShaderKeywords().IsEnabled(ShadowKeywordIndex(keyword)) ? "1" : "0";
        maps.emplace_back(light.type, on);
        return nullptr;
    };
    // One light of each kind, so the keywords have to change between the two maps within a single
    // render.
    AddShadowedSunAndLamp();
    m_Output.shadowCullInfo.reset(new ShadowCullData());
    m_State->shadowCullInfo = m_Output.shadowCullInfo.get();
    // The lamp gets a map only through an additional pass that supports shadows, hence this
    // shader.
    MakeVisible({NewDrawable("a", Vector3f(0, 0, 5), {NewMaterial(kBaseAndShadowedAdd)})});
    AllLightsReachEveryNode();

    Render(true);

    // The sun's map comes first, then the lamp's; the keywords are compared as they stood when
    // each map was asked for.
    const std::vector<std::pair<int, std::string>> expected = {{kLightDirectional, "010"}, {kLightPoint, "001"}};
    EXPECT_EQ(maps, expected);
    // Off is a keyword of its own, so ending the shadows means switching it on as well as
    // switching the others off.
    EXPECT_TRUE(GlobalShaderKeywords().IsEnabled(ShadowKeywordIndex(kShadowKeywordOff)));
    EXPECT_FALSE(GlobalShaderKeywords().IsEnabled(ShadowKeywordIndex(kShadowKeywordCube)));
}

TEST_F(ForwardLoopTest, BasePassSeesTheMainLightAndEachAddPassItsOwnLight)
{
    Light* sun = NewLight("Sun", kLightDirectional);
    // Three different channels, so that the colour can be recognised by its ratios whatever scale
    // the loop applies to it.
    sun->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    AddActiveLight(sun);
    m_Output.activeLights.hasMainLight = true;
    Light* lamp = NewLight("Lamp", kLightPoint, Vector3f(0, 0, 4.5f));
    lamp->SetColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    lamp->SetRenderMode(kLightRenderImportant);
    AddActiveLight(lamp).renderMode = kLightRenderImportant;
    TestRenderer* renderer = NewDrawable("a", Vector3f(0, 0, 5), {NewMaterial(kBaseAndAdd)});
    MakeVisible({renderer});
    AllLightsReachEveryNode();
    std::vector<Vector4f> colors, positions;
    // Replaces the fixture's logging, so this test counts draws by the size of its own lists.
    renderer->onRenderSubset = [&](int, uint32_t) {
        colors.push_back(m_Device->Vector("_LightColor0"));
        positions.push_back(m_Device->Vector("_WorldSpaceLightPos0"));
    };
    Render(true);
    // Two draws, base and additional; the checks below index both.
    ASSERT_EQ(colors.size(), 2u);
    // Base: the sun's colour and its direction (w 0); add: the lamp's colour at its position (w 1).
    EXPECT_GT(colors[0].x, 0.0f);
    // Green is half of red and blue a quarter, as in the sun's colour; comparing ratios leaves the
    // overall scale open.
    EXPECT_FLOAT_EQ(colors[0].y, colors[0].x * 0.5f);
    EXPECT_FLOAT_EQ(colors[0].z, colors[0].x * 0.25f);
    EXPECT_EQ(positions[0].w, 0.0f);
    EXPECT_EQ(colors[1].x, 0.0f);
    EXPECT_GT(colors[1].y, 0.0f);
    EXPECT_EQ(positions[1].w, 1.0f);
    EXPECT_FLOAT_EQ(positions[1].z, 4.5f);
}
} // namespace

namespace
{
// A rendered shadow map reaches the base pass of the objects that receive it:
// its matrix, texture and sampling offsets when the receiver draws, the
// screen-space keyword when its pass is activated; a non-receiver's pass is
// activated without it; the map goes back to the pool.
TEST_F(ForwardLoopTest, TheMainShadowMapReachesItsReceiversBasePass)
{
    AllowShadows();
    m_State->camera = NewCamera("Main", 0.0f);
    // The shadow slot takes its texture from this pool during the render, so the pool has to exist
    // first.
    CreateTempRenderTexturePool();
    GetShadowMapSlots().RenderShadowMap = [](ShadowCascadeInfo&, const ActiveLight&, const AABB&, bool,
                                             Matrix4x4f matrices[4]) -> RenderTexture* {
        // Fills the first of four matrices; the translation is the mark looked for at the draw.
        matrices[0] = Matrix4x4f::FromTranslation(Vector3f(1, 2, 3));
        // Width and height differ, so offsets with the axes swapped would show up.
        return TempRenderTexturePoolInstance()->Acquire(32, 16, 16, 0, 0, 0, 1);
    };
    Light* sun = NewLight("Sun", kLightDirectional);
    sun->SetShadowType(1);
    AddActiveLight(sun).castsShadows = true;
    m_Output.activeLights.hasMainLight = true;
    m_Output.shadowCullInfo.reset(new ShadowCullData());
    m_State->shadowCullInfo = m_Output.shadowCullInfo.get();
    Qorta::Material* material = NewMaterial(kBaseOnly);
    TestRenderer* receiver = NewDrawable("receiver", Vector3f(0, 0, 5), {material});
    TestRenderer* other = NewDrawable("other", Vector3f(0, 0, 6), {material});
    // Shares the material with the receiver, so the shadow setting is all that can give their
    // passes different keywords.
    other->SetReceiveShadows(false);
    MakeVisible({receiver, other});
    AllLightsReachEveryNode();
    const int screenKeyword = ShadowKeywordIndex(kShadowKeywordScreen);
    std::vector<bool> keywordAtActivation;
    // The keyword is read when the pass is activated, because it chooses the shader variant; by
    // the time of the draw that choice has been made.
    m_Device->onPassActivation = [&] {
        keywordAtActivation.push_back(GlobalShaderKeywords().IsEnabled(screenKeyword));
    };
    struct Seen
    {
        Matrix4x4f world2Shadow;
        Vector4f offsets3;
        bool hasTexture;
    };
    std::map<std::string, Seen> seen;
    auto record = [&](TestRenderer* r) {
        // r is captured by value because it is a parameter of the outer lambda and ends when that
        // returns; the references are to locals that outlive the render.
        r->onRenderSubset = [&, r](int, uint32_t) {
            // The global sheet may be null, which counts as having no texture.
            const Tintwork::PropertySheet* global = Tintwork::GlobalPropertySheet();
            const bool hasTexture =
                global != nullptr && global->FindTextureProperty(FastPropertyName("_ShadowMapTexture")) != nullptr;
            seen[r->GetGameObject().GetObjectName()] =
                Seen{m_Device->Matrix("_World2Shadow"), m_Device->Vector("_ShadowOffsets3"), hasTexture};
        };
    };
    record(receiver);
    record(other);
    // The batch hook would log a run without calling onRenderSubset, and nothing would be recorded
    // for its objects.
    Registered<BatchRendererSlots>() = {};

    Render(true);

    // The callback refers to a local of this test, so it is removed before that goes away.
    m_Device->onPassActivation = nullptr;
    // Looking a name up with [] adds an empty entry when it is missing, so the size is checked
    // first.
    ASSERT_EQ(seen.size(), 2u);
    // The receiver is nearer: its pass comes first.
    EXPECT_EQ(keywordAtActivation, (std::vector<bool>{true, false}));
    EXPECT_EQ(seen["receiver"].world2Shadow.GetPosition(), Vector3f(1, 2, 3));
    // Half a texel on each axis: 0.5 / 32 = 0.015625 and 0.5 / 16 = 0.03125.
    EXPECT_EQ(seen["receiver"].offsets3, Vector4f(0.5f / 32, 0.5f / 16, 0, 0));
    EXPECT_TRUE(seen["receiver"].hasTexture);
    EXPECT_FALSE(GlobalShaderKeywords().IsEnabled(screenKeyword));
    // Nothing is still handed out, so the loop gave the map back itself; this has to be read
    // before ReleaseAll.
    EXPECT_EQ(TempRenderTexturePoolInstance()->HandedOutCount(), 0);
    TempRenderTexturePoolInstance()->ReleaseAll();
    DestroyTempRenderTexturePool();
}
} // namespace

namespace
{
// A callback between the queues that writes over the shadow matrix, as a
// script setting the global value would.
class ShadowMatrixOverwritingRenderable : public Renderable
{
public:
    void DrawForCamera(CameraCullOutput&) override
    {
        // Writes straight into the device's built-in values, so the loop isn't told and has to
        // assume that a callback may have changed them.
        CurrentGfxDevice().GetBuiltinParamValues().SetMatrixParam(
            FastPropertyName("_World2Shadow").BuiltinIndex(), Matrix4x4f::FromTranslation(Vector3f(9, 9, 9)));
    }
};

// The main light's shadow values are set once for the receivers' base passes
// of a list and set again after anything wrote over them: an additional
// light's shadowed pass (the lamp's add pass of "front", in a sorting order
// before "back", comes before the base pass of "back") and a queue callback
// (between the base pass of "back", which has no other, and "late"). Each
// base pass sees the sun's matrix, each add pass the lamp's.
TEST_F(ForwardLoopTest, EveryReceiversBasePassSeesTheMainShadowValuesAfterOthersWroteOverThem)
{
    AllowShadows();
    m_State->camera = NewCamera("Main", 0.0f);
    CreateTempRenderTexturePool();
    // The sun's map at (1, 2, 3), the lamp's at (4, 5, 6).
    GetShadowMapSlots().RenderShadowMap = [](ShadowCascadeInfo&, const ActiveLight& light, const AABB&, bool,
                                             Matrix4x4f matrices[4]) -> RenderTexture* {
        // Each writer leaves its own position: the sun (1, 2, 3), the lamp (4, 5, 6), the callback
        // (9, 9, 9). A stale matrix at a draw therefore names whoever wrote it last.
        matrices[0] = Matrix4x4f::FromTranslation(light.type == kLightDirectional ? Vector3f(1, 2, 3)
                                                                                 : Vector3f(4, 5, 6));
        return TempRenderTexturePoolInstance()->Acquire(32, 16, 16, 0, 0, 0, 1);
    };
    AddShadowedSunAndLamp();
    m_Output.shadowCullInfo.reset(new ShadowCullData());
    m_State->shadowCullInfo = m_Output.shadowCullInfo.get();
    Qorta::Material* early = NewMaterial(kBaseAndShadowedAdd);
    Qorta::Material* baseOnly = NewMaterial(kBaseOnly);
    // A separate material although the shader is the same, because the queue belongs to the
    // material.
    Qorta::Material* late = NewMaterial(kBaseAndShadowedAdd);
    early->SetCustomRenderQueue(2000);
    baseOnly->SetCustomRenderQueue(2000);
    late->SetCustomRenderQueue(2200);
    TestRenderer* front = NewDrawable("front", Vector3f(0, 0, 5), {early});
    TestRenderer* back = NewDrawable("back", Vector3f(0, 0, 6), {baseOnly});
    TestRenderer* last = NewDrawable("late", Vector3f(0, 0, 7), {late});
    // A higher key than "front". With equal keys both base passes would come before the additional
    // pass of "front", and nothing would have overwritten the sun's values by the time "back"
    // draws.
    back->SetSortingKey(1 << 16);
    last->SetSortingKey(1 << 16);
    std::vector<std::pair<std::string, Vector3f>> seen;
    for (TestRenderer* renderer : {front, back, last})
    {
        const auto logDraw = renderer->onRenderSubset;
        renderer->onRenderSubset = [this, logDraw, &seen](int subset, uint32_t channels) {
            logDraw(subset, channels);
            // Relies on logDraw having run just before, which makes the last log entry this draw's
            // own name.
            seen.emplace_back(Draws().back(), m_Device->Matrix("_World2Shadow").GetPosition());
        };
    }
    MakeVisible({front, back, last});
    AllLightsReachEveryNode();
    // Has every draw go through onRenderSubset, where the matrix is recorded, and not through the
    // batch hook.
    Registered<BatchRendererSlots>() = {};
    ShadowMatrixOverwritingRenderable at2100;
    CameraRenderDriver& driver = *CameraRenderDriverInstance();
    driver.AddRenderable(at2100, 2100);

    Render(true);

    // The renderable is a local, so the driver must let go of it before the test ends.
    driver.RemoveRenderable(at2100);
    // "back:A" shows the sun's matrix restored after the lamp's pass, and "late:A" after the
    // callback, where (9, 9, 9) would mean the values weren't set again.
    const std::vector<std::pair<std::string, Vector3f>> expected = {
        {"front:A", Vector3f(1, 2, 3)}, {"front:B", Vector3f(4, 5, 6)}, {"back:A", Vector3f(1, 2, 3)},
        {"late:A", Vector3f(1, 2, 3)},  {"late:B", Vector3f(4, 5, 6)}};
    EXPECT_EQ(seen, expected);
    // Both maps, the sun's and the lamp's, are back in the pool.
    EXPECT_EQ(TempRenderTexturePoolInstance()->HandedOutCount(), 0);
    TempRenderTexturePoolInstance()->ReleaseAll();
    DestroyTempRenderTexturePool();
}
} // namespace
