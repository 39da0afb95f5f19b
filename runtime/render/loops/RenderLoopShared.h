// What the forward and vertex-lit loops share: the shader's per-path
// subshader slots, the vertex-lit pass rule, the node's light candidates,
// the batch state of a draw.
#pragma once

#include "runtime/gfx/GfxCaps.h"
#include "runtime/render/BaseRenderer.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/lights/ForwardLights.h"
#include "runtime/render/loops/BatchDrawState.h"
#include "runtime/render/loops/RenderObjectLists.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/Shader.h"

#include <cmath>

// Indices of a runtime shader's renderPathSubShader.
enum ShaderPathSlot
{
    kShaderPathVertexLit = 0,
    kShaderPathVertexLitLightmapped = 1,
    kShaderPathForward = 2,
    kShaderPathPrePass = 3,
};

inline Tintwork::RuntimeShader* RuntimeShaderOrError(Shader* shader)
{
    Tintwork::RuntimeShader* form = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (form == nullptr)
        form = ErrorShaderForm();
    return form != nullptr && !form->subShaders.empty() ? form : nullptr;
}

// "ALWAYS" always; "VERTEX" unlit; "VERTEXLM" or "VERTEXLMRGBM" lightmapped, by the lightmap encoding.
inline bool VertexLitModeDrawn(int lightMode, bool lightmapped, bool rgbmLightmaps)
{
    switch (lightMode)
    {
    case kPassLightModeAlways: return true;
    case kPassLightModeVertex: return !lightmapped;
    case kPassLightModeVertexLM: return lightmapped && !rgbmLightmaps;
    case kPassLightModeVertexLMRGBM: return lightmapped && rgbmLightmaps;
    default: return false;
    }
}

// The indices into the active lights that reach the node; none without per-node lists.
inline const int* NodeLightCandidates(const CameraCullOutput& output, const CulledNode& node, int& count)
{
    count = 0;
    if (output.nodes.empty() || &node < output.nodes.data() || &node >= output.nodes.data() + output.nodes.size())
        return nullptr;
    const size_t index = size_t(&node - output.nodes.data());
    if (index + 1 >= output.lightOffsets.size())
        return nullptr;
    const int begin = output.lightOffsets[index], end = output.lightOffsets[index + 1];
    if (begin < 0 || end < begin || size_t(end) > output.lightIndices.size())
        return nullptr;
    count = end - begin;
    return output.lightIndices.data() + begin;
}

// The node's renderer as the light selection sees it.
inline ForwardLightsRenderer NodeLightsRenderer(const CulledNode& node, BaseRenderer& renderer)
{
    ForwardLightsRenderer lightsRenderer;
    lightsRenderer.worldBounds = node.info.worldAABB;
    lightsRenderer.localBounds = node.info.localAABB;
    lightsRenderer.inverseScale = node.info.scale;
    lightsRenderer.rendererKind = renderer.GetRendererType();
    lightsRenderer.renderer = renderer.GetRendererComponent();
    return lightsRenderer;
}

// The device reads RGBM-encoded lightmaps: a shader level of 3.0 or more and
// the capability.
inline bool DeviceUsesRGBMLightmaps()
{
    const GfxCaps& caps = GetGfxCaps();
    return caps.graphicsShaderLevel >= 30 && caps.supportsRGBMLightmaps != 0;
}

// The batch state of one pass of a queued object; a statically batched
// object's vertices are already in lightmap space.
inline void FillBatchDrawState(BatchDrawState& state, const QueuedRenderObject& record, BaseRenderer& renderer,
                               float scale, float lodFade, int subShaderIndex, int passIndex)
{
    state.rendererKind = renderer.GetRendererType();
    state.transformType = record.node->info.transformType;
    state.scale = scale;
    state.lodFade = lodFade;
    state.material = record.material;
    state.shader = record.shader;
    state.subShaderIndex = subShaderIndex;
    state.passIndex = passIndex;
    state.lightmapIndex = record.lightmapIndex;
    state.lightmapScaleOffset = record.staticBatchKey != 0 ? Vector4f(1, 1, 0, 0) : renderer.GetLightmapTilingOffset();
    state.propertyBlockHash = renderer.GetPropertyBlockHash();
}

// The subshader, pass, scale (to 1e-6), LOD fade (to 1/16), lightmap and
// property block.
inline bool BatchDrawPassEquals(const BatchDrawState& a, const BatchDrawState& b)
{
    if (a.subShaderIndex != b.subShaderIndex || a.passIndex != b.passIndex)
        return false;
    if (std::fabs(a.scale - b.scale) > 1e-6f || std::fabs(a.lodFade - b.lodFade) > 0.0625f)
        return false;
    return a.lightmapIndex == b.lightmapIndex && a.lightmapScaleOffset == b.lightmapScaleOffset &&
           a.propertyBlockHash == b.propertyBlockHash;
}
