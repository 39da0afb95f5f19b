// Animator: the IK rotations and look-at that scripts set during
// "OnAnimatorIK", the root, body and feet values, the target of the last
// evaluation and the bone Transforms.
#include "runtime/animation/animator/Animator.h"

#include "runtime/animation/animator/AnimatorBindings.h"
#include "runtime/animation/tavrine/ControllerData.h"
#include "runtime/animation/tavrine/HumanPose.h"
#include "runtime/animation/tavrine/MotionOutput.h"
#include "runtime/animation/tavrine/Xform.h"
#include "runtime/core/log/Log.h"

#include <cmath>
#include <initializer_list>

namespace
{
// These three helpers copy components one to one in x, y, z, w order and never normalise.
// QueryVector drops w, so a position written with w = 0 reads back unchanged.
math::float4 QueryFloat4(const Quaternionf& q) { return { q.x, q.y, q.z, q.w }; }
Quaternionf QueryQuaternion(const math::float4& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
Vector3f QueryVector(const math::float4& v) { return Vector3f(v.x, v.y, v.z); }

// A NaN or infinite root or body would spread through every later step's
// motion and pose: such a value is refused, naming the property.
bool FiniteOrRefused(int instanceID, const char* property, std::initializer_list<float> values)
{
    // The scan stops at the first bad component, so a refused call logs one error however many
    // components are bad. Setters call this before they look for storage, so the refusal is logged
    // even when there is nothing to write to.
    for (float v : values)
        if (!std::isfinite(v))
        {
            LogStringFormat(kLogModeError, instanceID, "Animator.%s: a value that is not finite is refused", property);
            return false;
        }
    return true;
}
} // namespace

// Fixed offset between a goal's stored rotation and the rotation that scripts see. Getters
// multiply it on the right and SetIKRotation multiplies by its conjugate, so both sides must use
// this same table. Any goal outside 0 to 3 gets identity, which leaves a product unchanged.
Quaternionf Animator::GoalConstantRotation(int goal)
{
    static const Quaternionf kGoalRotations[4] = {
        Quaternionf(0.5f, -0.5f, 0.5f, 0.5f),
        Quaternionf(0.5f, -0.5f, 0.5f, 0.5f),
        Quaternionf(0.707107f, 0.0f, 0.707107f, 0.0f),
        Quaternionf(0.0f, 0.707107f, 0.0f, 0.707107f),
    };
    return goal >= 0 && goal < 4 ? kGoalRotations[goal] : Quaternionf(0, 0, 0, 1);
}

// Target indices 2 to 5 are the four goals, shifted by 2 against the goal numbering: index 4 uses
// the offset of goal 2. Other indices, and an animator without avatar input (index -1), return the
// stored rotation as it is, with no normalisation.
Quaternionf Animator::GetTargetRotation() const
{
    const int index = m_Data.avatarInput != nullptr ? m_Data.avatarInput->m_TargetIndex : -1;
    if (index < 2 || index > 5)
        return m_TargetRotation;
    return QueryQuaternion(math::normalizeQuat(math::quatMul(QueryFloat4(m_TargetRotation), QueryFloat4(GoalConstantRotation(index - 2)))));
}

// --- IK rotations and look-at

Quaternionf Animator::GetIKRotation(int goal) const
{
    // ValidGoal is tested first because goal indexes m_GoalArray directly below. An invalid goal
    // takes the same path as a missing pose: getters return a neutral value and setters do
    // nothing.
    const tavrine::HumanPose* pose = ValidGoal(goal) ? HumanPoseOutput() : nullptr;
    if (pose == nullptr)
        return Quaternionf(0, 0, 0, 1);
    const math::float4 stored = pose->m_GoalArray[(size_t)goal].m_X.q;
    return QueryQuaternion(math::normalizeQuat(math::normalizeQuat(math::quatMul(stored, QueryFloat4(GoalConstantRotation(goal))))));
}

void Animator::SetIKRotation(int goal, const Quaternionf& rotation)
{
    tavrine::HumanPose* pose = ValidGoal(goal) ? HumanPoseOutput() : nullptr;
    if (pose == nullptr)
        return;
    // Stores rotation * conj(offset), so that GetIKRotation's stored * offset gives the rotation
    // back: r * conj(c) * c = r. The conjugate serves as the inverse only while the table's
    // entries have unit length.
    pose->m_GoalArray[(size_t)goal].m_X.q =
        math::normalizeQuat(math::quatMul(QueryFloat4(rotation), math::quatConj(QueryFloat4(GoalConstantRotation(goal)))));
}

float Animator::GetIKRotationWeight(int goal) const
{
    const tavrine::HumanPose* pose = ValidGoal(goal) ? HumanPoseOutput() : nullptr;
    return pose != nullptr ? pose->m_GoalArray[(size_t)goal].m_WeightR : 0.0f;
}

void Animator::SetIKRotationWeight(int goal, float weight)
{
    if (tavrine::HumanPose* pose = ValidGoal(goal) ? HumanPoseOutput() : nullptr)
        pose->m_GoalArray[(size_t)goal].m_WeightR = weight;
}

void Animator::SetLookAtPosition(const Vector3f& position)
{
    if (tavrine::HumanPose* pose = HumanPoseOutput())
        pose->m_LookAtPosition = { position.x, position.y, position.z, 0.0f };
}

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight)
{
    // The clamp weight goes first and is not scaled, while the other three are multiplied by the
    // overall weight here. For example, weight 0.5, body 0.2, head 1, eyes 0.5 and clamp 0.6 store
    // { 0.6, 0.1, 0.5, 0.25 }. The overall weight itself is not kept, so it cannot be read back
    // from the pose.
    if (tavrine::HumanPose* pose = HumanPoseOutput())
        pose->m_LookAtWeight = { clampWeight, weight * bodyWeight, weight * headWeight, weight * eyesWeight };
}

