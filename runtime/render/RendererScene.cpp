// RendererScene: entries, deferred changes, pending bounds and the
// became-visible / became-invisible passes. The occlusion part lives in
// RendererSceneOcclusion.cpp.
#include "runtime/render/RendererScene.h"

#include "runtime/core/log/Log.h"
#include "runtime/render/IntermediateRenderers.h"
#include "runtime/render/Renderer.h"

#include <algorithm>

// Keeps entries, bounds and visibility bytes in three parallel arrays under one index, the handle.
// Removing a dynamic entry fills its gap with the last one, so handles change and the moved
// renderer is told its new one. While the deferral counter is above zero, AddRenderer refuses and
// RemoveRenderer only queues. NotifyVisible runs for each camera or shadow pass of a frame;
// NotifyInvisible then closes the frame by ageing the visibility bytes and carrying out the queued
// removals.
RendererScene* RendererSceneDetail::gInstance = nullptr;

void CreateRendererScene()
{
    if (RendererSceneDetail::gInstance == nullptr)
        RendererSceneDetail::gInstance = new RendererScene();
}

void DestroyRendererScene()
{
    delete RendererSceneDetail::gInstance;
    RendererSceneDetail::gInstance = nullptr;
}

RendererScene::RendererScene() : m_Intermediate(new IntermediateRenderers(kMemRenderer)) {}

RendererScene::~RendererScene()
{
    // The one-frame renderers are emptied while their container still exists. ClearOcclusionData
    // frees the query block and removes placeholders, which needs the arrays alive.
    ClearIntermediateRenderers();
    delete m_Intermediate;
    ClearOcclusionData();
}

int RendererScene::AddRenderer(Renderer& renderer)
{
    // Growing the arrays in the middle of a walk could move them in memory, so the caller gets -1
    // and no entry is made.
    if (m_DeferralCounter > 0)
        return -1;
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    return AddEntry(&renderer, renderer.ReadLayer(), bounds);
}

// Appends to all three arrays together, because one handle indexes them all. The renderer is not
// told its handle here; the caller gets it as the result.
int RendererScene::AddEntry(BaseRenderer* renderer, int layer, const AABB& bounds)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    m_Visibility.push_back(0);
    return int(m_Nodes.size()) - 1;
}

void RendererScene::SetRendererHandle(int handle)
{
    // Scene entries hold only Renderers; one-frame renderers live apart.
    if (BaseRenderer* renderer = m_Nodes[size_t(handle)].renderer)
        static_cast<Renderer*>(renderer)->SetSceneHandle(handle);
}

