// The forward loop: per-pixel lighting for one list of render objects. Each
// object gets its light set, one entry per pass it draws ("FORWARDBASE" once,
// "FORWARDADD" once per extra pixel light, vertex-lit passes when the shader
// has no forward subshader); the entries are sorted, and consecutive draws
// with equal state share one set-up and one batch.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/render/loops/BatchDrawState.h"
#include "runtime/render/loops/RenderObjectLists.h"

#include <cstdint>

class BaseRenderer;
class Camera;
class Light;
class RenderTexture;
class Shader;
struct ActiveLight;
struct ActiveLights;
struct ForwardLightsBlock;
struct RenderLoopState;
struct ShadowCascadeInfo;
struct AABB;
namespace Qorta
{
class Material;
}

// The one quality option a pass can require.
constexpr uint32_t kPassOptionSoftVegetation = 1;

struct ForwardObjectEntry
{
    float scale;
    float lodFade;
    uint32_t lightSetOffset;
    int32_t subShaderIndex;
};

// What decides whether a draw continues the previous batch.
struct ForwardDrawState : BatchDrawState
{
    int lightMode = 10;
    const ForwardLightsBlock* lightSet = nullptr;
    int inShadowRange = -1;
};

bool ForwardDrawStateEquals(const ForwardDrawState& a, const ForwardDrawState& b);
bool ForwardPassFilter(uint32_t qualityOptions, uint32_t requiredOptions, int lightMode, bool lightmapped,
                       bool rgbmLightmaps, bool vertexLitFallback, bool hasPixelLights);

// activeLights: the cull output's (a light that a caster's script destroyed
// during a shadow map is left there with a null light); leftoverMode: the
// records are what the deferred pre-pass left; prePassShadowTexture: the main
// light's screen-space shadows the pre-pass made (or null). False when such a
// script destroyed the camera: the loop stopped without touching the state.
bool RenderForwardObjects(RenderLoopState& state, const RenderObjectList& records, bool opaque, bool leftoverMode,
                          RenderTexture* prePassShadowTexture, ActiveLights& activeLights, bool linear,
                          bool clearFirst);

// Publishes one shadow map to shaders: "_World2Shadow", "_ShadowMapTexture",
// the fade values ("_LightShadowData" without its distance fade when
// noShadowFadeInZW), a point light's "_LightPositionRange" and the four
// half-texel sampling offsets.
void SetShadowMapParams(Camera& camera, const Light& light, RenderTexture& shadowTexture,
                        const Matrix4x4f& shadowMatrix, bool noShadowFadeInZW);

// Shadow maps come from the shadow machinery through these slots. Empty: a
// shadow-casting light draws unshadowed.
struct ShadowMapSlots
{
    // The light's shadow map for the receivers inside the bounds, with its
    // world-to-shadow matrices (four cascades); null for none.
    RenderTexture* (*RenderShadowMap)(ShadowCascadeInfo& cullInfo, const ActiveLight& light, const AABB& receiverBounds,
                                      bool excludeLightmapped, Matrix4x4f shadowMatrices[4]);
    // The cascade built-ins ("_LightSplitsNear" ...) of the last rendered map.
    void (*SetCascadeShadowParams)(const ShadowCascadeInfo& cullInfo, const Matrix4x4f shadowMatrices[4]);
    // Blurs a screen-space shadow texture; returns the texture to use.
    RenderTexture* (*BlurScreenSpaceShadows)(RenderTexture* shadows, float farPlane, float blurWidth,
                                             float blurFade);
};
ShadowMapSlots& GetShadowMapSlots();
