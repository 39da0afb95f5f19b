// CameraCullOutput: made empty for each camera's culling; owns the occlusion
// layer's camera query and the visible lists' storage.
#include "runtime/render/CameraCullOutput.h"

#include <algorithm>

CameraCullOutput::CameraCullOutput() = default;

CameraCullOutput::~CameraCullOutput() { OcclusionReleaseCameraQuery(occlusionQuery); }

void CameraCullOutput::PrepareOcclusionQuery(int staticCount)
{
    OcclusionReleaseCameraQuery(occlusionQuery);
    occlusionQuery = OcclusionPrepareCameraQuery(staticCount, visible[0].indices, visible[0].capacity);
}

void CameraCullOutput::AllocateVisibleLists()
{
    for (int l = 0; l < kSceneCullListCount; ++l)
    {
        visibleStorage[l].resize(size_t(std::max(setup.lists[l].count, 0)));
        visible[l] = {visibleStorage[l].data(), 0, int(visibleStorage[l].size())};
    }
}
