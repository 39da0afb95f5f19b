// The vertex-lit loop: fixed-function style lighting for one list of render
// objects, each with its shader's vertex-lit subshader and up to eight vertex
// lights of its own. No pixel lights, shadows or spherical harmonics.
#pragma once

#include "runtime/core/math/Vector4f.h"
#include "runtime/render/loops/RenderObjectLists.h"

#include <cstdint>

class Shader;
struct ActiveLights;
struct RenderLoopState;
struct VertexLightsBlock;
namespace Qorta
{
class Material;
}

struct VertexLitDrawState
{
    int rendererKind = -1;
    int transformType = -1;
    float scale = 0.0f;
    float lodFade = 0.0f;
    Qorta::Material* material = nullptr;
    Shader* shader = nullptr;
    int subShaderIndex = -1;
    int passIndex = -1;
    const VertexLightsBlock* lights = nullptr;
    int lightmapIndex = -1;
    Vector4f lightmapScaleOffset{0, 0, 0, 0};
    uint32_t propertyBlockHash = 0;
};

bool VertexLitDrawStateEquals(const VertexLitDrawState& a, const VertexLitDrawState& b);
bool VertexLitPassFilter(uint32_t qualityOptions, uint32_t requiredOptions, int lightMode, bool lightmapped,
                         bool rgbmLightmaps);
void RenderVertexLitObjects(RenderLoopState& state, const RenderObjectList& records, bool opaque,
                            const ActiveLights& activeLights, bool linear, bool clearFirst);
