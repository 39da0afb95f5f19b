// Fixed-function texture combiners as shaders describe them and as a device
// keeps a set of them: per unit the texture it samples, the colour and alpha
// combine operations, and the combiner's constant colour.
#pragma once

#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxDeviceTypes.h"

#include <cstdint>

struct ShaderTextureEnv
{
    FastPropertyName textureName;  // the texture property the unit samples
    FastPropertyName matrixName;   // its texture matrix property; unset: the entry's own
    uint32_t colorCombiner = 0;    // packed combine operation (FixedFunctionKey's encoding)
    uint32_t alphaCombiner = 0;
    // The constant colour: a vector property when set, else each channel a
    // literal or a float property.
    FastPropertyName constantColorName;
    GfxPropertyRef constantColor[4];
};

// What MakeTextureCombiners hands out: the descriptions are the shader's and
// outlive the set.
struct TextureCombinersHandle
{
    int count = 0;
    const ShaderTextureEnv* envs = nullptr;
};
