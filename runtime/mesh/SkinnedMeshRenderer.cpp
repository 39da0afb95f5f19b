// The skinned mesh renderer's life: its stored form, the mesh it deforms, the
// global list of renderers to skin, its bounds (from the bones or from the
// stored box) and the draw from its own vertex buffer.
#include "runtime/mesh/SkinnedMeshRenderer.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/MatrixKernels.h"
#include "runtime/gfx/GPUSkinningInfo.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/SkinRecord.h"
#include "runtime/gfx/VBO.h"
#include "runtime/mesh/BlendShapeAnimationBinding.h"
#include "runtime/mesh/MeshDrawing.h"
#include "runtime/mesh/SkinDeformation.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"
#include "runtime/transfer/FieldRenameTable.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Keeps a renderer's state in step with its mesh, its bones and its visibility, so that the
// skinning passes and the draw find it ready. Loading and mesh changes go through
// UpdateCachedMesh, which refreshes the raw mesh pointer and the channel count and drops the
// Animator binding. Visibility, enabling and activity decide through UpdateSkinnedListMembership
// whether the renderer hangs in the doubly linked list that UpdateAllSkinning walks. RenderSubset
// draws what that pass left in the renderer's buffer, and skins on the spot when the buffer is
// missing or out of date. Bounds are worked out in RefreshTransformInfo, behind dirty flags.
SkinnedRendererListNode* gSkinnedHead = nullptr;
SkinnedRendererListNode* gSkinnedTail = nullptr;

const char kNeedsSkinOrBlendShapes[] = "SkinnedMeshRenderer requires a mesh with skinning or blendshape information.";

void AppendToSkinnedList(SkinnedRendererListNode& node)
{
    node.previous = gSkinnedTail;
    node.next = nullptr;
    if (gSkinnedTail != nullptr)
        gSkinnedTail->next = &node;
    else
        gSkinnedHead = &node;
    gSkinnedTail = &node;
    node.linked = true;
}

void UnlinkFromSkinnedList(SkinnedRendererListNode& node)
{
    // A node alone in the list has null links on both sides, just like one outside it, so the flag
    // tells them apart. Without this test, unlinking a node twice would set head and tail to null
    // and drop the renderers still in the list.
    if (!node.linked)
        return;
    (node.previous != nullptr ? node.previous->next : gSkinnedHead) = node.next;
    (node.next != nullptr ? node.next->previous : gSkinnedTail) = node.previous;
    node.previous = node.next = nullptr;
    node.linked = false;
}

ChannelAssigns DefaultSkinnedChannelAssigns(uint32_t channelMask)
{
    ChannelAssigns assigns;
    // A set bit binds the channel of that number to its default slot: mask 0x23 has bits 0, 1 and
    // 5, so channels 0, 1 and 5 are bound and the rest stay unbound.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((channelMask & (1u << c)) != 0)
            assigns.Bind(ShaderChannel(c), ShaderChannelBinding::DefaultSlotForChannel(ShaderChannel(c)));
    return assigns;
}

// The box goes from corners to centre and half size: min (0, 0, 0) and max (2, 4, 6) give centre
// (1, 2, 3) and extent (1, 2, 3).
AABB BoxFromMinMax(const MinMaxAABB& box) { return AABB((box.m_Max + box.m_Min) * 0.5f, (box.m_Max - box.m_Min) * 0.5f); }
} // namespace

SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label, int creationMode)
    : Renderer(kRendererSkinnedMesh, label, creationMode)
{
    m_MeshNode.owner = this;
    m_ListNode.owner = this;
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // The callback registered on the Animator carries this object's address, so it has to go
    // before the object does; an Animator event would otherwise call into freed memory.
    UnbindAnimator();
    if (m_GpuSkinning != nullptr && HasCurrentGfxDevice())
        CurrentGfxDevice().ReleaseGpuSkinningInfo(m_GpuSkinning);
    m_GpuSkinning = nullptr;
    ReleaseOwnVertexBuffer();
    UnlinkFromSkinnedList(m_ListNode);
    m_MeshNode.Unlink();
}

Object* SkinnedMeshRenderer::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<SkinnedMeshRenderer>(label, creationMode);
}

void SkinnedMeshRenderer::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassRenderer, Renderer::RegisterClass, "SkinnedMeshRenderer",
                          sizeof(SkinnedMeshRenderer), Produce, false);
}