// --- root, body and feet

Vector3f Animator::GetRootPosition() const
{
    return m_Data.avatarMemory != nullptr ? QueryVector(m_Data.avatarMemory->m_AvatarX.t) : Vector3f(0, 0, 0);
}

void Animator::SetRootPosition(const Vector3f& position)
{
    if (!FiniteOrRefused(GetInstanceID(), "rootPosition", {position.x, position.y, position.z}))
        return;
    if (m_Data.avatarMemory != nullptr)
        m_Data.avatarMemory->m_AvatarX.t = { position.x, position.y, position.z, 0.0f };
}

Quaternionf Animator::GetRootRotation() const
{
    // SetRootRotation stores the quaternion as given, so unit length is restored here on each
    // read. Code that reads m_AvatarX.q directly gets the unnormalised value.
    return m_Data.avatarMemory != nullptr ? QueryQuaternion(math::normalizeQuat(m_Data.avatarMemory->m_AvatarX.q))
                                          : Quaternionf(0, 0, 0, 1);
}

void Animator::SetRootRotation(const Quaternionf& rotation)
{
    if (!FiniteOrRefused(GetInstanceID(), "rootRotation", {rotation.x, rotation.y, rotation.z, rotation.w}))
        return;
    if (m_Data.avatarMemory != nullptr)
        m_Data.avatarMemory->m_AvatarX.q = QueryFloat4(rotation);
}

Vector3f Animator::GetBodyPosition() const
{
    // Body values exist only for an avatar with a human part. The test uses the avatar in m_Data,
    // not the m_Avatar asset that IsHuman asks.
    const tavrine::HumanPose* pose = tavrine::AvatarHasHuman(m_Data.avatar) ? HumanPoseOutput() : nullptr;
    return pose != nullptr ? QueryVector(pose->m_RootX.t) : Vector3f(0, 0, 0);
}

void Animator::SetBodyPosition(const Vector3f& position)
{
    if (!FiniteOrRefused(GetInstanceID(), "bodyPosition", {position.x, position.y, position.z}))
        return;
    if (tavrine::HumanPose* pose = tavrine::AvatarHasHuman(m_Data.avatar) ? HumanPoseOutput() : nullptr)
        pose->m_RootX.t = { position.x, position.y, position.z, 0.0f };
}

// The caller chooses what a missing human pose yields, unlike GetRootRotation, which falls back to
// identity.
Quaternionf Animator::GetBodyRotation(const Quaternionf& fallback) const
{
    const tavrine::HumanPose* pose = tavrine::AvatarHasHuman(m_Data.avatar) ? HumanPoseOutput() : nullptr;
    return pose != nullptr ? QueryQuaternion(math::normalizeQuat(pose->m_RootX.q)) : fallback;
}

void Animator::SetBodyRotation(const Quaternionf& rotation)
{
    if (!FiniteOrRefused(GetInstanceID(), "bodyRotation", {rotation.x, rotation.y, rotation.z, rotation.w}))
        return;
    if (tavrine::HumanPose* pose = tavrine::AvatarHasHuman(m_Data.avatar) ? HumanPoseOutput() : nullptr)
        pose->m_RootX.q = QueryFloat4(rotation);
}

float Animator::GetPivotWeight() const
{
    return m_Data.avatarMemory != nullptr ? m_Data.avatarMemory->m_PivotWeight : 0.0f;
}

float Animator::GetFeetPivotActive() const
{
    // Without avatar input this reports 1, not 0, and SetFeetPivotActive drops its value, so a
    // weight set at that point is not remembered.
    return m_Data.avatarInput != nullptr ? m_Data.avatarInput->m_FeetPivotActive : 1.0f;
}

