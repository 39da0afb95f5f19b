// The element rebuild of a canvas: renderers linked in hierarchy order, masks
// closed around what lies inside them, one placeholder per nested canvas with
// contents, and the absolute depths of the whole drawing tree.
#include "runtime/gui/canvas/Canvas.h"

#include "runtime/gui/canvas/CanvasRenderer.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/RectTransform.h"
#include "runtime/scripting/ComponentSearches.h"

#include <algorithm>
#include <vector>

namespace UI
{
// Turns the renderers below a canvas into its flat element list, then numbers the whole drawing
// tree. While needsRebuild is set, RebuildElements attaches the renderers in turn, keeps open
// masks on a stack and has FillPlaceholderElement hold a position for a direct nested canvas once
// a renderer is met under it. NestedCanvasLess then sorts the nested canvases by the indices that
// walk handed out, and NumberTree counts through the sorted list, so these steps must keep their
// order.
void Canvas::RebuildElements()
{
    if (!m_BatchData.needsRebuild)
        return;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    // Working lists kept from one rebuild to the next.
    static std::vector<Qorta::Component*> renderers;
    static std::vector<CanvasRenderer*> masks;
    renderers.clear();
    masks.clear();
    if (gameObject != nullptr)
        CollectComponentsOfExactClassInChildren(*gameObject, CanvasRenderer::kClassID, renderers);
    m_BatchData.ResetForRebuild();
    // An index of -1 means no placeholder yet; the walk below tests it so that a nested canvas
    // with many renderers gets a single one.
    for (Canvas* nested : m_NestedCanvases)
        nested->m_OrderIndex = -1.0f;

    int placeholders = 0;
    for (Qorta::Component* component : renderers)
    {
        CanvasRenderer* r = static_cast<CanvasRenderer*>(component);
        Qorta::GameObject* owner = r->GetGameObjectPtr();
        Transform* rTransform = owner != nullptr ? owner->FindTransformComponent() : nullptr;
        // Masks the walk has left are closed innermost first, before r is attached. For a mask A
        // with child B, followed by A's sibling C, the elements become A, B, unmask A, C. A
        // renderer on the mask's own transform does not count as inside it.
        while (!masks.empty())
        {
            CanvasRenderer* m = masks.back();
            if (m == r)
                break;
            Transform* mTransform = m->GetGameObject().FindTransformComponent();
            if (rTransform != nullptr && mTransform != nullptr && rTransform != mTransform &&
                rTransform->IsDescendantOrSelfOf(mTransform))
                break;
            masks.pop_back();
            m->AttachToCanvas(*this, kElementUnmask);
        }
        int kind = kElementNormal;
        if (r->IsMask())
        {
            masks.push_back(r);
            kind = kElementMask;
        }
        Canvas* c = r->AttachToCanvas(*this, kind);
        if (c == nullptr || c == this)
            continue;
        // The renderer may lie several canvases deep; the climb stops at the direct child of this
        // canvas, which stands for all that is below it.
        while (c->m_ParentCanvas != nullptr && c->m_ParentCanvas != this)
            c = c->m_ParentCanvas;
        if (c->m_ParentCanvas != this || c->m_OrderIndex != -1.0f)
            continue;
        m_BatchData.elements.emplace_back();
        FillPlaceholderElement(*c, m_BatchData.elements.back());
        c->m_OrderIndex = (float)placeholders++;
    }
    while (!masks.empty())
    {
        CanvasRenderer* m = masks.back();
        masks.pop_back();
        m->AttachToCanvas(*this, kElementUnmask);
    }
    std::sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), NestedCanvasLess);
    AssignAbsoluteDepths();
    m_BatchData.needsBatching = true;
    m_BatchData.needsRebuild = false;
}

void Canvas::FillPlaceholderElement(Canvas& nested, CanvasElement& element)
{
    element = CanvasElement();
    Matrix4x4f world;
    if (Transform* transform = nested.GetTransformPtr())
        transform->LocalToWorldMatrix(world);
    nested.RecomputeRootMatrix();
    element.matrix = nested.m_BatchData.rootMatrix;
    element.matrix *= world;
    Rectf r;
    if (RectTransform* rect = nested.GetRectTransform())
        r = rect->GetRect();
    // Width and height may be negative, so the corners are ordered: x = 10 with width -4 spans 6
    // to 10.
    element.localMin = Vector3f(std::min(r.x, r.x + r.width), std::min(r.y, r.y + r.height), 0.0f);
    element.localMax = Vector3f(std::max(r.x, r.x + r.width), std::max(r.y, r.y + r.height), 0.0f);
    element.rect = RectInRootSpace(element.localMin, element.localMax, element.matrix);
    element.placeholder = 1;
    element.vertexCount = 0;
}

bool NestedCanvasLess(const Canvas* a, const Canvas* b)
{
    if (a->GetRenderMode() != kRenderModeOverlay && a->GetSortingLayerValue() != b->GetSortingLayerValue())
        return a->GetSortingLayerValue() < b->GetSortingLayerValue();
    if (a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    // Without an index a canvas goes last: 3 before -1 is true, -1 before 3 is false, and two of
    // -1 count as equal.
    const float x = a->GetOrderIndex(), y = b->GetOrderIndex();
    if (x == -1.0f || y == -1.0f)
        return x != -1.0f && y == -1.0f;
    return x < y;
}

// p follows element positions, k the sorted nested canvases. A slot whose elementIndex lies beyond
// p has placeholders before it, and each one passed numbers a nested canvas whole. With slots at 0
// and 2 and a nested canvas of two slots between them, the outer slots get 0 and 3, the nested
// ones 1 and 2.
void Canvas::NumberTree(int& counter)
{
    int p = 0;
    size_t k = 0;
    for (ElementSlot* slot : m_BatchData.slots)
    {
        if (slot != nullptr)
        {
            while (p < slot->elementIndex && k < m_NestedCanvases.size())
            {
                m_NestedCanvases[k++]->NumberTree(counter);
                ++p;
            }
            slot->absoluteDepth = counter++;
        }
        ++p;
    }
    for (; k < m_NestedCanvases.size(); ++k)
        m_NestedCanvases[k]->NumberTree(counter);
}

void Canvas::AssignAbsoluteDepths()
{
    // Numbering restarts at the nearest canvas that overrides sorting, or at the root, so
    // rebuilding a nested canvas renumbers its ancestors' slots too.
    Canvas* top = this;
    while (top->m_ParentCanvas != nullptr && !top->m_OverrideSorting)
        top = top->m_ParentCanvas;
    int counter = 0;
    top->NumberTree(counter);
}
} // namespace UI
