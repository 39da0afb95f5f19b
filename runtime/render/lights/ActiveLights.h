// The lights that can affect what one camera sees, found once per camera and
// frame: directional lights (the main one first), on-screen spot and point
// lights with their screen rectangles, then off-screen spot and point lights
// with a fade weight. Per renderer, the indices of those that reach it.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/render/CullingGeometry.h"

#include <vector>

class Light;
struct ShadowCullData;
struct OcclusionVisibility;

struct ActiveLight
{
    Light* light = nullptr;
    void* shadowEntry = nullptr; // filled by the camera's culling step
    bool castsShadows = false;
    bool onScreen = false;
    int lightmapping = 0; // effective lightmapping
    uint32_t cullingMask = 0;
    bool crossesNearPlane = false;
    bool crossesFarPlane = false;
    AABB bounds;
    Rectf screenRect{0, 0, 0, 0}; // normalised viewport coordinates
    bool hasCookie = false;
    int renderMode = 0;
    int type = 0;
    bool offScreen = false;
    float fade = 1.0f;
};

// Six consecutive groups: directional (the main light first when flagged),
// on-screen spot, on-screen point, off-screen spot, off-screen point.
struct ActiveLights
{
    std::vector<ActiveLight> lights;
    bool hasMainLight = false;
    int directionalCount = 0;
    int spotCount = 0;
    int pointCount = 0;
    int offScreenSpotCount = 0;
    int offScreenPointCount = 0;
    // Set when a light of the list was destroyed during the frame (its entry
    // keeps a null light): only then need light sets look for such entries.
    bool lightDestroyed = false;

    int OnScreenEnd() const { return directionalCount + spotCount + pointCount; }
    // Empty, keeping the list's storage.
    void Clear();
};

// Whether the light gets a shadow map this frame: it may cast into this view
// (always so for a directional light) and its shadow type is not "none".
bool ActiveLightRendersShadows(const ActiveLight& active);

// What the camera's culling hands over besides its ShadowCullData.
struct ActiveLightsCullParameters
{
    const Plane* planes = nullptr;
    int planeCount = 0;
    bool useOcclusionCulling = false;
    const OcclusionVisibility* occlusion = nullptr;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
};

void FindActiveLights(const ActiveLightsCullParameters& parameters, const ShadowCullData& data, ActiveLights& out);

// What a renderer contributes to its light culling.
struct LightCullRenderer
{
    AABB worldBounds;
    AABB localBounds;
    Matrix4x4f localToWorld;
    float inverseScale = 1.0f;
    int rendererKind = 1;
    uint32_t layerMask = 1;
    bool bakedLit = false;
};

// Appends the indices of the lights that reach the renderer, group by group.
void CullActiveLightsForRenderer(const ActiveLights& lights, const LightCullRenderer& renderer, bool dualLightmaps,
                                 std::vector<int>& out);

// The spot or point light's volume, clipped in front of the near plane and
// projected: false when nothing is left.
bool CalculateLightScreenRect(const ShadowCullData& data, const Light& light, const Matrix4x4f& lightToWorld,
                              Rectf& out);
// The apex and the four far corners of a spot cone's pyramid.
void PyramidCornersFromMatrix(float range, float cotangent, const Matrix4x4f& lightToWorld, Vector3f corners[5]);
