// Per-object light selection: pixel, vertex and SH lights with the budget
// fades, important lights, lightmapped renderers and the vertex-lit limit.
#include "runtime/render/tests/LightFixture.h"

#include "runtime/gfx/GfxCaps.h"
#include "runtime/render/lights/ForwardLights.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
// Builds per-object light blocks from a hand-filled light list and checks which lights end up per
// pixel, per vertex or in the spherical harmonics. AddPointLights fills m_Lights, Build offers
// every light in it as a candidate for m_Renderer, and the block is written into m_Buffer and read
// back by its offset. Both Build and the tests that call the builders directly clear that buffer
// first, so a block reference is good only until the next build. Lights are told apart by their
// object names, P0 being the first added.
class ForwardLightsTest : public LightTest
{
protected:
    // Point lights at the renderer's centre (attenuation 1), white, of the given intensities.
    void AddPointLights(std::initializer_list<float> intensities, int renderMode = kLightRenderAuto)
    {
        for (float intensity : intensities)
        {
            // Numbered by the list's size, so a second call carries on: after P0 to P3 the next
            // light is P4.
            Light* light = NewLight(("P" + std::to_string(m_Lights.lights.size())).c_str(), kLightPoint);
            light->SetIntensity(intensity);
            light->SetRenderMode(renderMode);
            ActiveLight a;
            a.light = light;
            a.type = kLightPoint;
            a.renderMode = renderMode;
            a.onScreen = true;
            m_Lights.lights.push_back(a);
            // The count is kept beside the list and has to grow with it.
            ++m_Lights.pointCount;
        }
    }
    const ForwardLightsBlock& Build(const ForwardLightsOptions& options)
    {
        // Candidates are indices into m_Lights.lights, here 0 to n - 1.
        std::vector<int> candidates(m_Lights.lights.size());
        std::iota(candidates.begin(), candidates.end(), 0);
        m_Buffer.clear();
        // The builder hands back an offset, which stays valid if the vector moves its storage
        // while growing.
        const size_t offset = BuildForwardLightsBlock(m_Buffer, candidates.data(), int(candidates.size()), m_Lights,
                                                      m_Renderer, options);
        return ForwardLightsBlockAt(m_Buffer, offset);
    }
    std::vector<std::string> Names(const ActiveLight* const* lights, int count)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(lights[i]->light->GetGameObject().GetObjectName());
        return names;
    }

    ActiveLights m_Lights;
    ForwardLightsRenderer m_Renderer{AABB(Vector3f(0, 0, 0), Vector3f(0.01f, 0.01f, 0.01f)),
                                     AABB(Vector3f(0, 0, 0), Vector3f(0.01f, 0.01f, 0.01f)), 1.0f, kRendererMesh, nullptr};
    std::vector<uint8_t> m_Buffer;
};

TEST_F(ForwardLightsTest, BudgetEdgeFadesThePixelLightIntoTheVertexLights)
{
    // The intensities fall in steps of 1, so the ranking is clear: with a limit of 2, P0 and P1
    // are per pixel and P2 is the brightest left out.
    AddPointLights({4, 3, 2, 1});
    ForwardLightsOptions options;
    options.pixelLightLimit = 2;
    const ForwardLightsBlock& block = Build(options);
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(Names(block.Lights(), block.pixelLightCount), (std::vector<std::string>{"P0", "P1"}));
    // P1, the last light within the budget, is in both lists: its per-pixel share fades out while
    // the vertex list carries the rest.
    EXPECT_EQ(Names(block.VertexLights(), block.vertexLightCount), (std::vector<std::string>{"P1", "P2", "P3"}));
    // The last pixel light's lead over the first one left out, divided by the brightest light's
    // lead over that same one: 1 / 2.001 = 0.49975.
    EXPECT_NEAR(block.lastPixelLightFade, (3.0f - 2.0f) / (4.0f - 2.0f + 0.001f), 1e-5);
    EXPECT_NEAR(block.lastPixelLightFade, 0.49975f, 1e-5);
    EXPECT_EQ(block.lastVertexLightFade, 1.0f);
}

TEST_F(ForwardLightsTest, ImportantLightIsPerPixelEvenAtLimitZero)
{
    AddPointLights({1}, kLightRenderImportant);
    ForwardLightsOptions options;
    options.pixelLightLimit = 0;
    EXPECT_EQ(Build(options).pixelLightCount, 1);
    // Without an additional pass there is nowhere to draw the light per pixel, so even an
    // important one drops to the vertex lights.
    options.noAdditionalPass = true;
    const ForwardLightsBlock& block = Build(options);
    EXPECT_EQ(block.pixelLightCount, 0);
    EXPECT_EQ(block.vertexLightCount, 1);
}

