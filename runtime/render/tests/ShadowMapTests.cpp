// Shadow maps: the size, format and memory budget, cascade splits and the
// directional fit, caster drawing by region, and the screen-space blur, over
// the recording device; whole maps from a camera's culling.
#include "runtime/render/tests/RenderLoopFixture.h"

#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/SceneCulling.h"
#include "runtime/render/lights/ActiveLights.h"
#include "runtime/render/loops/ForwardRenderLoop.h"
#include "runtime/render/shadows/ScreenSpaceShadows.h"
#include "runtime/render/shadows/ShadowCascades.h"
#include "runtime/render/shadows/ShadowCasterCulling.h"
#include "runtime/render/shadows/ShadowCasterDrawing.h"
#include "runtime/render/shadows/ShadowCullData.h"
#include "runtime/render/shadows/ShadowMapRendering.h"
#include "runtime/render/shadows/ShadowMath.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/shaders/MaterialPropertyBlock.h"
#include "runtime/shaders/ScriptMapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Checks shadow maps from the size arithmetic up to whole camera frames, reading results from a
// device that records draws, clears and viewports. The first tests call the pure functions with
// tables of inputs and expected values. The fixture then adds device capabilities, a texture pool
// and a camera rectangle, with helpers that collect casters and draw them without a camera. Later
// tests cull with a camera, copy the culling result into a cascade info and render a map from it,
// some while a visibility callback destroys objects. A derived fixture runs complete forward and
// pre-pass frames. Passes are told apart by the letter at the end of a recorded draw, so "a:B" is
// renderer a in its ShadowCaster pass.
const char kMapCasterShader[] = "Shader \"T/MapCaster\" { SubShader {"
                             " Pass { Tags { \"LightMode\" = \"ForwardBase\" } " QT_PASS_A " }"
                             " Pass { Tags { \"LightMode\" = \"ShadowCaster\" } " QT_PASS_B " } } }";
const char kBlurShader[] = "Shader \"Hidden/Shadow-ScreenBlur\" { SubShader { Pass { " QT_PASS_A " } } }";
const char kRotatedBlurShader[] =
    "Shader \"Hidden/Shadow-ScreenBlurRotated\" { SubShader { Pass { " QT_PASS_A " } } }";

// Each row fixes one input that decides the size: the base size, a floor, a cap or the memory
// limit. The directional rows leave the rectangle at 0 and still expect full sizes, so for that
// type the rectangle must not shrink the map.
TEST(ShadowMapSize, FollowsLightViewportLevelAndMemory)
{
    GfxCaps& caps = GetGfxCaps();
    struct Case
    {
        const char* name;
        int type;
        // The rectangle is a share of the viewport: 0.5 of a width of 640 is 320 pixels, for which
        // a spot light at shift 0 expects 1024.
        float vpW, vpH, rectW, rectH;
        // Steps down from level 3, each halving the map: the directional 4096 at shift 0 becomes
        // 4096 / 8 = 512 at shift 3. A level above 3 gives a negative shift, which must not lift
        // the size past the cap.
        int shift;
        float memoryMB;
        int cubeMax;
        int size;
    };
    const Case cases[] = {
        {"directional, level 3", kLightDirectional, 1024, 768, 0, 0, 0, 512, 1024, 4096},
        {"directional, level 3, below 480 MB", kLightDirectional, 1024, 768, 0, 0, 0, 256, 1024, 2048},
        {"directional, level 0", kLightDirectional, 1024, 768, 0, 0, 3, 512, 1024, 512},
        {"directional floor", kLightDirectional, 8, 8, 0, 0, 3, 512, 1024, 32},
        {"spot over half of 640", kLightSpot, 640, 480, 0.5f, 0.1f, 0, 512, 1024, 1024},
        {"spot over half of 640, level 2", kLightSpot, 640, 480, 0.5f, 0.1f, 1, 512, 1024, 512},
        {"spot floor", kLightSpot, 640, 480, 0.001f, 0.001f, 3, 512, 1024, 16},
        {"spot cap below 480 MB", kLightSpot, 2048, 2048, 1, 1, 0, 256, 1024, 1024},
        {"point cap", kLightPoint, 2048, 2048, 1, 1, 0, 512, 4096, 1024},
        {"point cap below 480 MB", kLightPoint, 2048, 2048, 1, 1, 0, 256, 4096, 512},
        {"point cap by the cube size", kLightPoint, 2048, 2048, 1, 1, 0, 512, 256, 256},
        {"point floor", kLightPoint, 64, 64, 0.01f, 0.01f, 3, 512, 1024, 16},
        // Screens too large for an int take the cap; a rectangle that is not
        // a number covers nothing.
        {"directional on a huge screen", kLightDirectional, 6e8f, 6e8f, 0, 0, 0, 512, 1024, 4096},
        {"point on a huge screen", kLightPoint, 1e10f, 1e10f, 1, 1, 0, 512, 1024, 1024},
        {"spot on a huge screen, level above 3", kLightSpot, 1e9f, 1e9f, 1, 1, -3, 512, 1024, 2048},
        {"spot without a rectangle", kLightSpot, 640, 480, std::numeric_limits<float>::quiet_NaN(),
         std::numeric_limits<float>::quiet_NaN(), 0, 512, 1024, 16},
    };
    // Twice the largest size expected below, so that the general texture limit doesn't decide any
    // row.
    caps.maxTextureSize = 8192;
    for (const Case& c : cases)
    {
        caps.graphicsMemoryMB = c.memoryMB;
        caps.maxCubeMapSize = c.cubeMax;
        EXPECT_EQ(ShadowMapSizeFor(c.type, c.vpW, c.vpH, c.rectW, c.rectH, c.shift), c.size) << c.name;
    }
    // The capabilities are shared by the whole process; values left here would reach later tests.
    caps.ResetToDefaults();
}

// The size is halved until its bytes fit the budget, and the function reports failure once the
// sides have dropped to 4. Width and height are passed by reference and change even when nothing
// fits, so the last row expects false together with 4.
TEST(ShadowMapSize, TheBudgetHalvesAndGivesUpBelowFiveTexels)
{
    GfxCaps& caps = GetGfxCaps();
    caps.hasDepthTextures = 1;
    struct Case
    {
        int size;
        int64_t budgetKB;
        bool fits;
        int result;
    };
    // A depth-texture map of n x n holds its 16-bit depth buffer: 2 n² bytes.
    const Case cases[] = {
        {1024, 3000, true, 1024}, {1024, 1000, true, 512}, {1024, 1, true, 16}, {1024, 0, false, 4},
    };
    for (const Case& c : cases)
    {
        int w = c.size, h = c.size;
        EXPECT_EQ(FitShadowMapToBudget(w, h, kRTFormatDepth, false, c.budgetKB), c.fits) << c.budgetKB;
        EXPECT_EQ(w, c.result) << c.budgetKB;
        EXPECT_EQ(h, c.result) << c.budgetKB;
    }
    // A map that isn't square and already fits keeps both sides: 2 x 64 x 32 bytes is 4 KB, far
    // below 1000.
    int w = 64, h = 32;
    EXPECT_TRUE(FitShadowMapToBudget(w, h, kRTFormatDepth, false, 1000));
    EXPECT_EQ(h, 32);
    caps.ResetToDefaults();
}

