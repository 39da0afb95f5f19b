// The skinned meshes' view of an Animator's skeleton.
#include "runtime/animation/animator/TavrineAnimation.h"

#include "runtime/animation/animator/Animator.h"
#include "runtime/animation/tavrine/Skeleton.h"
#include "runtime/animation/tavrine/Xform.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"

#include <cmath>

namespace
{
// Gives skinned meshes an Animator's skeleton through one registered object that adds no state;
// the constant, the memory and the pose are read from the Animator. MapBoneHashesToNodes first
// turns bone hashes into node indices. Those indices then pick xforms out of a pose, directly in
// GetSkeletonWorldMatrices or in BoneMatricesJob, which works from the pose pointer in its job.
// Install must run before IAnimationInstance can return this object.
TavrineAnimation gTavrineAnimation;

// Equality of the class ID guards the static_cast, so an object with a different ID gives null,
// even if its class derives from Animator.
Animator* AsAnimator(Object& object)
{
    return object.GetClassID() == kClassAnimator ? static_cast<Animator*>(&object) : nullptr;
}

Matrix4x4f XformMatrix(const math::xform& x, bool normalize)
{
    math::float4 q = x.q;
    // BoneMatricesJob asks for the normalising; the world matrix query passes the stored
    // quaternion on as it is.
    if (normalize)
        q = math::normalizeQuat(q);
    return Matrix4x4f::FromRotationTranslationScale(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(q.x, q.y, q.z, q.w),
                                                    Vector3f(x.s.x, x.s.y, x.s.z));
}

const tavrine::SkeletonPose* ReadyPose(Animator& animator)
{
    const tavrine::AvatarMemory* memory = animator.GetAvatarMemory();
    if (animator.GetAvatarConstant() == nullptr || memory == nullptr || !memory->m_SkeletonPoseOutputReady)
        return nullptr;
    return animator.GetSkeletonPoseOutput();
}
} // namespace

const void* TavrineAnimation::GetSkeletonPose(Object& object)
{
    Animator* animator = AsAnimator(object);
    return animator != nullptr ? ReadyPose(*animator) : nullptr;
}

bool TavrineAnimation::GetSkeletonWorldMatrices(Object& object, const uint16_t* nodes, int count, Matrix4x4f* out)
{
    Animator* animator = AsAnimator(object);
    if (animator == nullptr)
        return false;
    if (const tavrine::SkeletonPose* pose = ReadyPose(*animator))
    {
        // A node index past the pose leaves its out entry untouched and the result is still true,
        // so the caller has to fill out beforehand. With 4 nodes in the pose and indices 0, 9, 2,
        // out[1] keeps its old value.
        for (int i = 0; i < count; ++i)
            if (nodes[i] < pose->m_Count)
                out[i] = XformMatrix(pose->m_X[nodes[i]], false);
        return true;
    }
    const tavrine::AvatarConstant* avatar = animator->GetAvatarConstant();
    if (avatar == nullptr && animator->GetAvatar() != nullptr)
        avatar = animator->GetAvatar()->GetAvatarConstant();
    if (avatar == nullptr || avatar->m_AvatarSkeleton.IsNull() || avatar->m_DefaultPose.IsNull())
        return false;
    // Before the first evaluation: the default pose at the Animator's Transform.
    const tavrine::Skeleton& skeleton = *avatar->m_AvatarSkeleton;
    tavrine::memory::TavrineAllocator allocator(kMemTempAlloc);
    tavrine::SkeletonPose* local = tavrine::SkeletonPose::Create(skeleton, allocator);
    tavrine::SkeletonPose* global = tavrine::SkeletonPose::Create(skeleton, allocator);
    // Node 0 is written below, so an empty skeleton counts as a failure too. A flag instead of an
    // early return lets both poses reach Destroy.
    const bool made = local != nullptr && global != nullptr && skeleton.m_Count > 0;
    if (made)
    {
        for (uint32_t i = 0; i < skeleton.m_Count && i < avatar->m_DefaultPose->m_Count; ++i)
            local->m_X[i] = avatar->m_DefaultPose->m_X[i];
        // The Transform's world placement replaces the default root xform rather than being
        // combined with it, so LocalToGlobal carries the whole skeleton into world space.
        if (Transform* own = animator->GetGameObjectPtr()->FindTransformComponent())
        {
            const Vector3f p = own->WorldPosition();
            const Quaternionf q = own->WorldRotation();
            const Vector3f s = own->WorldScaleDiagonal();
            local->m_X[0].t = { p.x, p.y, p.z, 0.0f };
            local->m_X[0].q = { q.x, q.y, q.z, q.w };
            local->m_X[0].s = { s.x, s.y, s.z, 1.0f };
        }
        tavrine::SkeletonPose::LocalToGlobal(skeleton, *local, *global);
        for (int i = 0; i < count; ++i)
            if (nodes[i] < global->m_Count)
                out[i] = XformMatrix(global->m_X[nodes[i]], false);
    }
    tavrine::SkeletonPose::Destroy(global, allocator);
    tavrine::SkeletonPose::Destroy(local, allocator);
    return made;
}

