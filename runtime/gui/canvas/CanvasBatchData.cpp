// Slots and element lists of a canvas's batch data.
#include "runtime/gui/canvas/CanvasBatchData.h"

#include "runtime/core/math/AABB.h"

namespace UI
{
void ElementSlot::Release()
{
    // Held in a local because Reset clears owner, and the flags are set after it.
    CanvasBatchData* data = owner;
    if (data == nullptr)
        return;
    // The entry is nulled, not erased, so the slotIndex of later slots still matches their places;
    // ResetForRebuild skips such nulls.
    if (slotIndex >= 0 && slotIndex < (int)data->slots.size())
        data->slots[(size_t)slotIndex] = nullptr;
    Reset();
    data->needsBatching = true;
    data->needsRebuild = true;
}

void CanvasBatchData::RegisterElementSlot(ElementSlot& slot)
{
    slot.owner = this;
    // Both indices are read before the lists grow, so they name the entries about to be appended.
    // Growing elements may move it, which invalidates pointers into it.
    slot.elementIndex = (int)elements.size();
    slot.slotIndex = (int)slots.size();
    slot.absoluteDepth = -1;
    elements.emplace_back();
    slots.push_back(&slot);
    needsBatching = true;
    needsRebuild = true;
}

void CanvasBatchData::ResetForRebuild()
{
    for (ElementSlot* slot : slots)
        if (slot != nullptr && slot->owner == this)
            slot->Reset();
    slots.clear();
    elements.clear();
}

void CanvasBatchData::Release()
{
    ResetForRebuild();
    // clear keeps a vector's capacity; swapping with an empty temporary gives the storage to the
    // temporary, which frees it.
    std::vector<ElementSlot*>().swap(slots);
    std::vector<CanvasElement>().swap(elements);
}

Rectf RectInRootSpace(const Vector3f& localMin, const Vector3f& localMax, const Matrix4x4f& matrix)
{
    const AABB local((localMin + localMax) * 0.5f, (localMax - localMin) * 0.5f);
    AABB root;
    TransformAABBByCorners(local, matrix, root);
    Rectf rect;
    rect.x = root.m_Center.x - root.m_Extent.x;
    rect.y = root.m_Center.y - root.m_Extent.y;
    rect.width = (root.m_Center.x + root.m_Extent.x) - rect.x;
    rect.height = (root.m_Center.y + root.m_Extent.y) - rect.y;
    return rect;
}
} // namespace UI
