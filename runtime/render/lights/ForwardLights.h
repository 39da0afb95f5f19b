// Per-object light selection for forward rendering: the candidates that reach
// a renderer are ranked by importance and split into the main directional
// light, per-pixel lights, up to four per-vertex lights and a spherical-
// harmonics rest (with the ambient light and the light probe), with fades
// at the budget edges. Vertex-lit passes get a plain list of the strongest.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/render/lights/ActiveLights.h"

#include <cstdint>
#include <vector>

class Renderer;

constexpr int kMaxForwardVertexLights = 4;
constexpr int kMaxVertexLitLights = 8;

struct ForwardLightsBlock
{
    float sh[27];
    const ActiveLight* mainLight;
    int32_t pixelLightCount;
    int32_t vertexLightCount;
    float lastPixelLightFade;
    float lastVertexLightFade;

    // The pixel lights, then the vertex lights, right after the block.
    const ActiveLight* const* Lights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    const ActiveLight* const* VertexLights() const { return Lights() + pixelLightCount; }
};

struct VertexLightsBlock
{
    int32_t count;
    const ActiveLight* const* Lights() const
    {
        return reinterpret_cast<const ActiveLight* const*>(reinterpret_cast<const uint8_t*>(this) + sizeof(void*));
    }
};

// The renderer as the selection sees it.
struct ForwardLightsRenderer
{
    AABB worldBounds;
    AABB localBounds;
    float inverseScale = 1.0f;
    int rendererKind = 1;
    Renderer* renderer = nullptr; // for light probes; may be null
};

struct ForwardLightsOptions
{
    bool lightmapped = false;
    bool dualLightmaps = false;
    bool vertexLit = false;
    int pixelLightLimit = 0;
    bool noAdditionalPass = false;
    ColorRGBAf ambient; // in the active colour space
};

struct LightImportance
{
    int index;
    float importance;
};

void SortLightsByImportance(const int* candidates, int count, const ActiveLights& lights, const Vector3f& position,
                            LightImportance* out);
// Appends one ForwardLightsBlock to the buffer; returns its byte offset.
size_t BuildForwardLightsBlock(std::vector<uint8_t>& buffer, const int* candidates, int count,
                               const ActiveLights& lights, const ForwardLightsRenderer& renderer,
                               const ForwardLightsOptions& options);
void AddLightToSH(const ForwardLightsRenderer& renderer, const Light& light, float sh[27], float weight);
size_t BuildVertexLitLightList(std::vector<uint8_t>& buffer, const int* candidates, int count,
                               const ActiveLights& lights, const ForwardLightsRenderer& renderer);

inline const ForwardLightsBlock& ForwardLightsBlockAt(const std::vector<uint8_t>& buffer, size_t offset)
{
    return *reinterpret_cast<const ForwardLightsBlock*>(buffer.data() + offset);
}
inline const VertexLightsBlock& VertexLightsBlockAt(const std::vector<uint8_t>& buffer, size_t offset)
{
    return *reinterpret_cast<const VertexLightsBlock*>(buffer.data() + offset);
}

// The SH basis functions of a unit direction.
void EvaluateSHBasis(const Vector3f& direction, float out[9]);
