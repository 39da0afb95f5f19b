// IntermediateRenderer's property-block copies and the list of one-frame
// renderers.
#include "runtime/render/IntermediateRenderers.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Copies given back by destroyed renderers, their arrays emptied but keeping
// their storage: a steady number of draws with blocks allocates nothing after
// the first frame. Main thread only, like the renderers.
DynamicArray<MaterialPropertyBlock*>* gSparePropertyBlockCopies = nullptr;
// After shut-down a copy given back is freed at once.
bool gSparePropertyBlockCopiesClosed = false;
// Copies held by renderers (taken and not yet given back).
size_t gPropertyBlockCopiesHeld = 0;

// Closing comes before freeing, and happens even when there is no list, so a copy given back later
// by a surviving renderer is deleted at once instead of starting a new list.
void FreeSparePropertyBlockCopies()
{
    gSparePropertyBlockCopiesClosed = true;
    if (gSparePropertyBlockCopies == nullptr)
        return;
    // Only spares are in the list. A copy still held belongs to its renderer and comes back
    // through GiveBackPropertyBlockCopy.
    for (MaterialPropertyBlock* block : *gSparePropertyBlockCopies)
        QORTA_DELETE(block, kMemRenderer);
    QORTA_DELETE(gSparePropertyBlockCopies, kMemRenderer);
    gSparePropertyBlockCopies = nullptr;
}

// Start-up half of the hook: pooling works again after an earlier shut-down, and the first copy
// given back creates the list.
void OpenSparePropertyBlockCopies() { gSparePropertyBlockCopiesClosed = false; }

void* gSparePropertyBlockCopiesHook = AddStartupShutdownHook(&gSparePropertyBlockCopiesHook,
                                                             OpenSparePropertyBlockCopies,
                                                             FreeSparePropertyBlockCopies, 0);

// Both paths yield an empty block, because GiveBackPropertyBlockCopy clears a copy before storing
// it. The held count is left to the caller.
MaterialPropertyBlock* TakePropertyBlockCopy()
{
    if (gSparePropertyBlockCopies == nullptr || gSparePropertyBlockCopies->empty())
        return QORTA_NEW(MaterialPropertyBlock, kMemRenderer)();
    MaterialPropertyBlock* block = gSparePropertyBlockCopies->back();
    gSparePropertyBlockCopies->pop_back();
    return block;
}

void GiveBackPropertyBlockCopy(MaterialPropertyBlock* block)
{
    if (gSparePropertyBlockCopiesClosed)
    {
        QORTA_DELETE(block, kMemRenderer);
        return;
    }
    block->Clear();
    if (gSparePropertyBlockCopies == nullptr)
        gSparePropertyBlockCopies = QORTA_NEW(DynamicArray<MaterialPropertyBlock*>, kMemRenderer)(kMemRenderer);
    gSparePropertyBlockCopies->push_back(block);
}
} // namespace

// Reached when the quick squared-length test cannot settle the matrix. A uniform scale of 2 gives
// kind 1 and a scale value of 0.5; the other kinds carry 1.
IntermediateRendererDetail::ScaleClass IntermediateRendererDetail::ClassifyScaledMatrix(const Matrix4x4f& m)
{
    float scale = 1.0f;
    const int kind = Matrix4x4f::ClassifyScale(m, scale, kScaleEpsilon);
    return {kind, kind == 1 ? 1.0f / scale : 1.0f};
}

// One material serves every index, in line with ReadMaterialCount returning 1.
Qorta::Material* IntermediateRenderer::ReadMaterial(int) const { return m_Material.Resolve(); }

// Afterwards the renderer has either no block or a copy of its own, so the caller may change or
// destroy its block. A copy already held is overwritten in place, and the hash is refreshed on
// both paths.
void IntermediateRenderer::SetPropertyBlockCopy(const MaterialPropertyBlock* block)
{
    if (block == nullptr || block->GetEntries().empty())
    {
        if (m_PropertyBlockCopy != nullptr)
            ReleasePropertyBlockCopy();
        // The pointer must not outlive the release above: the returned copy may go to another
        // renderer or be deleted.
        SetPropertyBlockPointer(nullptr);
    }
    else
    {
        if (m_PropertyBlockCopy == nullptr)
        {
            m_PropertyBlockCopy = TakePropertyBlockCopy();
            // Counted when taken, not when refilled, so a renderer that sets its block repeatedly
            // counts once.
            ++gPropertyBlockCopiesHeld;
        }
        *m_PropertyBlockCopy = *block;
        SetPropertyBlockPointer(m_PropertyBlockCopy);
    }
    UpdatePropertyBlockHash();
}