// Split lengths double from one split to the next. Over the 100 units from 1 to 101, four splits
// take 1, 2, 4 and 8 fifteenths, so the edges lie at 1 + 6.667, 1 + 20 and 1 + 46.667. Two splits
// take one and two thirds, with the edge at 34.333.
TEST(ShadowCascades, SplitDistancesGridAndCounts)
{
    const struct
    {
        int count;
        float distances[5];
    } cases[] = {{4, {1, 7.667f, 21, 47.667f, 101}}, {2, {1, 34.333f, 101}}, {1, {1, 101}}};
    for (const auto& c : cases)
    {
        float d[5] = {}, f[5] = {};
        ComputeCascadeSplits(1.0f, 101.0f, c.count, d, f);
        // A count of n splits has n + 1 edges, the near and the far distance included.
        for (int i = 0; i <= c.count; ++i)
            EXPECT_NEAR(d[i], c.distances[i], 1e-3f) << c.count << " split " << i;
    }
    const struct
    {
        // Counts between the supported ones round down, 3 to 2 and 7 to 4, and 0 becomes 1. Two
        // splits lie side by side, four in a 2 x 2 grid.
        int asked, count, columns, rows;
    } counts[] = {{0, 1, 1, 1}, {1, 1, 1, 1}, {2, 2, 2, 1}, {3, 2, 2, 1}, {4, 4, 2, 2}, {7, 4, 2, 2}};
    for (const auto& c : counts)
    {
        EXPECT_EQ(ClampShadowCascadeCount(c.asked), c.count) << c.asked;
        int columns = 0, rows = 0;
        ShadowSplitGrid(ClampShadowCascadeCount(c.asked), columns, rows);
        EXPECT_EQ(columns, c.columns) << c.asked;
        EXPECT_EQ(rows, c.rows) << c.asked;
    }
}

TEST(ShadowCascades, SplitCountsOutsideOneToFourStayWithinTheFiveEntries)
{
    const struct
    {
        // The index of the last edge once the count has been brought into range: 1 for counts
        // below one, 4 for counts above four.
        int count, last;
    } cases[] = {{-1, 1}, {0, 1}, {5, 4}, {64, 4}};
    for (const auto& c : cases)
    {
        // Three entries past the five that splits may use, to catch writes there.
        float d[8] = {}, f[8] = {};
        ComputeCascadeSplits(1.0f, 101.0f, c.count, d, f);
        // The end distances are compared exactly: the far edge must be the given far value itself,
        // not a sum that comes close to it.
        EXPECT_EQ(d[0], 1.0f) << c.count;
        EXPECT_EQ(d[c.last], 101.0f) << c.count;
        EXPECT_EQ(f[c.last], 1.0f) << c.count;
        for (int i = 5; i < 8; ++i)
        {
            EXPECT_EQ(d[i], 0.0f) << c.count << " entry " << i;
            EXPECT_EQ(f[i], 0.0f) << c.count << " entry " << i;
        }
    }
}

TEST(ShadowCascades, ASingleSplitContinuesBeyondItself)
{
    ShadowCascadeInfo info;
    info.shadowDistance = 50.0f;
    SetupShadowSplits(info, true, 1, 0.3f);
    const float distances[5] = {0.3f, 50.0f, 55.0f, 60.5f, 66.55f};
    const float fractions[5] = {0.0f, 1.0f, 1.1f, 1.21f, 1.331f};
    EXPECT_EQ(info.cascadeCount, 1);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(info.splitDistances[i], distances[i], 1e-4f) << i;
        EXPECT_NEAR(info.splitFractions[i], fractions[i], 1e-6f) << i;
    }
}

// Depth maps to 14 bits and is cut, not rounded: 0.5 x 16383 = 8191.5 gives 8191. Values outside 0
// to 1 clamp to the nearest end so that they can't spill into other bits of a sort key, and NaN,
// which fails every ordered comparison, has to come out as 0.
TEST(ShadowCasterSort, DepthBitsClamp)
{
    const struct
    {
        float depth;
        uint32_t bits;
    } cases[] = {{-0.5f, 0},    {0.0f, 0},      {0.5f, 8191}, {1.0f, 16383},
                 {1.5f, 0x3FFF}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ShadowSortDepthBits(c.depth), c.bits) << c.depth;
}

// The expected factors match the pixel count over that of 640 x 480, held between 1 and 2: 800 x
// 600 is 480000 / 307200 = 1.5625, 320 x 240 would be 0.25 and gives 1, and 1280 x 960 would be 4
// and gives 2.
TEST(ShadowBlur, ScreenFactor)
{
    const struct
    {
        int w, h;
        float factor;
    } cases[] = {{320, 240, 1.0f}, {640, 480, 1.0f}, {800, 600, 1.5625f}, {1280, 960, 2.0f}, {2048, 1536, 2.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(ShadowBlurScreenFactor(c.w, c.h), c.factor, 1e-5f) << c.w << "x" << c.h;
}

// Fixture over the recording device with the texture features that shadow maps need switched on.
// Tests either go through Collect and Draw, which skip the camera, or cull with a real camera and
// call RenderShadowMap.
class ShadowMapTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        CreateTempRenderTexturePool();
        GetGfxCaps().hasRenderTextures = 1;
        GetGfxCaps().hasDepthTextures = 1;
        GetGfxCaps().hasRenderToCubeMap = 1;
        GetGfxCaps().npotRenderTextureLevel = 2;
        // Below the 480 MB limit of the size table, so the smaller caps hold: 1024 for a spot
        // light and 512 for a point light.
        GetGfxCaps().graphicsMemoryMB = 256.0f;
        GetGfxCaps().maxCubeMapSize = 1024;
        GetGfxCaps().supportsRenderTextureFormat[kRTFormatARGB32] = 1;
        GetGfxCaps().supportsRenderTextureFormat[kRTFormatDepth] = 1;
        Registered<RenderTargetCameraSlots>().CurrentCameraPixelRect = [](int rect[4]) {
            rect[0] = rect[1] = 0;
            rect[2] = 160;
            rect[3] = 120;
            return true;
        };
    }
    void TearDown() override
    {
        Registered<RenderTargetCameraSlots>().CurrentCameraPixelRect = nullptr;
        // The blur materials are set globally while the materials belong to the test, so the
        // setting is cleared before the base fixture tears down.
        SetShadowBlurMaterials(nullptr, nullptr);
        // Takes back textures that a test left handed out, for instance after a failed assertion,
        // before the pool itself goes.
        if (TempRenderTexturePool* pool = TempRenderTexturePoolInstance())
            pool->ReleaseAll();
        DestroyTempRenderTexturePool();
        RenderLoopTest::TearDown();
        GetGfxCaps().ResetToDefaults();
        GetGfxCaps().hasFixedFunction = 1;
    }

    // Items and draws of the renderers, each with the caster material.
    void Collect(const std::vector<TestRenderer*>& renderers)
    {
        // Builds by hand what culling would deliver, with every given renderer visible. It may be
        // called again in one test: the vectors are emptied first and the pointers in m_Setup are
        // set anew.
        m_Nodes.clear();
        m_Bounds.clear();
        for (TestRenderer* renderer : renderers)
        {
            AABB box;
            renderer->GetWorldAABB(box);
            SceneNode node;
            node.renderer = renderer;
            m_Nodes.push_back(node);
            m_Bounds.push_back(box);
        }
        // Points into m_Bounds and m_Nodes, so neither vector may grow or shrink between here and
        // the last use of m_Data.
        m_Setup.lists[0] = {m_Bounds.data(), m_Nodes.data(), int(m_Nodes.size())};
        m_Data.sceneCullSetup = &m_Setup;
        m_Indices.resize(m_Nodes.size());
        // An identity list: node i is visible as index i, so nothing has been culled before the
        // casters are collected.
        for (size_t i = 0; i < m_Indices.size(); ++i)
            m_Indices[i] = int(i);
        // Only the first list is filled, because all the nodes were put into the first list of the
        // setup; the other four stay at their defaults.
        IndexList lists[5];
        lists[0] = {m_Indices.data(), int(m_Indices.size()), int(m_Indices.size())};
        Light* light = NewLight("Spot", kLightSpot);
        MinMaxAABB bounds;
        m_Items.clear();
        m_Draws.clear();
        CollectShadowCasters(*light, m_Data, lists, bounds, m_Items, m_Draws);
    }
    // Draws what the last Collect found. Tests may edit m_Items and m_Draws in between, to set
    // masks or draw ranges.
    void Draw(int region)
    {
        DrawShadowCasters(region, m_Items.data(), int(m_Items.size()), m_Draws.data(), int(m_Draws.size()), m_Data);
    }

    std::vector<SceneNode> m_Nodes;
    std::vector<AABB> m_Bounds;
    std::vector<int> m_Indices;
    // Holds raw pointers into the vectors above, and m_Data points to it in turn, so these members
    // have to stay together for as long as casters are drawn.
    SceneCullSetup m_Setup;
    ShadowCullData m_Data;
    ShadowCasterItems m_Items;
    ShadowCasterDraws m_Draws;
};

