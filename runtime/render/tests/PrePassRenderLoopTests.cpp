// The deferred pre-pass's decisions: layer stencil bits, the stencil passes
// of each light class, the base pass's reference, the light volume and the
// light buffer without lights.
#include "runtime/render/loops/PrePassRenderLoop.h"
#include "runtime/render/IntermediateRenderers.h"
#include "runtime/render/lights/Light.h"
#include "runtime/render/tests/LightFixture.h"
#include "runtime/render/tests/RendererSceneFixture.h"
#include "runtime/shaders/Material.h"

#include <cmath>

// Checks the decisions of the deferred pre-pass, mostly through tables of cases with no drawing.
// Stencil bits link the first tests: BuildLayerStencilBits gives excluded layers a bit,
// PrePassBaseStencilReference puts a pixel's layer bit into its stencil value, and
// PrePassLightStencilPasses adds a light's excluded bits to its read mask but not to its
// reference, so a pixel on an excluded layer fails the equal test. The later tests use real lights
// and renderers to check the culling masks, light classes and probe use that feed these functions.
TEST(PrePassStencil, TheFirstFourExcludedLayersGetBitsThreeToZero)
{
    struct Case
    {
        uint32_t excluded;
        std::vector<std::pair<int, int>> expected; // layer, bit
    };
    const Case cases[] = {
        {0, {}},
        {1u << 8, {{8, 0x8}}},
        // A fifth excluded layer gets none and stays lit.
        {(1u << 2) | (1u << 5) | (1u << 8) | (1u << 9) | (1u << 30), {{2, 8}, {5, 4}, {8, 2}, {9, 1}, {30, 0}}},
    };
    for (const Case& c : cases)
    {
        const LayerStencilTable table = BuildLayerStencilBits(c.excluded);
        // Counting the non-zero entries of the whole table catches a bit given to a layer that was
        // not excluded. In the last case layer 30 is expected to hold 0, so the count is 4 and not
        // 5.
        int nonZero = 0;
        for (uint8_t bit : table.bits)
            nonZero += bit != 0;
        int expectedNonZero = 0;
        for (const auto& [layer, bit] : c.expected)
        {
            EXPECT_EQ(table.bits[layer], bit) << "layer " << layer;
            expectedNonZero += bit != 0;
        }
        EXPECT_EQ(nonZero, expectedNonZero);
    }
}

TEST(PrePassStencil, LightClassPasses)
{
    struct Case
    {
        int lightClass;
        bool dual;
        uint8_t excludedBits;
        std::vector<std::pair<int, int>> passes; // read mask, reference
    };
    // The excluded bits are or-ed into the read mask only: 0xC0 with 0x3 becomes 0xC3, while the
    // reference stays 0xC0. Going by the base values, mask and reference 0xC0 select pixels with
    // full realtime light, and the second pass, mask 0xE0 with reference 0x80, selects those
    // without it that lie within the shadow range.
    const Case cases[] = {
        {0, false, 0, {{0x80, 0x80}}},
        {0, true, 0x8, {{0x88, 0x80}}},
        {1, false, 0, {{0xC0, 0xC0}}},
        {1, true, 0, {{0xC0, 0xC0}, {0xE0, 0x80}}},
        {2, false, 0x3, {{0xC3, 0xC0}, {0xE3, 0x80}}},
    };
    for (const Case& c : cases)
    {
        PrePassStencilPass passes[2] = {};
        const int count = PrePassLightStencilPasses(c.lightClass, c.dual, c.excludedBits, passes);
        // The count has to match before the loop, which uses it to index the expected list.
        ASSERT_EQ(count, int(c.passes.size())) << "class " << c.lightClass;
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(passes[i].readMask, c.passes[size_t(i)].first) << "class " << c.lightClass << " pass " << i;
            EXPECT_EQ(passes[i].reference, c.passes[size_t(i)].second);
        }
    }
}

TEST(PrePassStencil, BaseReferenceAndAnExcludedLayerNeverMatches)
{
    struct Case
    {
        bool lightmapped, probes, dual, usesProbes, inShadowRange;
        uint8_t layerBit;
        uint8_t expected;
    };
    // In these values 0x80 is present throughout, 0x40 marks full realtime light, 0x20 marks a
    // pixel outside the shadow range, and the layer bit is added below them. The last row keeps
    // full light in spite of its probes because the lightmaps are dual: 0x80 + 0x40 + 0x08 = 0xC8.
    const Case cases[] = {
        {false, false, false, false, true, 0, 0xC0},
        {true, false, false, false, true, 0, 0x80},
        {false, true, false, true, false, 0, 0xA0},
        {false, true, true, true, true, 0x8, 0xC8},
    };
    for (const Case& c : cases)
    {
        const bool full = PrePassGetsFullRealtimeLight(c.lightmapped, c.probes, c.dual, c.usesProbes);
        EXPECT_EQ(PrePassBaseStencilReference(full, c.inShadowRange, c.layerBit), c.expected);
    }
    // A layer-8 pixel (bit 3) fails the test of a light excluding layer 8 and
    // passes the others'.
    const LayerStencilTable table = BuildLayerStencilBits(1u << 8);
    const uint8_t pixel = PrePassBaseStencilReference(true, true, table.bits[8]);
    PrePassStencilPass excluding[2], including[2];
    PrePassLightStencilPasses(0, false, ExcludedLayerStencilBits(table, ~(1u << 8)), excluding);
    PrePassLightStencilPasses(0, false, ExcludedLayerStencilBits(table, 0xFFFFFFFFu), including);
    // The pixel is 0xC8. The excluding light reads it through 0x88 and gets 0x88, not its
    // reference 0x80; the including light reads it through 0x80 and gets 0x80, a match.
    EXPECT_NE(pixel & excluding[0].readMask, excluding[0].reference);
    EXPECT_EQ(pixel & including[0].readMask, including[0].reference);
}

