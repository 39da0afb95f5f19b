// Skinning of the skinned mesh renderers: bone matrices from the bone
// transforms or an Animator's skeleton, bounds from the bones, one skin record
// per renderer handed to the device in one batch of jobs (or to the GPU
// skinning object), the cloth pass and baking into a mesh.
#include "platform/ios/KeptScratch.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/MatrixKernels.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GPUSkinningInfo.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/SkinRecord.h"
#include "runtime/gfx/VBO.h"
#include "runtime/jobs/JobScheduler.h"
#include "runtime/mesh/SkinDeformation.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ObjectMapRemovals.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/settings/PlayerSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// UpdateAllSkinning walks the renderer list, has the renderers of its pass prepare a SkinRecord,
// runs the pose jobs, and then queues the records between opening and closing the device's
// skinning jobs. The pose jobs have to finish first, since they write matrices that the
// deformation reads. SkinNow takes the same path for a single renderer, while BakeMesh prepares a
// record and deforms it on the calling thread. Matrices come from m_Bones or, when that is empty,
// from an Animator bound on demand. A prepared record owns a block of memory that must be released
// after use.
constexpr float kActiveBlendWeight = 1e-4f;
// Thirty-one matrices of 64 bytes take 1984 bytes of stack; a larger skeleton goes to the
// temporary allocator.
constexpr int kStackBones = 31;
// Stream 0 of a skinned mesh holds only these: position, normal, tangent.
constexpr uint32_t kSkinnedStreamChannels = 0x23;
constexpr uint8_t kStreamModeDynamic = kVBOStreamModeDynamic;
enum
{
    kStatSkinnedMeshes = 0,
    kStatSkinnedVertices = 1
};

const char kBonesDoNotMatchBindpose[] = "Bones do not match bindpose.";
const char kInfluencesDoNotMatchBones[] = "Bone influences do not match bones.";
const char kNoFloatPositions[] =
    "Skinned mesh has no float positions at the start of its first stream; it is not deformed.";

bool BoxIsEmpty(const MinMaxAABB& box)
{
    // A box that has taken in no point is infinite the wrong way round. Its centre would be
    // infinity minus infinity, which is not a number and would spoil the joined bounds, so
    // CalculateBoundsFromBones skips such boxes.
    const float inf = std::numeric_limits<float>::infinity();
    return (box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf) ||
           (box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf);
}

// Bone matrices of up to 31 bones on the stack, more from the calling
// thread's temporary allocator; neither is initialised. data() is null when
// the temporary memory could not be had.
class BoneMatrixScratch
{
public:
    explicit BoneMatrixScratch(int count)
    {
        if (count > kStackBones)
            m_Matrices = static_cast<Matrix4x4f*>(QORTA_MALLOC(kMemTempAlloc, sizeof(Matrix4x4f) * (size_t)count));
        else
            m_Matrices = reinterpret_cast<Matrix4x4f*>(m_Stack);
    }
    ~BoneMatrixScratch()
    {
        if (m_Matrices != nullptr && m_Matrices != reinterpret_cast<Matrix4x4f*>(m_Stack))
            QORTA_FREE(kMemTempAlloc, m_Matrices);
    }
    // A copy would hold a pointer to the other object's stack array, or free the same allocation
    // twice.
    BoneMatrixScratch(const BoneMatrixScratch&) = delete;
    BoneMatrixScratch& operator=(const BoneMatrixScratch&) = delete;
    Matrix4x4f* data() { return m_Matrices; }

private:
    alignas(64) unsigned char m_Stack[kStackBones * sizeof(Matrix4x4f)];
    Matrix4x4f* m_Matrices = nullptr;
};

// Asks for the lines of [begin, begin + bytes) to be written. x86 compilers
// emit the write prefetch only under its own target flag (processors without
// it run it as a no-op), so it is spelled out there.
inline void PrefetchForWriting(void* begin, size_t bytes)
{
    for (size_t offset = 0; offset < bytes; offset += 64)
    {
        char* line = static_cast<char*>(begin) + offset;
#if defined(__x86_64__) || defined(__i386__)
        asm volatile("prefetchw %0" : : "m"(*line));
#else
        __builtin_prefetch(line, 1);
#endif
    }
}

Object* FindAnimatorInParents(Qorta::GameObject* gameObject)
{
    if (gameObject == nullptr)
        return nullptr;
    // The walk starts at the object itself and goes towards the root, so the nearest Animator
    // wins.
    for (Transform* transform = gameObject->FindTransformComponent(); transform != nullptr;
         transform = transform->GetParent())
        if (Qorta::GameObject* owner = transform->GetGameObjectPtr())
            if (Qorta::Component* animator = owner->FindComponentExactClass(kClassAnimator))
                return animator;
    return nullptr;
}

