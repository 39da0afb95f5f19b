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
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/render/BaseRenderer.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/render/RendererScene.h"
#include "runtime/scene/transfer/PPtr.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class MaterialPropertyBlock;
namespace IntermediateRendererDetail
{
struct PreparedTransform;
}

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
    // The same with the transform data worked out beforehand.
    void Initialize(const IntermediateRendererDetail::PreparedTransform& transform, PPtr<Qorta::Material> material,
                    int layer, bool castShadows, bool receiveShadows);

protected:
    // Initialize without its last step, becoming visible: for set-up code
    // that knows the renderer's class and makes that call without dispatch.
    void InitializeFields(const IntermediateRendererDetail::PreparedTransform& transform,
                          PPtr<Qorta::Material> material, int layer, bool castShadows, bool receiveShadows);

    // Hands the renderer's property block, if any, to the current device:
    // the step before a draw.
    void AssignPropertyBlockToDevice() const;
    // The destructor's work that a pooled class's fast teardown must still
    // do: the property-block copy goes back to its list.
    void ReleaseOwnedResources()
    {
        if (m_PropertyBlockCopy != nullptr)
            ReleasePropertyBlockCopy();
    }

public:
    // Keeps a copy of the block and points the renderer's block at it (null
    // or an empty block: none).
    void SetPropertyBlockCopy(const MaterialPropertyBlock* block);
    PPtr<Qorta::Material> GetMaterialReference() const { return m_Material; }
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    // The stored layer, without the virtual call.
    int GetLayer() const { return m_Layer; }
    // The layer stored for a given one: 0..31, anything else 0.
    static int StoredLayer(int layer) { return uint32_t(layer) <= 31u ? layer : 0; }
    // How many renderers hold a property-block copy: while none does, a
    // frame's clear need not read its renderers for one.
    static size_t PropertyBlockCopiesHeld();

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
constexpr float kUnscaledLow = (1.0f - kScaleEpsilon) * (1.0f - kScaleEpsilon) + 1e-6f;
constexpr float kUnscaledHigh = (1.0f + kScaleEpsilon) * (1.0f + kScaleEpsilon) - 1e-6f;

inline bool IsUnscaled(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        const float a = m.Get(0, c), b = m.Get(1, c), d = m.Get(2, c);
        const float squared = (a * a + b * b) + d * d;
        if (!(squared >= kUnscaledLow && squared <= kUnscaledHigh))
            return false;
    }
    return true;
}

// The full classification for the draws the quick test leaves open: the
// transform type, and the scale value (1 / the common scale for kind 1).
struct ScaleClass
{
    int kind;
    float scaleValue;
};
ScaleClass ClassifyScaledMatrix(const Matrix4x4f& m);

// A one-frame renderer's transform data worked out from the matrix and the
// local box before the renderer is built, so that building it writes each
// field once: thousands are scheduled a frame. With SSE the columns and both
// boxes stay in registers; every lane is computed in the same order as
// Matrix4x4f::MultiplyPoint3 and TransformAABBByAbsMatrix, so the results
// are the same to the bit.
struct PreparedTransform
{
#if defined(__SSE2__)
    __m128 column[4];
    __m128 localLow;  // centre x, y, z and extent x: the box's first 16 bytes
    __m128 localHigh; // centre z and extent x, y, z: its last 16 bytes
    __m128 worldCenter;
    __m128 worldExtent;
#else
    const Matrix4x4f* matrix;
    AABB local;
    AABB world;
#endif
    float scaleValue;
    int kind;

