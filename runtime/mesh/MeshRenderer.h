// MeshRenderer: draws the sub-meshes of the mesh its filter hands it, one per
// material, from a private scaled copy when the transform scales its axes
// differently.
#pragma once

#include "runtime/mesh/Mesh.h"
#include "runtime/render/Renderer.h"

#include <cstddef>

struct BatchEntry;

enum : ClassID
{
    kClassMeshRenderer = 23
};

class MeshRenderer : public Renderer
{
public:
    enum : ClassID
    {
        kClassID = kClassMeshRenderer
    };

    MeshRenderer(MemoryLabel label, int creationMode);
    ~MeshRenderer() override;

    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "MeshRenderer"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    void AwakeAfterLoad(int mode) override;
    void OnDeactivate(int deactivationMode) override;
    void RefreshLocalBounds() override;
    void AssignSubsetIndex(int materialIndex, int subMesh) override;
    // The channel word is the mask of the channels the pass reads; each is
    // bound to its default input.
    void RenderSubset(int subsetIndex, uint32_t channels) override;
    void RenderSubsetWithChannels(int subsetIndex, const ChannelAssigns& channels) override;
    int ReadStaticBatchInfo() const override;
    int ReadMeshValue() const override;
    // The batch renderer's entry for runs of mesh renderers (static batches,
    // dynamic batches or single draws; MeshRendererBatching.cpp).
    static void RenderMultiple(const BatchEntry* nodes, size_t count, const ChannelAssigns& channels);

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMeshPPtr() const { return m_MeshReference; }
    void RefreshMesh();
    Mesh* GetMeshForRendering();
    void DestroyScaledMesh();

    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetScaledMeshCopy() const { return m_ScaledMesh != nullptr ? m_ScaledMesh->copy : nullptr; }

private:
    struct ScaledMesh
    {
        Matrix4x4f matrix;
        Mesh* copy = nullptr;
    };
    static void OnTransformChanged(Object* receiver, int, MessageData& data);

    ObjectUserNode m_MeshNode;
    Mesh* m_CachedMesh = nullptr;
    PPtr<Mesh> m_MeshReference;
    ScaledMesh* m_ScaledMesh = nullptr;
    bool m_ScaleDirty = true;
    bool m_MeshChanged = false;
};

void RegisterClass_MeshRenderer();