bool GpuSkinningAllowedByPlayer()
{
    PlayerSettings* settings = PlayerSettingsPointer();
    return settings != nullptr && settings->m_GPUSkinning;
}
} // namespace

// --- bone matrices

bool SkinnedMeshRenderer::CalculateBoneWorldMatrices(Matrix4x4f* out, int count)
{
    // With no bones of its own, a mesh that has bind poses is posed by the Animator's skeleton.
    // Binding is tried again on each call while there are no indices, so an Animator added later
    // is still found.
    if (m_Bones.empty() && m_CachedMesh != nullptr && !m_CachedMesh->GetBindposes().empty())
    {
        if (m_SkeletonIndices.empty())
            BindToAnimator();
        IAnimation* animation = IAnimationInstance();
        // Asking for more bones than were mapped would read past the index array, so it fails like
        // a missing Animator.
        if (m_SkeletonIndices.empty() || animation == nullptr || m_BoundAnimator == nullptr ||
            count > (int)m_SkeletonIndices.size())
            return false;
        return animation->GetSkeletonWorldMatrices(*m_BoundAnimator, m_SkeletonIndices.data(), count, out);
    }
    if (count < 1 || count > (int)m_Bones.size())
        return false;
    const ResolvedBone* bones = ResolveBones(count);
    // One existing bone is enough for success: with three bones of which one is gone, that one
    // becomes the identity and the call returns true. With none left it returns false and the
    // renderer is not skinned.
    bool anyResolved = false;
    for (int i = 0; i < count; ++i)
    {
        // A bone that no longer exists counts as the identity.
        if (Transform* bone = bones[i].transform)
        {
            bone->LocalToWorldMatrix(out[i]);
            anyResolved = true;
        }
        else
            out[i] = Matrix4x4f::Identity();
    }
    return anyResolved;
}

// Looking every bone up in the object table each frame is most of a frame's
// preparation, so the transforms are kept between frames. While no object left
// the instance-ID map, an ID that named a transform still names it; the IDs
// themselves are compared, since the stored bones may be replaced wholesale. An
// ID that named nothing may name a loaded or created object later: it is looked
// up again each time.
const ResolvedBone* SkinnedMeshRenderer::ResolveBones(int count)
{
    const uint64_t removals = ObjectMapRemovalCount();
    bool kept = removals == m_BonesResolvedAtRemoval && m_ResolvedBones.size() >= (size_t)count;
    for (int i = 0; kept && i < count; ++i)
        kept = m_ResolvedBones[(size_t)i].instanceID == m_Bones[(size_t)i].GetInstanceID();
    if (!kept)
    {
        m_ResolvedBones.resize((size_t)count);
        for (int i = 0; i < count; ++i)
            m_ResolvedBones[(size_t)i] = ResolvedBone{m_Bones[(size_t)i].GetInstanceID(), m_Bones[(size_t)i].Resolve()};
    }
    else
        for (int i = 0; i < count; ++i)
            if (m_ResolvedBones[(size_t)i].transform == nullptr && m_ResolvedBones[(size_t)i].instanceID != 0)
                m_ResolvedBones[(size_t)i].transform = m_Bones[(size_t)i].Resolve();
    // A look-up that loaded an object may have dropped others, kept or just
    // looked up: a transform its ID no longer names counts as gone now (a
    // look-up in the map alone, which drops nothing), and the count of before
    // the look-ups makes the next call look every bone up again.
    if (ObjectMapRemovalCount() != removals)
        for (int i = 0; i < count; ++i)
        {
            ResolvedBone& bone = m_ResolvedBones[(size_t)i];
            if (bone.transform != nullptr && Object::InstanceIDToObjectNoLock(bone.instanceID) != bone.transform)
                bone.transform = nullptr;
        }
    m_BonesResolvedAtRemoval = removals;
    return m_ResolvedBones.data();
}

bool SkinnedMeshRenderer::CalculateSkinMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count)
{
    // The record's matrices usually sit where the last frame's skinning jobs
    // read them, in the workers' caches, and every store to such a line waits
    // for the other caches to give it up. So the world matrices go to scratch
    // memory of this thread, every output line is asked for at once, and the
    // product below writes each of them once, by which time most have come.
    // Without scratch memory the product runs in place.
    BoneMatrixScratch scratch(count);
    Matrix4x4f* world = scratch.data() != nullptr ? scratch.data() : out;
    if (count > 0)
        PrefetchForWriting(out, sizeof(Matrix4x4f) * (size_t)count);
    if (!CalculateBoneWorldMatrices(world, count))
        return false;
    const std::vector<Matrix4x4f>& bindPoses = m_CachedMesh->GetBindposes();
    if ((int)bindPoses.size() < count)
        return false;
    // For each bone the bind pose takes a vertex from the mesh into the bone's space, the world
    // matrix takes it on into the world, and the root matrix brings it into the space the caller
    // chose.
    BuildSkinMatricesNeon(&root, world, bindPoses.data(), out, count);
    return true;
}

