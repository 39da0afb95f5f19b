// RenderSettings: fog into the device's built-in values, ambient, the fog
// factor, consistency clamps, the spot cookie fallback and halo refreshes.
#include "runtime/render/tests/LightFixture.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// With fog off, or on with mode 0, the device gets a start of 10000, an end of 20000 and density
// 0, whatever the settings hold. In the linear row 5, 50 and 0.25 arrive, each repeated over all
// four components.
TEST_F(LightTest, FogValuesReachTheDevice)
{
    const struct
    {
        const char* name;
        bool fog;
        int mode;
        Vector4f start, end, density;
        int globalMode;
    } cases[] = {
        {"fog off", false, 3, Vector4f(10000, 10000, 10000, 10000), Vector4f(20000, 20000, 20000, 20000), Vector4f(0, 0, 0, 0), 0},
        {"fog on, mode 0", true, 0, Vector4f(10000, 10000, 10000, 10000), Vector4f(20000, 20000, 20000, 20000), Vector4f(0, 0, 0, 0), 0},
        {"fog on, linear", true, 1, Vector4f(5, 5, 5, 5), Vector4f(50, 50, 50, 50), Vector4f(0.25f, 0.25f, 0.25f, 0.25f), 1},
    };
    for (const auto& c : cases)
    {
        // One settings object serves all rows, so each row sets every value again. The checks
        // follow the last setter because mode and switch decide what the device holds.
        m_Settings->SetLinearFogStart(5.0f);
        m_Settings->SetLinearFogEnd(50.0f);
        m_Settings->SetFogDensity(0.25f);
        m_Settings->SetFogMode(c.mode);
        m_Settings->SetUseFog(c.fog);
        EXPECT_EQ(m_Device->Vector("qorta_FogStart"), c.start) << c.name;
        EXPECT_EQ(m_Device->Vector("qorta_FogEnd"), c.end) << c.name;
        EXPECT_EQ(m_Device->Vector("qorta_FogDensity"), c.density) << c.name;
        EXPECT_EQ(GlobalFogMode(), c.globalMode) << c.name;
    }
    // The colour arrives unchanged, alpha 0.3 included.
    m_Settings->SetFogColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.3f));
    EXPECT_EQ(m_Device->Vector("qorta_FogColor"), Vector4f(0.5f, 0.25f, 1.0f, 0.3f));
}

TEST_F(LightTest, AmbientIsHalvedOnItsWayToTheDevice)
{
    // Alpha is halved along with the colour: 0.2 becomes 0.1 and 1.0 becomes 0.5.
    m_Settings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    m_Settings->SetupAmbient(*m_Device);
    EXPECT_FLOAT_EQ(m_Device->ambient.r, 0.1f);
    EXPECT_FLOAT_EQ(m_Device->ambient.b, 0.1f);
    EXPECT_FLOAT_EQ(m_Device->ambient.a, 0.5f);
}

TEST_F(LightTest, FogFactorFollowsTheSquaredExponential)
{
    m_Settings->SetFogDensity(0.01f);
    // Fog is still off here, so the factor is exactly 0 although density and distance are set.
    EXPECT_EQ(m_Settings->CalcFogFactor(100.0f), 0.0f);
    m_Settings->SetUseFog(true);
    // Density 0.01 times distance 100 is 1, and its square is 1, so the factor is 1 - exp(-1),
    // about 0.632.
    EXPECT_NEAR(m_Settings->CalcFogFactor(100.0f), 1.0 - std::exp(-1.0), 1e-5);
}

TEST_F(LightTest, ConsistencyClampsDensityAndHaloStrengthButScriptsDoNot)
{
    // The setter stores 3.0 as given; the clamp comes with CheckConsistency, which brings 3.0 down
    // to 1 and a halo strength of -1 up to 0.
    m_Settings->SetFogDensity(3.0f);
    EXPECT_EQ(m_Settings->GetFogDensity(), 3.0f);
    m_Settings->SetHaloStrength(-1.0f);
    m_Settings->CheckConsistency();
    EXPECT_EQ(m_Settings->GetFogDensity(), 1.0f);
    EXPECT_EQ(m_Settings->GetHaloStrength(), 0.0f);
}

TEST_F(LightTest, SpotCookieFallsBackToTheBuiltinOne)
{
    Texture2D* builtin = static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    // The lambda below captures nothing, so the texture has to reach it through a static.
    static Texture2D* sBuiltin = nullptr;
    sBuiltin = builtin;
    Registered<RenderSettingsSlots>().FindBuiltinSpotCookie = [] { return sBuiltin; };
    EXPECT_EQ(m_Settings->GetSpotCookie(), builtin);
    Texture2D* own = static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    // The slot answers while no cookie is set; an own cookie takes precedence over it.
    m_Settings->SetSpotCookieReference(own);
    EXPECT_EQ(m_Settings->GetSpotCookie(), own);
    // The slots outlive this test, so they are emptied to keep later tests from calling the
    // lambda.
    Registered<RenderSettingsSlots>() = {};
}

TEST_F(LightTest, HaloStrengthChangeRebuildsEveryHalo)
{
    Light* light = NewLight("L", kLightPoint);
    light->SetDrawHalo(true);
    // Making the light and turning its halo on may log too; clearing here leaves the strength
    // change as the one source of the entry checked below.
    EffectLog().clear();
    m_Settings->SetHaloStrength(1.0f);
    EXPECT_EQ(EffectLog(), (std::vector<std::string>{"halo 1 255 1000"}));
}
} // namespace