void SkinnedMeshRenderer::InitializeClass()
{
    RegisterFieldRename("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterFieldRename("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    RegisterMessageHandler(
        kClassID, kBecameVisible,
        [](Object* receiver, int, MessageData&) { static_cast<SkinnedMeshRenderer*>(receiver)->BecameVisible(); }, 0);
    RegisterMessageHandler(
        kClassID, kBecameInvisible,
        [](Object* receiver, int, MessageData&) { static_cast<SkinnedMeshRenderer*>(receiver)->BecameInvisible(); }, 0);
    RegisterMessageHandler(
        kClassID, kDidDeleteMesh,
        [](Object* receiver, int, MessageData&) {
            // The cached pointer is raw and must not outlive the mesh. With a channel count of 0
            // the blend weight accessors refuse every index until UpdateCachedMesh runs again.
            auto* renderer = static_cast<SkinnedMeshRenderer*>(receiver);
            renderer->m_CachedMesh = nullptr;
            renderer->m_ChannelCount = 0;
        },
        0);
    RegisterMessageHandler(
        kClassID, kDidModifyMesh,
        [](Object* receiver, int, MessageData&) { static_cast<SkinnedMeshRenderer*>(receiver)->m_MeshChanged = true; },
        0);
    GfxMeshSlots& slots = Registered<GfxMeshSlots>();
    slots.SkinRecordJob = [](SkinRecord& record) { DeformSkinnedMeshJob(record); };
    slots.ReleaseSkinRecordBuffer = [](SkinRecord& record) { record.ReleaseBuffer(); };
    InstallBlendShapeAnimationBinding();
}

void SkinnedMeshRenderer::CleanupClass()
{
    RemoveBlendShapeAnimationBinding();
    GfxMeshSlots& slots = Registered<GfxMeshSlots>();
    slots.SkinRecordJob = nullptr;
    slots.ReleaseSkinRecordBuffer = nullptr;
}

void RegisterClass_SkinnedMeshRenderer()
{
    RegisterClassCallbacks(kClassSkinnedMeshRenderer, SkinnedMeshRenderer::RegisterClass,
                           SkinnedMeshRenderer::InitializeClass, nullptr, SkinnedMeshRenderer::CleanupClass);
}

void SkinnedMeshRenderer::ResetToDefaults()
{
    Renderer::ResetToDefaults();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void SkinnedMeshRenderer::AwakeAfterLoad(int mode)
{
    if (m_GpuSkinning == nullptr && HasCurrentGfxDevice())
        m_GpuSkinning = CurrentGfxDevice().MakeGpuSkinningInfo();
    Renderer::AwakeAfterLoad(mode);
    UpdateCachedMesh();
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    UpdateSkinnedListMembership(gameObject != nullptr && gameObject->IsActiveInHierarchy());
    MarkLocalBoundsDirty();
    // This has to follow UpdateCachedMesh, which sets the channel count. Two stored weights on a
    // mesh with five channels gain three zeros; seven stored weights lose the last two.
    m_BlendShapeWeights.resize((size_t)m_ChannelCount, 0.0f);
}

void SkinnedMeshRenderer::OnDeactivate(int deactivationMode)
{
    Renderer::OnDeactivate(deactivationMode);
    UnlinkFromSkinnedList(m_ListNode);
    UnbindAnimator();
}

// --- mesh and settings

Mesh* SkinnedMeshRenderer::GetSharedMesh() const { return m_Mesh.Resolve(); }

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.Resolve();
    if (mesh != m_CachedMesh)
    {
        m_MeshChanged = true;
        m_CachedMesh = mesh;
        MarkBoundsDirty();
        MarkTransformInfoDirty();
        m_MeshNode.Unlink();
        if (mesh != nullptr)
            mesh->AddObjectUser(m_MeshNode);
    }
    // The count is read again even when the mesh is the same, for its channels may have changed.
    // m_BlendShapeWeights keeps its length here: GetBlendShapeWeight answers 0 past its end and
    // SetBlendShapeWeight grows it.
    m_ChannelCount = m_CachedMesh != nullptr ? m_CachedMesh->GetBlendShapeChannelCount() : 0;
    // The skeleton indices were mapped from the bone name hashes of the mesh, so they are dropped
    // here and mapped again when bone matrices are next needed.
    UnbindAnimator();
}

void SkinnedMeshRenderer::SetBones(const BoneArray& bones)
{
    m_Bones = bones;
    // Bones of its own take the place of the Animator's skeleton. An empty array leaves a binding
    // in use, because CalculateBoneWorldMatrices turns to the Animator when m_Bones is empty.
    if (!m_Bones.empty())
        UnbindAnimator();
}

Transform* SkinnedMeshRenderer::RootBoneOrSelf()
{
    if (Transform* root = m_RootBone.Resolve())
        return root;
    return TransformForRendering();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool flag)
{
    m_UpdateWhenOffscreen = flag;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    SetInUpdateList(gameObject != nullptr && gameObject->IsActiveInHierarchy());
    MarkBoundsDirty();
}

int SkinnedMeshRenderer::EffectiveBonesPerVertex() const
{
    if (m_Quality != 0)
        return m_Quality;
    QualitySettings* quality = QualitySettingsPointer();
    return quality != nullptr ? quality->GetCurrent().blendWeights : 1;
}

AABB SkinnedMeshRenderer::GetLocalBounds()
{
    // The refresh must come before either box is read: it fills m_TransformInfo and may also
    // compute m_AABB while m_DirtyAABB is set. The box returned for m_UpdateWhenOffscreen has the
    // root's scale already applied; the stored one is in the root's local space, before that
    // scale.
    if (m_TransformInfoDirty || m_LocalBoundsDirty)
    {
        RefreshTransformInfo();
        m_TransformInfoDirty = m_LocalBoundsDirty = false;
    }
    return m_UpdateWhenOffscreen ? m_TransformInfo.localAABB : m_AABB;
}

void SkinnedMeshRenderer::SetLocalBounds(const AABB& bounds)
{
    m_AABB = bounds;
    m_DirtyAABB = false;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const
{
    if (index < 0 || index >= m_ChannelCount || (size_t)index >= m_BlendShapeWeights.size())
        return 0.0f;
    return m_BlendShapeWeights[(size_t)index];
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight)
{
    if (index < 0 || index >= m_ChannelCount)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "Array index (%d) is out of bounds (size=%d)", index,
                      (int)m_BlendShapeWeights.size());
        LogString(kLogModeError, message);
        return;
    }
    if ((size_t)index >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize((size_t)m_ChannelCount, 0.0f);
    m_BlendShapeWeights[(size_t)index] = weight;
}

// --- the skinned-renderer list

void SkinnedMeshRenderer::UpdateSkinnedListMembership(bool active)
{
    const bool wanted = m_Visible && GetEnabled() && active;
    if (wanted && !m_ListNode.linked)
        AppendToSkinnedList(m_ListNode);
    else if (!wanted && m_ListNode.linked)
        UnlinkFromSkinnedList(m_ListNode);
}

int SkinnedMeshRenderer::CountSkinnedList()
{
    int count = 0;
    for (SkinnedRendererListNode* node = gSkinnedHead; node != nullptr; node = node->next)
        ++count;
    return count;
}

void SkinnedMeshRenderer::BecameVisible()
{
    m_Visible = true;
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        MarkTransformInfoDirty();
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    UpdateSkinnedListMembership(gameObject != nullptr && gameObject->IsActiveInHierarchy());
    // RenderSubset may draw this renderer before a skinning pass has reached it; the flag makes it
    // skin then, and PrepareSkin clears it.
    m_NeedsSkinning = true;
}

void SkinnedMeshRenderer::BecameInvisible()
{
    m_Visible = false;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    UpdateSkinnedListMembership(gameObject != nullptr && gameObject->IsActiveInHierarchy());
}

void SkinnedMeshRenderer::RefreshSceneRegistration()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    if (GetEnabled() && active && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        SetInUpdateList(true);
        MarkLocalBoundsDirty();
    }
    UpdateSkinnedListMembership(active);
    Renderer::RefreshSceneRegistration();
}

