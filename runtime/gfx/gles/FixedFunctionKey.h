// The condensed fixed-function state that selects a generated GLSL program:
// what a draw without a GPU program asks of lighting, texture units, fog and
// alpha testing, reduced to the members the generated text depends on.
#pragma once

#include <cstdint>

struct DeviceStateGLES;

enum FixedFunctionKeyFlags
{
    kFFLighting = 0x01,
    kFFSeparateSpecular = 0x02,
    kFFAllLightsDirectional = 0x04, // also with lighting on and no lights
    kFFPoints = 0x08,
    kFFNoVertexColor = 0x10, // the constant colour _glesFFColor stands in
    kFFColorMaterialAmbientDiffuse = 0x20,
    kFFColorMaterialEmission = 0x40,
};

struct FixedFunctionKey
{
    static constexpr int kMaxUnits = 8;
    static constexpr int kMaxLights = 8;

    uint32_t colorCombiner[kMaxUnits]; // all bits set from unitCount on
    uint32_t alphaCombiner[kMaxUnits];
    int32_t texGen[kMaxUnits]; // 0 none, 1 sphere, 2 object linear, 3 eye linear, 4 cube reflect, 5 cube normal
    uint32_t lightTypes;       // light i in bits 4i..4i+3; all ones from lightCount on
    uint32_t texMatrixFlags;   // bit 2k: unit k uses its texture matrix; bit 2k+1: divide by w
    uint16_t flags;            // FixedFunctionKeyFlags
    uint8_t cubeMask;          // bit k: unit k samples a cube map
    uint8_t unitCount;
    uint8_t lightCount;
    int8_t fogMode;   // 0 off, 1 linear, 2 exponential, 3 exponential squared
    int8_t alphaFunc; // comparison done in the shader, 0 none

    bool IsCube(int unit) const { return (cubeMask >> unit) & 1; }
    bool UsesTexMatrix(int unit) const { return (texMatrixFlags >> (2 * unit)) & 1; }
    bool ProjectsTexMatrix(int unit) const { return (texMatrixFlags >> (2 * unit + 1)) & 1; }
    int LightType(int light) const { return int((lightTypes >> (4 * light)) & 0xF); }
};

// fogMode may be null or point at -1 (fog not yet set): both read as off.
void BuildFixedFunctionKey(const DeviceStateGLES& state, const int32_t* fogMode, FixedFunctionKey& key);