bool SkinnedMeshRenderer::CalculateBoneMatricesRelative(const Matrix4x4f& m, Matrix4x4f* out, int count)
{
    if (!CalculateBoneWorldMatrices(out, count))
        return false;
    for (int i = 0; i < count; ++i)
    {
        // The product is written over the matrix it reads, so the operand is copied out first.
        const Matrix4x4f world = out[i];
        MultiplyMatrices4x4(&m, &world, &out[i]);
    }
    return true;
}

bool SkinnedMeshRenderer::CalculateBoundsFromBones(const Matrix4x4f* matrices, int count, MinMaxAABB& out)
{
    // Influences may name bones 0 to count - 1: with five matrices a highest index of 4 passes and
    // 5 fails, as that bone would have no matrix.
    if (m_CachedMesh == nullptr || m_CachedMesh->GetMaxBoneIndex() >= count)
        return false;
    const std::vector<MinMaxAABB>& boxes = m_CachedMesh->GetBoneBounds();
    if ((int)boxes.size() < count)
        return false;
    MinMaxAABB result;
    for (int i = 0; i < count; ++i)
    {
        const MinMaxAABB& box = boxes[(size_t)i];
        if (BoxIsEmpty(box))
            continue;
        const AABB local((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
        AABB moved;
        TransformAABBByAbsMatrix(local, matrices[i], moved);
        // A vertex shared by several bones lies between the places the bones would put it one by
        // one, so the union of the moved boxes holds it as long as the boxes hold their bones'
        // vertices. The result can be larger than the true outline.
        result.Encapsulate(moved.GetMin());
        result.Encapsulate(moved.GetMax());
    }
    out = result;
    return true;
}

bool SkinnedMeshRenderer::CalculateRootBounds(MinMaxAABB& out)
{
    if (m_CachedMesh == nullptr)
        return false;
    const int count = (int)m_CachedMesh->GetBindposes().size();
    if (count < 1)
        return false;
    BoneMatrixScratch matrices(count);
    if (matrices.data() == nullptr)
        return false;
    Transform* root = RootBoneOrSelf();
    // The full inverse is used here, scale included, because m_AABB is kept in the root's local
    // space and RefreshTransformInfo applies the root's scale to it later.
    const Matrix4x4f worldToLocal = root != nullptr ? root->WorldToLocalMatrix() : Matrix4x4f::Identity();
    return CalculateBoneMatricesRelative(worldToLocal, matrices.data(), count) &&
           CalculateBoundsFromBones(matrices.data(), count, out);
}

// --- the Animator's skeleton

void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, Object*, int eventCode)
{
    // The Animator cleared its evaluation data, or is being destroyed: the
    // renderer must not keep (and later unbind from) a freed Animator.
    if (eventCode == kAnimatorClearEvent || eventCode == kWillDestroyEvent)
        static_cast<SkinnedMeshRenderer*>(userData)->UnbindAnimator();
}

void SkinnedMeshRenderer::BindToAnimator()
{
    // Starting unbound means that every early return leaves the indices empty and the Animator
    // pointer null. Non-empty indices therefore imply a bound Animator, which PrepareSkin relies
    // on when it dereferences the pointer.
    UnbindAnimator();
    if (m_CachedMesh == nullptr)
        return;
    std::vector<uint32_t>& hashes = m_CachedMesh->GetBoneNameHashes();
    if (m_CachedMesh->GetBindposes().size() != hashes.size())
    {
        LogString(kLogModeError, kBonesDoNotMatchBindpose, m_CachedMesh->GetInstanceID());
        return;
    }
    Object* animator = FindAnimatorInParents(GetGameObjectPtr());
    IAnimation* animation = IAnimationInstance();
    if (animator == nullptr || animation == nullptr)
        return;
    m_SkeletonIndices.assign(hashes.size(), 0);
    if (!animation->MapBoneHashesToNodes(*animator, hashes.data(), (int)hashes.size(), m_SkeletonIndices.data()))
    {
        std::vector<uint16_t>().swap(m_SkeletonIndices);
        return;
    }
    m_BoundAnimator = animator;
    Object::AddEventCallback(animator, OnAnimatorEvent, this);
}

void SkinnedMeshRenderer::UnbindAnimator()
{
    if (m_BoundAnimator != nullptr)
        Object::RemoveEventCallback(m_BoundAnimator, OnAnimatorEvent, this);
    m_BoundAnimator = nullptr;
    // Swapping with an empty vector frees the memory, which clear() would keep; the empty array is
    // also the sign to bind again.
    std::vector<uint16_t>().swap(m_SkeletonIndices);
}

// --- preparation

bool SkinnedMeshRenderer::PrepareSkin(uint32_t channels, uint32_t flags, SkinRecord& record, SkinPoseJob* poseJob)
{
    m_NeedsSkinning = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || !mesh->HasVertexData())
        return false;

    const int weightCount = std::min((int)m_BlendShapeWeights.size(), m_ChannelCount);
    int blendCount = 0;
    // blendCount is one past the last active channel, not the number of active ones: weights 0,
    // 0.5, 0, 0.3, 0 give 4. Channels below it are passed on with their zero weights, so the
    // indices stay aligned with the mesh's channels.
    for (int i = 0; i < weightCount; ++i)
        if (m_BlendShapeWeights[(size_t)i] > kActiveBlendWeight)
            blendCount = i + 1;

    const int boneCount = (int)mesh->GetBindposes().size();
    if (boneCount >= 1 && mesh->GetMaxBoneIndex() >= boneCount)
    {
        LogString(kLogModeError, kInfluencesDoNotMatchBones, GetInstanceID());
        return false;
    }
    // The deformation writes float positions at the start of every stream-0
    // vertex: a mesh stored without them has nothing it could write.
    const VertexData& layout = mesh->GetVertexData();
    const ChannelInfo& position = layout.GetChannel(kVertexChannelPosition);
    if (position.stream != 0 || position.offset != 0 || position.format != kChannelFormatFloat ||
        position.dimension < 3 || layout.GetStream(0).stride < 12)
    {
        LogString(kLogModeError, kNoFloatPositions, GetInstanceID());
        return false;
    }
    const bool skin = boneCount >= 1 && !mesh->GetSkin().empty();
    // A skinned mesh blends when some weight is active. A mesh without skin counts as blending as
    // soon as it has channels, even with weights at zero, because its buffer still has to be
    // filled; the record then has a blend count of 0 and the source is copied.
    const bool blend = skin ? blendCount > 0 : m_ChannelCount != 0;
    // The GPU takes skinning alone: cloth needs the vertices in processor memory, and blend shapes
    // are added on the processor. The flag comes from pass 1 of UpdateAllSkinning, so SkinNow and
    // BakeMesh stay on the processor.
    const bool gpu = m_Cloth == nullptr && m_GpuSkinning != nullptr && GpuSkinningAllowedByPlayer() &&
                     (flags & kSkinGpuAllowed) != 0 && skin && !blend;

    mesh->AddDefaultColors(channels);
    m_ChannelsInUse = mesh->GetAvailableChannels();
    if (!EnsureVertexBuffer(skin, blend, gpu, flags))
        return false;

    // The counts must be set before AllocateBuffer, which has to make room for that many matrices
    // and weights.
    record.boneCount = skin ? boneCount : 0;
    record.blendCount = blend ? blendCount : 0;
    record.vertexCount = (int32_t)mesh->GetVertexCount();
    record.gpu = gpu;
    // Without its block the record has nowhere to put its matrices or weights:
    // the renderer is not deformed this frame.
    if (!record.AllocateBuffer())
        return false;

    if (skin)
    {
        record.bonesPerVertex = EffectiveBonesPerVertex();
        record.influences = mesh->GetBoneInfluences(record.bonesPerVertex);
        Transform* root = RootBoneOrSelf();
        Matrix4x4f rootMatrix = Matrix4x4f::Identity();
        // Normally the root's rotation and position are taken out and its scale is left in, which
        // fits the unscaled world matrix of RefreshTransformInfo. The running cloth pass takes out
        // the position alone, so its vertices keep the world's orientation.
        if (root != nullptr)
            rootMatrix = (flags & kSkinRootIsTranslation) != 0 ? Matrix4x4f::FromTranslation(-root->WorldPosition())
                                                               : root->WorldToLocalMatrixNoScale();
        bool filledPoseJob = false;
        IAnimation* animation = IAnimationInstance();
        // With a pose job the matrices are not computed here: the job gets what it needs and
        // writes them into the record's block later. Its pointers lead into the indices, the bind
        // poses and that block, which must stay put until the job has run. Without a pose the
        // matrices are computed directly below.
        if (poseJob != nullptr && m_Bones.empty() && !mesh->GetBindposes().empty())
        {
            if (m_SkeletonIndices.empty())
                BindToAnimator();
            if (m_SkeletonIndices.empty() || (int)m_SkeletonIndices.size() < boneCount)
            {
                record.ReleaseBuffer();
                return false;
            }
            if (const void* pose = animation != nullptr ? animation->GetSkeletonPose(*m_BoundAnimator) : nullptr)
            {
                poseJob->pose = pose;
                poseJob->skeletonIndices = m_SkeletonIndices.data();
                poseJob->rootMatrix = rootMatrix;
                poseJob->boneCount = boneCount;
                poseJob->bindPoses = mesh->GetBindposes().data();
                // A destination that is not null tells UpdateAllSkinning that this job is in use.
                poseJob->destination = record.boneMatrices;
                filledPoseJob = true;
            }
        }
        if (!filledPoseJob && !CalculateSkinMatrices(rootMatrix, record.boneMatrices, boneCount))
        {
            record.ReleaseBuffer();
            return false;
        }
    }

    if (record.blendCount > 0)
    {
        std::memcpy(record.blendWeights, m_BlendShapeWeights.data(), sizeof(float) * (size_t)record.blendCount);
        record.blendShapes = &mesh->GetBlendShapeData();
    }

    const VertexData& vertexData = mesh->GetVertexData();
    const StreamInfo& stream = vertexData.GetStream(0);
    // The record points straight into the mesh's vertex data. QueueSkinJob therefore records a
    // fence on the mesh, and the data must stay until the jobs have read it.
    record.source = vertexData.GetDataPtr() + stream.offset;
    record.sourceStride = record.destinationStride = (int32_t)stream.stride;
    if ((stream.channelMask & ~kSkinnedStreamChannels) != 0)
        LogStringFormat(kLogModeError, 0,
                        "Skinned mesh stream should contain only positions, normals and tangents. channelMask was %x",
                        stream.channelMask);
    if (gpu)
        return true;
    const ChannelInfo& normal = vertexData.GetChannel(kVertexChannelNormal);
    const ChannelInfo& tangent = vertexData.GetChannel(kVertexChannelTangent);
    // Only float channels of stream 0 are deformed; one elsewhere or in a
    // reduced format (half or byte normals) stays as it is.
    record.hasNormals = normal.dimension >= 3 && normal.format == kChannelFormatFloat && normal.stream == 0;
    record.hasTangents = tangent.dimension >= 4 && tangent.format == kChannelFormatFloat && tangent.stream == 0;
    record.normalOffset = normal.offset;
    record.tangentOffset = tangent.offset;
    if ((flags & kSkinToProcessorCopy) != 0)
    {
        // The copy holds the whole of stream 0: 1000 vertices with a stride of 40 bytes make 40000
        // bytes. Resizing can move the array, so the destination is taken afterwards.
        m_ProcessorCopy.resize((size_t)stream.stride * mesh->GetVertexCount());
        record.destination = m_ProcessorCopy.data();
    }
    return true;
}

