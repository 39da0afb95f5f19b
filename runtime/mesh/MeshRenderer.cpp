// The mesh renderer: the mesh it draws, the scaled copy under non-uniform
// scale, its local bounds and the draw of one sub-mesh.
#include "runtime/mesh/MeshRenderer.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/VBO.h"
#include "runtime/mesh/MeshDrawing.h"
#include "runtime/mesh/MeshRendererBatching.h"
#include "runtime/render/BatchRenderer.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

#include <cmath>
#include <limits>

namespace
{
// Tracks which mesh a renderer draws and hands the draw code either that mesh or a private copy
// with a non-uniform scale baked in. Transform and mesh-change messages just mark state dirty; the
// work waits until GetMeshForRendering or RefreshLocalBounds next runs. RefreshMesh resolves the
// reference into m_CachedMesh and links the renderer to the mesh as a user. That cached pointer is
// a plain one, so the deletion message has to clear it. A renderer with subset indices belongs to
// a static batch, and no scaled copy is built for it.
constexpr int kScaleChangedBit = 8;
constexpr int kNonUniformScaleKind = 2;
} // namespace

MeshRenderer::MeshRenderer(MemoryLabel label, int creationMode) : Renderer(kRendererMesh, label, creationMode)
{
    // The node leads from the mesh's user list back to this renderer, so its owner is set before
    // RefreshMesh can link it.
    m_MeshNode.owner = this;
}

MeshRenderer::~MeshRenderer()
{
    DestroyScaledMesh();
    // Takes the node out of the mesh's user list before the memory that holds it goes away.
    m_MeshNode.Unlink();
}

Object* MeshRenderer::Produce(MemoryLabel label, int creationMode) { return ProduceObject<MeshRenderer>(label, creationMode); }

void MeshRenderer::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassRenderer, Renderer::RegisterClass, "MeshRenderer", sizeof(MeshRenderer),
                          Produce, false);
}

void MeshRenderer::OnTransformChanged(Object* receiver, int, MessageData& data)
{
    auto* renderer = static_cast<MeshRenderer*>(receiver);
    // Without bit 8 the scaled copy stays as it is; the local bounds are marked dirty either way.
    if ((data.GetInt() & kScaleChangedBit) != 0)
        renderer->m_ScaleDirty = true;
    renderer->MarkLocalBoundsDirty();
}

void MeshRenderer::InitializeClass()
{
    Registered<BatchRendererSlots>().MeshRenderMultiple = RenderMultiple;
    RegisterMessageHandler(kClassID, kTransformChanged, OnTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(
        kClassID, kDidModifyBounds,
        [](Object* receiver, int, MessageData&) {
            auto* renderer = static_cast<MeshRenderer*>(receiver);
            renderer->MarkTransformInfoDirty();
            renderer->MarkBoundsDirty();
        },
        0);
    // Drops just the cached pointer. m_MeshReference stays, so a later RefreshMesh can resolve it
    // again; until then GetMeshForRendering returns null and nothing is drawn.
    RegisterMessageHandler(
        kClassID, kDidDeleteMesh,
        [](Object* receiver, int, MessageData&) { static_cast<MeshRenderer*>(receiver)->m_CachedMesh = nullptr; }, 0);
    RegisterMessageHandler(
        kClassID, kDidModifyMesh,
        [](Object* receiver, int, MessageData&) {
            auto* renderer = static_cast<MeshRenderer*>(receiver);
            // The contents changed behind an unchanged pointer, so this flag stops
            // GetMeshForRendering from reusing the old copy when the scale matrix is equal.
            renderer->m_MeshChanged = true;
            renderer->m_ScaleDirty = true;
            renderer->MarkTransformInfoDirty();
            renderer->MarkBoundsDirty();
        },
        0);
}

void RegisterClass_MeshRenderer()
{
    RegisterClassCallbacks(kClassMeshRenderer, MeshRenderer::RegisterClass, MeshRenderer::InitializeClass, nullptr,
                           nullptr);
}

void MeshRenderer::AwakeAfterLoad(int mode)
{
    Renderer::AwakeAfterLoad(mode);
    RefreshMesh();
}

void MeshRenderer::OnDeactivate(int deactivationMode)
{
    Renderer::OnDeactivate(deactivationMode);
    DestroyScaledMesh();
}

void MeshRenderer::AssignSubsetIndex(int materialIndex, int subMesh)
{
    Renderer::AssignSubsetIndex(materialIndex, subMesh);
    // Once subset indices exist, GetMeshForRendering returns a leftover copy without checking it,
    // so the copy has to go now.
    DestroyScaledMesh();
}

int MeshRenderer::ReadStaticBatchInfo() const
{
    // Zero means not batched. Otherwise renderers of one combined mesh share its instance ID,
    // which RenderMultiple compares as the key of a static run.
    return !GetSubsetIndices().empty() && m_CachedMesh != nullptr ? m_CachedMesh->GetInstanceID() : 0;
}

int MeshRenderer::ReadMeshValue() const { return m_CachedMesh != nullptr ? (int)m_CachedMesh->GetInternalMeshID() : 0; }

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_MeshReference = mesh;
    RefreshMesh();
}

void MeshRenderer::RefreshMesh()
{
    Mesh* mesh = m_MeshReference.Resolve();
    if (mesh == m_CachedMesh)
        return;
    // Subset indices name sub-meshes of the old mesh and mean nothing in another one. With no mesh
    // cached yet, as after loading, they are kept.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_ScaleDirty = true;
    m_MeshChanged = true;
    m_CachedMesh = mesh;
    MarkTransformInfoDirty();
    MarkBoundsDirty();
    // The single node can sit in one user list at a time, so it leaves the old mesh before joining
    // the new one.
    m_MeshNode.Unlink();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshNode);
}