TEST_F(ForwardLightsTest, LightmappedRendererGetsOnlyTheAmbientTerm)
{
    AddPointLights({4, 3, 2, 1, 1});
    ForwardLightsOptions options;
    options.lightmapped = true;
    options.ambient = ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f);
    const ForwardLightsBlock& block = Build(options);
    EXPECT_EQ(block.vertexLightCount, 0);
    // Coefficients are stored by colour channel, so sh[0] and sh[2] are the red and blue of the
    // first one: 0.2 and 0.6 times the same factor. The five lights add nothing.
    EXPECT_NEAR(block.sh[0], 0.2f * 3.5449078f, 1e-5);
    EXPECT_NEAR(block.sh[2], 0.6f * 3.5449078f, 1e-5);
    for (int j = 3; j < 27; ++j)
        EXPECT_EQ(block.sh[j], 0.0f) << j;
}

TEST_F(ForwardLightsTest, FifthLightGoesIntoTheSH)
{
    AddPointLights({5, 4, 3, 2});
    ForwardLightsOptions options;
    // Four lights fit in the vertex list, so the harmonics stay at zero until a fifth arrives.
    EXPECT_EQ(Build(options).sh[0], 0.0f);
    AddPointLights({1});
    // A light at the renderer's centre has no direction towards it; moved up to y = 1 it gives the
    // y coefficient a sign to check.
    TransformOf(&m_Lights.lights.back().light->GetGameObject())->SetLocalPosition(Vector3f(0, 1, 0));
    const ForwardLightsBlock& block = Build(options);
    EXPECT_EQ(block.vertexLightCount, 4);
    EXPECT_GT(block.sh[0], 0.0f);
    EXPECT_LT(block.sh[3 * 1], 0.0f); // Y1 = -0.4886·y towards a light above
}

TEST_F(ForwardLightsTest, MainLightSkipsRenderersOnLayersOutsideItsMask)
{
    Light* sun = NewLight("Sun", kLightDirectional);
    ActiveLight a;
    a.light = sun;
    a.type = kLightDirectional;
    // Every layer except 5.
    a.cullingMask = ~(1u << 5);
    a.onScreen = true;
    m_Lights.lights.push_back(a);
    m_Lights.directionalCount = 1;
    // The flag stays set for both cases, so on layer 5 it is the empty candidate list that keeps
    // the sun out of the block.
    m_Lights.hasMainLight = true;
    TestRenderer* renderer = NewRenderer("R");
    m_Renderer.renderer = renderer;
    ForwardLightsOptions options;
    const struct
    {
        uint32_t layer;
        bool lit;
    } cases[] = {{0, true}, {5, false}};
    for (const auto& c : cases)
    {
        renderer->GetGameObject().SetLayer(c.layer);
        m_Buffer.clear();
        // The candidate culling leaves out a light whose mask lacks the layer.
        const int candidates[] = {0};
        const size_t offset = BuildForwardLightsBlock(m_Buffer, candidates, c.lit ? 1 : 0, m_Lights, m_Renderer, options);
        EXPECT_EQ(ForwardLightsBlockAt(m_Buffer, offset).mainLight != nullptr, c.lit) << c.layer;
    }
}

TEST_F(ForwardLightsTest, VertexLitListFollowsTheDeviceLimit)
{
    AddPointLights({10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
    std::vector<int> candidates(10);
    std::iota(candidates.begin(), candidates.end(), 0);
    // The list holds the smaller of the device limit and 8: a device allowing 16 still gets 8 of
    // the ten lights.
    const struct
    {
        int maxLights, expected;
    } cases[] = {{4, 4}, {8, 8}, {16, 8}};
    for (const auto& c : cases)
    {
        GetGfxCaps().maxLights = c.maxLights;
        m_Buffer.clear();
        const size_t offset = BuildVertexLitLightList(m_Buffer, candidates.data(), 10, m_Lights, m_Renderer);
        const VertexLightsBlock& block = VertexLightsBlockAt(m_Buffer, offset);
        EXPECT_EQ(block.count, c.expected) << c.maxLights;
        // The brightest light comes first, so a lower limit drops the dimmest.
        EXPECT_EQ(block.Lights()[0]->light->GetGameObject().GetObjectName(), std::string("P0"));
        ForwardLightsOptions options;
        options.vertexLit = true;
        // Build clears the buffer that block points into, so block mustn't be read after this.
        EXPECT_EQ(Build(options).vertexLightCount, c.expected) << c.maxLights;
    }
}
} // namespace