SkinnedRendererListNode* SkinnedMeshRenderer::FirstInSkinnedList() { return gSkinnedHead; }

// --- bounds

void SkinnedMeshRenderer::RefreshTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    Transform* root = RootBoneOrSelf();
    Vector3f position(0, 0, 0);
    Quaternionf rotation = Quaternionf::Identity();
    const int scaleKind = root != nullptr ? root->WorldPoseAndScaleKind(position, rotation) : 0;
    const Matrix4x4f rootLocalToWorld = root != nullptr ? root->GetLocalToWorldMatrix() : Matrix4x4f::Identity();
    const bool skinned = m_CachedMesh == nullptr || !m_CachedMesh->GetSkin().empty();

    if (!skinned && scaleKind != 0)
    {
        // Blend shapes leave the vertices in the mesh's own space, so the world matrix must carry
        // the root's scale. info.scale holds the inverse: a scale of 2 gives 0.5, and 0 gives 1 to
        // avoid the division.
        info.worldMatrix = rootLocalToWorld;
        float scale = 1.0f;
        info.transformType = Matrix4x4f::ClassifyScale(rootLocalToWorld, scale, 1e-5f);
        info.scale = scale != 0.0f ? 1.0f / scale : 1.0f;
    }
    else
    {
        // Skin matrices are built against the root without its scale and take scale from the
        // bones' world matrices, so scaling here as well would apply it twice.
        info.worldMatrix = Matrix4x4f::FromRotationTranslation(position, rotation);
        info.transformType = scaleKind & 4;
        info.scale = 1.0f;
    }
    // Blended bones shorten normals: the device renormalises them.
    if (EffectiveBonesPerVertex() != 1)
        info.transformType |= 2;

    if (m_UpdateWhenOffscreen && skinned && m_CachedMesh != nullptr)
    {
        const int count = (int)m_CachedMesh->GetBindposes().size();
        std::vector<Matrix4x4f> matrices((size_t)std::max(count, 1));
        MinMaxAABB box;
        // When the matrices or the bone boxes cannot be had, control falls through to the stored
        // box below. On success m_AABB is left untouched.
        if (count > 0 && CalculateBoneWorldMatrices(matrices.data(), count) &&
            CalculateBoundsFromBones(matrices.data(), count, box))
        {
            info.worldAABB = BoxFromMinMax(box);
            AABBToLocalSpace(info.worldAABB, position, rotation, info.localAABB);
            return;
        }
    }

    // A dirty box is computed until one attempt succeeds. On failure it becomes a zero box but the
    // flag stays set, so the next refresh tries again; on success the box is kept, even as the
    // bones move.
    if (m_DirtyAABB)
    {
        MinMaxAABB box;
        if (!skinned && m_CachedMesh != nullptr)
        {
            m_AABB = m_CachedMesh->GetLocalAABB();
            m_DirtyAABB = false;
        }
        else if (CalculateRootBounds(box))
        {
            m_AABB = BoxFromMinMax(box);
            m_DirtyAABB = false;
        }
        else
            m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }

    if (scaleKind != 0)
    {
        TransformAABBByAbsMatrix(m_AABB, rootLocalToWorld, info.worldAABB);
        Matrix4x4f scaleOnly;
        const Matrix4x4f inverseRT = Matrix4x4f::FromInverseRotationTranslation(position, rotation);
        // Multiplying by the inverse rotation and translation cancels both and leaves the root's
        // scale: with a uniform scale of 2, a box of extent 1 gets extent 2 in localAABB.
        MultiplyMatrices4x4(&inverseRT, &rootLocalToWorld, &scaleOnly);
        TransformAABBByAbsMatrix(m_AABB, scaleOnly, info.localAABB);
    }
    else
    {
        info.localAABB = m_AABB;
        AABBToWorldSpace(m_AABB, position, rotation, info.worldAABB);
    }
}

