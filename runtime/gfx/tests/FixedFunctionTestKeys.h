// Test support: combiner words and fixed-function states in a few lines, for
// the generator, key builder and cache tests.
#pragma once

#include "runtime/gfx/gles/DeviceStateGLES.h"
#include "runtime/gfx/gles/FixedFunctionKey.h"

#include <cstdint>

namespace fftest
{
enum Source : uint32_t
{
    kPrevious = 0,
    kTexture = 1,
    kConstant = 2,
    kVertexColor = 3
};
enum Modifier : uint32_t
{
    kColor = 0,
    kAlpha = 1,
    kOneMinusColor = 2,
    kOneMinusAlpha = 3
};

// Plain form: operation with operands A and B.
constexpr uint32_t Combiner(uint32_t operation, uint32_t sourceA, uint32_t modifierA, uint32_t sourceB,
                            uint32_t modifierB, uint32_t scale = 1)
{
    return scale << 24 | modifierA << 18 | sourceA << 16 | operation << 8 | modifierB << 2 | sourceB;
}

// Three-operand form: function 0 lerp, 1 multiply-add, 3 multiply-subtract;
// C's modifier bits 11-12 give 1 + 2 x bit11 + 4 x bit12.
constexpr uint32_t Combiner3(uint32_t function, uint32_t sourceA, uint32_t sourceB, uint32_t sourceC,
                             uint32_t modifierCBits = 0, uint32_t scale = 1)
{
    return scale << 24 | kColor << 18 | sourceA << 16 | 0x8000u | function << 13 | modifierCBits << 11 |
           sourceC << 8 | kColor << 2 | sourceB;
}

constexpr uint32_t kModulate = Combiner(1, kTexture, kColor, kPrevious, kColor);

// A state drawing triangles with vertex colours, no lighting, fog or units.
inline void ResetFixedFunctionState(DeviceStateGLES& state)
{
    state.lightingEnabled = 0;
    state.separateSpecular = 0;
    state.colorMaterial = 0;
    state.vertexColorsPresent = 1;
    state.lightCount = 0;
    for (int32_t& type : state.lightTypes)
        type = 1;
    state.activeTextureUnitCount = 0;
    state.alphaTestFunction = 0;
    state.fogMode = -1;
    state.currentTopology = 0;
    for (TextureUnitStateGLES& unit : state.textureUnits)
    {
        unit.Reset();
        unit.textureDimension = 2;
        unit.SetTexGen(0);
        unit.colorCombiner = int32_t(kModulate);
        unit.alphaCombiner = int32_t(kModulate);
    }
}

inline FixedFunctionKey KeyOf(const DeviceStateGLES& state)
{
    FixedFunctionKey key;
    BuildFixedFunctionKey(state, &state.fogMode, key);
    return key;
}
} // namespace fftest