void MeshRenderer::DestroyScaledMesh()
{
    if (m_ScaledMesh == nullptr)
        return;
    if (m_ScaledMesh->copy != nullptr)
        DestroyObjectNoChecks(m_ScaledMesh->copy);
    delete m_ScaledMesh;
    m_ScaledMesh = nullptr;
    m_ScaleDirty = false;
}

Mesh* MeshRenderer::GetMeshForRendering()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    // Without a scale change the last answer still holds. Members of a static batch leave here
    // too, whatever the flag says.
    if (!m_ScaleDirty || !GetSubsetIndices().empty())
        return m_ScaledMesh != nullptr ? m_ScaledMesh->copy : m_CachedMesh;
    m_ScaleDirty = false;

    Transform* transform = TransformForRendering();
    Matrix4x4f world, scale;
    float uniformScale = 1.0f;
    const int kind = transform != nullptr ? transform->WorldMatrixAndScaleKind(world, scale, uniformScale) : 0;
    // A missing transform counts as kind 0. A mesh without vertex data has nothing to copy, so it
    // is drawn unscaled by this step even when its axes differ.
    if ((kind & kNonUniformScaleKind) == 0 || !m_CachedMesh->HasVertexData())
    {
        DestroyScaledMesh();
        m_MeshChanged = false;
        return m_CachedMesh;
    }
    if (m_ScaledMesh != nullptr && !m_MeshChanged)
    {
        bool same = true;
        // All 16 elements must agree within 1e-5: 2.000001 against 2 keeps the copy, 2.001
        // rebuilds it. A NaN fails the comparison and rebuilds it too.
        for (int i = 0; i < 16; ++i)
            same &= std::fabs(m_ScaledMesh->matrix.m_Data[i] - scale.m_Data[i]) < 1e-5f;
        if (same)
            return m_ScaledMesh->copy;
    }
    // The copy is created once and then refilled on later scale or mesh changes.
    if (m_ScaledMesh == nullptr)
    {
        m_ScaledMesh = new ScaledMesh();
        memset(m_ScaledMesh->matrix.m_Data, 0, sizeof(m_ScaledMesh->matrix.m_Data));
        m_ScaledMesh->copy = Mesh::CreateForEngine();
    }
    m_MeshChanged = false;
    m_ScaledMesh->matrix = scale;
    m_ScaledMesh->copy->CopyTransformed(*m_CachedMesh, scale);
    return m_ScaledMesh->copy;
}

void MeshRenderer::RefreshLocalBounds()
{
    AABB& bounds = m_TransformInfo.localAABB;
    m_LocalBoundsDirty = false;
    if (m_CachedMesh == nullptr)
    {
        bounds = AABB();
        return;
    }
    const SubsetIndices& subsets = GetSubsetIndices();
    if (subsets.empty())
    {
        bounds = m_CachedMesh->GetLocalAABB();
        return;
    }
    // Part of a static batch: the combined mesh's boxes of this renderer's
    // sub-meshes. A subset index past the combined mesh's sub-meshes adds nothing.
    const int subMeshCount = m_CachedMesh->GetSubMeshCount();
    auto subMeshBounds = [&](int slot, AABB& out) {
        const int index = ReadSubsetIndex(slot);
        if (index < 0 || index >= subMeshCount)
            return false;
        out = m_CachedMesh->GetSubMesh(index).localAABB;
        return true;
    };
    if (ReadMaterialCount() == 1)
    {
        AABB box;
        bounds = subMeshBounds(0, box) ? box : AABB();
        return;
    }
    const float inf = std::numeric_limits<float>::infinity();
    // Starts inside out, so the first box replaces both ends. Boxes spanning (0,0,0) to (2,2,2)
    // and (4,0,0) to (6,2,2) end as centre (3,1,1) and extent (3,1,1).
    Vector3f minimum(inf, inf, inf), maximum(-inf, -inf, -inf);
    bool any = false;
    for (int slot = 0; slot < ReadMaterialCount(); ++slot)
    {
        AABB box;
        if (!subMeshBounds(slot, box))
            continue;
        minimum = Min(minimum, box.GetMin());
        maximum = Max(maximum, box.GetMax());
        any = true;
    }
    // With no box found, adding the two infinities would give a NaN centre, so the default box is
    // used.
    bounds = any ? AABB((maximum + minimum) * 0.5f, (maximum - minimum) * 0.5f) : AABB();
}

void MeshRenderer::RenderSubset(int subsetIndex, uint32_t channels)
{
    RenderSubsetWithChannels(subsetIndex, DefaultChannelAssigns(channels));
}

void MeshRenderer::RenderSubsetWithChannels(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = GetMeshForRendering();
    if (mesh == nullptr)
        return;
    if (const MaterialPropertyBlock* block = BaseRenderer::GetPropertyBlock())
    {
        // The view points into the block's own arrays. This check covers the entry size alone, so
        // the field order of the two types must be kept in step by hand.
        static_assert(sizeof(MaterialPropertyBlock::Entry) == sizeof(GfxPropertyBlockEntry), "same entry records");
        GfxPropertyBlockView view;
        view.entries = reinterpret_cast<const GfxPropertyBlockEntry*>(block->GetEntries().data());
        view.entryCount = (int)block->GetEntries().size();
        view.values = reinterpret_cast<const float*>(block->GetValues().data());
        view.valueCount = (int)block->GetValues().size();
        CurrentGfxDevice().AssignPropertyBlock(view);
    }
    DrawMeshSubset(channels, *mesh, subsetIndex);
}
