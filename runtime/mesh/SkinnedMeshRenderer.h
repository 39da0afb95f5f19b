// SkinnedMeshRenderer: draws a mesh deformed every frame it is visible by a
// skeleton of bone transforms (or an Animator's skeleton) and by blend-shape
// weights, from a vertex buffer of its own. It keeps the per-renderer state
// of skinning and the bounds of the deformed mesh; SkinnedMeshSkinning.cpp
// fills the skin records and hands them to the device.
#pragma once

#include "runtime/mesh/Mesh.h"
#include "runtime/render/Renderer.h"

#include <cstdint>
#include <vector>

struct SkinRecord;
struct SkinPoseJob;
struct GPUSkinningInfo;
class VBO;

enum : ClassID
{
    kClassSkinnedMeshRenderer = 137,
    kClassAnimator = 95,
};

// Preparation flags of a skinning.
enum SkinPrepareFlags : uint32_t
{
    kSkinBake = 1,
    kSkinToProcessorCopy = 2,
    kSkinRootIsTranslation = 4,
    kSkinGpuAllowed = 8,
};

class SkinnedMeshRenderer;

// A bone's instance ID and the transform it named when last looked up.
struct ResolvedBone
{
    int32_t instanceID;
    Transform* transform;
};

// A renderer's link in the global list of renderers to skin (visible,
// enabled and active), in the order they joined.
struct SkinnedRendererListNode
{
    SkinnedRendererListNode* previous = nullptr;
    SkinnedRendererListNode* next = nullptr;
    SkinnedMeshRenderer* owner = nullptr;
    bool linked = false;
};

class SkinnedMeshRenderer : public Renderer
{
public:
    enum : ClassID
    {
        kClassID = kClassSkinnedMeshRenderer
    };
    typedef std::vector<PPtr<Transform>> BoneArray;

    SkinnedMeshRenderer(MemoryLabel label, int creationMode);
    ~SkinnedMeshRenderer() override;

    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "SkinnedMeshRenderer"; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void OnDeactivate(int deactivationMode) override;
    void RefreshTransformInfo() override;
    void RefreshSceneRegistration() override;
    void RenderSubset(int subsetIndex, uint32_t channels) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(SkinnedMeshRenderer)

    void BecameVisible();
    void BecameInvisible();

    // --- mesh, bones, settings
    Mesh* GetSharedMesh() const;
    void SetMesh(Mesh* mesh);
    void UpdateCachedMesh();
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    const BoneArray& GetBones() const { return m_Bones; }
    void SetBones(const BoneArray& bones);
    PPtr<Transform> GetRootBone() const { return m_RootBone; }
    void SetRootBone(PPtr<Transform> root) { m_RootBone = root; }
    Transform* RootBoneOrSelf();
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool flag);
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    // "m_Quality", or the current quality level's "blendWeights" when it is 0.
    int EffectiveBonesPerVertex() const;
    AABB GetLocalBounds();
    void SetLocalBounds(const AABB& bounds);
    bool IsAABBDirty() const { return m_DirtyAABB; }
    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);
    const std::vector<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    int GetChannelCount() const { return m_ChannelCount; }
    void BakeMesh(Mesh& target);

    // --- the run-time side (cloth, buffers, lists)
    Object* GetCloth() const { return m_Cloth; }
    void SetCloth(Object* cloth) { m_Cloth = cloth; }
    VBO* GetOwnVertexBuffer() const { return m_VBO; }
    const std::vector<uint8_t>& GetProcessorCopy() const { return m_ProcessorCopy; }
    uint32_t GetChannelsInUse() const { return m_ChannelsInUse; }
    bool IsInSkinnedList() const { return m_ListNode.linked; }
    Object* GetBoundAnimator() const { return m_BoundAnimator; }
    const std::vector<uint16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    void UpdateSkinnedListMembership(bool active);
    static int CountSkinnedList();
    static SkinnedRendererListNode* FirstInSkinnedList();

    // --- bone matrices and bounds
    bool CalculateBoneWorldMatrices(Matrix4x4f* out, int count);
    bool CalculateSkinMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count);
    bool CalculateBoneMatricesRelative(const Matrix4x4f& m, Matrix4x4f* out, int count);
    bool CalculateBoundsFromBones(const Matrix4x4f* matrices, int count, MinMaxAABB& out);
    bool CalculateRootBounds(MinMaxAABB& out);
    void BindToAnimator();
    void UnbindAnimator();

    // --- skinning
    bool PrepareSkin(uint32_t channels, uint32_t flags, SkinRecord& record, SkinPoseJob* poseJob);
    bool EnsureVertexBuffer(bool skin, bool blend, bool gpu, uint32_t flags);
    bool PrepareSkinJob(uint32_t channels, uint32_t flags, SkinRecord& record, SkinPoseJob* poseJob);
    void QueueSkinJob(SkinRecord& record, bool isLastGpu, uint32_t fence, uint32_t flags);
    bool SkinNow(uint32_t channels);
    // Pass 1: the player loop's frame skinning; pass 0: the cloth step's,
    // which receives the renderers it skinned.
    static void UpdateAllSkinning(int pass, std::vector<SkinnedMeshRenderer*>* outList);

private:
    static void OnAnimatorEvent(void* userData, Object* object, int eventCode);
    void ReleaseOwnVertexBuffer();
    // The transforms of the first count bones (null for a bone that names none).
    const ResolvedBone* ResolveBones(int count);

    // Stored.
    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    PPtr<Mesh> m_Mesh;
    BoneArray m_Bones;
    std::vector<float> m_BlendShapeWeights;
    PPtr<Transform> m_RootBone;
    AABB m_AABB;
    bool m_DirtyAABB = true;

    // Run time.
    Mesh* m_CachedMesh = nullptr;
    std::vector<ResolvedBone> m_ResolvedBones;
    uint64_t m_BonesResolvedAtRemoval = 0;
    std::vector<uint16_t> m_SkeletonIndices;
    Object* m_BoundAnimator = nullptr;
    int m_ChannelCount = 0;
    VBO* m_VBO = nullptr;
    std::vector<uint8_t> m_ProcessorCopy;
    uint32_t m_ChannelsInUse = 0;
    bool m_MeshChanged = false;
    bool m_NeedsSkinning = false;
    Object* m_Cloth = nullptr;
    GPUSkinningInfo* m_GpuSkinning = nullptr;
    ObjectUserNode m_MeshNode;
    SkinnedRendererListNode m_ListNode;
};

// The cloth step's copy of each renderer's processor-side vertices into its
// own vertex buffer, after the cloth jobs finished.
void CopySkinnedVerticesToBuffers(const std::vector<SkinnedMeshRenderer*>& renderers);

void RegisterClass_SkinnedMeshRenderer();

template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality", kMetaFlag800);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", kMetaFlag800);
    transfer.AlignTo4();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", kMetaFlag1);
    transfer.AlignTo4();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", kMetaFlag1);
    transfer.AlignTo4();
}
