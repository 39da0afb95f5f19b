// Preparing and drawing a canvas: the inherited alpha, rebuild, sync and
// batching before a draw, overlays straight onto the device, camera and world
// canvases as one-frame renderers of the cameras, and the tree's bounds.
#include "runtime/gui/canvas/Canvas.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gui/canvas/CanvasBatching.h"
#include "runtime/gui/canvas/CanvasGroup.h"
#include "runtime/gui/canvas/CanvasManager.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshDrawing.h"
#include "runtime/mesh/MeshIntermediateRenderer.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderPass.h"

#include <cmath>

namespace UI
{
namespace
{
// Adds up the material IDs of every mesh record, since a record holds one material per batch: two
// records with 3 and 1 materials give 4. An empty map gives 0.
int BatchCount(const BatchedMeshMap& map)
{
    int n = 0;
    for (const auto& entry : map)
        n += (int)entry.second.materialIDs.size();
    return n;
}
} // namespace

// Works from the top down by recursion: a nested canvas first asks its parent for the parent's own
// result and passes that on as the starting alpha, with the parent's transform. A canvas without a
// parent starts from 1. Nothing is cached, so each call walks the whole chain of parents.
float Canvas::ComputeInheritedAlpha() const
{
    if (m_ParentCanvas == nullptr)
        return ComputeGroupAlpha(GetTransformPtr(), nullptr, 1.0f);
    return ComputeGroupAlpha(GetTransformPtr(), m_ParentCanvas->GetTransformPtr(), m_ParentCanvas->ComputeInheritedAlpha());
}

// Brings this canvas's batches up to date and tells whether it has any. Nested canvases are not
// prepared here; each does so when its own render method runs. Batches from an earlier call stay
// in m_BatchedMeshes and still count when no new batching is needed.
bool Canvas::PrepareForRender()
{
    const float alpha = ComputeInheritedAlpha();
    if (m_BatchData.needsRebuild)
        RebuildElements();
    // Batching asked for before the sync (a rebuild, an element added or
    // gone, a move) orders the elements anew; so does a sync of more than colours.
    const bool askedBeforeSync = m_BatchData.needsBatching;
    // The sync has to come before the needsBatching test, because pushing renderer changes into
    // the elements may itself set that flag; tested earlier, such a change would miss this draw.
    if (CanvasManager* manager = CanvasManagerInstance())
        manager->SyncDirtyRenderers(*this);
    if (m_BatchData.needsBatching)
    {
        // A fully transparent canvas hands over no elements at all. Alpha reaches the meshes only
        // through this build, so a change of alpha shows only when needsBatching is set too.
        const int count = alpha > 0.0f ? (int)m_BatchData.elements.size() : 0;
        BuildBatches(m_BatchData.elements.data(), count, alpha, m_BatchedMeshes, &m_BatchOrder,
                     askedBeforeSync || m_BatchData.orderChanged);
        m_BatchData.needsBatching = false;
        m_BatchData.orderChanged = false;
        // The cached bounds come from the meshes just built, and a parent's bounds include those
        // of its nested canvases, so the parents' caches are stale as well.
        MarkBoundsDirtyUp();
    }
    return BatchCount(m_BatchedMeshes) > 0;
}

void Canvas::GetBounds(Vector3f& center, Vector3f& extents)
{
    if (m_BoundsDirty)
    {
        // Inverted infinities let the first box replace both limits. If nothing is merged, the
        // extents end as minus infinity and the centre as NaN, so a negative extent means empty.
        m_BoundsMin = Vector3f(INFINITY, INFINITY, INFINITY);
        m_BoundsMax = Vector3f(-INFINITY, -INFINITY, -INFINITY);
        for (const auto& entry : m_BatchedMeshes)
            if (Mesh* mesh = PPtr<Mesh>(entry.second.meshID).Resolve())
            {
                // Boxes are merged without a transform, those of nested canvases included: all are
                // taken to lie in one space, the one AddBatchRenderer places with the root's
                // matrix.
                const AABB& local = mesh->GetLocalAABB();
                m_BoundsMin = Min(m_BoundsMin, local.m_Center - local.m_Extent);
                m_BoundsMax = Max(m_BoundsMax, local.m_Center + local.m_Extent);
            }
        for (Canvas* nested : m_NestedCanvases)
        {
            Vector3f c, e;
            nested->GetBounds(c, e);
            // Skips an empty nested canvas, whose NaN centre must not enter the minimum and
            // maximum.
            if (e.x >= 0.0f)
            {
                m_BoundsMin = Min(m_BoundsMin, c - e);
                m_BoundsMax = Max(m_BoundsMax, c + e);
            }
        }
        m_BoundsDirty = false;
    }
    center = (m_BoundsMin + m_BoundsMax) * 0.5f;
    extents = (m_BoundsMax - m_BoundsMin) * 0.5f;
}

// The index selects the material, the property block and the submesh alike, so these three must
// stay parallel within a record. A material or mesh that no longer resolves skips the batch.
void Canvas::DrawBatch(const BatchedMeshRecord& record, int index) const
{
    Qorta::Material* material = PPtr<Qorta::Material>(record.materialIDs[(size_t)index]).Resolve();
    Mesh* mesh = PPtr<Mesh>(record.meshID).Resolve();
    if (material == nullptr || mesh == nullptr)
        return;
    Shader* shader = material->GetShaderOrError();
    Tintwork::RuntimeShader* form = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (form == nullptr || form->subShaders.empty())
        return;
    const auto& passes = form->GetActiveSubShader().passes;
    GfxDevice& device = CurrentGfxDevice();
    for (size_t p = 0; p < passes.size(); ++p)
    {
        // Passes with any other light mode are left out, but p still counts them, because SetPass
        // takes the position in the full pass list.
        if (passes[p]->GetLightMode() != Tintwork::kLightModeAlways)
            continue;
        const ShaderChannelBinding* channels = material->SetPass((int)p);
        if (channels == nullptr)
            continue;
        if (const MaterialPropertyBlock* block = record.propertyBlocks[(size_t)index])
        {
            // The view only points into the block's arrays, and the casts rely on the entry and
            // value layouts matching those of the device.
            GfxPropertyBlockView view;
            view.entries = reinterpret_cast<const GfxPropertyBlockEntry*>(block->GetEntries().data());
            view.entryCount = int(block->GetEntries().size());
            view.values = reinterpret_cast<const float*>(block->GetValues().data());
            view.valueCount = int(block->GetValues().size());
            device.AssignPropertyBlock(view);
        }
        DrawMeshSubset(static_cast<const ChannelAssigns&>(*channels), *mesh, index);
    }
}

void Canvas::RenderOverlay()
{
    const bool hasBatches = PrepareForRender();
    if (!hasBatches && m_NestedCanvases.empty())
        return;
    GfxDevice& device = CurrentGfxDevice();
    device.SetSRGBWrite(ActiveColorSpaceOrNone() == 1);
    if (!hasBatches)
    {
        // A copy is walked, so the loop stays valid if drawing a nested canvas changes
        // m_NestedCanvases.
        const std::vector<Canvas*> nested = m_NestedCanvases;
        for (Canvas* canvas : nested)
            canvas->RenderOverlay();
    }
    else
    {
        VisitBatches([](Canvas& nested) { nested.RenderOverlay(); },
                     [this](const BatchedMeshRecord& record, int i) {
                         SetOverlayMatrices();
                         DrawBatch(record, i);
                     });
    }
    device.SetSRGBWrite(false);
}

// Nested canvases share the counter by reference, so numbers follow the visiting order across the
// whole tree: starting at 0, a root batch, two nested batches and another root batch get 1, 2, 3
// and 4. Only the outermost call may place the canvas on its plane; nested calls pass false.
void Canvas::RenderForCamera(Camera* camera, uint16_t& counter, bool placeOnPlane)
{
    if (placeOnPlane)
        UpdateCanvasRectTransform(true);
    const bool hasBatches = PrepareForRender();
    if (!hasBatches && m_NestedCanvases.empty())
        return;
    if (!hasBatches)
    {
        const std::vector<Canvas*> nested = m_NestedCanvases;
        for (Canvas* canvas : nested)
            canvas->RenderForCamera(camera, counter, false);
        return;
    }
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    const int layer = gameObject != nullptr ? (int)gameObject->GetLayer() : 0;
    VisitBatches([&](Canvas& nested) { nested.RenderForCamera(camera, counter, false); },
                 [&](const BatchedMeshRecord& record, int i) {
                     ++counter;
                     AddBatchRenderer(record, i, camera, counter, layer);
                 });
}

void Canvas::AddBatchRenderer(const BatchedMeshRecord& record, int index, Camera* camera, uint16_t counter, int layer)
{
    // Matrix and bounds are the root's even for a nested canvas's batch, so every batch of the
    // tree is placed and bounded alike.
    Canvas* root = GetRootCanvas();
    Vector3f center, extents;
    root->GetBounds(center, extents);
    Matrix4x4f matrix;
    if (Transform* transform = root->GetTransformPtr())
        transform->LocalToWorldMatrix(matrix);
    Mesh* mesh = PPtr<Mesh>(record.meshID).Resolve();
    MeshIntermediateRendererWithDistanceSortingOrder* renderer = ScheduleMeshDrawWithSortingOrder(
        matrix, mesh, counter, AABB(center, extents), PPtr<Qorta::Material>(record.materialIDs[(size_t)index]), layer,
        false, false, index, camera);
    if (renderer == nullptr)
        return;
    // A copy: the batch's block goes at the next batching, which a script
    // may cause before this frame's cameras have drawn the queued renderer.
    if (const MaterialPropertyBlock* block = record.propertyBlocks[(size_t)index])
        renderer->SetPropertyBlockCopy(block);
    // The sorting values come from the nearest canvas, starting here, that overrides sorting, else
    // from the root.
    const Canvas* sorting = this;
    while (sorting->GetParentCanvas() != nullptr && !sorting->GetOverrideSorting())
        sorting = sorting->GetParentCanvas();
    // The layer value fills the low 16 bits and the order the high 16: layer 1 with order 2 gives
    // 0x00020001. Narrowing to 16 bits first keeps the sign bits of a negative layer out of the
    // order's half.
    const uint32_t word = (uint32_t)(uint16_t)sorting->GetSortingLayerValue() | ((uint32_t)(uint16_t)sorting->GetSortingOrder() << 16);
    renderer->SetSortingKey((int32_t)word);
}
} // namespace UI