bool SkinnedMeshRenderer::EnsureVertexBuffer(bool skin, bool blend, bool gpu, uint32_t flags)
{
    if (!skin && !blend)
        return false;
    const bool baking = (flags & kSkinBake) != 0;
    GfxDevice& device = CurrentGfxDevice();
    bool created = false;
    if (blend)
    {
        if (!baking && m_VBO == nullptr)
        {
            m_VBO = device.MakeVBO();
            m_VBO->AssignStreamMode(0, kStreamModeDynamic);
            m_VBO->AssignOptionFlag(false);
            created = true;
        }
    }
    else
    {
        // A stream mode other than 0 marks a buffer the processor rewrites; 0 marks one the GPU
        // skins into. A buffer of the wrong kind is released, and replaced unless this is a bake.
        const bool matchingKind = m_VBO != nullptr && ((m_VBO->GetStreamMode(0) != 0) == !gpu);
        if (!matchingKind)
        {
            if (m_VBO != nullptr)
            {
                device.ReleaseVBO(m_VBO);
                m_VBO = nullptr;
                // The GPU object must not keep the released buffer. A null destination also makes
                // PrepareSkinJob set the object up again for the new one.
                if (m_GpuSkinning != nullptr)
                    m_GpuSkinning->SetDestVBO(nullptr);
            }
            if (!baking)
            {
                m_VBO = device.MakeVBO();
                if (gpu)
                {
                    m_VBO->NoOpHook20();
                    // m_MeshChanged stays as it is on the GPU path, because PrepareSkinJob still
                    // needs it to refresh the source data and clears it afterwards.
                    m_CachedMesh->UploadToBuffer(m_ChannelsInUse, *m_VBO);
                    return true;
                }
                m_VBO->AssignStreamMode(0, kStreamModeDynamic);
                m_VBO->AssignOptionFlag(false);
                m_VBO->AssignOptionByte(m_Cloth == nullptr);
                m_CachedMesh->UploadToBuffer(m_ChannelsInUse, *m_VBO);
                m_MeshChanged = false;
                return true;
            }
        }
    }
    // At this point the buffer is missing just when baking, which writes into the target mesh
    // instead.
    if (m_VBO == nullptr)
        return true;
    if (gpu)
    {
        if (created || (!baking && m_MeshChanged))
            m_CachedMesh->UploadToBuffer(m_ChannelsInUse, *m_VBO);
    }
    else if (created || (!baking && (m_MeshChanged || m_VBO->VertexBufferWasLost())))
    {
        m_VBO->AssignOptionByte(m_Cloth == nullptr);
        m_CachedMesh->UploadToBuffer(m_ChannelsInUse, *m_VBO);
        m_MeshChanged = false;
    }
    return true;
}