// --- drawing

void SkinnedMeshRenderer::RenderSubset(int subsetIndex, uint32_t channels)
{
    if (m_CachedMesh == nullptr)
        return;
    if (m_CachedMesh->GetSkin().empty() && m_ChannelCount == 0)
    {
        LogString(kLogModeError, kNeedsSkinOrBlendShapes, GetInstanceID());
        return;
    }
    if (m_Cloth != nullptr)
        channels |= kVertexMaskNormal;
    // A visible renderer is normally skinned by UpdateAllSkinning; this catches one that has just
    // become visible, whose mesh changed, or whose buffer is missing or was lost. If skinning
    // fails there is nothing to draw.
    if (m_NeedsSkinning || m_MeshChanged || m_VBO == nullptr || m_VBO->VertexBufferWasLost())
        if (!SkinNow(channels))
            return;
    if (const MaterialPropertyBlock* block = BaseRenderer::GetPropertyBlock())
    {
        GfxPropertyBlockView view;
        view.entries = reinterpret_cast<const GfxPropertyBlockEntry*>(block->GetEntries().data());
        view.entryCount = (int)block->GetEntries().size();
        view.values = reinterpret_cast<const float*>(block->GetValues().data());
        view.valueCount = (int)block->GetValues().size();
        CurrentGfxDevice().AssignPropertyBlock(view);
    }
    // m_ChannelsInUse is read after SkinNow, which may have changed it. Channels the mesh lacks or
    // the caller did not ask for are masked out.
    DrawVBOSubMesh(*m_VBO, *m_CachedMesh, DefaultSkinnedChannelAssigns(m_ChannelsInUse & channels), subsetIndex);
}

void SkinnedMeshRenderer::ReleaseOwnVertexBuffer()
{
    if (m_VBO != nullptr && HasCurrentGfxDevice())
        CurrentGfxDevice().ReleaseVBO(m_VBO);
    m_VBO = nullptr;
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)
