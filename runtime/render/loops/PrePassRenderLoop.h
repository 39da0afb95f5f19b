// The deferred lighting pre-pass: its stencil classes and layer bits, the
// light-volume choice and the light values it publishes. The base pass marks
// each pixel's lighting class in the stencil buffer (bit 7 drawn, bit 6 full
// realtime light, bit 5 outside the shadow range, bit 4 scratch for volume
// marking, bits 0-3 the first four layers some light excludes); each light
// then draws once or twice with a stencil test that picks the pixels it may
// light.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/math/Vector4f.h"

#include <cstdint>

class BaseRenderer;
class Light;
class LightManager;

namespace PrePassStencil
{
constexpr uint8_t kDrawn = 0x80;
constexpr uint8_t kFullRealtimeLight = 0x40;
constexpr uint8_t kOutsideShadowRange = 0x20;
constexpr uint8_t kVolumeScratch = 0x10;
constexpr uint8_t kBaseWriteMask = 0xEF;
} // namespace PrePassStencil

// Layer i's stencil bit (0 for none), from the layers that at least one
// light excludes: the first four of those in layer order get bits 3, 2, 1, 0.
struct LayerStencilTable
{
    uint8_t bits[32] = {};
};
LayerStencilTable BuildLayerStencilBits(uint32_t excludedLayers);
// The layers some light excludes: the AND of every non-zero culling mask, inverted.
uint32_t ExcludedLayerMask(const LightManager& lights);
// The table's bits of the layers outside the culling mask.
uint8_t ExcludedLayerStencilBits(const LayerStencilTable& table, uint32_t cullingMask);

// 2 for an area light; else the stored lightmapping value when the light was
// actually lightmapped; else 0.
int PrePassLightClass(const Light& light);

struct PrePassStencilPass
{
    uint8_t readMask;
    uint8_t reference;
};
// The light's one or two stencil passes (the count returned); the light's
// excluded-layer bits join every read mask, so that a pixel of an excluded
// layer never matches.
int PrePassLightStencilPasses(int lightClass, bool dualLightmaps, uint8_t excludedLayerBits,
                              PrePassStencilPass passes[2]);

// Whether a pixel of the renderer gets full realtime light: not when it is
// lightmapped, nor when probes exist, lightmaps are not dual and it uses
// light probes.
bool PrePassGetsFullRealtimeLight(bool lightmapped, bool probesExist, bool dualLightmaps, bool usesLightProbes);
// Whether the renderer takes its light from the probes: a scene renderer that
// asks for them; one-frame renderers never do.
bool PrePassRendererUsesLightProbes(const BaseRenderer& renderer);
// The base pass's stencil reference for one object.
uint8_t PrePassBaseStencilReference(bool fullRealtimeLight, bool inShadowRange, uint8_t layerBit);
// Within the shadow distance by its depth, or by the nearest extent of its
// box along the view direction (depth minus the box's reach along it).
bool PrePassInShadowRange(float depth, float shadowDistance, const float worldToCamera[16], const Vector3f& extents);

// Point lights: the fine sphere when the light covers more than a quarter of
// the viewport's height, else the coarse one.
const char* PointLightVolumeMeshName(float screenRectHeight);
constexpr const char kSpotLightVolumeMeshName[] = "pyramid.fbx";
// Directional and area lights, and spot and point lights whose volume crosses
// both the near and the far plane, light the screen through one quad.
bool LightDrawnAsQuad(int lightType, bool crossesNearPlane, bool crossesFarPlane);

// The light buffer when no light drew: black for HDR (lights add up from
// nothing), white for LDR (its values are stored inverted).
ColorRGBAf EmptyLightBufferColor(bool hdr);
// "_LightColor": the colour (linear in the linear colour space, alpha kept)
// times intensity times 2.
Vector4f PrePassLightColor(const Light& light, bool linear);