TEST_F(ShadowMapTest, RegionsDrawOnlyTheItemsWhoseMaskHasTheirBit)
{
    Qorta::Material* material = NewMaterial(kMapCasterShader);
    Collect({NewDrawable("a", Vector3f(0, 0, 5), {material}), NewDrawable("b", Vector3f(0, 0, 6), {material})});
    ASSERT_EQ(m_Items.size(), 2u);
    // Mask 1 has bit 0 set and mask 2 has bit 1. Region 0 therefore draws a, region 1 draws b, and
    // region 2, whose bit would be 4, draws nothing.
    m_Items[0].splitMask = 1;
    m_Items[1].splitMask = 2;
    const struct
    {
        int region;
        std::vector<std::string> draws;
    } cases[] = {{0, {"a:B"}}, {1, {"b:B"}}, {2, {}}};
    for (const auto& c : cases)
    {
        Draws().clear();
        // The counter keeps running across cases, so only the difference counts.
        const int before = m_Device->GetFrameStats().m_Counters.external[kStatShadowCasterDraws];
        Draw(c.region);
        EXPECT_EQ(Draws(), c.draws) << c.region;
        EXPECT_EQ(m_Device->GetFrameStats().m_Counters.external[kStatShadowCasterDraws] - before,
                  int(c.draws.size()))
            << c.region;
    }
}

// Two renderers with the same material share one pass set-up as long as neither carries its own
// properties. Once b has a block the pass must be set up again between the two draws, or one
// renderer would be drawn with the other's values.
TEST_F(ShadowMapTest, DifferentPropertyBlocksSetThePassUpAgain)
{
    Qorta::Material* material = NewMaterial(kMapCasterShader);
    TestRenderer* a = NewDrawable("a", Vector3f(0, 0, 5), {material});
    TestRenderer* b = NewDrawable("b", Vector3f(0, 0, 6), {material});
    int activations = 0;
    m_Device->onPassActivation = [&] { ++activations; };
    const struct
    {
        bool block;
        int setUps;
    } cases[] = {{false, 1}, {true, 2}};
    for (const auto& c : cases)
    {
        if (c.block)
        {
            MaterialPropertyBlock block;
            block.SetFloat(FastPropertyName("_Tint"), 0.5f);
            b->SetPropertyBlock(block);
        }
        // Collected again after the block is set, so that the new draws are made from the
        // renderer's present state.
        Collect({a, b});
        // Reset after Collect, so that only set-ups made by Draw are counted.
        activations = 0;
        Draws().clear();
        Draw(0);
        EXPECT_EQ(Draws().size(), 2u) << c.block;
        EXPECT_EQ(activations, c.setUps) << c.block;
    }
}

// Sorting needs one entry a draw. Up to 124 fit in storage on the stack, and the 125th makes the
// sort take exactly one heap block. The two cases sit on either side of that limit, so a change of
// the entry's size or of the storage shows up here.
TEST_F(ShadowMapTest, SortEntriesLeaveTheStackPast124Draws)
{
    Qorta::Material* material = NewMaterial(kMapCasterShader);
    Collect({NewDrawable("a", Vector3f(0, 0, 5), {material})});
    ASSERT_EQ(m_Draws.size(), 1u);
    // A copy, not a reference: the loop clears m_Draws before filling it with this draw.
    const ShadowCasterDraw draw = m_Draws[0];
    const struct
    {
        int draws, heapBlocks;
    } cases[] = {{124, 0}, {125, 1}};
    for (const auto& c : cases)
    {
        m_Draws.clear();
        for (int i = 0; i < c.draws; ++i)
            m_Draws.push_back(draw);
        // The single item has to span all the copies; with its old end it would still cover one
        // draw.
        m_Items[0].endDraw = c.draws;
        const int before = ShadowSortHeapBlockCount();
        Draws().clear();
        Draw(0);
        EXPECT_EQ(ShadowSortHeapBlockCount() - before, c.heapBlocks) << c.draws;
        EXPECT_EQ(int(Draws().size()), c.draws);
    }
}

