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
#include "runtime/render/CullingGeometry.h"
#include "runtime/render/RendererScene.h"
#include "runtime/scene/transfer/PPtr.h"

#include <cstdint>

class MaterialPropertyBlock;

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer() : BaseRenderer(kRendererIntermediate) {}
    ~IntermediateRenderer() override
    {
        m_Visible = false;
        m_CustomProperties = nullptr;
        if (m_PropertyBlockCopy != nullptr)
            ReleasePropertyBlockCopy();
    }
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
    // Inline: a frame may schedule thousands of one-frame draws.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Qorta::Material> material, int layer,
                    bool castShadows, bool receiveShadows);

    // Keeps a copy of the block and points the renderer's block at it (null
    // or an empty block: none).
    void SetPropertyBlockCopy(const MaterialPropertyBlock* block);
    PPtr<Qorta::Material> GetMaterialReference() const { return m_Material; }
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    // The stored layer, without the virtual call.
    int GetLayer() const { return m_Layer; }

protected:
    PPtr<Qorta::Material> m_Material;
    int m_Layer = 0;

private:
    void ReleasePropertyBlockCopy();

    // Most one-frame draws carry no property block: the copy lives outside
    // the renderer, taken from a list of recycled copies that keep their
    // storage, and only when a block is attached.
    MaterialPropertyBlock* m_PropertyBlockCopy = nullptr;
};

namespace IntermediateRendererDetail
{
// Scale classification tolerance: (1, 1, 1.000005) still counts as unscaled.
constexpr float kScaleEpsilon = 1e-5f;

// Most draws are unscaled: their squared axis lengths settle kind 0 without
// the square roots. Lengths near the tolerance's edge take the full test.
inline bool IsUnscaled(const Matrix4x4f& m)
{
    constexpr float kLow = (1.0f - kScaleEpsilon) * (1.0f - kScaleEpsilon) + 1e-6f;
    constexpr float kHigh = (1.0f + kScaleEpsilon) * (1.0f + kScaleEpsilon) - 1e-6f;
    for (int c = 0; c < 3; ++c)
    {
        const float a = m.Get(0, c), b = m.Get(1, c), d = m.Get(2, c);
        const float squared = (a * a + b * b) + d * d;
        if (!(squared >= kLow && squared <= kHigh))
            return false;
    }
    return true;
}
} // namespace IntermediateRendererDetail

__attribute__((always_inline)) inline void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds,
                                             PPtr<Qorta::Material> material, int layer, bool castShadows,
                                             bool receiveShadows)
{
    m_Material = material;
    m_Layer = uint32_t(layer) <= 31u ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;

    m_TransformInfo.worldMatrix = matrix;
    float scale = 1.0f;
    const int kind = IntermediateRendererDetail::IsUnscaled(matrix)
                         ? 0
                         : Matrix4x4f::ClassifyScale(matrix, scale, IntermediateRendererDetail::kScaleEpsilon);
    m_TransformInfo.transformType = kind;
    m_TransformInfo.scale = kind == 1 ? 1.0f / scale : 1.0f;
    m_TransformInfo.localAABB = localBounds;
    TransformAABBByAbsMatrix(localBounds, matrix, m_TransformInfo.worldAABB);

    NotifyBecameVisible();
    m_TransformInfoDirty = false;
    m_LocalBoundsDirty = false;
}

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
    void Add(BaseRenderer* renderer, int layer, const AABB& bounds)
    {
        SceneNode& node = m_Nodes.emplace_back();
        node.renderer = renderer;
        node.layer = layer;
        m_Bounds.push_back(bounds);
    }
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
