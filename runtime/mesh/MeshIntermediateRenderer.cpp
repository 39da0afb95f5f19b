// One-frame mesh renderers: their pools, set-up, drawing and the mesh's
// notifications.
#include "runtime/mesh/MeshIntermediateRenderer.h"

#include "runtime/core/memory/MemoryPool.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshDrawing.h"
#include "runtime/render/Camera.h"
#include "runtime/render/RendererScene.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

#include <new>

namespace
{
constexpr int kIntermediatePoolLargeBlockSize = 65536;

MemoryPool* gMeshIntermediatePool = nullptr;
MemoryPool* gSortedMeshIntermediatePool = nullptr;
// Kept for the pool list's sake; nothing allocates from it yet.
MemoryPool* gSpriteIntermediatePool = nullptr;

MemoryPool* MakeIntermediatePool(const char* name, size_t blockSize)
{
    return new MemoryPool(false, name, int(blockSize), kIntermediatePoolLargeBlockSize, kMemPoolAlloc);
}

void CreateIntermediateRendererPools()
{
    if (gMeshIntermediatePool == nullptr)
        gMeshIntermediatePool = MakeIntermediatePool("MeshIntermediateRenderer", sizeof(MeshIntermediateRenderer));
    if (gSortedMeshIntermediatePool == nullptr)
        gSortedMeshIntermediatePool = MakeIntermediatePool("MeshIntermediateRendererWithDistanceSortingOrder",
                                                           sizeof(MeshIntermediateRendererWithDistanceSortingOrder));
    if (gSpriteIntermediatePool == nullptr)
        gSpriteIntermediatePool = MakeIntermediatePool("SpriteIntermediateRenderer", sizeof(MeshIntermediateRenderer));
}

void DestroyIntermediateRendererPools()
{
    delete gMeshIntermediatePool;
    delete gSortedMeshIntermediatePool;
    delete gSpriteIntermediatePool;
    gMeshIntermediatePool = gSortedMeshIntermediatePool = gSpriteIntermediatePool = nullptr;
}

void* gIntermediatePoolsHook =
    AddStartupShutdownHook(&gIntermediatePoolsHook, CreateIntermediateRendererPools, DestroyIntermediateRendererPools, 0);

// A scheduling call before the start-up hooks ran (a test, a tool) still gets
// its pools.
MemoryPool& PoolFor(MemoryPool*& pool)
{
    if (pool == nullptr)
        CreateIntermediateRendererPools();
    return *pool;
}

IntermediateRenderers* ListFor(Camera* camera)
{
    if (camera != nullptr)
        return &camera->GetIntermediateRenderers();
    RendererScene* scene = RendererSceneInstance();
    return scene != nullptr ? &scene->GetIntermediateRenderers() : nullptr;
}

} // namespace

void* MeshIntermediateRenderer::operator new(size_t size)
{
    if (size == sizeof(MeshIntermediateRenderer))
        return PoolFor(gMeshIntermediatePool).AllocateFast();
    return ::operator new(size);
}

void MeshIntermediateRenderer::operator delete(void* block, size_t size)
{
    if (block == nullptr)
        return;
    if (size == sizeof(MeshIntermediateRenderer) && gMeshIntermediatePool != nullptr)
        gMeshIntermediatePool->DeallocateFast(block);
    else
        ::operator delete(block);
}

void* MeshIntermediateRendererWithDistanceSortingOrder::operator new(size_t size)
{
    if (size == sizeof(MeshIntermediateRendererWithDistanceSortingOrder))
        return PoolFor(gSortedMeshIntermediatePool).AllocateFast();
    return ::operator new(size);
}

void MeshIntermediateRendererWithDistanceSortingOrder::operator delete(void* block, size_t size)
{
    if (block == nullptr)
        return;
    if (size == sizeof(MeshIntermediateRendererWithDistanceSortingOrder) && gSortedMeshIntermediatePool != nullptr)
        gSortedMeshIntermediatePool->DeallocateFast(block);
    else
        ::operator delete(block);
}

void MeshIntermediateRenderer::OnMeshDeletedCallback(void* user)
{
    static_cast<IntermediateRenderer*>(user)->OnMeshDeleted();
}

