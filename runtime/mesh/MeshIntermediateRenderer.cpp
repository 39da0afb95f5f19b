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
#include <typeinfo>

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

void DestroyOneFrameRenderers(SceneNode* first, SceneNode* end);

void CreateIntermediateRendererPools()
{
    Registered<IntermediateRendererSlots>().DestroyRenderers = DestroyOneFrameRenderers;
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
    Registered<IntermediateRendererSlots>() = {};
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

// A renderer of exactly the pool's class is destroyed without the virtual
// call and its block pushed back inline. The exact class is known from the
// identity of its type record; any other renderer (a subclass from another
// module, a renderer of another kind) is deleted through its own destructor.
template<class RendererClass>
inline bool DestroyIfPooled(BaseRenderer* renderer, const std::type_info& type, MemoryPool* pool)
{
    if (&type != &typeid(RendererClass) || pool == nullptr)
        return false;
    auto* pooled = static_cast<RendererClass*>(renderer);
    pooled->RendererClass::~RendererClass();
    pool->DeallocateFast(pooled);
    return true;
}

void DestroyOneFrameRenderers(SceneNode* first, SceneNode* end)
{
    for (SceneNode* node = first; node != end; ++node)
    {
        BaseRenderer* renderer = node->renderer;
        if (renderer == nullptr)
            continue;
        const std::type_info& type = typeid(*renderer);
        if (!DestroyIfPooled<MeshIntermediateRenderer>(renderer, type, gMeshIntermediatePool) &&
            !DestroyIfPooled<MeshIntermediateRendererWithDistanceSortingOrder>(renderer, type,
                                                                                gSortedMeshIntermediatePool))
            delete renderer;
    }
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

// Inline into the scheduling calls. Everything read from the caller and the
// mesh is read before the renderer's fields are written, so each field is
// written once; the mesh joins last.
__attribute__((always_inline)) inline void MeshIntermediateRenderer::BindAndInitialize(
    const IntermediateRendererDetail::PreparedTransform& transform, Mesh* mesh, PPtr<Qorta::Material> material,
    int layer, bool castShadows, bool receiveShadows, int subMeshIndex)
{
    if (mesh != nullptr && (subMeshIndex < 0 || subMeshIndex >= mesh->GetSubMeshCount()))
        subMeshIndex = 0;
    m_Mesh = mesh;
    m_SubMeshIndex = subMeshIndex;
    Initialize(transform, material, layer, castShadows, receiveShadows);
    if (mesh != nullptr)
        mesh->AddMeshUser(m_MeshUserNode);
}

void MeshIntermediateRenderer::Setup(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                     PPtr<Qorta::Material> material, int layer, bool castShadows,
                                     bool receiveShadows, int subMeshIndex)
{
    BindAndInitialize(IntermediateRendererDetail::PreparedTransform(matrix, localBounds), mesh, material, layer,
                      castShadows, receiveShadows, subMeshIndex);
}

template<class RendererClass, class... ConstructorArguments>
__attribute__((always_inline)) inline RendererClass* MeshIntermediateRenderer::BuildScheduled(
    void* block, const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Qorta::Material> material,
    int layer, bool castShadows, bool receiveShadows, int subMeshIndex, IntermediateRenderers& list,
    ConstructorArguments... arguments)
{
    const IntermediateRendererDetail::PreparedTransform transform(matrix, localBounds);
    if (mesh != nullptr && (subMeshIndex < 0 || subMeshIndex >= mesh->GetSubMeshCount()))
        subMeshIndex = 0;
    auto* renderer = ::new (block) RendererClass(arguments...);
    renderer->m_Mesh = mesh;
    renderer->m_SubMeshIndex = subMeshIndex;
    renderer->InitializeFields(transform, material, layer, castShadows, receiveShadows);
    // The class is known here: its (inherited) visibility call needs no dispatch.
    renderer->RendererClass::NotifyBecameVisible();
    if (mesh != nullptr)
    {
        // A node just built is in no ring: it joins the end of the mesh's
        // without the unlinking step.
        IntrusiveRingLink& head = mesh->GetMeshUsers();
        IntrusiveRingLink& node = renderer->m_MeshUserNode;
        node.previous = head.previous;
        node.next = &head;
        head.previous->next = &node;
        head.previous = &node;
    }
    list.Add(renderer, renderer->GetLayer(), transform);
    return renderer;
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

// Flattened: the lists' appends are inlined too, so that the transform data
// goes from registers into the renderer and the list without a spill.
__attribute__((flatten)) MeshIntermediateRenderer* ScheduleMeshDraw(const Matrix4x4f& matrix, Mesh* mesh,
                                                                   PPtr<Qorta::Material> material, int layer,
                                                                   bool castShadows, bool receiveShadows,
                                                                   int subMeshIndex, Camera* camera)
{
    // No scene to draw it: it would never be cleared.
    IntermediateRenderers* list = ListFor(camera);
    if (list == nullptr)
        return nullptr;
    static constexpr AABB kNoMeshBounds;
    const AABB& bounds = mesh != nullptr ? mesh->GetLocalAABB() : kNoMeshBounds;
    // The block first: growing the pool is a call, and the transform data
    // should not have to be kept across it.
    void* block = PoolFor(gMeshIntermediatePool).AllocateFast();
    if (block == nullptr) // the pool could not grow: nothing is drawn
        return nullptr;
    return MeshIntermediateRenderer::BuildScheduled<MeshIntermediateRenderer>(
        block, matrix, mesh, bounds, material, layer, castShadows, receiveShadows, subMeshIndex, *list);
}

__attribute__((flatten)) MeshIntermediateRendererWithDistanceSortingOrder* ScheduleMeshDrawWithSortingOrder(
    const Matrix4x4f& matrix, Mesh* mesh, int sortingValue, const AABB& localBounds, PPtr<Qorta::Material> material,
    int layer, bool castShadows, bool receiveShadows, int subMeshIndex, Camera* camera)
{
    IntermediateRenderers* list = ListFor(camera);
    if (list == nullptr)
        return nullptr;
    void* block = PoolFor(gSortedMeshIntermediatePool).AllocateFast();
    if (block == nullptr)
        return nullptr;
    return MeshIntermediateRenderer::BuildScheduled<MeshIntermediateRendererWithDistanceSortingOrder>(
        block, matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex, *list,
        sortingValue);
}
