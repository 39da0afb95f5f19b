// CanvasRenderer: its setters, the dirty flags they raise, the push of those
// flags into the canvas's elements, and the stencil copies of a mask.
#include "runtime/gui/canvas/CanvasRenderer.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/AABB.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/Texture.h"
#include "runtime/gui/canvas/Canvas.h"
#include "runtime/gui/canvas/CanvasGroup.h"
#include "runtime/gui/canvas/CanvasManager.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/scripting/ComponentSearches.h"
#include "runtime/shaders/Material.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace UI
{
namespace
{
// Holds what one graphic draws with and copies it into canvas elements when its canvas is synced.
// Setters store the new value and raise dirty flags; Queue enters the renderer in the manager's
// list for its canvas, and SyncElements later writes just the flagged fields. A mask owns two
// elements, one opening and one closing it, each with its own stencil copy of the material.
// Changes that alter the element list itself, such as a new parent or a mask switched on, set
// needsRebuild on the canvas instead, and the rebuild comes back through AttachToCanvas.
const char* const kVerticesNotWholeQuads = "A canvas element was given %d vertices, which are no whole quads of four; its last %d are not drawn.";
constexpr int kStencilCopyHideFlags = 13;
// A graphic under n masks carries the stencil value 2^n - 1, one bit a
// level. A mask's own level is therefore the count of that value's low set
// bits, and it adds the next bit: 2^level. Reading the value itself as the
// level would agree only for 0 and 1, and a third nested mask would write a
// value its children never match. The UI shaders keep eight stencil bits: a
// level past them reuses the last bit, and a value of 0 or less is level 0.
constexpr int kLargestStencilShift = 7;

// The test is written as a negation so that NaN also gives 0. Fractions are cut off, 3.7 giving 3,
// and larger values stop at 255, the most eight bits hold.
int StencilValueOf(Qorta::Material& material)
{
    const float value = material.GetFloat(FastPropertyName("_Stencil"));
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255 : (int)value;
}

// Counts set bits from the lowest up to the first clear one: 3 gives 2, 4 gives 0 because its
// lowest bit is clear, and 255 stops at 7.
int StencilShiftOf(int value)
{
    int level = 0;
    while (level < kLargestStencilShift && (value & (1 << level)) != 0)
        ++level;
    return level;
}
} // namespace

CanvasRenderer::CanvasRenderer(MemoryLabel label, int creationMode)
    : Qorta::Component(label, creationMode), m_Color(1.0f, 1.0f, 1.0f, 1.0f), m_Vertices(nullptr), m_VertexCount(0),
      m_MaterialID(0), m_MaskMaterialID(0), m_UnmaskMaterialID(0), m_TextureID(0), m_DirtyFlags(0), m_IsMask(false),
      m_Canvas(nullptr), m_CanvasID(0), m_QueuedIn(nullptr)
{
}

Canvas* CanvasRenderer::GetCanvas() const
{
    // The stored pointer may outlive its canvas, so it is only compared with what the ID finds,
    // not dereferenced. Code that needs a live canvas should come through here rather than read
    // m_Canvas.
    return m_Canvas != nullptr && Object::InstanceIDToObjectNoLock(m_CanvasID) == m_Canvas ? m_Canvas : nullptr;
}

void CanvasRenderer::SetCanvas(Canvas* canvas)
{
    // Pointer and ID must change together, or GetCanvas would answer null for a living canvas.
    m_Canvas = canvas;
    m_CanvasID = canvas != nullptr ? canvas->GetInstanceID() : 0;
}

CanvasRenderer::~CanvasRenderer()
{
    // Order matters here: Clear marks the renderer dirty and, for a mask, may make new stencil
    // copies. Leaving the manager's queue and releasing the copies therefore come after it; a
    // pointer left queued would be synced once this object is gone.
    m_MainSlot.Release();
    m_UnmaskSlot.Release();
    Clear();
    if (CanvasManager* manager = CanvasManagerInstance())
        manager->ForgetDirtyRenderer(m_QueuedIn, this);
    ReleaseStencilMaterials();
    FreeVertices();
}

void CanvasRenderer::Queue()
{
    // Queued already in the canvas it names, which therefore lives: a canvas
    // going away or leaving its lists empties its queue first.
    if (m_QueuedIn != nullptr && m_QueuedIn == m_Canvas)
        return;
    // GetCanvas gives null for a canvas that is gone, and MarkRendererDirty ignores null, so
    // nothing is queued then.
    if (CanvasManager* manager = CanvasManagerInstance())
        manager->MarkRendererDirty(GetCanvas(), this);
}

void CanvasRenderer::FreeVertices()
{
    if (m_Vertices != nullptr)
        QORTA_FREE(Object::MemoryLabelOf(this), m_Vertices);
    // The count goes to 0 with the array, because SetVertices compares counts to decide whether it
    // must allocate.
    m_Vertices = nullptr;
    m_VertexCount = 0;
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    if (color.r != m_Color.r || color.g != m_Color.g || color.b != m_Color.b || color.a != m_Color.a)
        m_Color = color;
    // Raised even when the colour is unchanged; the comparison above only spares the copy.
    MarkDirty(kDirtyColor);
}

void CanvasRenderer::SetVertices(const UIVertex* vertices, int count)
{
    count = std::max(count, 0);
    // Batching indexes every four vertices as one quad: a remainder would
    // shift the quads of every later element in the batch, so only the
    // element's whole quads reach it.
    if (count % 4 != 0)
        LogStringFormat(kLogModeWarning, GetInstanceID(), kVerticesNotWholeQuads, count, count % 4);
    // An equal count reuses the array, so a graphic that only moves its vertices allocates
    // nothing. On a new count the old array is freed before the copy below, so the source must not
    // point into it. A count of 0 leaves the array null.
    if (count != m_VertexCount)
    {
        FreeVertices();
        if (count > 0)
            m_Vertices = static_cast<UIVertex*>(QORTA_MALLOC_ALIGNED(Object::MemoryLabelOf(this), (size_t)count * sizeof(UIVertex), 16));
        m_VertexCount = count;
    }
    if (m_Vertices != nullptr && vertices != nullptr)
        std::memcpy(m_Vertices, vertices, (size_t)count * sizeof(UIVertex));
    MarkDirty(kDirtyVertices | kDirtyLocalBounds | kDirtyRect);
}

void CanvasRenderer::SetMaterial(Qorta::Material* material, Texture* texture)
{
    const int materialID = material != nullptr ? material->GetInstanceID() : 0;
    const int textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    bool changed = false;
    if (materialID != m_MaterialID)
    {
        // The stencil copies are made from the material, so the new ID is stored first, the old
        // copies go, and a mask gets fresh ones. A change of texture alone keeps them. Only IDs
        // are compared: passing the same material again does not remake the copies.
        m_MaterialID = materialID;
        ReleaseStencilMaterials();
        if (m_IsMask)
            CreateStencilMaterials();
        changed = true;
    }
    if (textureID != m_TextureID)
    {
        m_TextureID = textureID;
        changed = true;
    }
    if (changed)
        MarkDirty(kDirtyMaterial);
}

Qorta::Material* CanvasRenderer::GetMaterial() const
{
    return PPtr<Qorta::Material>(m_MaterialID).Resolve();
}

void CanvasRenderer::SetIsMask(bool isMask)
{
    if (isMask == m_IsMask)
        return;
    m_IsMask = isMask;
    if (isMask)
        CreateStencilMaterials();
    else
        ReleaseStencilMaterials();
    // A mask needs a closing element that a plain graphic lacks, so the element list must be
    // rebuilt. Reporting a sibling change sets needsRebuild on the canvas that holds the main
    // element, if there is one.
    OnTransformChanged(Transform::kSiblingOrderChanged);
    MarkDirty(kDirtyMaterial);
}

void CanvasRenderer::Clear()
{
    FreeVertices();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // The mask state survives a clear; only the material and the copies made from it are dropped.
    if (m_MaterialID != 0)
    {
        m_MaterialID = 0;
        ReleaseStencilMaterials();
        if (m_IsMask)
            CreateStencilMaterials();
    }
    m_TextureID = 0;
    MarkDirty(kDirtyCleared);
}

// Expects both copy IDs to be 0: the callers release old copies first, and a renderer that is not
// a mask holds none. IDs still set would be overwritten and their materials never destroyed by
// this renderer.
void CanvasRenderer::CreateStencilMaterials()
{
    Qorta::Material* material = GetMaterial();
    if (material == nullptr)
        return;
    const FastPropertyName stencil("_Stencil"), stencilOp("_StencilOp"), readMask("_StencilReadMask"),
        writeMask("_StencilWriteMask"), colorMask("_ColorMask");
    const bool hasStencil = material->HasProperty(stencil);
    // For a mask under two others the material carries 3, so s = 2, bit = 4 and combined = 7. The
    // opening copy gets reference 7, read mask 3 and write mask 4: it compares the outer levels'
    // bits and can alter only its own. With no mask around it, the value 0 gives bit 1 and
    // combined 1.
    const int value = StencilValueOf(*material);
    const int s = StencilShiftOf(value);
    const float bit = (float)(1 << s);
    const float combined = (float)(value | (1 << s));

    Qorta::Material* mask = Qorta::Material::CreateCopy(*material, kStencilCopyHideFlags);
    if (material->HasProperty(stencilOp))
        mask->SetFloat(stencilOp, 2.0f);
    if (material->HasProperty(readMask) && hasStencil)
        mask->SetFloat(readMask, material->GetFloat(stencil));
    if (material->HasProperty(writeMask) && hasStencil)
        mask->SetFloat(writeMask, bit);
    if (hasStencil)
        mask->SetFloat(stencil, combined);
    m_MaskMaterialID = mask->GetInstanceID();

    Qorta::Material* unmask = Qorta::Material::CreateCopy(*material, kStencilCopyHideFlags);
    unmask->SetFloat(stencilOp, 1.0f);
    unmask->SetFloat(colorMask, 0.0f);
    // The closing copy reads the mask's own bit as well, 7 in the example above, but its write
    // mask is still that one bit, so the outer levels stay as they were.
    if (material->HasProperty(readMask) && hasStencil)
        unmask->SetFloat(readMask, combined);
    if (material->HasProperty(writeMask) && hasStencil)
        unmask->SetFloat(writeMask, bit);
    if (hasStencil)
        unmask->SetFloat(stencil, combined);
    m_UnmaskMaterialID = unmask->GetInstanceID();
}

// The renderer owns its copies, so they are destroyed here. An ID that no longer resolves is
// simply reset, which makes a second call harmless.
void CanvasRenderer::ReleaseStencilMaterials()
{
    for (int* id : {&m_MaskMaterialID, &m_UnmaskMaterialID})
    {
        if (Object* copy = PPtr<Qorta::Material>(*id).Resolve())
            DestroyObjectWithChecks(copy, 0);
        *id = 0;
    }
}

Canvas* CanvasRenderer::FindCanvas() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Canvas*>(FindComponentInParents(*gameObject, Canvas::kClassID)) : nullptr;
}

