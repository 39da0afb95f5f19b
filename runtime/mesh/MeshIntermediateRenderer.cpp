// One-frame mesh renderers: their pools, set-up, drawing and the mesh's
// notifications.
#include "runtime/mesh/MeshIntermediateRenderer.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/MemoryPool.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshDrawing.h"
#include "runtime/render/Camera.h"
#include "runtime/render/RendererScene.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

#include <cstring>
#include <new>
#include <typeinfo>

using MeshIntermediateRendererDetail::ClassBlocks;
using MeshIntermediateRendererDetail::gMeshBlocks;
using MeshIntermediateRendererDetail::gSortedMeshBlocks;

ClassBlocks MeshIntermediateRendererDetail::gMeshBlocks;
ClassBlocks MeshIntermediateRendererDetail::gSortedMeshBlocks;

namespace
{
constexpr int kIntermediatePoolLargeBlockSize = 65536;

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
    if (gMeshBlocks.pool == nullptr)
        gMeshBlocks.pool = MakeIntermediatePool("MeshIntermediateRenderer", sizeof(MeshIntermediateRenderer));
    if (gSortedMeshBlocks.pool == nullptr)
        gSortedMeshBlocks.pool = MakeIntermediatePool("MeshIntermediateRendererWithDistanceSortingOrder",
                                                           sizeof(MeshIntermediateRendererWithDistanceSortingOrder));
    if (gSpriteIntermediatePool == nullptr)
        gSpriteIntermediatePool = MakeIntermediatePool("SpriteIntermediateRenderer", sizeof(MeshIntermediateRenderer));
}

void DestroyIntermediateRendererPools()
{
    Registered<IntermediateRendererSlots>() = {};
    for (ClassBlocks* blocks : {&gMeshBlocks, &gSortedMeshBlocks})
    {
        blocks->ReleaseSpare();
        delete blocks->pool;
        blocks->pool = nullptr;
    }
    delete gSpriteIntermediatePool;
    gSpriteIntermediatePool = nullptr;
}

void* gIntermediatePoolsHook =
    AddStartupShutdownHook(&gIntermediatePoolsHook, CreateIntermediateRendererPools, DestroyIntermediateRendererPools, 0);

// A renderer of exactly the pool's class is destroyed without the virtual
// call and its block pushed back inline. The exact class is known from the
// identity of its type record; any other renderer (a subclass from another
// module, a renderer of another kind) is deleted through its own destructor.
// The slot is filled only while the pools exist.
template<class RendererClass>
inline bool DestroyIfPooled(BaseRenderer* renderer, const std::type_info& type, ClassBlocks& blocks)
{
    if (&type != &typeid(RendererClass))
        return false;
    auto* pooled = static_cast<RendererClass*>(renderer);
    pooled->RendererClass::~RendererClass();
    blocks.GiveBack(pooled);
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
        if (!DestroyIfPooled<MeshIntermediateRenderer>(renderer, type, gMeshBlocks) &&
            !DestroyIfPooled<MeshIntermediateRendererWithDistanceSortingOrder>(renderer, type, gSortedMeshBlocks))
            delete renderer;
    }
}

} // namespace

void MeshIntermediateRendererDetail::CreatePools() { CreateIntermediateRendererPools(); }

namespace
{
// A class operator new must not return null: the renderer would be built at
// address 0.
void* TakeOrThrow(ClassBlocks& blocks)
{
    if (void* block = blocks.Take())
        return block;
    throw std::bad_alloc();
}
} // namespace

bool ClassBlocks::GrowSpare()
{
    const size_t capacity = spareCapacity != 0 ? spareCapacity * 2 : 64;
    auto* grown = static_cast<void**>(QORTA_MALLOC(kMemPoolAlloc, capacity * sizeof(void*)));
    if (grown == nullptr)
        return false;
    if (spareCount != 0)
        std::memcpy(grown, spare, spareCount * sizeof(void*));
    QORTA_FREE(kMemPoolAlloc, spare);
    spare = grown;
    spareCapacity = capacity;
    return true;
}

void ClassBlocks::ReleaseSpare()
{
    QORTA_FREE(kMemPoolAlloc, spare);
    spare = nullptr;
    spareCount = spareCapacity = 0;
}

IntermediateRenderers& MeshIntermediateRendererDetail::CameraList(Camera& camera)
{
    return camera.GetIntermediateRenderers();
}

void* MeshIntermediateRenderer::operator new(size_t size)
{
    if (size != sizeof(MeshIntermediateRenderer))
        return ::operator new(size);
    return TakeOrThrow(gMeshBlocks);
}

void MeshIntermediateRenderer::operator delete(void* block, size_t size)
{
    if (block == nullptr)
        return;
    if (size == sizeof(MeshIntermediateRenderer) && gMeshBlocks.pool != nullptr)
        gMeshBlocks.pool->DeallocateFast(block);
    else
        ::operator delete(block);
}

void* MeshIntermediateRendererWithDistanceSortingOrder::operator new(size_t size)
{
    if (size != sizeof(MeshIntermediateRendererWithDistanceSortingOrder))
        return ::operator new(size);
    return TakeOrThrow(gSortedMeshBlocks);
}

void MeshIntermediateRendererWithDistanceSortingOrder::operator delete(void* block, size_t size)
{
    if (block == nullptr)
        return;
    if (size == sizeof(MeshIntermediateRendererWithDistanceSortingOrder) && gSortedMeshBlocks.pool != nullptr)
        gSortedMeshBlocks.pool->DeallocateFast(block);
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

void MeshIntermediateRenderer::Setup(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                     PPtr<Qorta::Material> material, int layer, bool castShadows,
                                     bool receiveShadows, int subMeshIndex)
{
    m_Mesh = mesh;
    m_SubMeshIndex = ClampSubMeshIndex(mesh, subMeshIndex);
    Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
    if (mesh != nullptr)
        mesh->AddMeshUser(m_MeshUserNode);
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