bool SkinnedMeshRenderer::PrepareSkinJob(uint32_t channels, uint32_t flags, SkinRecord& record, SkinPoseJob* poseJob)
{
    if (!PrepareSkin(channels, flags, record, poseJob))
        return false;
    if (record.gpu)
    {
        GPUSkinningInfo& info = *m_GpuSkinning;
        // The source vertices and influences go to the GPU object once and stay there until the
        // buffer or the mesh changes; in other frames the bones alone are sent.
        if (info.GetDestVBO() == nullptr || m_MeshChanged)
        {
            const StreamInfo& stream = m_CachedMesh->GetVertexData().GetStream(0);
            info.SetVertexCount(record.vertexCount);
            info.SetChannelMask(stream.channelMask);
            info.SetStride(record.sourceStride);
            info.SetDestVBO(m_VBO);
            info.SetBonesPerVertex(record.bonesPerVertex);
            CurrentGfxDevice().UpdateGpuSkinSource(&info, m_CachedMesh->GetVertexData());
            info.UpdateSourceData(record.source, record.influences, m_MeshChanged);
        }
        record.gpuSkinning = &info;
        m_MeshChanged = false;
    }
    return true;
}

void SkinnedMeshRenderer::QueueSkinJob(SkinRecord& record, bool isLastGpu, uint32_t fence, uint32_t flags)
{
    GfxDevice& device = CurrentGfxDevice();
    if (record.gpu)
    {
        // boneMatrices lies in the record's block, so the matrices are handed over before the
        // block is released.
        device.UpdateGpuSkinBones(record.gpuSkinning, record.boneCount, record.boneMatrices);
        record.ReleaseBuffer();
        (void)isLastGpu; // the device runs each GPU skinning as it is given
        device.RunGpuSkinning(record.gpuSkinning, nullptr);
        // The renderers' own counters: skinned meshes, then their vertices.
        GfxDeviceStats::Counters& counters = device.GetFrameStats().m_Counters;
        counters.external[kStatSkinnedMeshes] += 1;
        counters.external[kStatSkinnedVertices] += record.vertexCount;
        return;
    }
    m_CachedMesh->RecordRenderFence(fence);
    // With a processor copy the record already has its destination, so no buffer is passed;
    // CopySkinnedVerticesToBuffers fills the buffer after the cloth step. Otherwise the renderer's
    // own buffer is the target.
    device.QueueSkinningJob(record, (flags & kSkinToProcessorCopy) != 0 ? nullptr : m_VBO);
}