// This is the canvas whose element list holds the main element. After a change of parent it can
// differ from GetCanvas until the rebuild has run.
Canvas* CanvasRenderer::MainSlotCanvas() const
{
    return m_MainSlot.IsAttached() ? Canvas::OwnerOf(*m_MainSlot.owner) : nullptr;
}

void CanvasRenderer::MarkRebuildUpFrom(Canvas* canvas)
{
    // A canvas without elements may have no placeholder in its parent, so the parent must be
    // rebuilt too. The climb ends after the first canvas that has elements: if C is empty inside
    // B, and B has some, C and B are flagged and B's parent is not.
    for (; canvas != nullptr; canvas = canvas->GetParentCanvas())
    {
        canvas->GetBatchData().needsRebuild = true;
        if (!canvas->GetBatchData().elements.empty())
            return;
    }
}

// Called by the rebuild for every renderer it finds, including those below nested canvases. Only a
// renderer whose nearest canvas is the one being rebuilt gets an element; for others the returned
// canvas tells the caller where they belong.
Canvas* CanvasRenderer::AttachToCanvas(Canvas& canvas, int kind)
{
    Canvas* found = FindCanvas();
    if (found != GetCanvas())
    {
        // This must come before SetCanvas, since the manager finds the queue entry by the old
        // canvas.
        if (CanvasManager* manager = CanvasManagerInstance())
            manager->ForgetDirtyRenderer(GetCanvas(), this);
    }
    SetCanvas(found);
    if (found != &canvas)
        return found;
    // Normal and mask kinds share the main slot; SyncElements tells them apart by m_IsMask.
    canvas.GetBatchData().RegisterElementSlot(kind == kElementUnmask ? m_UnmaskSlot : m_MainSlot);
    // The slot now stands for a new element, so all its fields have to be written again.
    MarkDirty(kDirtyAllElement);
    return found;
}

