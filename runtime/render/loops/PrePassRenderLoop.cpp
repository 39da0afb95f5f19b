// The deferred lighting pre-pass's decisions: stencil classes and layer
// bits, light classes, volumes and light values.
#include "runtime/render/loops/PrePassRenderLoop.h"

#include "runtime/render/Renderer.h"
#include "runtime/render/lights/Light.h"
#include "runtime/shaders/Material.h"

#include <cmath>

namespace
{
constexpr int kLayerStencilBitCount = 4;
constexpr float kFineSphereScreenHeight = 0.25f;
} // namespace

LayerStencilTable BuildLayerStencilBits(uint32_t excludedLayers)
{
    LayerStencilTable table;
    int given = 0;
    // Only the first four excluded layers get a bit, because bits 4 to 7 of the stencil hold the
    // scratch bit and the lighting classes. Excluded layers 2 and 8 (mask 0x104) give bits[2] = 8
    // and bits[8] = 4; a fifth excluded layer keeps 0, like a layer no light excludes.
    for (int layer = 0; layer < 32 && given < kLayerStencilBitCount; ++layer)
        if ((excludedLayers & (1u << layer)) != 0)
            table.bits[layer] = uint8_t(1u << (kLayerStencilBitCount - 1 - given++));
    return table;
}

uint32_t ExcludedLayerMask(const LightManager& lights)
{
    uint32_t common = 0xFFFFFFFFu;
    lights.ForEach([&](const Light& light) {
        // A zero mask is left out: ANDed in, it would turn all 32 layers into excluded ones and
        // use up the four bits. Without lights the result is 0.
        if (light.GetCullingMask() != 0)
            common &= light.GetCullingMask();
    });
    return ~common;
}

uint8_t ExcludedLayerStencilBits(const LayerStencilTable& table, uint32_t cullingMask)
{
    uint8_t bits = 0;
    for (int layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0)
            bits |= table.bits[layer];
    return bits;
}

int PrePassLightClass(const Light& light)
{
    if (light.GetType() == kLightArea)
        return 2;
    return light.GetActuallyLightmapped() ? light.GetLightmappingMode() : 0;
}

int PrePassLightStencilPasses(int lightClass, bool dualLightmaps, uint8_t excludedLayerBits,
                              PrePassStencilPass passes[2])
{
    using namespace PrePassStencil;
    if (lightClass == 0)
    {
        passes[0] = {uint8_t(kDrawn | excludedLayerBits), kDrawn};
        return 1;
    }
    // An excluded-layer bit is in the mask but not in the reference. With layer bit 8 excluded the
    // mask is 0xC8; a pixel of 0xC8 stays 0xC8 under it, which differs from the reference 0xC0, so
    // the light skips it.
    passes[0] = {uint8_t(kDrawn | kFullRealtimeLight | excludedLayerBits), uint8_t(kDrawn | kFullRealtimeLight)};
    // Class 1 without dual lightmaps lights the full-realtime pixels alone. Otherwise a second
    // pass compares mask 0xE0 with 0x80, which matches drawn pixels that have neither the
    // full-realtime bit nor the outside-range bit.
    if (lightClass == 1 && !dualLightmaps)
        return 1;
    // Lightmapped pixels inside the shadow range get the light's second pass.
    passes[1] = {uint8_t(kDrawn | kFullRealtimeLight | kOutsideShadowRange | excludedLayerBits), kDrawn};
    return 2;
}

bool PrePassGetsFullRealtimeLight(bool lightmapped, bool probesExist, bool dualLightmaps, bool usesLightProbes)
{
    if (lightmapped)
        return false;
    return !(probesExist && !dualLightmaps && usesLightProbes);
}

bool PrePassRendererUsesLightProbes(const BaseRenderer& renderer)
{
    if (renderer.GetRendererType() == kRendererIntermediate)
        return false;
    const Renderer* component = renderer.GetRendererComponent();
    return component != nullptr && component->GetUseLightProbes();
}

uint8_t PrePassBaseStencilReference(bool fullRealtimeLight, bool inShadowRange, uint8_t layerBit)
{
    using namespace PrePassStencil;
    return uint8_t(kDrawn | (fullRealtimeLight ? kFullRealtimeLight : 0) | (inShadowRange ? 0 : kOutsideShadowRange) |
                   layerBit);
}

bool PrePassInShadowRange(float depth, float shadowDistance, const float m[16], const Vector3f& e)
{
    if (depth <= shadowDistance)
        return true;
    // Elements 2, 6 and 10 are the view matrix's third row; their absolute values weighted by the
    // extents give the box's half size along the view axis. Looking straight along z with extent
    // 3, an object at depth 52 reaches 49 and counts as inside a shadow distance of 50.
    const float nearest = depth - std::fabs(m[2]) * e.x - std::fabs(m[6]) * e.y - std::fabs(m[10]) * e.z;
    return nearest <= shadowDistance;
}

const char* PointLightVolumeMeshName(float screenRectHeight)
{
    return screenRectHeight > kFineSphereScreenHeight ? "icosphere.fbx" : "icosahedron.fbx";
}

bool LightDrawnAsQuad(int lightType, bool crossesNearPlane, bool crossesFarPlane)
{
    return lightType == kLightDirectional || lightType == kLightArea || (crossesNearPlane && crossesFarPlane);
}

ColorRGBAf EmptyLightBufferColor(bool hdr) { return hdr ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1); }

Vector4f PrePassLightColor(const Light& light, bool linear)
{
    ColorRGBAf color = light.GetColor();
    if (linear)
        color = ColorRGBAf(Qorta::GammaToLinearSpace(color.r), Qorta::GammaToLinearSpace(color.g), Qorta::GammaToLinearSpace(color.b),
                           color.a);
    const float factor = light.GetIntensity() * 2.0f;
    return Vector4f(color.r * factor, color.g * factor, color.b * factor, color.a * factor);
}