// Needs a held copy, which the callers test for. Nulling the pointer keeps a later release, such
// as the destructor's after ReleaseOwnedResources, from giving the same block back twice.
void IntermediateRenderer::ReleasePropertyBlockCopy()
{
    GiveBackPropertyBlockCopy(m_PropertyBlockCopy);
    m_PropertyBlockCopy = nullptr;
    --gPropertyBlockCopiesHeld;
}

size_t IntermediateRenderer::PropertyBlockCopiesHeld() { return gPropertyBlockCopiesHeld; }

IntermediateRenderers::~IntermediateRenderers()
{
    // Must run before the arrays are freed, since it reads the nodes and kinds to destroy the
    // renderers.
    Clear(0);
    QORTA_FREE(m_Label, m_Nodes);
    QORTA_FREE(m_Label, m_Bounds);
    QORTA_FREE(m_Label, m_DestroyKinds);
}

void IntermediateRenderers::Grow()
{
    // Capacities run 1, 2, 4, 8. All three new arrays are obtained before an old one is freed, and
    // the count stays as it is.
    const size_t capacity = m_Capacity != 0 ? m_Capacity * 2 : 1;
    auto* nodes = static_cast<SceneNode*>(QORTA_MALLOC(m_Label, capacity * sizeof(SceneNode)));
    auto* bounds = static_cast<AABB*>(QORTA_MALLOC(m_Label, capacity * sizeof(AABB)));
    auto* kinds = static_cast<uint8_t*>(QORTA_MALLOC(m_Label, capacity));
    if (nodes == nullptr || bounds == nullptr || kinds == nullptr)
        std::abort();
    // On the first growth the old arrays are null, and memcpy must not get a null pointer even for
    // zero bytes.
    if (m_Count != 0)
    {
        std::memcpy(nodes, m_Nodes, m_Count * sizeof(SceneNode));
        std::memcpy(bounds, m_Bounds, m_Count * sizeof(AABB));
        std::memcpy(kinds, m_DestroyKinds, m_Count);
    }
    QORTA_FREE(m_Label, m_Nodes);
    QORTA_FREE(m_Label, m_Bounds);
    QORTA_FREE(m_Label, m_DestroyKinds);
    m_Nodes = nodes;
    m_Bounds = bounds;
    m_DestroyKinds = kinds;
    m_Capacity = capacity;
}

void IntermediateRenderers::Add(BaseRenderer* renderer, int layer)
{
    // The slot is raw memory or holds a box from an earlier frame, so it gets a default box first;
    // a null renderer keeps that box.
    AABB* bounds = AppendNode(renderer, layer);
    *bounds = AABB();
    if (renderer != nullptr)
        renderer->GetWorldAABB(*bounds);
}

void IntermediateRenderers::Clear(int firstIndex)
{
    // The sign is tested before the cast, which would turn a negative index into a huge one. With
    // 5 nodes, Clear(2) destroys nodes 2 to 4 and keeps two; Clear(5) does nothing.
    if (firstIndex < 0 || size_t(firstIndex) >= m_Count)
        return;
    SceneNode* first = m_Nodes + firstIndex;
    SceneNode* end = m_Nodes + m_Count;
    // The kinds are offset like the nodes, so kinds[0] belongs to the first node destroyed.
    if (auto destroy = Registered<IntermediateRendererSlots>().DestroyRenderers)
        destroy(first, end, m_DestroyKinds + firstIndex);
    else
        for (SceneNode* node = first; node != end; ++node)
            delete node->renderer;
    // Stale pointers remain past the new count until later additions overwrite them, so nothing
    // may read beyond it.
    m_Count = size_t(firstIndex);
}

void IntermediateRenderer::AssignPropertyBlockToDevice() const
{
    const MaterialPropertyBlock* block = GetPropertyBlock();
    // Without a block the device is left untouched, not reset.
    if (block == nullptr)
        return;
    GfxPropertyBlockView view;
    // The view borrows the block's arrays, with counts in elements rather than bytes. The cast
    // relies on the block's entries having the layout of GfxPropertyBlockEntry.
    view.entries = reinterpret_cast<const GfxPropertyBlockEntry*>(block->GetEntries().data());
    view.entryCount = int(block->GetEntries().size());
    view.values = reinterpret_cast<const float*>(block->GetValues().data());
    view.valueCount = int(block->GetValues().size());
    CurrentGfxDevice().AssignPropertyBlock(view);
}
