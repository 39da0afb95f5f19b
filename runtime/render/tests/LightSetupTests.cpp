// Light set-up: SH constants, the forward base pass, fixed-function slots and
// the light scissor.
#include "runtime/render/tests/LightFixture.h"

#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/render/lights/ForwardLights.h"
#include "runtime/render/lights/LightSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Runs the light set-up functions against the recording device and compares what arrives there.
// Shader constants are read back by name, fixed-function lights and scissor calls come from the
// device's lists, and keywords are read from the global keyword set. Several tests make two calls
// in a row, because what the second call leaves untouched matters as much as what it changes.
TEST_F(LightTest, SHConstantsFollowTheBasisScaling)
{
    float L[27];
    // The 27 inputs are all different, so a mixed-up coefficient or colour channel changes a
    // result.
    for (int j = 0; j < 27; ++j)
        L[j] = float(j + 1);
    SetSHConstants(*m_Device, L);
    const double sqrtPi = std::sqrt(3.14159265358979);
    // Roughly c0 = 0.2821, c1 = 0.3257, c2 = 0.0788 and c3 = 0.2731.
    const double c0 = 1 / (2 * sqrtPi), c1 = std::sqrt(3.0) / (3 * sqrtPi), c2 = std::sqrt(5.0) / (16 * sqrtPi),
                 c3 = std::sqrt(15.0) / (8 * sqrtPi);
    // Channels are interleaved: coefficient i of channel ch sits at 3 * i + ch, so at(8, 2) is
    // L[26], which is 27.
    auto at = [&](int i, int ch) { return double(L[3 * i + ch]); };
    const char* names[3][2] = {{"qorta_SHAr", "qorta_SHBr"}, {"qorta_SHAg", "qorta_SHBg"}, {"qorta_SHAb", "qorta_SHBb"}};
    for (int ch = 0; ch < 3; ++ch)
    {
        const Vector4f a = m_Device->Vector(names[ch][0]);
        const Vector4f b = m_Device->Vector(names[ch][1]);
        EXPECT_NEAR(a.x, -c1 * at(3, ch), 1e-4);
        EXPECT_NEAR(a.y, -c1 * at(1, ch), 1e-4);
        EXPECT_NEAR(a.z, c1 * at(2, ch), 1e-4);
        // The basis function behind coefficient 6 has the form 3z² - 1. Its z² part goes to b.z
        // and its constant part is folded in here. For red that is 0.2821 - 0.0788 × 19, about
        // -1.216.
        EXPECT_NEAR(a.w, c0 * at(0, ch) - c2 * at(6, ch), 1e-4);
        EXPECT_NEAR(b.x, c3 * at(4, ch), 1e-4);
        EXPECT_NEAR(b.y, -c3 * at(5, ch), 1e-4);
        EXPECT_NEAR(b.z, 3 * c2 * at(6, ch), 1e-4);
        EXPECT_NEAR(b.w, -c3 * at(7, ch), 1e-4);
    }
    const Vector4f c = m_Device->Vector("qorta_SHC");
    EXPECT_NEAR(c.x, 0.5 * c3 * at(8, 0), 1e-4);
    EXPECT_NEAR(c.z, 0.5 * c3 * at(8, 2), 1e-4);
    EXPECT_EQ(c.w, 1.0f);
}

