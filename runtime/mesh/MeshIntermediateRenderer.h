// One-frame mesh draws: Graphics.DrawMesh and the engine's own one-frame
// meshes (terrain patches, canvas batches) queue a mesh with a matrix, a
// material and a layer; the renderer lives until its list is cleared. Each
// concrete class takes its blocks from its own pool, so that thousands of
// draws a frame cost no heap allocation per renderer.
#pragma once

#include "runtime/core/memory/MemoryPool.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshTypes.h"
#include "runtime/render/IntermediateRenderers.h"

#include <cstddef>

class Camera;
class Mesh;
class MeshIntermediateRendererWithDistanceSortingOrder;

namespace MeshIntermediateRendererDetail
{
// The bytes the scheduling calls give their list nodes: Clear destroys
// renderers of exactly these classes inline, without reading their first
// cache line (the type record) or writing fields of a renderer that is
// going away.
enum : uint8_t
{
    kDestroyDeleted = 0,
    kDestroyPooledMesh = 1,
    kDestroyPooledSortedMesh = 2,
    kDestroyClassMask = 0x7f,
    // Set beside a pooled class: when the renderer joined its mesh's users it
    // went straight after the renderer of the node before, also pooled. A run
    // of such nodes is a stretch of the ring that Clear unlinks at its two
    // ends, without reading the renderers in between.
    kChainedToPrevious = 0x80,
};
// The frame's Clear: the slot of IntermediateRendererSlots.
void DestroyOneFrameRenderers(SceneNode* first, SceneNode* end, const uint8_t* kinds);
} // namespace MeshIntermediateRendererDetail

// The mesh user node is a base, so that the mesh's callbacks find the
// renderer from the node without a pointer back to it.
class MeshIntermediateRenderer : public IntermediateRenderer, private MeshUserNode
{
public:
    // For subclasses in other subsystems: no mesh, sub-mesh 0.
    MeshIntermediateRenderer() { callbacks = &kMeshUserCallbacks; }
    ~MeshIntermediateRenderer() override;

    // Blocks of exactly this class's size come from its pool; a subclass
    // without its own allocator falls back to the heap.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);
    static constexpr uint8_t kPooledDestroyKind = MeshIntermediateRendererDetail::kDestroyPooledMesh;

    // Binds the mesh (joining its user list), replaces a sub-mesh index
    // outside the mesh's sub-meshes by 0, then Initialize.
    void Setup(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Qorta::Material> material,
               int layer, bool castShadows, bool receiveShadows, int subMeshIndex);

    void RenderSubset(int subsetIndex, uint32_t channels) override;
    void RenderSubsetWithChannels(int subsetIndex, const ChannelAssigns& channels) override;
    int ReadSubsetIndex(int) const override { return m_SubMeshIndex; }
    void OnMeshDeleted() override;

    Mesh* GetMesh() const { return m_Mesh; }
    int GetSubMeshIndex() const { return m_SubMeshIndex; }
    bool IsMeshUserLinked() const { return UserNode().IsLinked(); }
    MeshUserNode& GetMeshUserNode() { return UserNode(); }

private:
    friend MeshIntermediateRenderer* ScheduleMeshDraw(const Matrix4x4f&, Mesh*, PPtr<Qorta::Material>, int, bool, bool,
                                                      int, Camera*);
    friend MeshIntermediateRendererWithDistanceSortingOrder* ScheduleMeshDrawWithSortingOrder(
        const Matrix4x4f&, Mesh*, int, const AABB&, PPtr<Qorta::Material>, int, bool, bool, int, Camera*);
    friend void MeshIntermediateRendererDetail::DestroyOneFrameRenderers(SceneNode*, SceneNode*, const uint8_t*);
    static void OnMeshDeletedCallback(MeshUserNode& node);
    static void OnMeshChangedCallback(MeshUserNode& node);
    static const MeshUserCallbacks kMeshUserCallbacks;
    MeshUserNode& UserNode() { return *this; }
    const MeshUserNode& UserNode() const { return *this; }
    // Builds a renderer of the class in the block and sets it up: the
    // scheduling calls' body, inlined into them.
    template<class RendererClass, class... ConstructorArguments>
    static RendererClass* BuildScheduled(void* block, const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                         PPtr<Qorta::Material> material, int layer, bool castShadows,
                                         bool receiveShadows, int subMeshIndex, IntermediateRenderers& list,
                                         ConstructorArguments... arguments);
    // A stretch of pooled renderers, first to last in the ring's order,
    // leaves its mesh's users: Clear's inline teardown, which writes nothing
    // into the renderers that are going away.
    static void LeaveMeshUsers(SceneNode* firstNode, SceneNode* lastNode);
    // An index outside the mesh's sub-meshes becomes 0; without a mesh the
    // index is kept.
    static int ClampSubMeshIndex(const Mesh* mesh, int subMeshIndex)
    {
        return mesh != nullptr && (subMeshIndex < 0 || subMeshIndex >= mesh->GetSubMeshCount()) ? 0 : subMeshIndex;
    }