// A split that can't be fitted must say so twice, by the return value and by its own flag, and
// must leave its matrix at identity for code that reads the matrix without asking.
TEST_F(ShadowMapTest, FitLeavesSplitsWithoutDepthOrReceiversUnfitted)
{
    Camera* camera = NewCamera("Main", 0.0f, Vector3f(0, 1, -10));
    m_Quality->SetShadowDistance(20.0f);
    ShadowCascadeInfo info;
    BuildShadowCullData(*camera, camera->GetPosition(), nullptr, 0, false, &m_Setup, info);
    SetupShadowSplits(info, true, 1, camera->GetNear());
    Light* sun = NewLight("Sun", kLightDirectional);
    TransformOf(&sun->GetGameObject())->SetLocalRotation(Quaternionf::FromEulerRadians(Vector3f(0.9f, 0.3f, 0.0f)));
    const ShadowLightFrame frame = ShadowLightFrameOf(*sun);
    const MinMaxAABB casters(Vector3f(-1, 0, -1), Vector3f(1, 2, 1));
    const struct
    {
        const char* name;
        float shadowDistance;
        MinMaxAABB receivers;
        bool fitted;
    } cases[] = {
        {"receivers in view", 20.0f, MinMaxAABB(Vector3f(-5, 0, -5), Vector3f(5, 0.1f, 5)), true},
        {"no depth to the shadow distance", camera->GetNear(), MinMaxAABB(Vector3f(-5, 0, -5), Vector3f(5, 0.1f, 5)),
         false},
        {"receivers behind the camera", 20.0f, MinMaxAABB(Vector3f(-5, 0, -60), Vector3f(5, 0.1f, -50)), false},
    };
    for (const auto& c : cases)
    {
        info.shadowDistance = c.shadowDistance;
        // A new split for each case; one reused from the fitted case would hide a matrix that was
        // left behind.
        ShadowSplit split;
        EXPECT_EQ(FitShadowSplit(info, frame, c.receivers, casters, 512, 512, 0, kShadowProjectionCloseFit, split),
                  c.fitted)
            << c.name;
        EXPECT_EQ(split.fitted, c.fitted) << c.name;
        if (!c.fitted)
        {
            EXPECT_TRUE(split.worldToShadow.IsIdentity(1e-6f)) << c.name;
        }
    }
}

// Moves the camera by small uneven steps and checks that the light's view follows in whole texels.
// A view that slid by parts of a texel would sample casters at other places each frame, and shadow
// edges would shimmer as the camera moves.
TEST_F(ShadowMapTest, StableFitMovesOnlyInWholeTexels)
{
    Camera* camera = NewCamera("Main", 0.0f, Vector3f(0, 1, -10));
    m_Quality->SetShadowDistance(20.0f);
    Light* sun = NewLight("Sun", kLightDirectional);
    // Turned about all three axes, so the light's x and y axes match no world axis and snapping
    // along world axes would fail.
    TransformOf(&sun->GetGameObject())->SetLocalRotation(Quaternionf::FromEulerRadians(Vector3f(0.9f, 0.3f, 0.1f)));
    const ShadowLightFrame frame = ShadowLightFrameOf(*sun);
    const MinMaxAABB casters(Vector3f(-1, 0, -1), Vector3f(1, 2, 1));
    // Reaches further out than the shadow distance of 20, so the ground goes on past the shadowed
    // range on every side.
    const MinMaxAABB receivers(Vector3f(-30, 0, -30), Vector3f(30, 0.1f, 30));
    const int tile = 512;
    for (int step = 0; step < 40; ++step)
    {
        // Over the 40 steps the camera moves about 1.4 units in x, 0.4 in y and 2.1 in z, by
        // amounts unrelated to a texel.
        const Vector3f position(0.037f * float(step), 1.0f + 0.011f * float(step), -10.0f + 0.053f * float(step));
        TransformOf(&camera->GetGameObject())->SetLocalPosition(position);
        ShadowCascadeInfo info;
        BuildShadowCullData(*camera, camera->GetPosition(), nullptr, 0, false, &m_Setup, info);
        SetupShadowSplits(info, true, 1, camera->GetNear());
        ShadowSplit split;
        ASSERT_TRUE(
            FitShadowSplit(info, frame, receivers, casters, tile, tile, 0, kShadowProjectionStableFit, split))
            << step;
        // The map spans the bounding sphere's diameter: a radius of 10 would give 20 / 512 = 0.039
        // units a texel.
        const double texel = 2.0 * double(split.sphereRadius) / tile;
        const Vector3f eye = split.lightToWorld.GetPosition();
        // The eye's position along the light's two map axes, divided by the texel, must be a whole
        // number within 0.002. Depth along the light is left out, since it doesn't shift the texel
        // grid.
        for (double along : {double(Dot(frame.axisX, eye)), double(Dot(frame.axisY, eye))})
        {
            const double texels = along / texel;
            EXPECT_NEAR(texels, std::round(texels), 2e-3) << "step " << step;
        }
    }
}

// Checks the offsets handed to the blur shader. They are in texture coordinates, so x is divided
// by the source width of 64 and y by its height of 32. When both materials are set the rotated one
// is used, with its offsets at 0.8 of the plain ones.
TEST_F(ShadowMapTest, BlurScalesTheDiscByScreenAndShaderAndClearsFirst)
{
    Qorta::Material* plain = NewMaterial(kBlurShader);
    Qorta::Material* rotated = NewMaterial(kRotatedBlurShader);
    CameraRenderDriverInstance()->WindowPixelRect() = RectInt{0, 0, 800, 600};
    TempRenderTexturePool& pool = *TempRenderTexturePoolInstance();
    const FastPropertyName offset0("_BlurOffsets0");
    // Softness 4 times the screen factor of the 800 x 600 window, 6.25 in all. The plain x offset
    // is then -0.957152 x 6.25 / 64 = -0.0935, and the rotated one -0.0748.
    const float k = 4.0f * 1.5625f;
    const struct
    {
        const char* name;
        bool rotatedShader;
        float far;
        float scale;
    } cases[] = {{"plain", false, 50.0f, 1.0f}, {"rotated", true, 50.0f, 0.8f}, {"far doubled", false, 100.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SetShadowBlurMaterials(plain, c.rotatedShader ? rotated : nullptr);
        Qorta::Material* used = c.rotatedShader ? rotated : plain;
        RenderTexture* source = pool.Acquire(64, 32, 0, kRTFormatARGB32, 0, 1, 1);
        ASSERT_NE(source, nullptr);
        // Emptied just before the blur, so the single clear expected below is the blur's own.
        m_Device->clears.clear();
        // The caller goes on with the returned texture, which differs from the source when a blur
        // was drawn. The test therefore gives back the result, not the source.
        RenderTexture* result = BlurScreenSpaceShadows(source, c.far, 4.0f, 1.0f);
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_NE(result, source) << c.name;
        const ColorRGBAf o = used->GetColor(offset0);
        EXPECT_NEAR(o.r, -0.957152f * k * c.scale / 64.0f, 1e-6f) << c.name;
        EXPECT_NEAR(o.g, -0.387798f * k * c.scale / 32.0f, 1e-6f) << c.name;
        const float* params = Tintwork::GlobalPropertySheet()->GetVector(FastPropertyName("qorta_ShadowBlurParams"));
        ASSERT_NE(params, nullptr);
        // Both values fall with the far distance: at 50 they are 0.004 and 0.08, and at 100 half
        // of that, while the offsets above stay the same.
        EXPECT_FLOAT_EQ(params[0], 0.2f / c.far) << c.name;
        EXPECT_FLOAT_EQ(params[1], 4.0f / c.far) << c.name;
        ASSERT_EQ(m_Device->clears.size(), 1u) << c.name;
        EXPECT_EQ(m_Device->clears[0].flags, 1u);
        EXPECT_EQ(m_Device->clears[0].color, ColorRGBAf(1, 0, 1, 0));
        pool.Release(result);
    }
    // Neither material: the collected texture comes back as it was.
    SetShadowBlurMaterials(nullptr, nullptr);
    RenderTexture* source = pool.Acquire(64, 32, 0, kRTFormatARGB32, 0, 1, 1);
    EXPECT_EQ(BlurScreenSpaceShadows(source, 50.0f, 4.0f, 1.0f), source);
    pool.Release(source);
}

TEST_F(ShadowMapTest, ADestroyedBlurMaterialIsNotUsed)
{
    Qorta::Material* plain = NewMaterial(kBlurShader);
    Qorta::Material* rotated = NewMaterial(kRotatedBlurShader);
    CameraRenderDriverInstance()->WindowPixelRect() = RectInt{0, 0, 640, 480};
    // A second material on the rotated shader, so the shader outlives it and only the material is
    // gone when the blur looks for it.
    Qorta::Material* doomed = Qorta::Material::CreateWithShader(rotated->GetShader(), 13);
    SetShadowBlurMaterials(plain, doomed);
    // Destroyed after it was handed over, so the blur has to notice by itself that the material no
    // longer exists and turn to the plain one.
    DestroyObjectNoChecks(doomed);
    TempRenderTexturePool& pool = *TempRenderTexturePoolInstance();
    RenderTexture* source = pool.Acquire(64, 32, 0, kRTFormatARGB32, 0, 1, 1);
    ASSERT_NE(source, nullptr);
    RenderTexture* result = BlurScreenSpaceShadows(source, 50.0f, 4.0f, 1.0f);
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result, source);
    // The plain blur, at full softness.
    EXPECT_NEAR(plain->GetColor(FastPropertyName("_BlurOffsets0")).r, -0.957152f * 4.0f / 64.0f, 1e-6f);
    pool.Release(result);
}
} // namespace

