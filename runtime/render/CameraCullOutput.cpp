// CameraCullOutput: made empty for each camera's culling; owns the occlusion
// layer's camera query and the visible lists' storage.
#include "runtime/render/CameraCullOutput.h"

#include <algorithm>

CameraCullOutput::CameraCullOutput() = default;

CameraCullOutput::~CameraCullOutput() { OcclusionReleaseCameraQuery(occlusionQuery); }

// The visible lists are views into visibleStorage, so both are dropped together. The storage is
// cleared rather than freed, and AllocateVisibleLists must run again before anything is written
// through the lists.
void CameraCullOutput::Reset()
{
    for (int slot = 0; slot < 2; ++slot)
    {
        oneFrameNodes[slot].clear();
        oneFrameBounds[slot].clear();
    }
    for (int l = 0; l < kSceneCullListCount; ++l)
    {
        visible[l] = IndexList();
        visibleStorage[l].clear();
    }
    nodes.clear();
    setup = SceneCullSetup();
    lodMasks.clear();
    lodFades.clear();
    occlusionVisibility = OcclusionVisibility();
    hasOcclusionData = false;
    replacementShader = nullptr;
    valid = false;
    replacementTag = 0;
    replacementHasTag = false;
    activeLights.Clear();
    lightIndices.clear();
    lightOffsets.clear();
    shadowCastingLights.clear();
    // Moved only when a record is in use, so a Reset without one does not overwrite the spare with
    // null.
    if (shadowCullInfo != nullptr)
        spareShadowCullInfo = std::move(shadowCullInfo);
    willRender.clear();
    OcclusionReleaseCameraQuery(occlusionQuery);
    // Nulled so that the destructor or the next PrepareOcclusionQuery does not hand the released
    // query back a second time.
    occlusionQuery = nullptr;
    renderingPath = 1;
    forwardWithoutDualLightmaps = false;
    needsPerObjectLights = false;
    shadowCullingWanted = false;
}

std::unique_ptr<ShadowCullData> CameraCullOutput::TakeShadowCullData()
{
    if (spareShadowCullInfo == nullptr)
        return std::make_unique<ShadowCullData>();
    *spareShadowCullInfo = ShadowCullData();
    // The move leaves the spare null: a second take before the next Reset makes a new record.
    return std::move(spareShadowCullInfo);
}

void CameraCullOutput::PrepareOcclusionQuery(int staticCount)
{
    // The new query is given the index pointer and capacity of list 0, so AllocateVisibleLists has
    // to come first.
    OcclusionReleaseCameraQuery(occlusionQuery);
    occlusionQuery = OcclusionPrepareCameraQuery(staticCount, visible[0].indices, visible[0].capacity);
}

void CameraCullOutput::AllocateVisibleLists()
{
    for (int l = 0; l < kSceneCullListCount; ++l)
    {
        // A negative count would turn into a huge size_t, hence the floor of 0.
        visibleStorage[l].resize(size_t(std::max(setup.lists[l].count, 0)));
        visible[l] = {visibleStorage[l].data(), 0, int(visibleStorage[l].size())};
    }
}
