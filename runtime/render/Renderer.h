// Renderer: the component base of every drawable thing on a game object. It
// keeps the stored renderer settings, the renderer's entry in the renderer
// scene (joined a frame later through the update list), its LOD group, the
// material slots and the visibility messages to scripts. Derived renderers
// supply RenderSubset, their local bounds and SetRenderable calls.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/render/BaseRenderer.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/tags/TagManager.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <cstdint>
#include <vector>

class LODGroup;
class MaterialPropertyBlock;
namespace Qorta
{
class Material;
}

// Object events the renderer raises for its subscribers.
enum : int
{
    kRendererEventBecameVisible = 0,
    kRendererEventBecameInvisible = 1,
};

class Renderer;

// A renderer's link in the global update list: renderers whose scene entry
// must be made, removed or refreshed before the next culling.
struct RendererUpdateNode
{
    RendererUpdateNode* previous = nullptr;
    RendererUpdateNode* next = nullptr;
    Renderer* owner = nullptr;
    bool linked = false;
};

class Renderer : public Qorta::Component, public BaseRenderer
{
public:
    typedef std::vector<PPtr<Qorta::Material>, StlAllocator<PPtr<Qorta::Material>, kMemRenderer>> MaterialArray;
    typedef std::vector<uint32_t, StlAllocator<uint32_t, kMemRenderer>> SubsetIndices;

    Renderer(int rendererKind, MemoryLabel label, int creationMode);
    ~Renderer() override;

    int DynamicClassID() const override { return kClassRenderer; }
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetFromSiblings() override;
    void OnGameObjectMaskChanged(uint32_t combinedMask) override;
    void OnDeactivate(int deactivationMode) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(Renderer)

    static const char* GetClassStringStatic() { return "Renderer"; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

    // --- what the BaseRenderer part asks
    void RefreshTransformInfo() override;
    void NotifyBecameVisible() override;
    void NotifyBecameInvisible() override;
    int ReadLayer() const override;
    int ReadMaterialCount() const override { return int(m_Materials.size()); }
    Qorta::Material* ReadMaterial(int index) const override;
    int ReadSubsetIndex(int materialIndex) const override;
    Renderer* GetRendererComponent() override { return this; }
    const Renderer* GetRendererComponent() const override { return this; }

    // --- what a derived renderer may supply
    virtual void RefreshLocalBounds() {}
    virtual void AssignSubsetIndex(int materialIndex, int subMesh);
    virtual void RefreshSceneRegistration();

    // --- scene membership
    bool ShouldBeInScene();
    void SetRenderable(bool renderable);
    bool IsRenderable() const { return m_Renderable; }
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    void RemoveFromScene();
    void SetInUpdateList(bool linked);
    bool IsInUpdateList() const { return m_UpdateNode.linked; }
    static void ProcessUpdateList();
    // Unlinks every node still in the list (shut-down).
    static void ClearUpdateList();
    void UpdateSceneEntry();
    void UpdateSceneLODInfo();
    int GetSceneHandle() const { return m_SceneHandle; }
    void SetSceneHandle(int handle) { m_SceneHandle = handle; }
    bool IsInScene() const { return m_SceneHandle != -1; }

    // --- transform and bounds
    void MarkBoundsDirty();
    void MarkLocalBoundsDirty();
    // The transform drawing uses; null draws with the identity (a static
    // batch without a live root).
    Transform* TransformForRendering();
    Matrix4x4f GetLocalToWorldMatrix();
    Matrix4x4f GetWorldToLocalMatrix();
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }

    // --- materials and sub-meshes
    const MaterialArray& GetMaterialArray() const { return m_Materials; }
    const SubsetIndices& GetSubsetIndices() const { return m_SubsetIndices; }
    PPtr<Qorta::Material> GetMaterialSlot(int index) const;
    void SetMaterialCount(int count);
    void SetMaterialSlot(int index, PPtr<Qorta::Material> material);
    void FitSubsetIndices();
    void ClearSubsetIndices();
    Qorta::Material* GetOrCreateMaterialInstance(int index);
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }

    // --- property block (the copy is owned here)
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void ClearPropertyBlock();
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    MaterialPropertyBlock& EnsurePropertyBlock();

    // --- lightmap, light probes, sorting
    void SetLightmapTilingOffsetIfChanged(const Vector4f& value);
    bool GetUseLightProbes() const { return m_UseLightProbes; }
    void SetUseLightProbes(bool value) { m_UseLightProbes = value; }
    PPtr<Transform> GetLightProbeAnchor() const { return m_LightProbeAnchor; }
    void SetLightProbeAnchor(PPtr<Transform> anchor) { m_LightProbeAnchor = anchor; }
    Vector3f GetLightProbeSamplePosition(const Vector3f& fallback) const;
    int& LastLightProbeTetrahedron() { return m_LastLightProbeTetrahedron; }
    int GetSortingLayerID() const;
    void SetSortingLayerID(int userID);
    uint32_t GetSortingLayerUniqueID() const { return m_SortingLayerID; }
    void SetSortingLayerUniqueID(uint32_t uniqueID);
    const char* GetSortingLayerName() const;
    void SetSortingLayerName(const char* name);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);
    int16_t GetSortingLayerIndex() const { return m_SortingLayerIndex; }

    // --- LOD group (set by the group that claims the renderer)
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }

private:
    void RecomputeSortKey();

    int m_SceneHandle = -1;
    RendererUpdateNode m_UpdateNode;
    MaterialArray m_Materials;
    SubsetIndices m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    LODGroup* m_LODGroup = nullptr;
    MaterialPropertyBlock* m_PropertyBlock = nullptr;
    bool m_Enabled = true;
    bool m_Renderable = true;
    bool m_UseLightProbes = false;
    PPtr<Transform> m_LightProbeAnchor;
    int m_LastLightProbeTetrahedron = -1;
    uint32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayerIndex = 0;
};

Renderer* AsRenderer(Object* object);

void RegisterClass_Renderer();

template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaFlag1);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kMetaFlag800000 | kMetaFlag1);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kMetaFlag800000 | kMetaFlag1);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kMetaFlag1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kMetaFlag1);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    transfer.AlignTo4();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
    transfer.AlignTo4();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kMetaFlag1);
    if constexpr (TransferFunction::kIsReading)
        m_SortingLayerIndex = int16_t(TagManager::SortingLayerIndexForID(m_SortingLayerID));
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kMetaFlag1);
    transfer.AlignTo4();
}