    PreparedTransform(const Matrix4x4f& m, const AABB& box)
    {
#if defined(__SSE2__)
        for (int c = 0; c < 4; ++c)
            column[c] = _mm_loadu_ps(m.GetPtr() + 4 * c);
        localLow = _mm_loadu_ps(&box.m_Center.x);
        localHigh = _mm_loadu_ps(&box.m_Center.z);
        const __m128 x = _mm_shuffle_ps(localLow, localLow, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 y = _mm_shuffle_ps(localLow, localLow, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 z = _mm_shuffle_ps(localLow, localLow, _MM_SHUFFLE(2, 2, 2, 2));
        worldCenter = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(column[0], x), _mm_mul_ps(column[1], y)), _mm_mul_ps(column[2], z)),
            column[3]);
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 ex = _mm_shuffle_ps(localHigh, localHigh, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 ey = _mm_shuffle_ps(localHigh, localHigh, _MM_SHUFFLE(2, 2, 2, 2));
        const __m128 ez = _mm_shuffle_ps(localHigh, localHigh, _MM_SHUFFLE(3, 3, 3, 3));
        worldExtent = _mm_add_ps(_mm_add_ps(_mm_and_ps(_mm_mul_ps(column[0], ex), magnitude),
                                            _mm_and_ps(_mm_mul_ps(column[1], ey), magnitude)),
                                 _mm_and_ps(_mm_mul_ps(column[2], ez), magnitude));
        // Squared axis lengths, lane c for column c: the rows' squares
        // summed as the scalar test sums them. Only the first three lanes of
        // the three columns' squares are gathered (lane 3 is not tested).
        const __m128 s0 = _mm_mul_ps(column[0], column[0]), s1 = _mm_mul_ps(column[1], column[1]);
        const __m128 s2 = _mm_mul_ps(column[2], column[2]);
        const __m128 low = _mm_unpacklo_ps(s0, s1);  // s0.x s1.x s0.y s1.y
        const __m128 high = _mm_unpackhi_ps(s0, s1); // s0.z s1.z s0.w s1.w
        const __m128 rowX = _mm_movelh_ps(low, s2);  // s0.x s1.x s2.x
        const __m128 rowY = _mm_shuffle_ps(low, s2, _MM_SHUFFLE(1, 1, 3, 2));
        const __m128 rowZ = _mm_shuffle_ps(high, s2, _MM_SHUFFLE(2, 2, 1, 0));
        const __m128 squared = _mm_add_ps(_mm_add_ps(rowX, rowY), rowZ);
        const __m128 inside = _mm_and_ps(_mm_cmpge_ps(squared, _mm_set1_ps(kUnscaledLow)),
                                         _mm_cmple_ps(squared, _mm_set1_ps(kUnscaledHigh)));
        const bool unscaled = (_mm_movemask_ps(inside) & 7) == 7;
#else
        matrix = &m;
        local = box;
        TransformAABBByAbsMatrix(box, m, world);
        const bool unscaled = IsUnscaled(m);
#endif
        if (unscaled)
        {
            kind = 0;
            scaleValue = 1.0f;
        }
        else
        {
            const ScaleClass scaled = ClassifyScaledMatrix(m);
            kind = scaled.kind;
            scaleValue = scaled.scaleValue;
        }
    }

    void StoreMatrix(Matrix4x4f& out) const
    {
#if defined(__SSE2__)
        for (int c = 0; c < 4; ++c)
            _mm_storeu_ps(out.GetPtr() + 4 * c, column[c]);
#else
        out = *matrix;
#endif
    }
    void StoreLocalBounds(AABB& out) const
    {
#if defined(__SSE2__)
        _mm_storeu_ps(&out.m_Center.x, localLow);
        _mm_storeh_pi(reinterpret_cast<__m64*>(&out.m_Extent.y), localHigh);
#else
        out = local;
#endif
    }
    // Centre and extent x in one 16-byte store, extent y and z in one of 8.
    void StoreWorldBounds(AABB& out) const
    {
#if defined(__SSE2__)
        const __m128 zx = _mm_shuffle_ps(worldCenter, worldExtent, _MM_SHUFFLE(0, 0, 2, 2));
        _mm_storeu_ps(&out.m_Center.x, _mm_shuffle_ps(worldCenter, zx, _MM_SHUFFLE(2, 0, 1, 0)));
        _mm_storel_pi(reinterpret_cast<__m64*>(&out.m_Extent.y),
                      _mm_shuffle_ps(worldExtent, worldExtent, _MM_SHUFFLE(3, 3, 2, 1)));
#else
        out = world;
#endif
    }
};
} // namespace IntermediateRendererDetail

__attribute__((always_inline)) inline void IntermediateRenderer::Initialize(
    const IntermediateRendererDetail::PreparedTransform& transform, PPtr<Qorta::Material> material, int layer,
    bool castShadows, bool receiveShadows)
{
    InitializeFields(transform, material, layer, castShadows, receiveShadows);
    NotifyBecameVisible();
}

__attribute__((always_inline)) inline void IntermediateRenderer::InitializeFields(
    const IntermediateRendererDetail::PreparedTransform& transform, PPtr<Qorta::Material> material, int layer,
    bool castShadows, bool receiveShadows)
{
    // The flag bytes first and together, so that they can be written as one
    // word; the transform info is fixed here and never recomputed.
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    m_TransformInfoDirty = false;
    m_LocalBoundsDirty = false;
    // Material and layer, scale value and transform type: adjacent pairs,
    // each written as one word.
    // (The pair's layout is checked by the unit tests' layer and material reads.)
    static_assert(sizeof(PPtr<Qorta::Material>) == 4 && sizeof(m_Layer) == 4);
    const uint64_t materialAndLayer =
        uint64_t(uint32_t(StoredLayer(layer))) << 32 | uint32_t(material.GetInstanceID());
    std::memcpy(static_cast<void*>(&m_Material), &materialAndLayer, sizeof(materialAndLayer));

    transform.StoreMatrix(m_TransformInfo.worldMatrix);
    static_assert(offsetof(TransformInfo, transformType) == offsetof(TransformInfo, scale) + 4);
    uint32_t scaleBits;
    std::memcpy(&scaleBits, &transform.scaleValue, sizeof(scaleBits));
    const uint64_t scaleAndKind = uint64_t(uint32_t(transform.kind)) << 32 | scaleBits;
    std::memcpy(&m_TransformInfo.scale, &scaleAndKind, sizeof(scaleAndKind));
    transform.StoreLocalBounds(m_TransformInfo.localAABB);
    transform.StoreWorldBounds(m_TransformInfo.worldAABB);
}

