// The vertex-lit loop: fixed-function style lighting for one list of render
// objects, each with its shader's vertex-lit subshader and up to eight vertex
// lights of its own. No pixel lights, shadows or spherical harmonics.
#pragma once

#include "runtime/render/loops/BatchDrawState.h"
#include "runtime/render/loops/RenderObjectLists.h"

#include <cstdint>

struct ActiveLights;
struct RenderLoopState;
struct VertexLightsBlock;

struct VertexLitDrawState : BatchDrawState
{
    const VertexLightsBlock* lights = nullptr;
};

bool VertexLitDrawStateEquals(const VertexLitDrawState& a, const VertexLitDrawState& b);
bool VertexLitPassFilter(uint32_t qualityOptions, uint32_t requiredOptions, int lightMode, bool lightmapped,
                         bool rgbmLightmaps);
void RenderVertexLitObjects(RenderLoopState& state, const RenderObjectList& records, bool opaque,
                            const ActiveLights& activeLights, bool linear, bool clearFirst);