TEST(PrePassLights, VolumeLightBufferAndShadowRange)
{
    EXPECT_STREQ(PointLightVolumeMeshName(0.3f), "icosphere.fbx");
    EXPECT_STREQ(PointLightVolumeMeshName(0.2f), "icosahedron.fbx");
    // The limit itself still takes the coarser mesh; only a value above 0.25 takes the icosphere.
    EXPECT_STREQ(PointLightVolumeMeshName(0.25f), "icosahedron.fbx");
    // Point and spot lights draw their volume unless it crosses both planes.
    struct QuadCase
    {
        int type;
        bool crossesNear, crossesFar, asQuad;
    };
    const QuadCase quadCases[] = {{kLightDirectional, false, false, true}, {kLightArea, false, false, true},
                                  {kLightPoint, false, false, false},      {kLightPoint, true, false, false},
                                  {kLightSpot, false, true, false},        {kLightSpot, true, true, true}};
    for (const QuadCase& c : quadCases)
        EXPECT_EQ(LightDrawnAsQuad(c.type, c.crossesNear, c.crossesFar), c.asQuad)
            << c.type << " " << c.crossesNear << c.crossesFar;
    EXPECT_EQ(EmptyLightBufferColor(false), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(EmptyLightBufferColor(true), ColorRGBAf(0, 0, 0, 0));

    // Looking down -z: the box reaches 2 towards the camera along z.
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Only the extent along the view's z axis is taken off the distance, and the limit is
    // inclusive: 12 - 2 = 10 is in range, 12.5 - 2 = 10.5 is not. Taking off the x or y extent of
    // 5 would wrongly let the last one in.
    EXPECT_TRUE(PrePassInShadowRange(10, 10, view, Vector3f(5, 5, 2)));
    EXPECT_TRUE(PrePassInShadowRange(12, 10, view, Vector3f(5, 5, 2)));
    EXPECT_FALSE(PrePassInShadowRange(12.5f, 10, view, Vector3f(5, 5, 2)));
}

// Adds nothing to its base; it gives these tests a suite name of their own, since TEST_F names the
// suite after the fixture class.
class PrePassLightTest : public LightTest
{
};

TEST_F(PrePassLightTest, ExcludedLayersClassesAndColour)
{
    Light* a = NewLight("a", kLightPoint);
    Light* b = NewLight("b", kLightSpot);
    Light* c = NewLight("c", kLightArea);
    a->SetCullingMask(~(1u << 8));
    b->SetCullingMask(~(1u << 3));
    c->SetCullingMask(0); // a light that lights nothing excludes nothing
    // The result is the union of what a and b leave out. If c's empty mask counted, all 32 layers
    // would be excluded and the few stencil bits would be used up at once.
    EXPECT_EQ(ExcludedLayerMask(*LightManagerInstance()), (1u << 8) | (1u << 3));

    EXPECT_EQ(PrePassLightClass(*a), 0);
    EXPECT_EQ(PrePassLightClass(*c), 2);
    // The mode alone does not change the class: a stays in class 0 until it is also marked as
    // already lightmapped. The area light is in class 2 without either setting.
    a->SetLightmappingMode(1);
    EXPECT_EQ(PrePassLightClass(*a), 0); // stored but not actually lightmapped
    a->SetAlreadyLightmapped(true);
    EXPECT_EQ(PrePassLightClass(*a), 1);

    b->SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    b->SetIntensity(0.5f);
    // An intensity of 0.5 leaves the colour as it was set: red stays 0.5 and is not halved to
    // 0.25. With the flag on, the expected red is that same 0.5 taken through the gamma
    // conversion.
    const Vector4f color = PrePassLightColor(*b, false);
    EXPECT_FLOAT_EQ(color.x, 0.5f);
    EXPECT_FLOAT_EQ(color.y, 0.25f);
    EXPECT_FLOAT_EQ(color.z, 1.0f);
    const Vector4f linear = PrePassLightColor(*b, true);
    EXPECT_FLOAT_EQ(linear.x, Qorta::GammaToLinearSpace(0.5f));
    EXPECT_FLOAT_EQ(linear.w, 1.0f);
}

namespace
{
// A one-frame renderer the test can create directly on the stack, without the scene's NewRenderer.
class ProbeFreeIntermediate : public IntermediateRenderer
{
public:
    void OnMeshDeleted() override {}
};
} // namespace

class PrePassRendererTest : public RendererSceneTest
{
};

// A scene renderer that asks for probes loses full realtime light where
// probes exist (lightmaps not dual); one that does not, and a one-frame
// renderer, keep it.
TEST_F(PrePassRendererTest, ProbeLitRenderersLoseFullRealtimeLight)
{
    TestRenderer* probed = NewRenderer("probed");
    probed->SetUseLightProbes(true);
    TestRenderer* plain = NewRenderer("plain");
    ProbeFreeIntermediate intermediate;
    struct Case
    {
        const BaseRenderer* renderer;
        bool uses;
    };
    const Case cases[] = {{probed, true}, {plain, false}, {&intermediate, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(PrePassRendererUsesLightProbes(*c.renderer), c.uses);
        // With no lightmap, probes present and lightmaps not dual, the answer depends on the last
        // argument alone, so full light has to be the exact opposite of probe use.
        EXPECT_EQ(PrePassGetsFullRealtimeLight(false, true, false, PrePassRendererUsesLightProbes(*c.renderer)),
                  !c.uses);
    }
}
