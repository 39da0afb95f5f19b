// CameraCullOutput: what one camera's culling hands to its render: the five
// visible index lists (static scene, dynamic scene, one-frame renderers and
// two lists that other systems fill), the visible nodes with their renderers'
// transform info, the per-group LOD masks and fades, the set-up and the
// occlusion layer's result. Made empty for a camera's culling, or emptied
// (Reset) when the camera render driver keeps one per camera across frames,
// so that a frame like the last one allocates nothing.
#pragma once

#include "platform/occlusion/OcclusionKit.h"
#include "platform/occlusion/OcclusionQuerySetup.h"
#include "runtime/render/BaseRenderer.h"
#include "runtime/render/RendererScene.h"
#include "runtime/render/SceneCulling.h"
#include "runtime/render/lights/ActiveLights.h"
#include "runtime/render/shadows/ShadowCullData.h"

#include <memory>
#include <vector>

class Shader;

struct CulledNode
{
    TransformInfo info;
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;
};

struct CameraCullOutput
{
    CameraCullOutput();
    ~CameraCullOutput();
    CameraCullOutput(const CameraCullOutput&) = delete;
    CameraCullOutput& operator=(const CameraCullOutput&) = delete;

    // As made, keeping the storage of every list (and of the shadow culling
    // record) for the next culling.
    void Reset();
    // An emptied shadow culling record: the one kept by Reset, else a new one.
    std::unique_ptr<ShadowCullData> TakeShadowCullData();

    // Sizes each visible list to its entry list's count.
    void AllocateVisibleLists();
    // The occlusion layer's camera query over the static visible list, for
    // data with staticCount objects.
    void PrepareOcclusionQuery(int staticCount);

    // Copies of the one-frame lists (the frame's, the camera's) as culling
    // found them: the set-up's lists 2 and 3 point here. Scripts called while
    // the camera culls and renders may queue more draws, which moves the
    // lists' own storage.
    std::vector<SceneNode> oneFrameNodes[2];
    std::vector<AABB> oneFrameBounds[2];
    // The terrains' full-mesh tree renderers of this cull.
    std::vector<SceneNode> treeNodes;
    std::vector<AABB> treeBounds;
    IndexList visible[kSceneCullListCount];
    std::vector<int> visibleStorage[kSceneCullListCount];
    std::vector<CulledNode> nodes;
    SceneCullSetup setup;
    std::vector<uint8_t> lodMasks;
    std::vector<float> lodFades;
    OcclusionVisibility occlusionVisibility;
    bool hasOcclusionData = false;
    Shader* replacementShader = nullptr;
    bool valid = false;
    // The replacement shader's tag (shader tag id), when one was given.
    int replacementTag = 0;
    bool replacementHasTag = false;
    // The lights that can reach what the camera sees; per visible node the
    // indices of those that reach it: node i's run is lightIndices
    // [lightOffsets[i], lightOffsets[i + 1]). lightOffsets stays empty when no
    // per-node lists were built.
    ActiveLights activeLights;
    std::vector<int> lightIndices;
    std::vector<int> lightOffsets;
    // Indices into the active lights of those that cast shadows this frame.
    std::vector<int> shadowCastingLights;
    std::unique_ptr<ShadowCullData> shadowCullInfo;
    std::unique_ptr<ShadowCullData> spareShadowCullInfo;
    // The visible nodes that want OnWillRenderObject, while culling calls them.
    std::vector<const SceneNode*> willRender;
    OcclusionCameraQuery* occlusionQuery = nullptr;
    int renderingPath = 1;
    bool forwardWithoutDualLightmaps = false;
    bool needsPerObjectLights = false;
    bool shadowCullingWanted = false;
};