void MeshIntermediateRenderer::OnMeshChangedCallback(void* user)
{
    static_cast<IntermediateRenderer*>(user)->OnMeshChanged();
}

MeshIntermediateRenderer::~MeshIntermediateRenderer() { m_MeshUserNode.Unlink(); }

// Inline into the scheduling calls. The mesh joins last: the renderer's own
// fields are written in one run.
__attribute__((always_inline)) inline void MeshIntermediateRenderer::BindAndInitialize(
    const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Qorta::Material> material, int layer,
    bool castShadows, bool receiveShadows, int subMeshIndex)
{
    if (mesh != nullptr && (subMeshIndex < 0 || subMeshIndex >= mesh->GetSubMeshCount()))
        subMeshIndex = 0;
    m_Mesh = mesh;
    m_SubMeshIndex = subMeshIndex;
    Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
    if (mesh != nullptr)
        mesh->AddMeshUser(m_MeshUserNode);
}

void MeshIntermediateRenderer::Setup(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                     PPtr<Qorta::Material> material, int layer, bool castShadows,
                                     bool receiveShadows, int subMeshIndex)
{
    BindAndInitialize(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex);
}

void MeshIntermediateRenderer::RenderSubset(int subsetIndex, uint32_t channels)
{
    RenderSubsetWithChannels(subsetIndex, DefaultChannelAssigns(channels));
}

void MeshIntermediateRenderer::RenderSubsetWithChannels(int, const ChannelAssigns& channels)
{
    // The mesh may have lost sub-meshes since scheduling: an index it no
    // longer has draws nothing rather than reading past its sub-meshes.
    if (m_Mesh == nullptr || m_SubMeshIndex < 0 || m_SubMeshIndex >= m_Mesh->GetSubMeshCount())
        return;
    if (const MaterialPropertyBlock* block = GetPropertyBlock())
    {
        GfxPropertyBlockView view;
        view.entries = reinterpret_cast<const GfxPropertyBlockEntry*>(block->GetEntries().data());
        view.entryCount = int(block->GetEntries().size());
        view.values = reinterpret_cast<const float*>(block->GetValues().data());
        view.valueCount = int(block->GetValues().size());
        CurrentGfxDevice().AssignPropertyBlock(view);
    }
    DrawMeshSubset(channels, *m_Mesh, m_SubMeshIndex);
}

void MeshIntermediateRenderer::OnMeshDeleted()
{
    m_Mesh = nullptr;
    m_MeshUserNode.Unlink();
}

MeshIntermediateRenderer* ScheduleMeshDraw(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Qorta::Material> material,
                                           int layer, bool castShadows, bool receiveShadows, int subMeshIndex,
                                           Camera* camera)
{
    // No scene to draw it: it would never be cleared.
    IntermediateRenderers* list = ListFor(camera);
    if (list == nullptr)
        return nullptr;
    // The mesh's own box by reference: a copy just written to the stack and
    // read back with other widths by the bounds transform stalls every draw.
    static constexpr AABB kNoMeshBounds;
    const AABB& bounds = mesh != nullptr ? mesh->GetLocalAABB() : kNoMeshBounds;
    MeshIntermediateRenderer* renderer = new MeshIntermediateRenderer();
    renderer->BindAndInitialize(matrix, mesh, bounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    list->Add(renderer, renderer->GetLayer(), renderer->GetTransformInfo().worldAABB);
    return renderer;
}

MeshIntermediateRendererWithDistanceSortingOrder* ScheduleMeshDrawWithSortingOrder(
    const Matrix4x4f& matrix, Mesh* mesh, int sortingValue, const AABB& localBounds, PPtr<Qorta::Material> material,
    int layer, bool castShadows, bool receiveShadows, int subMeshIndex, Camera* camera)
{
    IntermediateRenderers* list = ListFor(camera);
    if (list == nullptr)
        return nullptr;
    auto* renderer = new MeshIntermediateRendererWithDistanceSortingOrder(sortingValue);
    renderer->BindAndInitialize(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    list->Add(renderer, renderer->GetLayer(), renderer->GetTransformInfo().worldAABB);
    return renderer;
}
