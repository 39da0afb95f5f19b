// RendererScene: the static range built from the scene's occlusion data, the
// query over it and the portal states.
#include "runtime/render/RendererScene.h"

#include "platform/occlusion/OcclusionKit.h"
#include "runtime/core/log/Log.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/SceneSettings.h"

#include <new>

namespace
{
OcclusionPortalSlots gPortalSlots{};
}

OcclusionPortalSlots& GetOcclusionPortalSlots() { return gPortalSlots; }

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
    OcclusionDestroyQuery(m_OcclusionQuery);
    m_OcclusionQuery = nullptr;
    ::operator delete(m_OcclusionQueryBlock, std::align_val_t(16));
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
    SceneSettings* settings = SceneSettingsInstance();
    const OcclusionData* data = settings != nullptr ? settings->GetOcclusionData() : nullptr;
    if (data == nullptr)
        return;

    const SceneSettings::RendererArray& objects = settings->GetPVSObjects();
    const int objectCount = OcclusionObjectCount(data);
    for (int i = 0; i < objectCount; ++i)
    {
        // An object whose user index names nothing still gets a placeholder:
        // the static range must hold exactly one entry per object.
        const uint32_t user = OcclusionObjectUserIndex(data, i);
        int handle = -1;
        Renderer* renderer =
            user < objects.size() ? AsRenderer(Object::InstanceIDToObjectNoLock(objects[user].GetInstanceID())) : nullptr;
        // A renderer listed for two objects keeps the first; the second gets a placeholder.
        if (renderer != nullptr && renderer->GetSceneHandle() >= 0 && renderer->GetSceneHandle() < GetEntryCount() &&
            m_Nodes[size_t(renderer->GetSceneHandle())].occlusionObject == -1)
            handle = renderer->GetSceneHandle();
        else
            handle = AddEntry(nullptr, 0, AABB());
        m_Nodes[size_t(handle)].occlusionObject = i;
    }
    // Every entry that stands for an object moves to that object's position.
    for (int p = 0; p < GetEntryCount(); ++p)
    {
        while (m_Nodes[size_t(p)].occlusionObject != -1 && m_Nodes[size_t(p)].occlusionObject != p)
            SwapEntries(p, m_Nodes[size_t(p)].occlusionObject);
    }
    m_OcclusionData = data;
    m_StaticCount = objectCount;

    m_OcclusionQueryBlock = ::operator new(kOcclusionQueryBlockSize, std::align_val_t(16));
    m_OcclusionQuery = OcclusionCreateQuery(m_OcclusionQueryBlock, kOcclusionQueryBlockSize, data);
    const int portalCount = OcclusionPortalCount(data);
    const SceneSettings::PortalArray& portals = settings->GetPVSPortals();
    if (m_OcclusionQuery == nullptr || portalCount == 0 || portals.empty())
        return;
    m_PortalStates.assign(OcclusionPortalBitsSize(data), 0);
    OcclusionBindPortalBits(m_OcclusionQuery, m_PortalStates.data());
    for (int i = 0; i < portalCount; ++i)
    {
        const int64_t index = int64_t(OcclusionPortalUserIndex(data, i)) - int64_t(objects.size());
        if (index < 0 || index >= int64_t(portals.size()))
            continue;
        Object* portal = Object::InstanceIDToObjectNoLock(portals[size_t(index)].GetInstanceID());
        if (portal == nullptr || gPortalSlots.BindPortal == nullptr)
            continue;
        bool open = false;
        if (gPortalSlots.BindPortal(*portal, i, open) && open)
            m_PortalStates[size_t(i) / 8] |= uint8_t(1u << (i % 8));
    }
}

void RendererScene::SetPortalOpen(int portalIndex, bool open)
{
    if (m_OcclusionQuery == nullptr)
        return;
    if (portalIndex < 0 || portalIndex >= OcclusionPortalCount(m_OcclusionData))
    {
        LogString(kLogModeError, "Invalid portal index");
        return;
    }
    // No portal states when the settings list no portals: nothing to set.
    if (size_t(portalIndex) / 8 >= m_PortalStates.size())
        return;
    const uint8_t bit = uint8_t(1u << (portalIndex % 8));
    if (open)
        m_PortalStates[size_t(portalIndex) / 8] |= bit;
    else
        m_PortalStates[size_t(portalIndex) / 8] &= uint8_t(~bit);
}
