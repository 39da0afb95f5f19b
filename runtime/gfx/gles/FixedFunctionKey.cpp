// Condensing the device's fixed-function state into the key of its program.
#include "runtime/gfx/gles/FixedFunctionKey.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/gles/DeviceStateGLES.h"

#include <algorithm>
#include <cstring>

namespace
{
const int kTopologyPoints = 5;
const int kTextureDimensionCube = 4;
const int kLightDirectional = 1;
const int kAlphaFuncAlways = 8;
} // namespace

// Every byte is filled first, padding included, and the members of the enabled features are then
// overwritten. Counts are clamped rather than refused, so a state with more than 8 lights or units
// gets the key of its first 8.
void BuildFixedFunctionKey(const DeviceStateGLES& state, const int32_t* fogMode, FixedFunctionKey& key)
{
    // Members past the counts stay all ones, so they never look like a real
    // combiner or light type.
    std::memset(&key, 0xFF, sizeof(key));
    // These start at zero instead: 0 is the texGen value for none, and the two masks are built up
    // with OR, which could not clear a bit.
    std::memset(key.texGen, 0, sizeof(key.texGen));
    key.cubeMask = 0;
    key.texMatrixFlags = 0;

    key.flags = state.lightingEnabled ? kFFLighting : 0;
    if (state.lightingEnabled)
    {
        const int lightCount = std::clamp(state.lightCount, 0, FixedFunctionKey::kMaxLights);
        key.lightCount = uint8_t(lightCount);
        bool allDirectional = true;
        for (int i = 0; i < lightCount; ++i)
        {
            const uint32_t type = uint32_t(state.lightTypes[i]) & 0xF;
            // Replaces the four bits of this light. Types 1 and 0 turn 0xFFFFFFFF into 0xFFFFFFF1
            // and then 0xFFFFFF01; with at most 8 lights the shift stops at 28.
            key.lightTypes = (key.lightTypes & ~(0xFu << (4 * i))) | (type << (4 * i));
            allDirectional = allDirectional && state.lightTypes[i] == kLightDirectional;
        }
        if (allDirectional)
            key.flags |= kFFAllLightsDirectional;
        if (state.separateSpecular)
            key.flags |= kFFSeparateSpecular;
        switch (state.colorMaterial)
        {
        case 0:
            break;
        case 1:
            key.flags |= kFFColorMaterialEmission;
            break;
        case 2:
            key.flags |= kFFColorMaterialAmbientDiffuse;
            break;
        default:
            LogString(kLogModeError, "Unsupported color material mode");
            break;
        }
    }
    else
    {
        key.lightCount = 0;
    }

    if (!state.vertexColorsPresent)
        key.flags |= kFFNoVertexColor;

    const int unitCount = std::clamp(state.activeTextureUnitCount, 0, FixedFunctionKey::kMaxUnits);
    key.unitCount = uint8_t(unitCount);
    for (int k = 0; k < unitCount; ++k)
    {
        const TextureUnitStateGLES& unit = state.textureUnits[k];
        if (unit.textureDimension == kTextureDimensionCube)
            key.cubeMask |= uint8_t(1u << k);
        key.colorCombiner[k] = uint32_t(unit.colorCombiner);
        key.alphaCombiner[k] = uint32_t(unit.alphaCombiner);
        key.texGen[k] = unit.texGenMode;
        // Generated coordinates take the matrix path even when the matrix is the identity. Unit 1
        // with a projected matrix that is not the identity adds 3 << 2, which is 12.
        const uint32_t transforms = (unit.identityMatrix == 0 || unit.texGenMode > 0) ? 1u : 0u;
        const uint32_t projects = unit.projectedMatrix != 0 ? 2u : 0u;
        key.texMatrixFlags |= (transforms | projects) << (2 * k);
    }

    key.fogMode = int8_t(fogMode == nullptr || *fogMode == -1 ? 0 : *fogMode);

    // With the QCOM extension the device tests alpha itself.
    const int alphaFunc = state.alphaTestFunction;
    // Functions -1 and 8 both become 0, so states that differ only in those share one program
    // without a test in its text.
    key.alphaFunc = int8_t(GetGfxCaps().hasQCOMAlphaTest || alphaFunc == -1 || alphaFunc == kAlphaFuncAlways
                               ? 0
                               : alphaFunc);

    if (state.currentTopology == kTopologyPoints)
        key.flags |= kFFPoints;
}
