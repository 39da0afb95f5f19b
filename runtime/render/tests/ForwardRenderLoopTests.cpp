// The forward loop over a recording device: which passes each object draws,
// "FORWARDADD" once per pixel light and never batched, batching across LOD
// fades, render-queue callbacks between the objects' queues and in an empty
// transparent phase, and shadow maps for opaque lists only.
#include "runtime/render/tests/RenderLoopFixture.h"

#include "runtime/gfx/GfxCaps.h"
#include "runtime/render/BatchRenderer.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/loops/ForwardRenderLoop.h"
#include "runtime/render/loops/RenderLoopShared.h"
#include "runtime/render/shadows/ShadowCullData.h"

#include <gtest/gtest.h>

namespace
{
const char kBaseAndAdd[] = "Shader \"T/BaseAdd\" { SubShader {"
                           " Pass { Tags { \"LightMode\" = \"ForwardBase\" } " QT_PASS_A " }"
                           " Pass { Tags { \"LightMode\" = \"ForwardAdd\" } " QT_PASS_B " } } }";
const char kBaseOnly[] = "Shader \"T/Base\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } " QT_PASS_A " } } }";
const char kVertexOnly[] = "Shader \"T/Vertex\" { SubShader {"
                           " Pass { Tags { \"LightMode\" = \"Vertex\" } " QT_PASS_A " }"
                           " Pass { Tags { \"LightMode\" = \"VertexLM\" } " QT_PASS_B " } } }";

std::vector<std::string>* gRuns = nullptr;

class ForwardLoopTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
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
        Registered<BatchRendererSlots>() = {};
        GetShadowMapSlots() = {};
        RenderLoopTest::TearDown();
    }
    void Render(bool opaque)
    {
        m_State->lists[0].clear();
        m_State->lists[1].clear();
        FillRenderObjectLists(*m_State, m_Output);
        RenderForwardObjects(*m_State, m_State->lists[opaque ? 0 : 1], opaque, false, nullptr, m_Output.activeLights,
                             false, false);
    }
    void AddImportantPointLights(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Light* light = NewLight(("P" + std::to_string(i)).c_str(), kLightPoint, Vector3f(0, 0, 4.5f));
            light->SetRenderMode(kLightRenderImportant);
            ActiveLight& active = AddActiveLight(light);
            active.renderMode = kLightRenderImportant;
        }
    }
};

TEST(ForwardPassFilter, DecidesByLightModeLightmapAndQuality)
{
    struct Case
    {
        const char* name;
        uint32_t quality, required;
        int mode;
        bool lightmapped, rgbm, fallback, pixelLights;
        bool drawn;
    };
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
    const Case cases[] = {
        {0, {"run a b"}},
        {2, {"a:A", "b:A", "a:B", "a:B", "b:B", "b:B"}},
    };
    for (const Case& c : cases)
    {
        Qorta::Material* material = NewMaterial(kBaseAndAdd);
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
    EXPECT_EQ(Draws(), (std::vector<std::string>{"a:A"}));
}

TEST_F(ForwardLoopTest, CloseLODFadesShareABatch)
{
    struct Case
    {
        float second;
        std::vector<std::string> draws;
    };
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

class RecordingRenderable : public Renderable
{
public:
    RecordingRenderable(std::vector<std::string>& log, std::string name) : m_Log(log), m_Name(std::move(name)) {}
    void DrawForCamera(CameraCullOutput&) override { m_Log.push_back(m_Name); }

private:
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
    RecordingRenderable at1000(Draws(), "cb1000"), at2100(Draws(), "cb2100"), at2600(Draws(), "cb2600"),
        at4000(Draws(), "cb4000");
    CameraRenderDriver& driver = *CameraRenderDriverInstance();
    driver.AddRenderable(at4000, 4000);
    driver.AddRenderable(at2100, 2100);
    driver.AddRenderable(at1000, 1000);
    driver.AddRenderable(at2600, 2600);

    Render(true);
    m_State->queueRangeBegin = kTransparentQueueRangeBegin;
    m_State->queueRangeEnd = kTransparentQueueRangeEnd;
    Render(false);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"cb1000", "a:A", "cb2100", "b:A", "cb2600", "cb4000"}));

    Draws().clear();
    m_State->suppressQueueCallbacks = true;
    Render(false);
    EXPECT_TRUE(Draws().empty());
    for (Renderable* r : std::initializer_list<Renderable*>{&at1000, &at2100, &at2600, &at4000})
        driver.RemoveRenderable(*r);
}

TEST_F(ForwardLoopTest, OnlyOpaqueListsRenderShadowMaps)
{
    GfxCaps& caps = GetGfxCaps();
    caps.hasRenderTextures = caps.hasDepthTextures = caps.hasRenderToCubeMap = 1;
    caps.npotRenderTextureLevel = 2;
    for (int level = 0; level < 6; ++level)
        if (QualitySettings::DefaultLevel(level).shadows != 0)
        {
            m_Quality->SetCurrentIndex(level, false);
            break;
        }
    ASSERT_NE(m_Quality->GetCurrent().shadows, 0);
    m_Quality->SetShadowDistance(100.0f);
    static int shadowMaps = 0;
    shadowMaps = 0;
    GetShadowMapSlots().RenderShadowMap = [](ShadowCascadeInfo&, const ActiveLight&, const AABB&, bool,
                                             Matrix4x4f[4]) -> RenderTexture* {
        ++shadowMaps;
        return nullptr;
    };
    Light* sun = NewLight("Sun", kLightDirectional);
    ActiveLight& active = AddActiveLight(sun);
    active.castsShadows = true;
    m_Output.activeLights.hasMainLight = true;
    m_Output.shadowCullInfo.reset(new ShadowCullData());
    m_State->shadowCullInfo = m_Output.shadowCullInfo.get();
    Qorta::Material* opaque = NewMaterial(kBaseOnly);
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
    caps.ResetToDefaults();
    caps.hasFixedFunction = 1;
}
} // namespace

namespace
{
TEST_F(ForwardLoopTest, BasePassSeesTheMainLightAndEachAddPassItsOwnLight)
{
    Light* sun = NewLight("Sun", kLightDirectional);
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
    renderer->onRenderSubset = [&](int, uint32_t) {
        colors.push_back(m_Device->Vector("_LightColor0"));
        positions.push_back(m_Device->Vector("_WorldSpaceLightPos0"));
    };
    Render(true);
    ASSERT_EQ(colors.size(), 2u);
    // Base: the sun's colour and its direction (w 0); add: the lamp's colour at its position (w 1).
    EXPECT_GT(colors[0].x, 0.0f);
    EXPECT_FLOAT_EQ(colors[0].y, colors[0].x * 0.5f);
    EXPECT_FLOAT_EQ(colors[0].z, colors[0].x * 0.25f);
    EXPECT_EQ(positions[0].w, 0.0f);
    EXPECT_EQ(colors[1].x, 0.0f);
    EXPECT_GT(colors[1].y, 0.0f);
    EXPECT_EQ(positions[1].w, 1.0f);
    EXPECT_FLOAT_EQ(positions[1].z, 4.5f);
}
} // namespace