namespace
{
// Whole maps from a camera's culling: the casters in view of the light are
// drawn into the map, a point light draws six faces and leaves the caller's
// matrix, a single split keeps a one-texel border.
TEST_F(ShadowMapTest, RendersTheCastersOfEachLightType)
{
    m_Quality->SetShadowDistance(50.0f);
    Qorta::Material* material = NewMaterial(kMapCasterShader);
    NewDrawable("a", Vector3f(0, 0, 5), {material});
    NewDrawable("b", Vector3f(1, 0, 6), {material});
    Prepare();
    Camera* camera = NewCamera("Main");
    struct Case
    {
        const char* name;
        int type;
        Vector3f position;
        Quaternionf rotation;
        int minDraws;
        // False for the point light: its map is looked up by direction, and matrices[0] has to
        // keep the identity it was made with.
        bool matrixWritten;
        // The far plane of the light's last view as the casters' shaders
        // see it (w = 0: not checked): the spot's at its range, the last
        // cube face's (-z) at 1.01 x range from the light.
        Vector4f farPlane;
    };
    // A plane (n, w) is zero where n . p + w = 0. The spot at the origin with range 20 has its far
    // plane at z = 20, hence (0, 0, -1, 20). The point light at z = 5.5 looks towards -z in its
    // last face and reaches 1.01 x 20 = 20.2, so the plane lies at z = -14.7 and w is 14.7.
    const Case cases[] = {
        {"spot", kLightSpot, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 2, true, Vector4f(0, 0, -1, 20.0f)},
        {"point", kLightPoint, Vector3f(0.5f, 0, 5.5f), Quaternionf(0, 0, 0, 1), 2, false,
         Vector4f(0, 0, 1, 20.2f - 5.5f)},
        {"directional", kLightDirectional, Vector3f(0, 0, 0), Quaternionf::FromEulerRadians(Vector3f(0.8f, 0.2f, 0)),
         2, true, Vector4f(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        Light* light = NewLight(c.name, c.type, c.position);
        light->SetRange(20.0f);
        light->SetShadowType(1);
        TransformOf(&light->GetGameObject())->SetLocalRotation(c.rotation);
        CameraCullOutput output;
        camera->Cull(output);
        ASSERT_NE(output.shadowCullInfo, nullptr) << c.name;
        ShadowCascadeInfo info;
        static_cast<ShadowCullData&>(info) = *output.shadowCullInfo;
        ActiveLight active;
        active.light = light;
        active.type = c.type;
        active.screenRect = Rectf(0, 0, 1, 1);
        Matrix4x4f matrices[4];
        // Cleared after culling, so that the draws and viewports checked below come from the
        // shadow map alone.
        Draws().clear();
        m_Device->viewports.clear();
        RenderTexture* map =
            RenderShadowMap(info, active, AABB(Vector3f(0.5f, 0, 5.5f), Vector3f(3, 3, 3)), false, matrices);
        ASSERT_NE(map, nullptr) << c.name;
        // A lower bound, since a caster can lie in several cube faces and be drawn once in each.
        EXPECT_GE(int(Draws().size()), c.minDraws) << c.name;
        EXPECT_EQ(matrices[0].IsIdentity(1e-6f), !c.matrixWritten) << c.name;
        for (const std::string& draw : Draws())
            EXPECT_EQ(draw.substr(draw.size() - 2), ":B") << c.name;
        // The point light's cube map is a colour texture, while the other two types use a depth
        // texture.
        EXPECT_EQ(map->GetColorFormat(), c.type == kLightPoint ? int(kRTFormatARGB32) : int(kRTFormatDepth)) << c.name;
        if (c.farPlane.w != 0.0f)
        {
            const Vector4f far = m_Device->Vector("qorta_CameraWorldClipPlanes5");
            EXPECT_NEAR(far.x, c.farPlane.x, 1e-4f) << c.name;
            EXPECT_NEAR(far.y, c.farPlane.y, 1e-4f) << c.name;
            EXPECT_NEAR(far.z, c.farPlane.z, 1e-4f) << c.name;
            EXPECT_NEAR(far.w, c.farPlane.w, 1e-3f) << c.name;
        }
        if (c.type == kLightDirectional)
        {
            ASSERT_FALSE(m_Device->viewports.empty());
            // x, y, width and height: a map of 1024 gives {1, 1, 1022, 1022}, which leaves one
            // texel free on each side.
            const std::array<int, 4> border = {1, 1, map->GetWidth() - 2, map->GetHeight() - 2};
            EXPECT_EQ(m_Device->viewports.back(), border);
        }
        TempRenderTexturePoolInstance()->Release(map);
    }
}

// Takes away one precondition at a time from a scene that does give a map. The first row shows
// that the scene itself works, so each later null comes from the changed input.
TEST_F(ShadowMapTest, NoMapWithoutReceiversCastersOrCubeMaps)
{
    m_Quality->SetShadowDistance(50.0f);
    Qorta::Material* material = NewMaterial(kMapCasterShader);
    TestRenderer* caster = NewDrawable("a", Vector3f(0, 0, 5), {material});
    Prepare();
    Camera* camera = NewCamera("Main");
    Light* point = NewLight("P", kLightPoint, Vector3f(0, 0, 4));
    point->SetRange(20.0f);
    const AABB receivers(Vector3f(0, 0, 5), Vector3f(3, 3, 3));
    // An empty box: an infinite centre with extents of minus infinity, which no point satisfies.
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        bool cubeMaps;
        bool casts;
        AABB receivers;
        bool map;
    };
    const Case cases[] = {
        {"all there", true, true, receivers, true},
        {"no render to cube maps", false, true, receivers, false},
        {"no caster", true, false, receivers, false},
        {"empty receivers", true, true, AABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf)), false},
    };
    for (const Case& c : cases)
    {
        GetGfxCaps().hasRenderToCubeMap = c.cubeMaps;
        // Set before the culling below, so that the culling result already reflects it.
        caster->SetCastShadows(c.casts);
        CameraCullOutput output;
        camera->Cull(output);
        ASSERT_NE(output.shadowCullInfo, nullptr) << c.name;
        ShadowCascadeInfo info;
        static_cast<ShadowCullData&>(info) = *output.shadowCullInfo;
        ActiveLight active;
        active.light = point;
        active.type = kLightPoint;
        active.screenRect = Rectf(0, 0, 1, 1);
        Matrix4x4f matrices[4];
        RenderTexture* map = RenderShadowMap(info, active, c.receivers, false, matrices);
        EXPECT_EQ(map != nullptr, c.map) << c.name;
        if (map != nullptr)
            TempRenderTexturePoolInstance()->Release(map);
        // Holds for the rows without a map as well: whatever was acquired before giving up must be
        // back in the pool.
        EXPECT_EQ(TempRenderTexturePoolInstance()->HandedOutCount(), 0) << c.name;
    }
}

