// The texel values of the built-in textures.
#include "runtime/gfx/BuiltinTextureTexels.h"

#include "runtime/gfx/LightAttenuation.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kTwoPi = 6.2831855f;
const float kInverseMantissaRange = 1.1920930e-7f; // 1 / 8388607 as a float

// Rounds to nearest and clamps rather than wrapping: anything above 1 gives 255, a negative value
// gives 0, and 0.5 becomes 127.5 + 0.5, so 128.
uint8_t UnitToByte(float f)
{
    if (f > 1.0f)
        return 255;
    return (uint8_t)(unsigned)(std::max(f, 0.0f) * 255.0f + 0.5f);
}

// The order in which the texels of a 4 x 4 dither slice turn opaque.
const uint8_t kDitherOrder[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
} // namespace

// Shifts the four words along by one and returns the new w, so results depend on how often the
// state has been advanced before.
uint32_t NextBuiltinRandom(BuiltinRandomState& s)
{
    const uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

ColorRGBA32 RandomRotationTexel(uint32_t random)
{
    // Only the low 23 bits count. When they are 0 the angle is 0 and the texel is (255, 128, 128,
    // 255).
    const float angle = kTwoPi * ((float)(random & 0x7FFFFFu) * kInverseMantissaRange);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return ColorRGBA32(UnitToByte(0.5f + 0.5f * c), UnitToByte(0.5f - 0.5f * s), UnitToByte(0.5f + 0.5f * s),
                       UnitToByte(0.5f + 0.5f * c));
}

uint16_t AttenuationTexel16(int x)
{
    // The last texel, 1023, samples at 1023 / 1024, so the falloff at exactly 1 is not stored.
    return (uint16_t)std::floor(LightAttenuationFalloff((float)x / (float)kAttenuationTextureWidth) * 65535.0f + 0.5f);
}

uint8_t AttenuationTexel8(int x)
{
    return (uint8_t)std::floor(LightAttenuationFalloff((float)x / (float)kAttenuationTextureWidth) * 255.0f + 0.5f);
}

uint8_t HaloFalloffTexel(int x, int y)
{
    const float dy = (float)(y - 32) / 32.0f;
    const float dx = (float)(x - 32) / 32.0f;
    const float r2 = dy * dy + dx * dx;
    // The centre (32, 32) gives 255; the corner (0, 0) has r2 = 2 and gives 0.
    return r2 > 1.0f ? 0 : (uint8_t)std::floor((1.0f - r2) * 255.0f + 0.5f);
}

uint8_t DitherMaskTexel(int x, int y, int slice)
{
    const int order = kDitherOrder[y * kDitherMaskSide + x];
    // The order table holds 0 to 7 once each and 9 eight times, so slice 3 makes orders 0, 1 and 2
    // opaque, and the 9s stay clear throughout this half.
    if (slice < kDitherMaskSlices / 2)
        return order < slice ? 255 : 0;
    // Slice 12 mirrors slice 3: orders of 3 and above are opaque, 13 texels.
    return order >= kDitherMaskSlices - 1 - slice ? 255 : 0;
}

Vector3f CubemapFaceDirection(int face, int x, int y, int width, int height)
{
    // Maps the texel's low edge, not its centre: x = 0 gives -1 and x = width would give 1. The
    // direction returned is not normalised.
    const float u = 2.0f * (float)x / (float)width - 1.0f;
    const float v = 2.0f * (float)y / (float)height - 1.0f;
    switch (face)
    {
    case 0: return Vector3f(1.0f, -v, -u);
    case 1: return Vector3f(-1.0f, -v, u);
    case 2: return Vector3f(u, 1.0f, v);
    case 3: return Vector3f(u, -1.0f, -v);
    case 4: return Vector3f(u, -v, 1.0f);
    default: return Vector3f(-u, -v, -1.0f);
    }
}