TEST_F(LightTest, TwoVertexLightsArePaddedToFour)
{
    Light* a = NewLight("A", kLightPoint, Vector3f(1, 2, 3));
    Light* b = NewLight("B", kLightPoint, Vector3f(4, 5, 6));
    b->SetRange(5.0f);
    b->SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    ActiveLight activeA, activeB;
    activeA.light = a;
    activeB.light = b;
    // SetupForwardBaseLights receives only the block, so the light pointers have to lie directly
    // behind it in memory. This struct provides that layout, and the memset leaves the main light
    // unset.
    struct
    {
        ForwardLightsBlock block;
        const ActiveLight* lights[2];
    } stored;
    std::memset(&stored, 0, sizeof(stored));
    stored.block.vertexLightCount = 2;
    stored.block.lastPixelLightFade = 1.0f;
    stored.block.lastVertexLightFade = 0.5f;
    stored.lights[0] = &activeA;
    stored.lights[1] = &activeB;
    SetupForwardBaseLights(*m_Device, stored.block);
    // Each vector holds one coordinate of four lights: x of A is 1, x of B is 4, and the two
    // unused places are 0.
    EXPECT_EQ(m_Device->Vector("qorta_4LightPosX0"), Vector4f(1, 4, 0, 0));
    EXPECT_EQ(m_Device->Vector("qorta_4LightPosZ0"), Vector4f(3, 6, 0, 0));
    // B has range 5 and gives 1.0, while A keeps its default range and gives 0.25. Unused places
    // are padded with 1 here, not with 0 as in the positions.
    EXPECT_EQ(m_Device->Vector("qorta_4LightAtten0"), Vector4f(0.25f, 1.0f, 1.0f, 1.0f));
    // White at intensity 1 is doubled, alpha included. A is not the last vertex light, so no fade
    // applies to it.
    EXPECT_EQ(m_Device->Vector("qorta_LightColor0"), Vector4f(2, 2, 2, 2));
    // The last vertex light takes the vertex fade: 2 × 0.5 × colour 0.5.
    EXPECT_EQ(m_Device->Vector("qorta_LightColor1"), Vector4f(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(m_Device->Vector("qorta_LightColor3"), Vector4f(0, 0, 0, 0));
    EXPECT_TRUE(GlobalShaderKeywords().IsEnabled(VertexLightKeywordIndex()));
    // No main light: the forward colour goes black, the rest stays.
    EXPECT_EQ(m_Device->Vector("_LightColor0"), Vector4f(0, 0, 0, 0));

    // Without vertex lights only the keyword is switched off. The vectors keep their old values,
    // so the keyword alone tells whether they are current.
    stored.block.vertexLightCount = 0;
    SetupForwardBaseLights(*m_Device, stored.block);
    EXPECT_FALSE(GlobalShaderKeywords().IsEnabled(VertexLightKeywordIndex()));
    EXPECT_EQ(m_Device->Vector("qorta_4LightPosX0"), Vector4f(1, 4, 0, 0));
}

TEST_F(LightTest, DirectionalLightPositionsPointOppositeWays)
{
    Light* light = NewLight("D", kLightDirectional);
    TransformOf(&light->GetGameObject())->SetLocalRotation(Quaternionf(0, 0.70710678f, 0, 0.70710678f)); // +z → +x
    SetupAdditionalLightPass(*m_Device, *light, 1.0f);
    // The shader constant points towards the light, -x for a light shining along +x, while the
    // fixed-function light below stores the shining direction itself. In both, w = 0 marks a
    // direction and not a point.
    const Vector4f toLight = m_Device->Vector("_WorldSpaceLightPos0");
    EXPECT_NEAR(toLight.x, -1.0f, 1e-5);
    EXPECT_EQ(toLight.w, 0.0f);
    light->AssignVertexLight(*m_Device, 0, 1.0f);
    ASSERT_EQ(m_Device->lights.size(), 1u);
    EXPECT_NEAR(m_Device->lights[0].position.x, 1.0f, 1e-5);
    EXPECT_EQ(m_Device->lights[0].position.w, 0.0f);
    EXPECT_EQ(m_Device->lights[0].spotAngle, -1.0f);
    EXPECT_TRUE(GlobalShaderKeywords().IsEnabled(kLightKeywordDirectional));
    EXPECT_FALSE(GlobalShaderKeywords().IsEnabled(kLightKeywordPoint));
}

TEST_F(LightTest, SetupVertexLightsSkipsNullEntries)
{
    Light* a = NewLight("A", kLightPoint);
    Light* b = NewLight("B", kLightSpot);
    m_Settings->SetAmbientLight(ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f));
    // The null entry takes up no device slot: B is third in the list but becomes light 1, and
    // switching off starts at 2.
    Graphics::SetupVertexLights(*m_Device, {a, nullptr, b});
    EXPECT_EQ(m_Device->log, (std::vector<std::string>{"light 0", "light 1", "off from 2"}));
    EXPECT_EQ(m_Device->lights[1].type, kLightSpot);
    // Ambient colour reaches the device halved, 0.4 becoming 0.2, while alpha passes through
    // unchanged.
    EXPECT_FLOAT_EQ(m_Device->ambient.g, 0.2f);
    EXPECT_FLOAT_EQ(m_Device->ambient.a, 0.8f);
}

TEST_F(LightTest, FixedFunctionLightsStopAtTheDeviceLimit)
{
    std::vector<ActiveLight> active(6);
    std::vector<const ActiveLight*> refs;
    for (int i = 0; i < 6; ++i)
    {
        active[size_t(i)].light = NewLight("L", kLightPoint);
        refs.push_back(&active[size_t(i)]);
    }
    // Six lights are offered but only slots 0 to 3 may be used, so switching off starts at 4, the
    // limit itself.
    GetGfxCaps().maxLights = 4;
    SetupFixedFunctionVertexLights(*m_Device, 6, refs.data());
    EXPECT_EQ(m_Device->log.back(), "off from 4");
    EXPECT_EQ(m_Device->lights.size(), 4u);
}

TEST_F(LightTest, LightScissorRectInPixels)
{
    // The fractions scale the viewport size and are then offset by its origin: x = 10 + 0.25 × 200
    // = 60, y = 20 + 0.5 × 100 = 70, width 0.5 × 200 = 100, height 0.25 × 100 = 25.
    const RectInt rect = LightScissorPixelRect(Rectf(0.25f, 0.5f, 0.5f, 0.25f), Rectf(10, 20, 200, 100), false);
    EXPECT_EQ(rect, (RectInt{60, 70, 100, 25}));
    // The first argument says whether a scissor was active. With 0 the rectangle is ignored and
    // the scissor is turned off.
    RestoreScissorRect(1, RectInt{1, 2, 3, 4}, *m_Device);
    RestoreScissorRect(0, RectInt{1, 2, 3, 4}, *m_Device);
    EXPECT_EQ(m_Device->log, (std::vector<std::string>{"scissor 1 2 3 4", "scissor off"}));
}
} // namespace
