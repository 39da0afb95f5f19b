// Light: setter clamps, consistency, cookies and keywords, colour space,
// halo colour bytes, the light list and the halo and flare registrations.
#include "runtime/render/tests/LightFixture.h"

#include "runtime/gfx/Cubemap.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/ObjectMemoryCopy.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace
{
// Drives lights through their setters and checks both the stored value and whatever is derived
// from it: final colour, cone values, keyword, texture, list membership and halo. Small tables of
// input and expected output cover the limits and the values beyond them. Tests of the list and the
// halo rely on NewLight returning a light that has already joined the manager, and on the order in
// which lights joined.
TEST_F(LightTest, IntensityAndRangeSettersClamp)
{
    Light* light = NewLight("L", kLightPoint);
    const struct
    {
        float in, intensity;
    } intensities[] = {{-1.0f, 0.0f}, {20.0f, 8.0f}, {2.5f, 2.5f}};
    for (const auto& c : intensities)
    {
        light->SetIntensity(c.in);
        EXPECT_EQ(light->GetIntensity(), c.intensity) << c.in;
        // The default colour has red 1, so the final red equals the clamped intensity. This also
        // shows that the setter refreshes the final colour at once.
        EXPECT_FLOAT_EQ(light->GetFinalColor().r, c.intensity) << c.in;
    }
    light->SetRange(-5.0f);
    EXPECT_EQ(light->GetRange(), 0.0f);
}

TEST_F(LightTest, ShadowTypeSetterKeepsTheThreeTypes)
{
    Light* light = NewLight("L", kLightDirectional);
    const struct
    {
        // Out-of-range types go to the nearest end, 0 or 2, even for the extreme int values.
        int in, type;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {INT_MAX, 2}, {INT_MIN, 0}};
    for (const auto& c : cases)
    {
        light->SetShadowType(c.in);
        EXPECT_EQ(light->GetShadowType(), c.type) << c.in;
    }
}

TEST_F(LightTest, SpotAngleIsClampedAndTheConeValuesFollow)
{
    Light* light = NewLight("L", kLightSpot);
    const struct
    {
        float in, stored;
    } cases[] = {{0.0f, 1.0f}, {200.0f, 179.0f}, {60.0f, 60.0f}};
    for (const auto& c : cases)
    {
        light->SetSpotAngle(c.in);
        EXPECT_EQ(light->GetSpotAngle(), c.stored) << c.in;
        // The cone values use half the clamped angle, in radians: 60 degrees gives a cotangent of
        // about 1.732 and an inverse cosine of about 1.155. Tolerances are relative because the
        // values reach about 115 near the limits, the cotangent at 1 degree and the inverse cosine
        // at 179.
        const double h = c.stored * 0.5 * 3.14159265358979 / 180.0;
        EXPECT_NEAR(light->GetSpotCotangent(), std::cos(h) / std::sin(h), 1e-3 * std::cos(h) / std::sin(h)) << c.in;
        EXPECT_NEAR(light->GetSpotInverseCosine(), 1.0 / std::cos(h), 1e-3 / std::cos(h)) << c.in;
    }
}

TEST_F(LightTest, ConsistencyClampsStoredValues)
{
    Light* light = NewLight("L", kLightPoint);
    ShadowSettings& shadows = light->GetShadowSettings();
    // Writing the fields directly bypasses clamping, so these values stay out of range until a
    // consistency check runs.
    shadows.m_Bias = 20.0f;
    shadows.m_Softness = 0.0f;
    shadows.m_SoftnessFade = 9.0f;
    // Setting the cookie size runs the check for the whole light. It therefore clamps the shadow
    // fields too: bias 20 to 10, softness 0 to 1 and softness fade 9 to 5.
    light->SetCookieSize(-3.0f);
    EXPECT_EQ(light->GetCookieSize(), 0.0f);
    EXPECT_EQ(shadows.m_Bias, 10.0f);
    EXPECT_EQ(shadows.m_Softness, 1.0f);
    EXPECT_EQ(shadows.m_SoftnessFade, 5.0f);
}

TEST_F(LightTest, RenderModeOutsideTheThreeModesIsRefused)
{
    Light* light = NewLight("L", kLightPoint);
    EXPECT_TRUE(light->SetRenderMode(kLightRenderImportant));
    // Unlike the shadow type, a bad render mode is not clamped. The setter returns false and the
    // earlier mode stays.
    EXPECT_FALSE(light->SetRenderMode(3));
    EXPECT_FALSE(light->SetRenderMode(-1));
    EXPECT_EQ(light->GetRenderMode(), kLightRenderImportant);
}

TEST_F(LightTest, CookiesOfTheWrongKindAreDropped)
{
    Texture2D* flat = static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_NE(flat, nullptr);
    // Being flat and not square, this one texture is dropped by a point light, refused with a
    // message by a spot light and accepted by a directional light.
    flat->Resize(128, 64, kTexFormatRGBA32, false);
    Texture2D* spotCookie = static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    spotCookie->Resize(32, 32, kTexFormatRGBA32, false);
    // The settings' spot cookie is the fallback for a spot light without a cookie of its own,
    // which is why its instance ID is expected further down.
    m_Settings->SetSpotCookieReference(spotCookie);

    Light* point = NewLight("P", kLightPoint);
    point->SetCookie(flat);
    EXPECT_TRUE(point->GetCookieReference().IsNull());
    EXPECT_EQ(point->GetLightKeyword(), kLightKeywordPoint);
    EXPECT_EQ(point->GetLightTextureKind(), kLightTexturePoint);

    Light* spot = NewLight("S", kLightSpot);
    // The refused cookie leaves the reference null, so the light falls back to the settings'
    // texture and keeps the plain spot keyword.
    const std::string out = Output([&] { spot->SetCookie(flat); });
    EXPECT_NE(out.find("Spotlight cookies must be square (width and height must be equal)"), std::string::npos) << out;
    EXPECT_TRUE(spot->GetCookieReference().IsNull());
    EXPECT_EQ(spot->GetLightTextureID(), spotCookie->GetInstanceID());
    EXPECT_EQ(spot->GetLightKeyword(), kLightKeywordSpot);

    Light* directional = NewLight("D", kLightDirectional);
    EXPECT_EQ(directional->GetLightTextureKind(), kLightTextureDirectional);
    // Accepting the cookie also changes the keyword, so the two have to be checked together.
    directional->SetCookie(flat);
    EXPECT_EQ(directional->GetLightKeyword(), kLightKeywordDirectionalCookie);
    EXPECT_EQ(directional->GetLightTextureID(), flat->GetInstanceID());
}

TEST_F(LightTest, GammaToLinearRaisesAboveOneByThePlainPower)
{
    const struct
    {
        float in;
        // Up to 1 the sRGB curve applies: 0.01 lies on its linear part and 0.5 on its power part,
        // giving about 0.214. Above 1 the plain power is used, so 1.5 gives about 2.646, where the
        // sRGB formula would give about 2.537.
        double out;
    } cases[] = {{1.5f, std::pow(1.5, 2.4)}, {1.0f, 1.0}, {0.5f, std::pow(0.555 / 1.055, 2.4)}, {0.01f, 0.01 / 12.92}};
    for (const auto& c : cases)
        EXPECT_NEAR(GammaToLinearChannel(c.in), c.out, 1e-5 * c.out) << c.in;
}

TEST_F(LightTest, HaloBytesClampAndNaNGivesZero)
{
    const struct
    {
        float in;
        // Rounding is to nearest: 0.5 × 255 = 127.5 becomes 128. NaN needs its own case because it
        // fails ordered comparisons, and converting it to an integer is undefined.
        int out;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), 0}, {2.0f, 255}, {1.0f, 255}, {-0.5f, 0}, {0.5f, 128}};
    for (const auto& c : cases)
        EXPECT_EQ(HaloChannelToByte(c.in), c.out) << c.in;
}

