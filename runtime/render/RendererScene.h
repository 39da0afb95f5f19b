// RendererScene: the register of everything a camera can see. Parallel arrays
// of entries, world bounds and visibility bytes that culling walks directly;
// the static range (the occlusion data's objects, in its order) comes first,
// the dynamic entries follow. Changes asked for while the arrays are walked
// from script callbacks are deferred: additions refused, removals queued.
#pragma once

#include "runtime/core/math/AABB.h"

#include <cstdint>
#include <vector>

class BaseRenderer;
class IntermediateRenderers;
class Renderer;
struct OcclusionData;
struct OcclusionQuery;

struct SceneNode
{
    BaseRenderer* renderer = nullptr; // none for a static placeholder
    int layer = 0;
    int occlusionObject = -1;
    int lodGroup = 0;
    uint32_t lodMask = 0;
    bool wantsWillRenderObject = false;
    bool pendingBounds = false;
    bool pendingRemoval = false;
};

// Visibility byte bits.
enum : uint8_t
{
    kSeenThisFrame = 1,
    kSeenLastFrame = 2,
    kBecameVisibleSent = 4,
};

// A list of entry indices with the room it was made with.
struct IndexList
{
    int* indices = nullptr;
    int size = 0;
    int capacity = 0;
};

class RendererScene
{
public:
    static constexpr int kOcclusionQueryBlockSize = 102400;

    RendererScene();
    ~RendererScene();

    // --- entries
    int AddRenderer(Renderer& renderer);
    int AddEntry(BaseRenderer* renderer, int layer, const AABB& bounds);
    void RemoveRenderer(int handle);
    void ApplyPendingBounds();
    void ApplyDeferredRemovals();
    void SetDeferChanges(bool defer);
    bool IsDeferringChanges() const { return m_DeferralCounter > 0; }
    // Queues the entry's bounds for a refresh before culling (once).
    void MarkPendingBounds(int handle);

    // --- culling's view
    int GetEntryCount() const { return int(m_Nodes.size()); }
    int GetStaticCount() const { return m_StaticCount; }
    int GetDynamicCount() const { return GetEntryCount() - m_StaticCount; }
    SceneNode* GetEntries() { return m_Nodes.data(); }
    SceneNode* GetDynamicEntries() { return m_Nodes.data() + m_StaticCount; }
    AABB* GetBounds() { return m_Bounds.data(); }
    AABB* GetDynamicBounds() { return m_Bounds.data() + m_StaticCount; }
    SceneNode& EntryAt(int handle) { return m_Nodes[size_t(handle)]; }
    const AABB& BoundsAt(int handle) const { return m_Bounds[size_t(handle)]; }
    uint8_t VisibilityAt(int handle) const { return m_Visibility[size_t(handle)]; }
    const std::vector<int>& PendingBoundsList() const { return m_PendingBounds; }
    const std::vector<int>& DeferredRemovalList() const { return m_DeferredRemovals; }

    // --- visibility
    // The visible static indices and dynamic indices (counted from the start
    // of the dynamic range) of one camera or shadow pass.
    void NotifyVisible(const IndexList& visibleStatic, const IndexList& visibleDynamic);
    void NotifyInvisible();

    // --- one-frame renderers drawn by every camera of the frame (owned;
    // destroyed once the frame was presented)
    IntermediateRenderers& GetIntermediateRenderers() { return *m_Intermediate; }
    void AddIntermediateRenderer(BaseRenderer* renderer, const AABB& bounds);
    void ClearIntermediateRenderers();

    // --- occlusion data
    void ScheduleOcclusionRebuild();
    void ApplyPendingRebuild();
    bool IsRebuildPending() const { return m_RebuildPending; }
    void RebuildOcclusionData();
    void ClearOcclusionData();
    void SetPortalOpen(int portalIndex, bool open);
    const OcclusionData* GetOcclusionData() const { return m_OcclusionData; }
    OcclusionQuery* GetOcclusionQuery() { return m_OcclusionQuery; }
    const uint8_t* GetPortalStates() const { return m_PortalStates.empty() ? nullptr : m_PortalStates.data(); }

private:
    void SwapEntries(int a, int b);
    // The entry at `from` now sits at `to`.
    void EntryMoved(int from, int to);
    void SetRendererHandle(int handle);

    IntermediateRenderers* m_Intermediate;
    std::vector<int> m_DeferredRemovals;
    std::vector<SceneNode> m_Nodes;
    std::vector<AABB> m_Bounds;
    std::vector<uint8_t> m_Visibility;
    std::vector<int> m_PendingBounds;
    OcclusionQuery* m_OcclusionQuery = nullptr;
    void* m_OcclusionQueryBlock = nullptr;
    std::vector<uint8_t> m_PortalStates;
    const OcclusionData* m_OcclusionData = nullptr;
    int m_StaticCount = 0;
    int m_DeferralCounter = 0;
    bool m_RebuildPending = false;
};

// The portal components (built elsewhere) bind to the data's portals at a
// rebuild: the slot stores the index in the portal and reports whether it is
// open; false when the object is no portal. Empty: every portal stays closed.
class Object;
struct OcclusionPortalSlots
{
    bool (*BindPortal)(Object& portal, int portalIndex, bool& open);
};
OcclusionPortalSlots& GetOcclusionPortalSlots();

void CreateRendererScene();
void DestroyRendererScene();
namespace RendererSceneDetail
{
extern RendererScene* gInstance;
}
// Null before creation and after destruction. Inline: every one-frame draw
// scheduled for all cameras asks for it.
inline RendererScene* RendererSceneInstance() { return RendererSceneDetail::gInstance; }
