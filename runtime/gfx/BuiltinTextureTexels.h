// The texel values of the built-in textures, each a pure function of its
// coordinates (the random-rotation texture of a generator state), so that
// the textures and their tests compute them the same single way.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Vector3f.h"

#include <cstdint>

// xorshift128; the built-in textures' run starts from kBuiltinRandomStart.
struct BuiltinRandomState
{
    uint32_t x, y, z, w;
};
const BuiltinRandomState kBuiltinRandomStart = {0, 1, 0x6C078966u, 0x714ACB3Fu};
uint32_t NextBuiltinRandom(BuiltinRandomState& state);

// The rotation texel of one generator result: (cos, -sin, sin, cos) mapped
// from -1..1 into bytes.
ColorRGBA32 RandomRotationTexel(uint32_t random);

const int kAttenuationTextureWidth = 1024;
// Texel x of the attenuation texture: the falloff at x / 1024, rounded.
uint16_t AttenuationTexel16(int x);
uint8_t AttenuationTexel8(int x);

const int kHaloFalloffSize = 64;
// A disc of radius 32 around (32, 32), (1 - r^2) x 255 rounded, 0 outside.
uint8_t HaloFalloffTexel(int x, int y);

// 4 x 4 slices, 16 of them: slice i < 8 has i opaque texels, slice 15 - i
// the complement.
const int kDitherMaskSide = 4;
const int kDitherMaskSlices = 16;
uint8_t DitherMaskTexel(int x, int y, int slice);

// The direction a cube-map face texel faces (faces +x, -x, +y, -y, +z, -z).
Vector3f CubemapFaceDirection(int face, int x, int y, int width, int height);