bool TavrineAnimation::MapBoneHashesToNodes(Object& object, const uint32_t* hashes, int count, uint16_t* outNodes)
{
    Animator* animator = AsAnimator(object);
    if (animator == nullptr || animator->GetHasTransformHierarchy())
        return false;
    // Called for its side effect, the result being dropped; the constant is read again below
    // because this call may have provided it.
    if (animator->GetAvatarConstant() == nullptr)
        animator->HasEvaluationData();
    const tavrine::AvatarConstant* avatar = animator->GetAvatarConstant();
    if (avatar == nullptr || avatar->m_AvatarSkeleton.IsNull())
        return false;
    const tavrine::Skeleton& skeleton = *avatar->m_AvatarSkeleton;
    for (int i = 0; i < count; ++i)
    {
        const int32_t node = tavrine::Skeleton::IndexOfNodeID(skeleton, hashes[i]);
        // outNodes has 16 bits per node: 65536 would be cast to 0 and bind the bone to the root.
        // Entries before the failing bone are already written, so outNodes is not to be used after
        // false.
        if (node < 0 || node > 0xFFFF)
        {
            Avatar* asset = animator->GetAvatar();
            LogStringFormat(kLogModeError, asset != nullptr ? asset->GetInstanceID() : 0,
                            "The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is "
                            "generated in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.",
                            asset != nullptr ? asset->GetObjectName() : "");
            return false;
        }
        outNodes[i] = (uint16_t)node;
    }
    return true;
}

int TavrineAnimation::BoneMatricesJob(void* data)
{
    SkinPoseJob& job = *static_cast<SkinPoseJob*>(data);
    const tavrine::SkeletonPose& pose = *static_cast<const tavrine::SkeletonPose*>(job.pose);
    for (int i = 0; i < job.boneCount; ++i)
    {
        const uint16_t node = job.skeletonIndices[i];
        Matrix4x4f world = job.rootMatrix;
        // Poses are looked up by skeleton node, bind poses by bone: with skeletonIndices[2] = 7,
        // destination[2] is rootMatrix * m_X[7] * bindPoses[2]. A node past the pose drops the
        // middle factor, yet the entry is still written.
        if (node < pose.m_Count)
            world *= XformMatrix(pose.m_X[node], true);
        if (job.bindPoses != nullptr)
            world *= job.bindPoses[i];
        job.destination[i] = world;
    }
    return 0;
}

void TavrineAnimation::Install() { SetIAnimationInstance(&gTavrineAnimation); }

void TavrineAnimation::Remove()
{
    // An interface that someone else registered after Install stays in place.
    if (IAnimationInstance() == &gTavrineAnimation)
        SetIAnimationInstance(nullptr);
}
