// One-frame mesh draws: Graphics.DrawMesh and the engine's own one-frame
// meshes (terrain patches, canvas batches) queue a mesh with a matrix, a
// material and a layer; the renderer lives until its list is cleared. Each
// concrete class takes its blocks from its own pool, so that thousands of
// draws a frame cost no heap allocation per renderer.
#pragma once

#include "runtime/mesh/MeshTypes.h"
#include "runtime/render/IntermediateRenderers.h"

#include <cstddef>

class Camera;
class Mesh;
class MeshIntermediateRendererWithDistanceSortingOrder;

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    // For subclasses in other subsystems: no mesh, sub-mesh 0.
    MeshIntermediateRenderer()
    {
        m_MeshUserNode.user = this;
        m_MeshUserNode.onDeleted = OnMeshDeletedCallback;
        m_MeshUserNode.onGeometryChanged = OnMeshChangedCallback;
    }
    ~MeshIntermediateRenderer() override;

    // Blocks of exactly this class's size come from its pool; a subclass
    // without its own allocator falls back to the heap.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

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
    bool IsMeshUserLinked() const { return m_MeshUserNode.IsLinked(); }

private:
    friend MeshIntermediateRenderer* ScheduleMeshDraw(const Matrix4x4f&, Mesh*, PPtr<Qorta::Material>, int, bool, bool,
                                                      int, Camera*);
    friend MeshIntermediateRendererWithDistanceSortingOrder* ScheduleMeshDrawWithSortingOrder(
        const Matrix4x4f&, Mesh*, int, const AABB&, PPtr<Qorta::Material>, int, bool, bool, int, Camera*);
    static void OnMeshDeletedCallback(void* user);
    static void OnMeshChangedCallback(void* user);
    // Builds a renderer of the class in the block and sets it up: the
    // scheduling calls' body, inlined into them.
    template<class RendererClass, class... ConstructorArguments>
    static RendererClass* BuildScheduled(void* block, const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                         PPtr<Qorta::Material> material, int layer, bool castShadows,
                                         bool receiveShadows, int subMeshIndex, IntermediateRenderers& list,
                                         ConstructorArguments... arguments);
    // Setup with the transform data worked out beforehand.
    void BindAndInitialize(const IntermediateRendererDetail::PreparedTransform& transform, Mesh* mesh,
                           PPtr<Qorta::Material> material, int layer, bool castShadows, bool receiveShadows,
                           int subMeshIndex);

    MeshUserNode m_MeshUserNode;
    Mesh* m_Mesh = nullptr;
    int m_SubMeshIndex = 0;
};

class MeshIntermediateRendererWithDistanceSortingOrder : public MeshIntermediateRenderer
{
public:
    explicit MeshIntermediateRendererWithDistanceSortingOrder(int sortingValue) : m_SortingValue(sortingValue) {}

    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    int ReadSortValue() const override { return m_SortingValue; }

private:
    int m_SortingValue;
};

// Queues a one-frame draw of sub-mesh subMeshIndex of the mesh (null: nothing
// is drawn) for the camera's list, or for every camera of the frame when
// camera is null. The bounds are the mesh's (a zero box without a mesh).
MeshIntermediateRenderer* ScheduleMeshDraw(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Qorta::Material> material,
                                           int layer, bool castShadows, bool receiveShadows, int subMeshIndex,
                                           Camera* camera);
// The same with a distance sorting value and the caller's local bounds.
MeshIntermediateRendererWithDistanceSortingOrder* ScheduleMeshDrawWithSortingOrder(
    const Matrix4x4f& matrix, Mesh* mesh, int sortingValue, const AABB& localBounds, PPtr<Qorta::Material> material,
    int layer, bool castShadows, bool receiveShadows, int subMeshIndex, Camera* camera);