    Mesh* m_Mesh = nullptr;
    int m_SubMeshIndex = 0;
};

class MeshIntermediateRendererWithDistanceSortingOrder : public MeshIntermediateRenderer
{
public:
    explicit MeshIntermediateRendererWithDistanceSortingOrder(int sortingValue) : m_SortingValue(sortingValue) {}

    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);
    static constexpr uint8_t kPooledDestroyKind = MeshIntermediateRendererDetail::kDestroyPooledSortedMesh;

    int ReadSortValue() const override { return m_SortingValue; }

private:
    int m_SortingValue;
};

namespace MeshIntermediateRendererDetail
{
// Makes the pools (a draw before the start-up hook ran: a test, a tool).
void CreatePools();
IntermediateRenderers& CameraList(Camera& camera);

// A class's pool, with the blocks that the frame's clear gave back kept in an
// array in front of it: taking one reads the array, not the memory of the
// block given back before it, so that a frame's draws do not wait on one
// another's cache misses as they would walking a list threaded through the
// blocks. The blocks stay the pool's and go with it at shut-down.
struct ClassBlocks
{
    MemoryPool* pool = nullptr;
    void** spare = nullptr;
    size_t spareCount = 0;
    size_t spareCapacity = 0;

    // Null when the pool cannot grow.
    void* Take()
    {
        if (spareCount != 0)
            return spare[--spareCount];
        if (pool == nullptr)
            CreatePools();
        return pool->AllocateFast();
    }
    void GiveBack(void* block)
    {
        // Under the address sanitizer every block goes back to the pool at
        // once, so that a renderer used after its frame is reported.
        if (QORTA_SYSTEM_ALLOCATOR || (spareCount == spareCapacity && !GrowSpare()))
        {
            pool->DeallocateFast(block);
            return;
        }
        spare[spareCount++] = block;
    }
    bool GrowSpare();
    // Room for extra more spare blocks; false when it cannot be had.
    bool ReserveSpare(size_t extra)
    {
        while (spareCapacity - spareCount < extra)
            if (!GrowSpare())
                return false;
        return true;
    }
    // Forgets the spare blocks and frees the array (the pool is going away).
    void ReleaseSpare();
};
extern ClassBlocks gMeshBlocks;
extern ClassBlocks gSortedMeshBlocks;

// The camera's list, or the frame's; null without a renderer scene.
inline IntermediateRenderers* ListFor(Camera* camera)
{
    if (camera != nullptr)
        return &CameraList(*camera);
    RendererScene* scene = RendererSceneInstance();
    return scene != nullptr ? &scene->GetIntermediateRenderers() : nullptr;
}

} // namespace MeshIntermediateRendererDetail