void RendererScene::RemoveRenderer(int handle)
{
    if (handle < 0 || handle >= GetEntryCount())
    {
        LogString(kLogModeError, "Invalid SceneHandle");
        return;
    }
    SceneNode& node = m_Nodes[size_t(handle)];
    if (m_DeferralCounter > 0)
    {
        // A handle may be queued only once: a duplicate would later remove whichever entry had
        // moved into the freed position.
        if (!node.pendingRemoval)
            m_DeferredRemovals.push_back(handle);
        node.pendingRemoval = true;
        return;
    }
    if (handle < m_StaticCount)
    {
        // Static positions never move: the entry stays as a placeholder.
        node.renderer = nullptr;
        node.pendingBounds = false;
        node.pendingRemoval = false;
        m_Visibility[size_t(handle)] = 0;
        return;
    }
    const int last = GetEntryCount() - 1;
    // Removing 2 of six dynamic entries copies entry 5 to position 2 and leaves five. When the
    // entry is itself the last, the pops below are enough.
    if (handle != last)
    {
        m_Nodes[size_t(handle)] = m_Nodes[size_t(last)];
        m_Bounds[size_t(handle)] = m_Bounds[size_t(last)];
        m_Visibility[size_t(handle)] = m_Visibility[size_t(last)];
        // The old position is past the count now and is skipped there.
        if (m_Nodes[size_t(handle)].pendingBounds)
            m_PendingBounds.push_back(handle);
        // Comes after the copy, because EntryMoved reads the pending flag at the new position.
        EntryMoved(last, handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
}

void RendererScene::MarkPendingBounds(int handle)
{
    if (handle < 0 || handle >= GetEntryCount())
        return;
    SceneNode& node = m_Nodes[size_t(handle)];
    if (node.pendingBounds)
        return;
    node.pendingBounds = true;
    m_PendingBounds.push_back(handle);
}

void RendererScene::ApplyPendingBounds()
{
    for (int handle : m_PendingBounds)
    {
        // Removals made since the handle was queued may have shortened the arrays.
        if (handle >= GetEntryCount())
            continue;
        SceneNode& node = m_Nodes[size_t(handle)];
        // A move can leave the same handle in the queue twice. The first visit clears the flag, so
        // the second is skipped.
        if (!node.pendingBounds)
            continue;
        if (node.renderer != nullptr && !node.pendingRemoval)
            node.renderer->GetWorldAABB(m_Bounds[size_t(handle)]);
        node.pendingBounds = false;
    }
    m_PendingBounds.clear();
}

void RendererScene::ApplyDeferredRemovals()
{
    if (m_DeferredRemovals.empty())
        return;
    std::vector<int> removals;
    // Working on a swapped-out list lets RemoveRenderer queue again, if changes are still
    // deferred, without touching the list being walked.
    removals.swap(m_DeferredRemovals);
    // With five dynamic entries and removals 1 and 4, entry 4 is popped first and entry 3 then
    // moves to 1. In ascending order entry 4 would move to 1 and the queued 4 would point past the
    // end.
    std::sort(removals.begin(), removals.end());
    // From the top down: moving the last entry never disturbs a handle still
    // to be removed.
    for (auto it = removals.rbegin(); it != removals.rend(); ++it)
    {
        // With the flag still set, a deferral that is still active would take the handle as
        // already queued and lose the removal.
        if (*it < GetEntryCount())
            m_Nodes[size_t(*it)].pendingRemoval = false;
        RemoveRenderer(*it);
    }
}

// A counter rather than a flag, so deferrals can nest. Each call with true needs a matching call
// with false.
void RendererScene::SetDeferChanges(bool defer) { m_DeferralCounter += defer ? 1 : -1; }

void RendererScene::NotifyVisible(const IndexList& visibleStatic, const IndexList& visibleDynamic)
{
    const int count = GetEntryCount();
    for (int i = 0; i < visibleStatic.size; ++i)
    {
        const int index = visibleStatic.indices[i];
        if (index >= 0 && index < count)
            m_Visibility[size_t(index)] |= kSeenThisFrame;
    }
    for (int i = 0; i < visibleDynamic.size; ++i)
    {
        // Dynamic indices count from the start of their range: with 10 static entries, index 3 is
        // handle 13. The check below also drops negative ones.
        const int index = m_StaticCount + visibleDynamic.indices[i];
        if (index >= m_StaticCount && index < count)
            m_Visibility[size_t(index)] |= kSeenThisFrame;
    }
    SetDeferChanges(true);
    // A byte of exactly 1 is an entry seen now but not last frame. It becomes 5 before the
    // callback, so a second camera finds 5 and does not announce it again; an entry seen last
    // frame reads 3 and is skipped.
    for (int i = 0; i < count; ++i)
    {
        // An entry whose removal waits has announced its leaving already; its
        // renderer may be gone.
        if (m_Visibility[size_t(i)] != kSeenThisFrame || m_Nodes[size_t(i)].pendingRemoval)
            continue;
        m_Visibility[size_t(i)] |= kBecameVisibleSent;
        if (BaseRenderer* renderer = m_Nodes[size_t(i)].renderer)
            renderer->NotifyBecameVisible();
    }
    SetDeferChanges(false);
}

void RendererScene::NotifyInvisible()
{
    SetDeferChanges(true);
    const int count = GetEntryCount();
    for (int i = 0; i < count; ++i)
    {
        uint8_t& visibility = m_Visibility[size_t(i)];
        if (visibility == kSeenLastFrame && !m_Nodes[size_t(i)].pendingRemoval)
        {
            if (BaseRenderer* renderer = m_Nodes[size_t(i)].renderer)
                renderer->NotifyBecameInvisible();
        }
        // Ages the byte: 1, 3 or 5 become 2, the rest 0. If the entry is not seen in the next
        // frame, it still reads 2 there, gets the invisible call and drops to 0.
        visibility = (visibility & kSeenThisFrame) != 0 ? kSeenLastFrame : 0;
    }
    SetDeferChanges(false);
    // Must follow the lowering of the counter, or the removals would only be queued again.
    ApplyDeferredRemovals();
}

void RendererScene::AddIntermediateRenderer(BaseRenderer* renderer, const AABB& bounds)
{
    m_Intermediate->Add(renderer, renderer != nullptr ? renderer->ReadLayer() : 0, bounds);
}

void RendererScene::ClearIntermediateRenderers() { m_Intermediate->Clear(0); }

void RendererScene::SwapEntries(int a, int b)
{
    std::swap(m_Nodes[size_t(a)], m_Nodes[size_t(b)]);
    std::swap(m_Bounds[size_t(a)], m_Bounds[size_t(b)]);
    std::swap(m_Visibility[size_t(a)], m_Visibility[size_t(b)]);
    // Both handles are exchanged in one pass; two separate replacements would turn a into b and
    // then back into a.
    for (int& queued : m_DeferredRemovals)
        queued = queued == a ? b : queued == b ? a : queued;
    if (!m_Nodes[size_t(a)].pendingRemoval)
        SetRendererHandle(a);
    if (!m_Nodes[size_t(b)].pendingRemoval)
        SetRendererHandle(b);
}

void RendererScene::EntryMoved(int from, int to)
{
    // An entry whose removal waits has left its renderer (which may be gone
    // already): only its queued position follows it.
    if (m_Nodes[size_t(to)].pendingRemoval)
        std::replace(m_DeferredRemovals.begin(), m_DeferredRemovals.end(), from, to);
    else
        SetRendererHandle(to);
}