bool SkinnedMeshRenderer::SkinNow(uint32_t channels)
{
    GfxDevice& device = CurrentGfxDevice();
    // The fence is read before the jobs are opened and placed after they are closed, so the number
    // recorded on the mesh stands for a point past this skinning. Opening and closing stay paired
    // even when the preparation fails.
    const uint32_t fence = device.PeekNextCommandFence();
    device.OpenSkinningJobs(1);
    SkinRecord record;
    const bool prepared = PrepareSkinJob(channels, 0, record, nullptr);
    if (prepared)
        QueueSkinJob(record, false, fence, 0);
    device.CloseSkinningJobs();
    device.PlaceCommandFence();
    return prepared;
}

namespace
{
// prepared[i] and records[i] belong together. poseJobs is counted separately, for just the
// renderers posed by an Animator fill one.
struct SkinPassLists
{
    std::vector<SkinnedMeshRenderer*> prepared;
    std::vector<SkinRecord> records;
    std::vector<SkinPoseJob> poseJobs;
};
} // namespace

void SkinnedMeshRenderer::UpdateAllSkinning(int pass, std::vector<SkinnedMeshRenderer*>* outList)
{
    const bool running = PlayerRunningFlag();
    const uint32_t flags = pass == 1 ? (uint32_t)kSkinGpuAllowed
                                     : (running ? (uint32_t)(kSkinToProcessorCopy | kSkinRootIsTranslation)
                                                : (uint32_t)kSkinToProcessorCopy);
    const int members = CountSkinnedList();
    // The pass's lists keep their storage from frame to frame.
    const KeptScratchLease<SkinPassLists> lists;
    std::vector<SkinnedMeshRenderer*>& prepared = lists->prepared;
    std::vector<SkinRecord>& records = lists->records;
    std::vector<SkinPoseJob>& poseJobs = lists->poseJobs;
    prepared.clear();
    records.assign((size_t)members, SkinRecord());
    poseJobs.assign((size_t)members, SkinPoseJob());
    prepared.reserve((size_t)members);
    int poseJobCount = 0;
    int lastGpu = -1;
    for (SkinnedRendererListNode* node = FirstInSkinnedList(); node != nullptr; node = node->next)
    {
        SkinnedMeshRenderer& renderer = *node->owner;
        // Cloth renderers belong to pass 0 while the player runs and to pass 1 otherwise; the rest
        // belong to pass 1. A frame's two passes thus do not skin a renderer twice.
        const int rendererPass = renderer.m_Cloth != nullptr && running ? 0 : 1;
        if (rendererPass != pass)
            continue;
        const size_t slot = prepared.size();
        // A failed preparation does not use up its slot: if the third of five renderers fails, the
        // fourth takes slot 2. Init and the fresh pose job wipe what the failed attempt left
        // there.
        records[slot].Init();
        poseJobs[(size_t)poseJobCount] = SkinPoseJob();
        if (!renderer.PrepareSkinJob(renderer.m_ChannelsInUse, flags, records[slot], &poseJobs[(size_t)poseJobCount]))
            continue;
        if (poseJobs[(size_t)poseJobCount].destination != nullptr)
            ++poseJobCount;
        if (records[slot].gpu)
            lastGpu = (int)slot;
        prepared.push_back(&renderer);
    }

    IAnimation* animation = IAnimationInstance();
    SkinPoseJobFunction poseFunction = animation != nullptr ? animation->GetPoseJobFunction() : nullptr;
    if (poseJobCount > 0 && poseFunction != nullptr)
    {
        JobScheduler* scheduler = JobSchedulerInstance();
        const JobGroupID group = scheduler != nullptr ? scheduler->OpenJobGroup(poseJobCount) : -1;
        // A job that cannot be queued, because there is no scheduler or no group or QueueJob
        // returned 0, runs right here, so the matrices get written either way.
        for (int i = 0; i < poseJobCount; ++i)
            if (scheduler == nullptr || group < 0 || scheduler->QueueJob(group, poseFunction, &poseJobs[(size_t)i], nullptr) == 0)
                poseFunction(&poseJobs[(size_t)i]);
        // The group has to finish before the records are queued, as the deformation reads the
        // matrices these jobs write.
        if (scheduler != nullptr && group >= 0)
            scheduler->FinishJobGroup(group);
    }

    if (!prepared.empty())
    {
        GfxDevice& device = CurrentGfxDevice();
        const uint32_t fence = device.PeekNextCommandFence();
        device.OpenSkinningJobs((int)prepared.size());
        for (size_t i = 0; i < prepared.size(); ++i)
            prepared[i]->QueueSkinJob(records[i], (int)i == lastGpu, fence, flags);
        device.CloseSkinningJobs();
        device.PlaceCommandFence();
    }

    if (pass == 0)
        if (IPhysics* physics = IPhysicsInstance())
            for (size_t i = 0; i < prepared.size(); ++i)
            {
                SkinnedMeshRenderer* renderer = prepared[i];
                if (renderer->m_Cloth == nullptr || renderer->m_ProcessorCopy.empty())
                    continue;
                const SkinRecord& record = records[i];
                const uint8_t* vertices = renderer->m_ProcessorCopy.data();
                // The three pointers share one interleaved array and one stride: with normals at
                // offset 12 and a stride of 40, the normal of vertex 2 starts at byte 92. A
                // channel that was not deformed is passed as null.
                physics->UpdateClothFromSkin(*renderer->m_Cloth, vertices,
                                             record.hasNormals ? vertices + record.normalOffset : nullptr,
                                             record.hasTangents ? vertices + record.tangentOffset : nullptr,
                                             record.sourceStride);
            }
    if (outList != nullptr)
        *outList = prepared;
}