TEST_F(LightTest, DisableAndEnableMovesTheLightToTheEndOfTheList)
{
    Light* a = NewLight("A", kLightPoint);
    NewLight("B", kLightPoint);
    NewLight("C", kLightDirectional);
    EXPECT_EQ(LightNames(), (std::vector<std::string>{"A", "B", "C"}));
    // Disabling takes the light out of the list and enabling appends it, so A returns behind C and
    // not to its old first place.
    a->ChangeEnabled(false);
    EXPECT_FALSE(a->IsInLightList());
    EXPECT_EQ(LightNames(), (std::vector<std::string>{"B", "C"}));
    a->ChangeEnabled(true);
    EXPECT_EQ(LightNames(), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(LightManagerInstance()->CollectLights(kLightPoint, 0).size(), 2u);
    // A now affects layer 3 only. Layer 3 still finds A and B, while layer 0 finds just B.
    a->SetCullingMask(1u << 3);
    EXPECT_EQ(LightManagerInstance()->CollectLights(kLightPoint, 3).size(), 2u);
    EXPECT_EQ(LightManagerInstance()->CollectLights(kLightPoint, 0).size(), 1u);
    // Layer 32 is one past the last bit of the mask. It has to give an empty result without a
    // shift by 32, which C++ leaves undefined for a 32-bit value.
    EXPECT_TRUE(LightManagerInstance()->CollectLights(kLightPoint, 32).empty());
}

TEST_F(LightTest, HaloFollowsTheLightAndLeavesWithIt)
{
    Light* light = NewLight("L", kLightPoint);
    // Clearing the log first means that only effects caused by the next step are compared.
    EffectLog().clear();
    light->SetDrawHalo(true);
    // strength 0.5, intensity 1, alpha 1: channel 0.5 → 128; size 0.5 × 10.
    EXPECT_EQ(EffectLog(), (std::vector<std::string>{"add halo 1", "halo 1 128 500"}));
    EffectLog().clear();
    light->ChangeEnabled(false);
    EXPECT_EQ(EffectLog(), (std::vector<std::string>{"delete halo 1"}));
    // Handle 0 means no halo, so the light has forgotten the deleted one and cannot delete it
    // twice.
    EXPECT_EQ(light->GetHaloHandle(), 0);
}

TEST_F(LightTest, MovingTheLightUpdatesTheCachedPositionOnlyWhileJoined)
{
    Light* light = NewLight("L", kLightPoint, Vector3f(1, 2, 3));
    EXPECT_EQ(light->GetWorldPosition(), Vector3f(1, 2, 3));
    TransformOf(&light->GetGameObject())->SetLocalPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(light->GetWorldPosition(), Vector3f(4, 5, 6));
    // Once the light has left the list, moves no longer reach its cached position, so it still
    // reports (4, 5, 6) after the object goes to (7, 8, 9).
    light->ChangeEnabled(false);
    TransformOf(&light->GetGameObject())->SetLocalPosition(Vector3f(7, 8, 9));
    EXPECT_EQ(light->GetWorldPosition(), Vector3f(4, 5, 6));
}

TEST_F(LightTest, ValidityAndAttenuation)
{
    Light* light = NewLight("L", kLightPoint);
    light->SetRange(0.0f);
    EXPECT_FALSE(light->IsValidToRender());
    light->SetRange(5.0f);
    EXPECT_TRUE(light->IsValidToRender());
    // Attenuation is 1 / (1 + k × d²). At range 5 the factor k is 1, so a squared distance of 25
    // gives 1/26.
    EXPECT_NEAR(light->AttenuationAtSquaredDistance(25.0f), 1.0f / 26.0f, 1e-7);
    EXPECT_NEAR(LightQuadraticAttenuation(5.0f), 1.0f, 1e-7);
}

TEST_F(LightTest, StoredFieldsRoundTrip)
{
    Light* light = NewLight("L", kLightSpot);
    light->SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    light->SetSpotAngle(45.0f);
    light->GetShadowSettings().m_Type = 2;
    light->SetCullingMask(0x55u);
    light->SetLightmappingMode(kLightmappingBakedOnly);
    DynamicArray<UInt8> written;
    WriteObjectToMemory(*light, written, 0);
    // The copy starts as a point light, so its spot type after reading can only have come from the
    // written bytes.
    Light* copy = NewLight("C", kLightPoint);
    ReadObjectFromMemory(*copy, written, 0);
    EXPECT_EQ(copy->GetType(), kLightSpot);
    EXPECT_EQ(copy->GetColor().b, 0.75f);
    EXPECT_EQ(copy->GetSpotAngle(), 45.0f);
    EXPECT_EQ(copy->GetShadowType(), 2);
    EXPECT_EQ(copy->GetCullingMask(), 0x55u);
    EXPECT_EQ(copy->GetLightmappingMode(), kLightmappingBakedOnly);
}
} // namespace