// A caster that the shadow pass is first to see announces itself; a script
// that destroys another caster then must not leave that one in the draws.
TEST_F(ShadowMapTest, ACasterDestroyedWhileBecomingVisibleIsNotDrawn)
{
    m_Quality->SetShadowDistance(50.0f);
    Qorta::Material* material = NewMaterial(kMapCasterShader);
    TestRenderer* doomed = NewDrawable("a", Vector3f(0, 0, 5), {material});
    TestRenderer* survivor = NewDrawable("b", Vector3f(1, 0, 6), {material});
    // The recorder sits on the survivor and the callback destroys the other caster, so an object
    // goes away that the pass has already collected but isn't announcing at that moment.
    VisibilityRecorder* recorder = Add<VisibilityRecorder>(&survivor->GetGameObject(), kClassVisibilityRecorder);
    Prepare();
    Camera* camera = NewCamera("Main");
    Light* light = NewLight("Spot", kLightSpot);
    light->SetRange(20.0f);
    light->SetShadowType(1);
    CameraCullOutput output;
    camera->Cull(output);
    ASSERT_NE(output.shadowCullInfo, nullptr);
    // Two frames unseen: the shadow pass announces both casters again.
    Scene().NotifyInvisible();
    Scene().NotifyInvisible();
    // Acts on the first visible message only: clearing doomed stops a second destruction and lets
    // the test see that the callback ran.
    recorder->onMessage = [&](bool visible) {
        if (visible && doomed != nullptr)
        {
            DestroyObjectWithChecks(&doomed->GetGameObject(), 1);
            doomed = nullptr;
        }
    };
    ShadowCascadeInfo info;
    static_cast<ShadowCullData&>(info) = *output.shadowCullInfo;
    ActiveLight active;
    active.light = light;
    active.type = kLightSpot;
    active.screenRect = Rectf(0, 0, 1, 1);
    Matrix4x4f matrices[4];
    Draws().clear();
    RenderTexture* map =
        RenderShadowMap(info, active, AABB(Vector3f(0.5f, 0, 5.5f), Vector3f(3, 3, 3)), false, matrices);
    EXPECT_EQ(doomed, nullptr) << "the shadow pass announced the casters";
    ASSERT_NE(map, nullptr);
    // The list of casters was made before the callback, so the dead one has to be dropped from it
    // afterwards, without reading the object.
    EXPECT_EQ(Draws(), std::vector<std::string>{"b:B"});
    TempRenderTexturePoolInstance()->Release(map);
}

// A caster's script may destroy the light or the camera on hearing that the
// shadow pass made it visible: then no map is drawn and neither is read again.
TEST_F(ShadowMapTest, ALightOrCameraDestroyedWhileCastersBecomeVisibleGivesNoMap)
{
    m_Quality->SetShadowDistance(50.0f);
    Qorta::Material* material = NewMaterial(kMapCasterShader);
    const struct
    {
        const char* name;
        int type;
        bool destroyLight;
    } cases[] = {{"spot light destroyed", kLightSpot, true}, {"camera of a directional light destroyed",
                                                                kLightDirectional, false}};
    for (const auto& c : cases)
    {
        TestRenderer* caster = NewDrawable(c.name, Vector3f(0, 0, 5), {material});
        VisibilityRecorder* recorder = Add<VisibilityRecorder>(&caster->GetGameObject(), kClassVisibilityRecorder);
        Prepare();
        Camera* camera = NewCamera("Main");
        Light* light = NewLight("Light", c.type);
        light->SetRange(20.0f);
        light->SetShadowType(1);
        if (c.type == kLightDirectional)
            TransformOf(&light->GetGameObject())->SetLocalRotation(Quaternionf::FromEulerRadians(Vector3f(0.8f, 0.2f, 0)));
        CameraCullOutput output;
        camera->Cull(output);
        ASSERT_NE(output.shadowCullInfo, nullptr) << c.name;
        // Two frames unseen: the shadow pass announces the caster again.
        Scene().NotifyInvisible();
        Scene().NotifyInvisible();
        // Culling has finished by now, so the result it gave refers to a camera that is about to
        // vanish, and the active light set up below holds a plain pointer to the light.
        Qorta::GameObject* doomed = c.destroyLight ? &light->GetGameObject() : &camera->GetGameObject();
        recorder->onMessage = [&](bool visible) {
            if (visible && doomed != nullptr)
            {
                DestroyObjectWithChecks(doomed, 1);
                doomed = nullptr;
            }
        };
        ShadowCascadeInfo info;
        static_cast<ShadowCullData&>(info) = *output.shadowCullInfo;
        ActiveLight active;
        active.light = light;
        active.type = c.type;
        active.screenRect = Rectf(0, 0, 1, 1);
        Matrix4x4f matrices[4];
        Draws().clear();
        RenderTexture* map =
            RenderShadowMap(info, active, AABB(Vector3f(0.5f, 0, 5.5f), Vector3f(3, 3, 3)), false, matrices);
        // The callback captures doomed by reference. It is removed before the objects are cleaned
        // up, so that no late message runs it.
        recorder->onMessage = nullptr;
        EXPECT_EQ(doomed, nullptr) << c.name << ": the shadow pass announced the caster";
        EXPECT_EQ(map, nullptr) << c.name;
        EXPECT_TRUE(Draws().empty()) << c.name;
        // No map is returned, so the caller has nothing to release: a texture acquired before the
        // callback has to be given back by the shadow code itself.
        EXPECT_EQ(TempRenderTexturePoolInstance()->HandedOutCount(), 0) << c.name;
        if (map != nullptr)
            TempRenderTexturePoolInstance()->Release(map);
        // Each case brings its own caster and light; those left over would cast or shine in the
        // next case.
        DestroyObjectWithChecks(&caster->GetGameObject(), 1);
        if (!c.destroyLight)
            DestroyObjectWithChecks(&light->GetGameObject(), 1);
    }
}