void CopySkinnedVerticesToBuffers(const std::vector<SkinnedMeshRenderer*>& renderers)
{
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        const std::vector<uint8_t>& copy = renderer->GetProcessorCopy();
        VBO* buffer = renderer->GetOwnVertexBuffer();
        if (copy.empty() || buffer == nullptr)
            continue;
        void* data = nullptr;
        if (!buffer->LockVertexStream(0, data))
            continue;
        // copy.size() is the mesh's stream 0 stride times its vertex count, so the locked stream
        // must be at least that large.
        std::memcpy(data, copy.data(), copy.size());
        buffer->UnlockVertexStream(0);
    }
}

// --- baking

void SkinnedMeshRenderer::BakeMesh(Mesh& target)
{
    Mesh* source = m_CachedMesh;
    if (source == nullptr)
        return;
    const PPtr<Transform> savedRoot = m_RootBone;
    // With the root bone cleared, RootBoneOrSelf gives the renderer's own transform, so the
    // vertices are baked relative to the renderer. The saved bone must be put back on every exit
    // after this.
    m_RootBone = PPtr<Transform>();
    SkinRecord record;
    if (!PrepareSkin(source->GetAvailableChannels(), kSkinBake, record, nullptr))
    {
        m_RootBone = savedRoot;
        return;
    }
    const VertexData& sourceData = source->GetVertexData();
    const uint32_t count = source->GetVertexCount();
    // Baking into the renderer's own mesh deforms it in place: its influences
    // are cleared below, so the skinning reads a copy, and its indices and
    // other channels are already where they belong.
    const bool inPlace = &target == source;
    std::vector<uint8_t> influenceCopy;
    if (inPlace && record.influences != nullptr)
    {
        // The size of an entry follows the layout GetBoneInfluences returned: with one bone per
        // vertex it is a 4-byte index, so 100 vertices take 400 bytes.
        const size_t entry = record.bonesPerVertex == 4   ? sizeof(BoneInfluence)
                             : record.bonesPerVertex == 2 ? sizeof(BoneInfluence2)
                                                          : sizeof(int32_t);
        const uint8_t* influences = static_cast<const uint8_t*>(record.influences);
        influenceCopy.assign(influences, influences + entry * count);
        record.influences = influenceCopy.data();
    }
    target.WaitForRenderThread();
    target.SetBoneWeights(nullptr, 0);
    target.ReformatVertexData(count, m_ChannelsInUse, sourceData.GetStreamMasks(), sourceData.GetChannelFormats());
    VertexData& targetData = target.GetVertexData();
    // The address and stride are read after ReformatVertexData, which may lay the vertices out
    // anew.
    record.destination = targetData.GetDataPtr() + targetData.GetStream(0).offset;
    record.destinationStride = (int32_t)targetData.GetStream(0).stride;
    DeformSkinnedMesh(record);
    record.ReleaseBuffer();

    if (!inPlace)
    {
        // Stream 0 holds the deformed channels, so just the others are copied: 0x2B in use and
        // 0x23 in stream 0 leave 0x08.
        targetData.CopyChannelsFrom(count, m_ChannelsInUse & ~sourceData.GetStream(0).channelMask, sourceData);
        target.SetSubMeshCount(source->GetSubMeshCount(), false);
        for (int s = 0; s < source->GetSubMeshCount(); ++s)
        {
            const SubMesh& subMesh = source->GetSubMesh(s);
            target.SetSubMeshIndices(source->GetSubMeshIndexData(s), (int)subMesh.indexCount, s, subMesh.topology,
                                     kIndices16Bit | kIndicesDontRecalculateBounds);
        }
    }
    target.MarkDataDirty(m_ChannelsInUse, true);

    const int boneCount = (int)source->GetBindposes().size();
    // In place the bones no longer weigh any vertex: the baked vertices give the box.
    if (inPlace)
        target.RecalculateBounds();
    else if (boneCount >= 1)
    {
        BoneMatrixScratch matrices(boneCount);
        Transform* self = TransformForRendering();
        // The bounds use the same unscaled inverse as the baked vertices, so box and mesh share
        // one space.
        const Matrix4x4f worldToLocal = self != nullptr ? self->WorldToLocalMatrixNoScale() : Matrix4x4f::Identity();
        MinMaxAABB box;
        if (matrices.data() != nullptr && CalculateBoneMatricesRelative(worldToLocal, matrices.data(), boneCount) &&
            CalculateBoundsFromBones(matrices.data(), boneCount, box))
            target.SetBounds(AABB((box.m_Max + box.m_Min) * 0.5f, (box.m_Max - box.m_Min) * 0.5f));
    }
    m_RootBone = savedRoot;
}