inline void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds,
                                             PPtr<Qorta::Material> material, int layer, bool castShadows,
                                             bool receiveShadows)
{
    Initialize(IntermediateRendererDetail::PreparedTransform(matrix, localBounds), material, layer, castShadows,
               receiveShadows);
}

// Filled by the module whose renderer classes the lists hold most: it
// destroys the renderers of nodes [first, end) in one walk, kinds[i] being
// the byte its scheduling code gave node i (0: any renderer, deleted; its own
// pooled classes without a virtual call and, where it can, without reading
// the renderers at all). Empty: each renderer is deleted.
struct IntermediateRendererSlots
{
    void (*DestroyRenderers)(SceneNode* first, SceneNode* end, const uint8_t* kinds);
};

// The nodes and the bounds are two parallel arrays with one count and one
// capacity: index i of each describes the same renderer, both grow together
// by doubling (from 1) and clearing keeps their storage, so a steady number
// of draws a frame allocates nothing after the first frame. A third array of
// the same length holds a byte per node for Clear (see
// IntermediateRendererSlots); culling never reads it.
class IntermediateRenderers
{
public:
    explicit IntermediateRenderers(MemoryLabel label = kMemRenderer) : m_Label(label) {}
    ~IntermediateRenderers();
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // Appends a node (renderer, layer) and the renderer's world bounds.
    void Add(BaseRenderer* renderer, int layer);
    // The same with bounds given by the caller (renderers whose transform
    // info is not their culling box).
    void Add(BaseRenderer* renderer, int layer, const AABB& bounds) { *AppendNode(renderer, layer) = bounds; }
    // The same with the world bounds of a transform worked out beforehand.
    // destroyKind: the byte Clear hands to the destroying slot.
    __attribute__((always_inline)) void Add(BaseRenderer* renderer, int layer,
                                            const IntermediateRendererDetail::PreparedTransform& transform,
                                            uint8_t destroyKind = 0)
    {
        transform.StoreWorldBounds(*AppendNode(renderer, layer, destroyKind));
    }
    // Destroys the renderers from firstIndex on and shortens the lists to it;
    // the capacity stays for the next frame.
    void Clear(int firstIndex);

    int Count() const { return int(m_Count); }
    // The last node's renderer and byte for Clear (null and 0 when empty).
    BaseRenderer* LastRenderer() const { return m_Count != 0 ? m_Nodes[m_Count - 1].renderer : nullptr; }
    uint8_t LastDestroyKind() const { return m_Count != 0 ? m_DestroyKinds[m_Count - 1] : 0; }
    SceneNode* GetNodes() { return m_Nodes; }
    AABB* GetBounds() { return m_Bounds; }
    size_t Capacity() const { return m_Capacity; }

private:
    // Writes the node (renderer, layer, empty culling fields) and returns the
    // bounds slot at the same index for the caller to fill.
    __attribute__((always_inline)) AABB* AppendNode(BaseRenderer* renderer, int layer, uint8_t destroyKind = 0)
    {
        // The count and the arrays are read once, before the stores (a byte
        // store could otherwise be taken to change them).
        const size_t index = m_Count;
        if (index == m_Capacity)
            Grow();
        SceneNode* node = m_Nodes + index;
        AABB* bounds = m_Bounds + index;
        m_DestroyKinds[index] = destroyKind;
        m_Count = index + 1;
#if defined(__SSE2__)
        // Two 16-byte stores rather than one a field: renderer, layer and
        // the empty occlusion index (-1), then the zero culling fields.
        static_assert(sizeof(SceneNode) == 32 && offsetof(SceneNode, layer) == 8 &&
                      offsetof(SceneNode, occlusionObject) == 12 && sizeof(BaseRenderer*) == 8);
        const uint64_t layerAndNoOcclusion = uint64_t(0xffffffffu) << 32 | uint32_t(layer);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(node),
                         _mm_set_epi64x(int64_t(layerAndNoOcclusion), reinterpret_cast<int64_t>(renderer)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(node) + 1, _mm_setzero_si128());
#else
        *node = SceneNode();
        node->renderer = renderer;
        node->layer = layer;
#endif
        return bounds;
    }
    // Doubles the arrays; aborts when the memory cannot be had, as every
    // engine dynamic array does.
    void Grow();

    SceneNode* m_Nodes = nullptr;
    AABB* m_Bounds = nullptr;
    uint8_t* m_DestroyKinds = nullptr;
    size_t m_Count = 0;
    size_t m_Capacity = 0;
    MemoryLabel m_Label;
};
