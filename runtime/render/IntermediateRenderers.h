// One-frame renderers: drawables without a GameObject (Graphics.DrawMesh,
// canvas batches, terrain patches) that the cameras cull and draw like scene
// renderers. IntermediateRenderer is their common part; IntermediateRenderers
// is the list that holds them: one at the head of the RendererScene (drawn by
// every camera of the frame) and one per Camera (drawn by that camera only).
// The list owns its renderers: Clear destroys them with their own deleting
// destructor, which gives each block back to its class's pool.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/render/BaseRenderer.h"
#include "runtime/render/RendererScene.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

#include <cstdint>

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;
    IntermediateRenderer(const IntermediateRenderer&) = delete;
    IntermediateRenderer& operator=(const IntermediateRenderer&) = delete;

    // Transform data is fixed when the renderer is set up.
    void RefreshTransformInfo() override {}
    int ReadLayer() const override { return m_Layer; }
    int ReadMaterialCount() const override { return 1; }
    Qorta::Material* ReadMaterial(int index) const override;

    // 1 << layer; 0 for a layer of 32 or more.
    virtual uint32_t GetLayerMask() const { return uint32_t(m_Layer) < 32u ? 1u << m_Layer : 0u; }
    // The drawn mesh is being destroyed / its geometry or bounds changed.
    virtual void OnMeshDeleted() = 0;
    virtual void OnMeshChanged() {}
    virtual void EmptyHook() {}

    // Fills the material, layer (0..31, anything else 0), shadow flags and the
    // transform info from the matrix and the local bounds; becomes visible.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Qorta::Material> material, int layer,
                    bool castShadows, bool receiveShadows);

    // Keeps a copy of the block and points the renderer's block at it (null
    // or an empty block: none).
    void SetPropertyBlockCopy(const MaterialPropertyBlock* block);
    PPtr<Qorta::Material> GetMaterialReference() const { return m_Material; }
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }

protected:
    PPtr<Qorta::Material> m_Material;
    MaterialPropertyBlock m_PropertyBlock;
    int m_Layer = 0;
};

class IntermediateRenderers
{
public:
    explicit IntermediateRenderers(MemoryLabel label = kMemRenderer);
    ~IntermediateRenderers() { Clear(0); }
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // Appends a node (renderer, layer) and the renderer's world bounds.
    void Add(BaseRenderer* renderer, int layer);
    // The same with bounds given by the caller (renderers whose transform
    // info is not their culling box).
    void Add(BaseRenderer* renderer, int layer, const AABB& bounds);
    // Destroys the renderers from firstIndex on and shortens the lists to it;
    // the capacity stays for the next frame.
    void Clear(int firstIndex);

    int Count() const { return int(m_Nodes.size()); }
    SceneNode* GetNodes() { return m_Nodes.data(); }
    AABB* GetBounds() { return m_Bounds.data(); }
    size_t Capacity() const { return m_Nodes.capacity(); }

private:
    DynamicArray<SceneNode> m_Nodes;
    DynamicArray<AABB> m_Bounds;
};