void CanvasRenderer::SyncElements()
{
    // Returning early here or below keeps the flags, so the pending changes are written by a later
    // sync that gets through.
    if (m_DirtyFlags == 0 || (!m_MainSlot.IsAttached() && !m_UnmaskSlot.IsAttached()))
        return;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if ((gameObject == nullptr || !gameObject->IsActiveInHierarchy()) && (m_DirtyFlags & kDirtyEvenInactive) == 0)
        return;
    const int flags = m_DirtyFlags;
    // Most frames change colours only: the transform and canvas lookups wait
    // for the flags that read them.
    const bool placed = (flags & (kDirtyMatrix | kDirtyGroupAlpha)) != 0;
    Transform* transform = placed && gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    Canvas* canvas = (flags & kDirtyGroupAlpha) != 0 ? GetCanvas() : nullptr;
    ElementSlot* slots[2] = {&m_MainSlot, &m_UnmaskSlot};
    for (int s = 0; s < 2; ++s)
    {
        ElementSlot& slot = *slots[s];
        if (!slot.IsAttached())
            continue;
        CanvasBatchData& data = *slot.owner;
        CanvasElement& e = data.elements[(size_t)slot.elementIndex];
        data.needsBatching = true;
        // Colour and group alpha alone leave the order as it is; any other flag marks it changed.
        if ((flags & ~(kDirtyColor | kDirtyGroupAlpha)) != 0)
            data.orderChanged = true;
        // The closing element points back to the opening one: with the mask at 2 and its unmask at
        // 5, both store 2. Without a main element it stores -1.
        if ((flags & kDirtyPrimaryIndex) != 0)
            e.primaryIndex = s == 0 ? slot.elementIndex : (m_MainSlot.IsAttached() ? m_MainSlot.elementIndex : -1);
        if ((flags & kDirtyMatrix) != 0 && transform != nullptr)
        {
            Matrix4x4f world;
            transform->LocalToWorldMatrix(world);
            Matrix4x4f::MultiplyAffine(data.rootMatrix, world, e.matrix);
        }
        if ((flags & kDirtyVertices) != 0)
        {
            // The element borrows the array, which the renderer still owns and may free in
            // SetVertices or Clear. The pointer must be synced again after either. Of 6 vertices,
            // 4 are passed on.
            e.vertices = m_Vertices;
            e.vertexCount = m_VertexCount - m_VertexCount % 4;
        }
        if ((flags & kDirtyLocalBounds) != 0)
        {
            // Starting from reversed infinities lets the first vertex set both corners. With no
            // vertices they stay reversed, the minimum above the maximum.
            e.localMin = Vector3f(INFINITY, INFINITY, INFINITY);
            e.localMax = Vector3f(-INFINITY, -INFINITY, -INFINITY);
            for (int i = 0; i < m_VertexCount; ++i)
            {
                e.localMin = Min(e.localMin, m_Vertices[i].position);
                e.localMax = Max(e.localMax, m_Vertices[i].position);
            }
        }
        // The rectangle is computed from the matrix and bounds stored in the element, so both must
        // be up to date by this point.
        if ((flags & kDirtyRect) != 0)
            e.rect = RectInRootSpace(e.localMin, e.localMax, e.matrix);
        if ((flags & kDirtyKind) != 0)
            e.kind = s == 1 ? kElementUnmask : (m_IsMask ? kElementMask : kElementNormal);
        if ((flags & kDirtyColor) != 0)
            e.color = m_Color;
        if ((flags & kDirtyGroupAlpha) != 0)
            e.groupAlpha = ComputeGroupAlpha(transform, canvas != nullptr ? canvas->GetTransformPtr() : nullptr, 1.0f);
        if ((flags & kDirtyMaterial) != 0)
        {
            // The choice reads e.kind, so the kind has to be written before the material.
            e.materialID = e.kind == kElementUnmask ? m_UnmaskMaterialID : (e.kind == kElementMask ? m_MaskMaterialID : m_MaterialID);
            e.textureID = m_TextureID;
        }
    }
    // Cleared only after the loop, because both slots are written from the same flags.
    m_DirtyFlags = 0;
}