// Degenerate lights, cameras and devices: a map or none, never a fault.
TEST_F(ShadowMapTest, DegenerateLightsCamerasAndDevicesGiveAMapOrNone)
{
    m_Quality->SetShadowDistance(50.0f);
    Qorta::Material* material = NewMaterial(kMapCasterShader);
    NewDrawable("a", Vector3f(0, 0, 5), {material});
    Prepare();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // kAny asks only that the call returns, as either result is acceptable for such input. kNone
    // also demands a null map.
    enum Outcome
    {
        kAny,
        kNone
    };
    struct Case
    {
        const char* name;
        int type;
        float range, spotAngle, cameraNear, cameraFar, memoryMB;
        Rectf viewport;
        bool pool;
        Outcome outcome;
    };
    const Rectf full(0, 0, 1, 1);
    const Case cases[] = {
        {"spot of range 0", kLightSpot, 0, 30, 0.3f, 1000, 256, full, true, kAny},
        {"spot of huge range", kLightSpot, 1e30f, 30, 0.3f, 1000, 256, full, true, kAny},
        {"spot of infinite range", kLightSpot, inf, 30, 0.3f, 1000, 256, full, true, kAny},
        {"spot of range NaN", kLightSpot, nan, 30, 0.3f, 1000, 256, full, true, kAny},
        {"spot angle 0", kLightSpot, 20, 0, 0.3f, 1000, 256, full, true, kAny},
        {"spot angle 180", kLightSpot, 20, 180, 0.3f, 1000, 256, full, true, kAny},
        {"point of range 0", kLightPoint, 0, 30, 0.3f, 1000, 256, full, true, kAny},
        {"point of huge range", kLightPoint, 1e30f, 30, 0.3f, 1000, 256, full, true, kAny},
        {"directional, camera near == far", kLightDirectional, 20, 30, 5, 5, 256, full, true, kAny},
        {"spot, camera near == far", kLightSpot, 20, 30, 5, 5, 256, full, true, kAny},
        {"directional, zero-size viewport", kLightDirectional, 20, 30, 0.3f, 1000, 256, Rectf(0, 0, 0, 0), true,
         kAny},
        {"directional, no video memory left", kLightDirectional, 20, 30, 0.3f, 1000, 0, full, true, kNone},
        {"point, no video memory left", kLightPoint, 20, 30, 0.3f, 1000, 0, full, true, kNone},
        {"spot, no texture pool", kLightSpot, 20, 30, 0.3f, 1000, 256, full, false, kNone},
    };
    for (const Case& c : cases)
    {
        GetGfxCaps().graphicsMemoryMB = c.memoryMB;
        Camera* camera = NewCamera(c.name);
        Light* light = NewLight(c.name, c.type, c.type == kLightPoint ? Vector3f(0.5f, 0, 5.5f) : Vector3f(0, 0, 0));
        light->SetRange(c.range);
        light->SetSpotAngle(c.spotAngle);
        light->SetShadowType(1);
        if (c.type == kLightDirectional)
            TransformOf(&light->GetGameObject())->SetLocalRotation(Quaternionf::FromEulerRadians(Vector3f(0.8f, 0.2f, 0)));
        // Culls while the camera is still ordinary, to get a valid scene setup to build on.
        CameraCullOutput output;
        camera->Cull(output);
        ASSERT_NE(output.shadowCullInfo, nullptr) << c.name;
        // Culling refuses such cameras; the shadow view is built from one anyway.
        camera->SetNear(c.cameraNear);
        camera->SetFar(c.cameraFar);
        camera->SetNormalizedViewportRect(c.viewport);
        ShadowCascadeInfo info;
        // Reads the camera again with its degenerate planes and viewport, but keeps the scene
        // lists from the culling above. The output therefore has to live until the map is done.
        BuildShadowCullData(*camera, camera->GetPosition(), nullptr, 0, false, output.shadowCullInfo->sceneCullSetup,
                            info);
        // Destroyed only now, so that culling and the set-up still had a pool and the missing one
        // meets RenderShadowMap alone.
        if (!c.pool)
            DestroyTempRenderTexturePool();
        ActiveLight active;
        active.light = light;
        active.type = c.type;
        active.screenRect = Rectf(0, 0, 1, 1);
        Matrix4x4f matrices[4];
        RenderTexture* map =
            RenderShadowMap(info, active, AABB(Vector3f(0.5f, 0, 5.5f), Vector3f(3, 3, 3)), false, matrices);
        if (c.outcome == kNone)
        {
            EXPECT_EQ(map, nullptr) << c.name;
        }
        if (map != nullptr)
            TempRenderTexturePoolInstance()->Release(map);
        // The next case and TearDown both count on a pool.
        if (!c.pool)
            CreateTempRenderTexturePool();
        DestroyObjectWithChecks(&light->GetGameObject(), 1);
        DestroyObjectWithChecks(&camera->GetGameObject(), 1);
    }
}