void Animator::SetFeetPivotActive(float weight)
{
    if (m_Data.avatarInput != nullptr)
        m_Data.avatarInput->m_FeetPivotActive = weight;
}

bool Animator::GetStabilizeFeet() const { return m_Data.avatarInput != nullptr && m_Data.avatarInput->m_StabilizeFeet; }

void Animator::SetStabilizeFeet(bool stabilize)
{
    if (m_Data.avatarInput != nullptr)
        m_Data.avatarInput->m_StabilizeFeet = stabilize;
}

bool Animator::GetLayersAffectMassCenter() const
{
    return m_Data.avatarInput != nullptr && m_Data.avatarInput->m_LayersAffectMassCenter;
}

void Animator::SetLayersAffectMassCenter(bool affect)
{
    if (m_Data.avatarInput != nullptr)
        m_Data.avatarInput->m_LayersAffectMassCenter = affect;
}

float Animator::GetGravityWeight() const
{
    // The weight comes from the motion output, so both the avatar output and its motion output
    // must exist. Otherwise it is 0.
    const tavrine::MotionOutput* motion = m_Data.avatarOutput != nullptr ? m_Data.avatarOutput->m_MotionOutput : nullptr;
    return motion != nullptr ? motion->m_GravityWeight : 0.0f;
}

float Animator::GetHumanScale() const
{
    // This and the following queries resolve the avatar asset on each call and need no evaluation
    // data. The fallback scale is 1, so multiplying by it changes nothing.
    const Avatar* avatar = m_Avatar.Resolve();
    return avatar != nullptr ? avatar->GetHumanScale() : 1.0f;
}

float Animator::GetLeftFeetBottomHeight() const
{
    const Avatar* avatar = m_Avatar.Resolve();
    return avatar != nullptr ? avatar->GetLeftFeetBottomHeight() : 0.0f;
}

float Animator::GetRightFeetBottomHeight() const
{
    const Avatar* avatar = m_Avatar.Resolve();
    return avatar != nullptr ? avatar->GetRightFeetBottomHeight() : 0.0f;
}

bool Animator::IsHuman() const
{
    const Avatar* avatar = m_Avatar.Resolve();
    return avatar != nullptr && avatar->IsHuman();
}

bool Animator::HasRootMotion() const
{
    const Avatar* avatar = m_Avatar.Resolve();
    return avatar != nullptr && avatar->HasRootMotionBone();
}

// --- bones

Transform* Animator::GetBoneTransform(int humanBoneId)
{
    if (!HasEvaluationData())
        return nullptr;
    const Avatar* asset = m_Avatar.Resolve();
    const tavrine::AvatarConstant* avatar = m_Data.avatar;
    if (asset == nullptr || !tavrine::AvatarHasHuman(avatar) || m_Data.avatarBindings == nullptr)
        return nullptr;
    const int32_t humanNode = asset->GetHumanSkeletonIndex(humanBoneId);
    // The index comes from the asset but is used on the evaluation data's array, so it is checked
    // against that array's own count.
    if (humanNode < 0 || (uint32_t)humanNode >= avatar->m_HumanSkeletonIndexCount)
        return nullptr;
    const int32_t node = avatar->m_HumanSkeletonIndexArray[(size_t)humanNode];
    const SkeletonTransformSet& set = *m_Data.avatarBindings;
    if (m_HasTransformHierarchy)
        return node >= 0 && (uint32_t)node < set.nodeCount && set.nodeTransforms != nullptr ? set.nodeTransforms[node] : nullptr;
    // An optimised hierarchy has no Transform per node, so only a node listed among the skinned
    // roots can be found. The first match wins.
    for (uint32_t i = 0; i < set.rootCount; ++i)
        if (set.skinnedRoots[i].skeletonIndex == node)
            return set.skinnedRoots[i].transform;
    return nullptr;
}

bool Animator::IsBoneTransform(const Transform* transform) const
{
    // A null argument must be rejected before the search, since unbound nodes hold null in
    // nodeTransforms and would compare equal to it.
    if (transform == nullptr || m_Data.avatarMemory == nullptr || m_Data.avatarBindings == nullptr)
        return false;
    const SkeletonTransformSet& set = *m_Data.avatarBindings;
    if (m_HasTransformHierarchy)
    {
        for (uint32_t i = 0; i < set.nodeCount && set.nodeTransforms != nullptr; ++i)
            if (set.nodeTransforms[i] == transform)
                return true;
        return false;
    }
    for (uint32_t i = 0; i < set.rootCount; ++i)
        if (set.skinnedRoots[i].transform == transform && set.skinnedRoots[i].skeletonIndex != -1)
            return true;
    return false;
}
