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

void CreateIntermediateRendererPools()
{
    Registered<IntermediateRendererSlots>().DestroyRenderers = MeshIntermediateRendererDetail::DestroyOneFrameRenderers;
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

} // namespace

void MeshIntermediateRendererDetail::CreatePools() { CreateIntermediateRendererPools(); }

namespace
{
// How many of the count bytes from bytes on equal value before one does not.
size_t CountLeading(const uint8_t* bytes, size_t count, uint8_t value)
{
    size_t n = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(char(value));
    for (; n + 16 <= count; n += 16)
    {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + n));
        const unsigned equal = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, wanted)));
        if (equal != 0xffffu)
            return n + size_t(__builtin_ctz(~equal));
    }
#endif
    while (n < count && bytes[n] == value)
        ++n;
    return n;
}
} // namespace

// The slot is filled only while the pools exist. The spare arrays get room
// for the whole range first, so that giving a block back is one store; when
// that room cannot be had, blocks go back one by one (to the pool when the
// array cannot grow). Pooled renderers are read only for a property-block
// copy (when any renderer holds one) and at the ends of their runs of
// chained nodes.
void MeshIntermediateRendererDetail::DestroyOneFrameRenderers(SceneNode* first, SceneNode* end,
                                                              const uint8_t* kinds)
{
    const size_t count = size_t(end - first);
    const bool releaseCopies = IntermediateRenderer::PropertyBlockCopiesHeld() != 0;
    bool inlineGiveBack = !QORTA_SYSTEM_ALLOCATOR && gMeshBlocks.ReserveSpare(count) &&
                         gSortedMeshBlocks.ReserveSpare(count);
    void** meshSpare = gMeshBlocks.spare;
    void** sortedSpare = gSortedMeshBlocks.spare;
    size_t meshCount = gMeshBlocks.spareCount, sortedCount = gSortedMeshBlocks.spareCount;
    auto giveBack = [&](size_t i, uint8_t rendererClass) {
        auto* pooled = static_cast<MeshIntermediateRenderer*>(first[i].renderer);
        if (releaseCopies)
            pooled->ReleaseOwnedResources();
        if (rendererClass == kDestroyPooledMesh)
        {
            if (inlineGiveBack)
                meshSpare[meshCount++] = pooled;
            else
                gMeshBlocks.GiveBack(pooled);
        }
        else if (inlineGiveBack)
            sortedSpare[sortedCount++] = pooled;
        else
            gSortedMeshBlocks.GiveBack(pooled);
    };
    // Most frames are long runs of plain draws on one mesh: their blocks go
    // back in a loop of their own.
    constexpr uint8_t kChainedPlain = kDestroyPooledMesh | kChainedToPrevious;
    size_t i = 0;
    while (i < count)
    {
        const uint8_t rendererClass = kinds[i] & kDestroyClassMask;
        if (rendererClass == kDestroyPooledMesh || rendererClass == kDestroyPooledSortedMesh)
        {
            // A run starts here (the node before it, if any, is not being
            // cleared or is not chained to it). It leaves the ring before
            // its blocks go back: a block given back to the pool may be
            // freed (always under the address sanitizer), and the run's ends
            // are read to unlink it.
            const size_t runFirst = i++;
            for (;;)
            {
                i += CountLeading(kinds + i, count - i, kChainedPlain);
                if (i == count || (kinds[i] & kChainedToPrevious) == 0)
                    break;
                ++i;
            }
            MeshIntermediateRenderer::LeaveMeshUsers(first + runFirst, first + i - 1);
            size_t n = runFirst;
            giveBack(n++, rendererClass);
            while (n != i)
            {
                if (inlineGiveBack && !releaseCopies)
                {
                    const size_t plainEnd = n + CountLeading(kinds + n, i - n, kChainedPlain);
                    void** spare = meshSpare + meshCount;
                    for (const SceneNode* node = first + n; node != first + plainEnd; ++node)
                        *spare++ = node->renderer;
                    meshCount += plainEnd - n;
                    n = plainEnd;
                    if (n == i)
                        break;
                }
                giveBack(n, kinds[n] & kDestroyClassMask);
                ++n;
            }
            continue;
        }
        BaseRenderer* renderer = first[i].renderer;
        if (renderer != nullptr)
        {
            // Its destructor is another module's code and may take or give
            // back blocks: the counts are written out and read again.
            if (inlineGiveBack)
            {
                gMeshBlocks.spareCount = meshCount;
                gSortedMeshBlocks.spareCount = sortedCount;
            }
            delete renderer;
            if (inlineGiveBack)
            {
                inlineGiveBack = gMeshBlocks.ReserveSpare(count - i) && gSortedMeshBlocks.ReserveSpare(count - i);
                meshSpare = gMeshBlocks.spare;
                sortedSpare = gSortedMeshBlocks.spare;
                meshCount = gMeshBlocks.spareCount;
                sortedCount = gSortedMeshBlocks.spareCount;
            }
        }
        ++i;
    }
    if (inlineGiveBack)
    {
        gMeshBlocks.spareCount = meshCount;
        gSortedMeshBlocks.spareCount = sortedCount;
    }
}

// The run's nodes were next to one another in the ring when they joined, and
// the ring only grows at its end, so while its ends are linked the run is
// still one stretch (a node that left in between is simply not in it). When
// an end left the ring on its own (its mesh went away), each node leaves by
// itself.
void MeshIntermediateRenderer::LeaveMeshUsers(SceneNode* firstNode, SceneNode* lastNode)
{
    IntrusiveRingLink& front = static_cast<MeshIntermediateRenderer*>(firstNode->renderer)->UserNode();
    IntrusiveRingLink& back = static_cast<MeshIntermediateRenderer*>(lastNode->renderer)->UserNode();
    if (front.previous != nullptr && back.next != nullptr)
    {
        front.previous->next = back.next;
        back.next->previous = front.previous;
        return;
    }
    for (SceneNode* node = firstNode; node <= lastNode; ++node)
        static_cast<MeshIntermediateRenderer*>(node->renderer)->UserNode().Unlink();
}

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

const MeshUserCallbacks MeshIntermediateRenderer::kMeshUserCallbacks = {OnMeshDeletedCallback, OnMeshChangedCallback};

void MeshIntermediateRenderer::OnMeshDeletedCallback(MeshUserNode& node)
{
    static_cast<MeshIntermediateRenderer&>(node).OnMeshDeleted();
}

void MeshIntermediateRenderer::OnMeshChangedCallback(MeshUserNode& node)
{
    static_cast<MeshIntermediateRenderer&>(node).OnMeshChanged();
}

MeshIntermediateRenderer::~MeshIntermediateRenderer() { UserNode().Unlink(); }

void MeshIntermediateRenderer::Setup(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                     PPtr<Qorta::Material> material, int layer, bool castShadows,
                                     bool receiveShadows, int subMeshIndex)
{
    m_Mesh = mesh;
    m_SubMeshIndex = ClampSubMeshIndex(mesh, subMeshIndex);
    Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
    if (mesh != nullptr)
        mesh->AddMeshUser(UserNode());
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
    AssignPropertyBlockToDevice();
    DrawMeshSubset(channels, *m_Mesh, m_SubMeshIndex);
}

void MeshIntermediateRenderer::OnMeshDeleted()
{
    m_Mesh = nullptr;
    UserNode().Unlink();
}
