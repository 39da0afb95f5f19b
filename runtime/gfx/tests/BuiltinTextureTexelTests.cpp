// The attenuation curve and the built-in textures' texel values, against
// values computed here from their formulas.
#include "runtime/gfx/BuiltinTextureTexels.h"
#include "runtime/gfx/LightAttenuation.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
TEST(LightAttenuationFalloff, Curve)
{
    // The inputs sit on either side of the curve's joints: 0.64 still gives the unfaded 1 / (1 +
    // 25 x 0.64) = 1 / 17, the fade reaches 0 at 1, and 1.2 checks that it stays there instead of
    // going negative.
    struct Case
    {
        float s, expected;
    } cases[] = {
        {0.0f, 1.0f}, {0.64f, 1.0f / 17.0f}, {0.5f, 1.0f / 13.5f}, {1.0f, 0.0f}, {1.2f, 0.0f},
        // Half-way through the fade: a x 0.5.
        {0.82f, 0.5f / (1.0f + 25.0f * 0.82f)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LightAttenuationFalloff(c.s), c.expected, 1e-6f) << "s " << c.s;
}

TEST(BuiltinTextureTexels, Attenuation)
{
    struct Case
    {
        int x;
        // For x = 655 the byte is 255 / 16.99 = 15.01, so 15.
        int byteValue;
        int wordValue;
    } cases[] = {
        {0, 255, 65535},
        // 655 / 1024 = 0.6396, before the fade: 1 / (1 + 25 x 0.6396).
        {655, 15, (int)std::floor(65535.0f / (1.0f + 25.0f * (655.0f / 1024.0f)) + 0.5f)},
        {1023, 0, (int)std::floor(LightAttenuationFalloff(1023.0f / 1024.0f) * 65535.0f + 0.5f)},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(AttenuationTexel8(c.x), c.byteValue) << "x " << c.x;
        EXPECT_EQ(AttenuationTexel16(c.x), c.wordValue) << "x " << c.x;
    }
    // Without the fade this texel would be about 2523; with it, about 7. The bound is a fixed
    // number because the table's expected value comes from the curve function itself.
    EXPECT_LT(AttenuationTexel16(1023), 20) << "the fade nearly reaches 0 at the last texel";
}

TEST(BuiltinTextureTexels, HaloFalloff)
{
    struct Case
    {
        // Distances are from (32, 32) in units of 32 texels: 16 texels away is 0.5, and 255 x (1 -
        // 0.25) = 191.25 gives 191. The corners lie beyond distance 1 and must stay at 0.
        int x, y, value;
    } cases[] = {{32, 32, 255}, {0, 32, 0}, {0, 0, 0}, {48, 32, 191}, {32, 16, 191}, {63, 63, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(HaloFalloffTexel(c.x, c.y), c.value) << c.x << "," << c.y;
}

TEST(BuiltinTextureTexels, RandomRotationStartsFromTheFixedState)
{
    BuiltinRandomState state = kBuiltinRandomStart;
    const uint32_t first = NextBuiltinRandom(state);
    // One xorshift128 step from x = 0, y = 1, z = 0x6C078966, w = 0x714ACB3F.
    const uint32_t w = 0x714ACB3Fu;
    // With x = 0 the shifted x terms vanish, leaving only the old w's own terms. The step also
    // moves y into x and w into z.
    EXPECT_EQ(first, w ^ (w >> 19));
    EXPECT_EQ(state.x, 1u);
    EXPECT_EQ(state.z, w);

    const ColorRGBA32 texel = RandomRotationTexel(first);
    // The low 23 bits choose the angle; dividing by their maximum, 8388607, maps them onto 0 to
    // one full turn.
    const double angle = 2.0 * M_PI * (double)(first & 0x7FFFFF) / 8388607.0;
    auto byte = [](double f) { return (int)(std::max(f, 0.0) * 255.0 + 0.5); };
    EXPECT_NEAR(texel.r, byte(0.5 + 0.5 * std::cos(angle)), 1);
    EXPECT_NEAR(texel.g, byte(0.5 - 0.5 * std::sin(angle)), 1);
    EXPECT_NEAR(texel.b, byte(0.5 + 0.5 * std::sin(angle)), 1);
    // Red and alpha both hold the cosine of the rotation matrix, so they match exactly, with no
    // rounding tolerance.
    EXPECT_EQ(texel.a, texel.r);
}

TEST(BuiltinTextureTexels, DitherSlicesOpenOneTexelAtATime)
{
    struct Case
    {
        // The count equals the slice up to 7 and is one more from 8 on, since an extra texel opens
        // there: 7, then 9.
        int slice, opaque;
    } cases[] = {{0, 0}, {1, 1}, {7, 7}, {8, 9}, {14, 15}, {15, 16}};
    for (const Case& c : cases)
    {
        int opaque = 0;
        for (int y = 0; y < kDitherMaskSide; ++y)
            for (int x = 0; x < kDitherMaskSide; ++x)
            {
                const int value = DitherMaskTexel(x, y, c.slice);
                EXPECT_TRUE(value == 0 || value == 255);
                opaque += value == 255;
            }
        EXPECT_EQ(opaque, c.opaque) << "slice " << c.slice;
    }
    EXPECT_EQ(DitherMaskTexel(0, 0, 1), 255) << "the texel of order 0 opens first";
    EXPECT_EQ(DitherMaskTexel(1, 0, 8), 255) << "the never-ordered texels open at slice 8";
}

TEST(BuiltinTextureTexels, CubemapFaceDirectionsPointAlongTheFaceAxis)
{
    const Vector3f axes[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                              Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    for (int face = 0; face < 6; ++face)
    {
        // The centre texel of a 2 x 2 face grid sits at u = v = 0.
        const Vector3f d = CubemapFaceDirection(face, 1, 1, 2, 2);
        // Exact comparison works because u and v are exactly 0 here; a negative zero also compares
        // equal.
        EXPECT_EQ(d.x, axes[face].x) << "face " << face;
        EXPECT_EQ(d.y, axes[face].y) << "face " << face;
        EXPECT_EQ(d.z, axes[face].z) << "face " << face;
    }
    // Texel 0 maps to the face's very edge, and components of full size 1 show that the direction
    // is not normalised.
    const Vector3f corner = CubemapFaceDirection(4, 0, 0, 4, 4);
    EXPECT_EQ(corner.x, -1.0f);
    EXPECT_EQ(corner.y, 1.0f);
}
} // namespace