void CanvasRenderer::OnTransformChanged(int mask)
{
    if ((mask & Transform::kParentChanged) != 0)
    {
        CanvasManager* manager = CanvasManagerInstance();
        // The queue is left while GetCanvas still names the old canvas; after SetCanvas its entry
        // could no longer be found this way.
        if (manager != nullptr)
            manager->ForgetDirtyRenderer(GetCanvas(), this);
        SetCanvas(FindCanvas());
        Canvas* owner = MainSlotCanvas();
        if (m_Canvas != nullptr)
        {
            // Both sides change: the new canvas gains an element, and the one still holding the
            // old element must drop it. If no canvas is found above, only the old holder is
            // rebuilt.
            m_Canvas->GetBatchData().needsRebuild = true;
            if (owner != nullptr && owner != m_Canvas)
                owner->GetBatchData().needsRebuild = true;
            MarkRebuildUpFrom(m_Canvas);
        }
        else if (owner != nullptr)
        {
            owner->GetBatchData().needsRebuild = true;
        }
    }
    if ((mask & Transform::kSiblingOrderChanged) != 0)
        if (Canvas* owner = MainSlotCanvas())
            owner->GetBatchData().needsRebuild = true;
    Canvas* canvas = GetCanvas();
    if ((mask & (Transform::kPositionChanged | Transform::kRotationChanged | Transform::kScaleChanged)) != 0 &&
        canvas != nullptr && canvas->GetRenderMode() != kRenderModeWorldSpace && canvas->IsPixelPerfect())
    {
        MessageData data;
        GetGameObject().SendMessageToComponents(kOnRectTransformDimensionsChange, data);
    }
    // A pending rebuild attaches the renderer again and marks its whole element dirty, so marking
    // the transform now would be wasted work.
    if (!m_MainSlot.IsAttached() || !m_MainSlot.owner->needsRebuild)
        MarkDirty(kDirtyTransform);
}