// Everything read from the caller and the mesh is read before the renderer's
// fields are written, so that each field is written once.
template<class RendererClass, class... ConstructorArguments>
__attribute__((always_inline)) inline RendererClass* MeshIntermediateRenderer::BuildScheduled(
    void* block, const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Qorta::Material> material,
    int layer, bool castShadows, bool receiveShadows, int subMeshIndex, IntermediateRenderers& list,
    ConstructorArguments... arguments)
{
    const IntermediateRendererDetail::PreparedTransform transform(matrix, localBounds);
    subMeshIndex = ClampSubMeshIndex(mesh, subMeshIndex);
    // The mesh's last user is read before the renderer is built, so that no
    // read stands between the constructor's empty links and the real ones
    // written over them (the compiler then drops the former).
    IntrusiveRingLink* head = mesh != nullptr ? &mesh->GetMeshUsers() : nullptr;
    IntrusiveRingLink* tail = head != nullptr ? head->previous : nullptr;
    // Joining straight after the list's last renderer (pooled, so of this
    // base) chains the two for Clear.
    uint8_t destroyKind = RendererClass::kPooledDestroyKind;
    if (tail != nullptr && (list.LastDestroyKind() & MeshIntermediateRendererDetail::kDestroyClassMask) != 0 &&
        tail == &static_cast<MeshIntermediateRenderer*>(list.LastRenderer())->UserNode())
        destroyKind |= MeshIntermediateRendererDetail::kChainedToPrevious;
    auto* renderer = ::new (block) RendererClass(arguments...);
    // The class is known here: its (inherited) visibility call needs no
    // dispatch, and made first its flag joins the others set up next.
    renderer->RendererClass::NotifyBecameVisible();
    renderer->InitializeFields(transform, material, layer, castShadows, receiveShadows);
    renderer->m_Mesh = mesh;
    renderer->m_SubMeshIndex = subMeshIndex;
    // A node just built is in no ring: it joins the end of the mesh's
    // without the unlinking step. Its links are written either way (empty
    // without a mesh), as one pair.
    IntrusiveRingLink& node = renderer->UserNode();
#if defined(__SSE2__)
    static_assert(sizeof(IntrusiveRingLink*) == 8 && offsetof(IntrusiveRingLink, next) == 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&node.previous),
                     _mm_set_epi64x(reinterpret_cast<int64_t>(head), reinterpret_cast<int64_t>(tail)));
#else
    node.previous = tail;
    node.next = head;
#endif
    if (head != nullptr)
    {
        tail->next = &node;
        head->previous = &node;
    }
    list.Add(renderer, StoredLayer(layer), transform, destroyKind);
    return renderer;
}

// Queues a one-frame draw of sub-mesh subMeshIndex of the mesh (null: nothing
// is drawn) for the camera's list, or for every camera of the frame when
// camera is null. The bounds are the mesh's (a zero box without a mesh).
// Null when there is no list to hold it (no renderer scene) or the pool
// cannot grow. Inline: scripts and the engine queue thousands a frame.
__attribute__((always_inline)) inline MeshIntermediateRenderer* ScheduleMeshDraw(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Qorta::Material> material,
                                                  int layer, bool castShadows, bool receiveShadows, int subMeshIndex,
                                                  Camera* camera)
{
    using namespace MeshIntermediateRendererDetail;
    // No scene to draw it: it would never be cleared.
    IntermediateRenderers* list = ListFor(camera);
    if (list == nullptr)
        return nullptr;
    static constexpr AABB kNoMeshBounds;
    const AABB& bounds = mesh != nullptr ? mesh->GetLocalAABB() : kNoMeshBounds;
    // The block first: growing the pool is a call, and the transform data
    // should not have to be kept across it.
    void* block = gMeshBlocks.Take();
    if (block == nullptr)
        return nullptr;
    return MeshIntermediateRenderer::BuildScheduled<MeshIntermediateRenderer>(
        block, matrix, mesh, bounds, material, layer, castShadows, receiveShadows, subMeshIndex, *list);
}

// The same with a distance sorting value and the caller's local bounds.
__attribute__((always_inline)) inline MeshIntermediateRendererWithDistanceSortingOrder* ScheduleMeshDrawWithSortingOrder(
    const Matrix4x4f& matrix, Mesh* mesh, int sortingValue, const AABB& localBounds, PPtr<Qorta::Material> material,
    int layer, bool castShadows, bool receiveShadows, int subMeshIndex, Camera* camera)
{
    using namespace MeshIntermediateRendererDetail;
    IntermediateRenderers* list = ListFor(camera);
    if (list == nullptr)
        return nullptr;
    void* block = gSortedMeshBlocks.Take();
    if (block == nullptr)
        return nullptr;
    return MeshIntermediateRenderer::BuildScheduled<MeshIntermediateRendererWithDistanceSortingOrder>(
        block, matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex, *list,
        sortingValue);
}
