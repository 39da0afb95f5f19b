// The cached GL state each OpenGL ES device owns, its texture-unit records,
// and the helpers both devices share to change it without redundant calls.
// Constructing a state record makes it the process-wide current one.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/gfx/gles/ConstantBufferTableGLES.h"

#include <cstdint>

struct TextureUnitStateGLES
{
    Matrix4x4f textureMatrix;
    float environmentColor[4];
    float mipBias;
    int32_t boundTextureId;
    int32_t colorCombiner;
    int32_t alphaCombiner;
    int32_t textureDimension; // 2 2D, 3 3D, 4 cube, 0 none
    int32_t texGenMode;       // 0 none, 1 sphere map, 2 object linear, 3 eye linear, 4 cube reflect, 5 cube normal
    uint8_t identityMatrix;
    uint8_t projectedMatrix;
    uint8_t texGenReadsPosition;
    uint8_t texGenReadsNormal;

    // Values the API never holds, so the next request always reaches it.
    void Reset();
    void SetTexGen(int mode);
};

struct DeviceStateGLES
{
    static constexpr int kTextureUnitCount = 32;

    DeviceStateGLES();
    ~DeviceStateGLES();
    DeviceStateGLES(const DeviceStateGLES&) = delete;
    DeviceStateGLES& operator=(const DeviceStateGLES&) = delete;

    ConstantBufferTableGLES constantBuffers;
    int32_t currentProgram = -1; // -1: unknown, the next program is always bound
    int32_t currentTopology = 0;
    TextureUnitStateGLES textureUnits[kTextureUnitCount];

    // The fixed-function state that generated programs stand in for; the key
    // builder (FixedFunctionKey.h) condenses it.
    uint8_t lightingEnabled = 0;
    uint8_t separateSpecular = 0;
    uint8_t colorMaterial = 0; // 0 none, 1 emission, 2 ambient and diffuse
    uint8_t vertexColorsPresent = 0;
    int32_t lightCount = 0;
    int32_t lightTypes[8] = {}; // 0 spot, 1 directional, 2 point
    int32_t activeTextureUnitCount = 0;
    int8_t alphaTestFunction = 0; // 0 disabled, 1 never ... 8 always; -1 unknown
    int32_t fogMode = -1;         // -1 not yet set
    // The texture unit glActiveTexture last selected; -1 unknown.
    int32_t activeTextureUnit = -1;
};

// The state record of the device being used; null when none exists.
extern DeviceStateGLES* gDeviceStateGLES;

void UseProgramCached(DeviceStateGLES& state, uint32_t program);
// Through the current state record when there is one, else straight to GL.
void UseProgramGLES(uint32_t program);
inline void SetCurrentTopology(DeviceStateGLES& state, int topology)
{
    state.currentTopology = topology;
}
// Makes the unit the active one, skipping glActiveTexture when the current
// state record already shows it (always calling when there is no record).
void SelectActiveTextureUnit(int unit);
