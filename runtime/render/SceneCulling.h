// Scene node culling: the per-entry filter (layer mask, pending removal, LOD
// visibility, per-layer distances) and the frustum-only cull of the five
// entry lists into index lists the caller sized. Nothing is allocated.
#pragma once

#include "runtime/render/CullingGeometry.h"
#include "runtime/render/RendererScene.h"

#include <cstdint>

struct OcclusionData;
struct OcclusionQuery;
struct OcclusionVisibility;

enum LayerCullMode
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

struct SceneEntryList
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    int count = 0;
};

enum
{
    kSceneCullMaxPlanes = 10,
    kSceneCullListCount = 5,
};

// What culling reads of a camera (or of a light's shadow view).
struct SceneCullSetup
{
    Vector3f position;
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;
    int viewportHeight = 0;
    Plane planes[kSceneCullMaxPlanes];
    int planeCount = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float layerCullDistances[32] = {};
    int layerCullMode = kLayerCullNone;
    bool orthographic = false;
    Matrix4x4f worldToClip;
    Vector3f eyePosition;
    // 0 static (known to the occlusion data), 1 dynamic, 2-4 other renderers.
    SceneEntryList lists[kSceneCullListCount];
    const uint8_t* lodMasks = nullptr;
    bool useOcclusionCulling = false;
    bool useShadowOcclusionCulling = false;
    OcclusionQuery* occlusionQuery = nullptr;
    uint32_t occlusionSettings = 0;
    uint32_t occlusionQueryFlags = 0;
    // The shadow-caster cull through the occlusion data: the data, the
    // camera's five visible lists and its query result of this frame, and the
    // direction towards the (directional) light.
    const OcclusionData* occlusionData = nullptr;
    const IndexList* cameraVisible = nullptr;
    const OcclusionVisibility* cameraVisibility = nullptr;
    Vector3f lightDirection;
};

bool IsSceneNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullSetup& setup);
void FilterVisibleNodes(IndexList& list, const SceneNode* nodes, const AABB* bounds, const SceneCullSetup& setup);
// output holds five lists, each with room for its entry list's count.
void CullSceneFrustum(const SceneCullSetup& setup, IndexList* output);
// The static list through the occlusion query (into output[0]), the others by
// the query's box test; an unusable query clears both occlusion flags and
// falls back to the frustum cull. visibility receives the query's result.
void CullSceneOcclusion(SceneCullSetup& setup, IndexList* output, OcclusionVisibility& visibility);
// Shadow casters of a directional light through the occlusion layer's
// caster culler: the static list from the data's objects, the other lists
// from their boxes, each kept when it may throw a shadow into what the
// camera's query reached (or the camera saw it). Without a usable camera
// query or culler it is the frustum cull. Allocates the culler's work area
// and, past 124 blocks of 16 bytes, the scratch of dynamic indices.
void CullShadowCastersOcclusion(const SceneCullSetup& setup, IndexList* output);