// Whole camera frames, forward or deferred: the pre-pass light shader comes
// from the script mapper.
class ShadowMapFrameTest : public ShadowMapTest
{
protected:
    // The mapper's class has to be registered before SetUp can create one by its class ID.
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        ShadowMapTest::AddStandIns(standIns);
        RegisterClass_ScriptMapper();
    }
    void SetUp() override
    {
        ShadowMapTest::SetUp();
        GetGfxCaps().supportsDeferredLighting = 1;
        // Connects the render loops to the shadow map code through global slots; TearDown empties
        // them so that later tests start unconnected.
        InstallShadowMapSlots();
        m_Mapper = static_cast<ScriptMapper*>(
            Object::CreateByClassID(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        SetGlobalManagerSlot(kScriptMapperSlot, m_Mapper);
        // The pre-pass looks this shader up in the mapper, so it is added before any frame is
        // rendered.
        m_Mapper->AddShader(NewMaterial("Shader \"Hidden/Internal-PrePassLighting\" { SubShader { Pass { " QT_PASS_A
                                        " } } }")
                                ->GetShader());
    }
    void TearDown() override
    {
        GetShadowMapSlots() = {};
        // The slot is cleared before the mapper is destroyed, so it never holds a dead pointer.
        SetGlobalManagerSlot(kScriptMapperSlot, nullptr);
        DestroyObjectNoChecks(m_Mapper);
        ShadowMapTest::TearDown();
    }
    ScriptMapper* m_Mapper = nullptr;
};

// A caster's script may destroy a light or the camera on hearing that a
// shadow map made it visible. The forward loop and the pre-pass then pass
// that light by for the rest of the frame, or stop the camera's loop; the
// frame's textures all go back to the pool.
TEST_F(ShadowMapFrameTest, TheLoopsPassByALightOrCameraDestroyedDuringAShadowMap)
{
    m_Quality->SetShadowDistance(50.0f);
    // Three passes with three letters: A is the base pass, C the additive pass with shadows, B the
    // caster pass. The recorded draws thus show how far a frame got.
    Qorta::Material* forward = NewMaterial("Shader \"T/ForwardCaster\" { SubShader {"
                                           " Pass { Tags { \"LightMode\" = \"ForwardBase\" } " QT_PASS_A " }"
                                           " Pass { Tags { \"LightMode\" = \"ForwardAdd\" \"SHADOWSUPPORT\" = \"true\" } "
                                           QT_PASS_C " }"
                                           " Pass { Tags { \"LightMode\" = \"ShadowCaster\" } " QT_PASS_B " } } }");
    Qorta::Material* deferred = NewMaterial("Shader \"T/PrePassCaster\" { SubShader {"
                                            " Pass { Tags { \"LightMode\" = \"PrePassBase\" } " QT_PASS_A " }"
                                            " Pass { Tags { \"LightMode\" = \"PrePassFinal\" } " QT_PASS_C " }"
                                            " Pass { Tags { \"LightMode\" = \"ShadowCaster\" } " QT_PASS_B " } } }");
    struct Case
    {
        const char* name;
        int path;
        int type;
        bool destroyLight;
        // The draws left in the frame. With the light gone no shadow pass B and no additive pass C
        // follow. In the forward path the map comes before the base pass, so a destroyed camera
        // leaves nothing; in the pre-pass a:A is drawn before the map and stays, while a:C is
        // missing.
        std::vector<std::string> draws;
    };
    const Case cases[] = {
        {"forward, spot light destroyed", kRenderPathForward, kLightSpot, true, {"a:A"}},
        {"forward, main directional light destroyed", kRenderPathForward, kLightDirectional, true, {"a:A"}},
        {"forward, camera destroyed", kRenderPathForward, kLightSpot, false, {}},
        {"pre-pass, spot light destroyed", kRenderPathDeferredLighting, kLightSpot, true, {"a:A", "a:C"}},
        {"pre-pass, main directional light destroyed", kRenderPathDeferredLighting, kLightDirectional, true,
         {"a:A", "a:C"}},
        {"pre-pass, camera destroyed", kRenderPathDeferredLighting, kLightDirectional, false, {"a:A"}},
    };
    for (const Case& c : cases)
    {
        TestRenderer* caster =
            NewDrawable("a", Vector3f(0, 0, 5), {c.path == kRenderPathForward ? forward : deferred});
        VisibilityRecorder* recorder = Add<VisibilityRecorder>(&caster->GetGameObject(), kClassVisibilityRecorder);
        Prepare();
        Camera* camera = NewCamera(c.name);
        camera->SetRenderingPath(c.path);
        Light* light = NewLight(c.name, c.type);
        light->SetRange(20.0f);
        light->SetShadowType(1);
        // Asks for the light to be treated as important, so that it gets a pass and a shadow map
        // of its own.
        light->SetRenderMode(kLightRenderImportant);
        if (c.type == kLightDirectional)
            TransformOf(&light->GetGameObject())->SetLocalRotation(Quaternionf::FromEulerRadians(Vector3f(0.8f, 0.2f, 0)));
        CameraCullOutput output;
        camera->Cull(output);
        // Makes sure that the camera took the path the case is about, since the expected draws
        // depend on it.
        ASSERT_EQ(output.renderingPath, c.path) << c.name;
        // Two frames unseen: the shadow pass announces the caster again.
        Scene().NotifyInvisible();
        Scene().NotifyInvisible();
        Qorta::GameObject* doomed = c.destroyLight ? &light->GetGameObject() : &camera->GetGameObject();
        recorder->onMessage = [&](bool visible) {
            if (visible && doomed != nullptr)
            {
                DestroyObjectWithChecks(doomed, 1);
                doomed = nullptr;
            }
        };
        Draws().clear();
        // Runs the whole frame, with the callback firing in the middle of it. On return the camera
        // object may already be gone, so it is used again only in the cases that destroy the
        // light.
        camera->Render(output, 0);
        recorder->onMessage = nullptr;
        EXPECT_EQ(doomed, nullptr) << c.name << ": the shadow pass announced the caster";
        EXPECT_EQ(Draws(), c.draws) << c.name;
        EXPECT_EQ(TempRenderTexturePoolInstance()->HandedOutCount(), 0) << c.name;
        DestroyObjectWithChecks(&caster->GetGameObject(), 1);
        // Removes whichever of the two survived; the other was destroyed by the callback.
        DestroyObjectWithChecks(c.destroyLight ? &camera->GetGameObject() : &light->GetGameObject(), 1);
    }
}

// The resolution level is an unchecked int. Taking the shift as 3 - level would overflow for the
// smallest int, and shifting by 32 or more is undefined in C++, so the level has to be limited
// before it is used.
TEST_F(ShadowMapTest, ExtremeResolutionLevelsStayWithinTheSizeLimits)
{
    m_Quality->SetShadowDistance(50.0f);
    Qorta::Material* material = NewMaterial(kMapCasterShader);
    NewDrawable("a", Vector3f(0, 0, 5), {material});
    Prepare();
    Camera* camera = NewCamera("Main");
    Light* light = NewLight("Spot", kLightSpot);
    light->SetRange(20.0f);
    light->SetShadowType(1);
    const struct
    {
        int level;
        // The lowest level must end exactly on the floor of 16. The highest may give any size up
        // to 1024, the spot light's cap with the fixture's 256 MB.
        int minWidth, maxWidth;
    } cases[] = {{std::numeric_limits<int>::min(), 16, 16}, {std::numeric_limits<int>::max(), 16, 1024}};
    for (const auto& c : cases)
    {
        light->GetShadowSettings().m_Resolution = c.level;
        CameraCullOutput output;
        camera->Cull(output);
        ASSERT_NE(output.shadowCullInfo, nullptr);
        ShadowCascadeInfo info;
        static_cast<ShadowCullData&>(info) = *output.shadowCullInfo;
        ActiveLight active;
        active.light = light;
        active.type = kLightSpot;
        active.screenRect = Rectf(0, 0, 1, 1);
        Matrix4x4f matrices[4];
        RenderTexture* map = RenderShadowMap(info, active, AABB(Vector3f(0, 0, 5), Vector3f(3, 3, 3)), false, matrices);
        ASSERT_NE(map, nullptr) << c.level;
        EXPECT_GE(map->GetWidth(), c.minWidth) << c.level;
        EXPECT_LE(map->GetWidth(), c.maxWidth) << c.level;
        TempRenderTexturePoolInstance()->Release(map);
    }
}
} // namespace
