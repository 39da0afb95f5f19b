// BaseRenderer: what every drawable thing shares and what the render loops
// and culling see of it: transform info and bounds, lightmap data, shadow
// flags, visibility, materials and the custom property block.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector4f.h"

#include <cstdint>

class MaterialPropertyBlock;
class Renderer;
class Shader;
struct ChannelAssigns;
namespace Qorta
{
class Material;
}

// Renderer kinds: the type byte of the BaseRenderer part.
enum RendererKind
{
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererCloth = 3,
    kRendererSprite = 4,
    kRendererParticle = 5,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererIntermediate = 9,
};

struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    float scale = 1.0f;
    int32_t transformType = 0;
};

class BaseRenderer
{
public:
    static constexpr uint8_t kNoLightmap = 255;
    static constexpr uint8_t kLightmapIndexNotLightmapped = 254;

    explicit BaseRenderer(int rendererType) : m_RendererType(uint8_t(rendererType)) {}
    virtual ~BaseRenderer() = default;

    // --- what each renderer supplies
    virtual void RenderSubset(int /*subsetIndex*/, uint32_t /*channels*/) {}
    // The batch renderer's draw: with the pass's channel binding. Renderers
    // that draw through the binding itself override it; the others receive
    // the mask of the channels the binding reads.
    virtual void RenderSubsetWithChannels(int subsetIndex, const ChannelAssigns& channels);
    virtual void RefreshTransformInfo() {}
    virtual void NotifyBecameVisible() { m_Visible = true; }
    virtual void NotifyBecameInvisible() { m_Visible = false; }
    virtual int ReadLayer() const { return 0; }
    virtual float ReadCustomSortFlag() const { return 0.0f; }
    virtual int ReadMaterialCount() const { return 0; }
    virtual Qorta::Material* ReadMaterial(int /*index*/) const { return nullptr; }
    virtual int ReadSubsetIndex(int materialIndex) const { return materialIndex; }
    virtual int ReadStaticBatchInfo() const { return 0; }
    virtual int ReadMeshValue() const { return 0; }
    virtual int ReadSortValue() const { return 0; }
    // The renderer component this is, null for one drawn for a frame only.
    // The render loops ask it for every object each frame, where a cast
    // across the two bases costs a type-information walk.
    virtual Renderer* GetRendererComponent() { return nullptr; }
    virtual const Renderer* GetRendererComponent() const { return nullptr; }

    // Refreshes the transform info when a dirty flag is set.
    const TransformInfo& GetWorldAABB(AABB& out);
    void MarkTransformInfoDirty() { m_TransformInfoDirty = true; }
    void MarkLocalBoundsDirty() { m_LocalBoundsDirty = true; }

    // -1 for none.
    int GetLightmapIndex() const { return m_LightmapIndex == kNoLightmap ? -1 : int(m_LightmapIndex); }
    // -1 and 0-255 are stored; anything else logs an error and stores none.
    void SetLightmapIndex(int index);
    bool IsLightmapped() const { return m_LightmapIndex < kLightmapIndexNotLightmapped; }
    bool HasLightmapIndex() const { return m_LightmapIndex != kNoLightmap; }
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    void SetLightmapTilingOffset(const Vector4f& value) { m_LightmapTilingOffset = value; }

    // Not owned; the renderer that keeps it owns it.
    void SetPropertyBlockPointer(MaterialPropertyBlock* block) { m_CustomProperties = block; }
    MaterialPropertyBlock* GetPropertyBlock() const { return m_CustomProperties; }
    uint32_t UpdatePropertyBlockHash();
    uint32_t GetPropertyBlockHash() const { return m_PropertyBlockHash; }
    // Writes the block's values of the subshader's render-state properties
    // into the material, first entry to last.
    void ApplyBlockToStateProperties(Qorta::Material& material, Shader& shader, int subShaderIndex) const;

    int GetRendererType() const { return m_RendererType; }
    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool value) { m_CastShadows = value; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool value) { m_ReceiveShadows = value; }
    bool IsVisible() const { return m_Visible; }
    bool IsForwardInDeferred() const { return m_ForwardInDeferred; }
    void SetForwardInDeferred(bool value) { m_ForwardInDeferred = value; }
    int32_t GetSortingKey() const { return m_SortingKey; }
    void SetSortingKey(int32_t key) { m_SortingKey = key; }

protected:
    Vector4f m_LightmapTilingOffset{1.0f, 1.0f, 0.0f, 0.0f};
    uint8_t m_RendererType;
    uint8_t m_LightmapIndex = kNoLightmap;
    bool m_CastShadows = true;
    bool m_ReceiveShadows = true;
    bool m_Visible = false;
    bool m_TransformInfoDirty = true;
    bool m_LocalBoundsDirty = true;
    bool m_ForwardInDeferred = false;
    TransformInfo m_TransformInfo;
    MaterialPropertyBlock* m_CustomProperties = nullptr;
    uint32_t m_PropertyBlockHash = 0;
    int32_t m_SortingKey = 0;
};
