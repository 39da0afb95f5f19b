// RendererScene: the static range built from the scene's occlusion data, the
// query over it and the portal states.
#include "runtime/render/RendererScene.h"

#include "runtime/core/log/Log.h"
#include "runtime/render/Renderer.h"

void RendererScene::ScheduleOcclusionRebuild()
{
    ClearOcclusionData();
    m_RebuildPending = true;
}

void RendererScene::ApplyPendingRebuild()
{
    if (!m_RebuildPending)
        return;
    m_RebuildPending = false;
    RebuildOcclusionData();
}

void RendererScene::ClearOcclusionData()
{
    m_OcclusionData = nullptr;
    m_OcclusionQuery = nullptr;
    ::operator delete(m_OcclusionQueryBlock);
    m_OcclusionQueryBlock = nullptr;
    m_PortalStates.clear();
    m_StaticCount = 0;
    for (SceneNode& node : m_Nodes)
        node.occlusionObject = -1;
    // Placeholders are ordinary entries now: remove them, looking again at a
    // position that received a moved entry.
    for (int i = 0; i < GetEntryCount();)
    {
        if (m_Nodes[size_t(i)].renderer == nullptr && !m_Nodes[size_t(i)].pendingRemoval)
            RemoveRenderer(i);
        else
            ++i;
    }
}

void RendererScene::RebuildOcclusionData()
{
    ApplyPendingBounds();
    ClearOcclusionData();
}

void RendererScene::SetPortalOpen(int portalIndex, bool open)
{
    if (m_OcclusionQuery == nullptr)
        return;
    (void)portalIndex;
    (void)open;
}