void CanvasRenderer::AwakeAfterLoad(int mode)
{
    Qorta::Component::AwakeAfterLoad(mode);
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    // A renderer that already has an element needs no rebuild to be taken in. For the rest, the
    // canvas is only looked up and flagged here; the element itself comes with the rebuild.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || m_MainSlot.IsAttached() || (mode & 0x1) != 0)
        return;
    SetCanvas(FindCanvas());
    MarkRebuildUpFrom(m_Canvas);
}

void CanvasRenderer::CheckConsistency()
{
    if (Canvas* owner = MainSlotCanvas())
        owner->GetBatchData().needsRebuild = true;
}

template<class TransferFunction>
void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    // Only the base component's data is transferred; colour, vertices, material and texture are
    // not, and have to be set again after loading.
    Qorta::Component::Transfer(transfer);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(CanvasRenderer)

void CanvasRenderer::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassComponent, Qorta::Component::RegisterClass, "CanvasRenderer",
                          sizeof(CanvasRenderer), ProduceObject<CanvasRenderer>, false);
}

void CanvasRenderer::InitializeClass()
{
    // The message's integer is the mask of Transform change bits that OnTransformChanged tests.
    RegisterMessageHandler(
        kClassID, kTransformChanged,
        [](Object* receiver, int, MessageData& data) { static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(data.GetInt()); },
        kMessageParameterInt);
    // A group change touches only the alpha, so it needs neither a rebuild nor a new order.
    RegisterMessageHandler(
        kClassID, kOnCanvasGroupChanged,
        [](Object* receiver, int, MessageData&) { static_cast<CanvasRenderer*>(receiver)->MarkDirty(kDirtyGroupAlpha); }, 0);
}
} // namespace UI

void RegisterClass_CanvasRenderer()
{
    RegisterClassCallbacks(UI::CanvasRenderer::kClassID, UI::CanvasRenderer::RegisterClass,
                           UI::CanvasRenderer::InitializeClass, nullptr, nullptr);
}
