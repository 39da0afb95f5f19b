// The avatar constant's renames and the check that stands between stored
// bytes and every use of its index tables.
#include "runtime/animation/tavrine/AvatarConstant.h"

#include "runtime/core/log/Log.h"
#include "runtime/transfer/FieldRenameTable.h"

#include <initializer_list>

namespace tavrine
{
namespace
{
// Checks that the poses and index tables of an avatar constant fit the skeletons they refer to,
// and assembles such constants. The node counts come first, a missing skeleton counting as 0
// nodes, and serve as lengths and bounds for the later tests. ValidateAvatarConstant stops at the
// first fault and hands its text to AcceptAvatarConstant for the log. BuildAvatarConstant sizes
// its maps by the same counts but leaves the checking to those two.
uint32_t NodeCount(const OffsetPtr<Skeleton>& skeleton) { return skeleton.IsNull() ? 0 : skeleton->m_Count; }

// A pose that is there must hold one xform per node of its skeleton.
bool PoseFits(const OffsetPtr<SkeletonPose>& pose, uint32_t nodes)
{
    // Without nodes the pose may be missing too; a skeleton that has nodes needs its pose.
    if (pose.IsNull())
        return nodes == 0;
    return pose->m_Count == nodes && (nodes == 0 || !pose->m_X.IsNull());
}

// Each entry −1 (when allowed) or below the count; the array present for its length.
bool IndicesFit(const int32_t* indices, uint32_t length, uint32_t count, bool absentAllowed)
{
    if (length > 0 && indices == nullptr)
        return false;
    for (uint32_t i = 0; i < length; ++i)
    {
        const int32_t index = indices[i];
        // With a count of 24 and absence allowed, −1 and 23 pass while −2 and 24 fail. Where
        // absence is not allowed, −1 falls through to the range test and fails there.
        if (index == -1 && absentAllowed)
            continue;
        if (index < 0 || (uint32_t)index >= count)
            return false;
    }
    return true;
}

const char* CheckHuman(const Human& human)
{
    const char* fault = nullptr;
    // The skeleton comes first because its node count bounds the tables below. Without a skeleton
    // that bound is 0, so the body and hand tables pass only when filled with −1.
    if (!human.m_Skeleton.IsNull() && !ValidateSkeleton(*human.m_Skeleton, &fault))
        return fault;
    const uint32_t nodes = NodeCount(human.m_Skeleton);
    if (!PoseFits(human.m_SkeletonPose, nodes))
        return "the human skeleton pose does not match the human skeleton";
    if (!IndicesFit(human.m_HumanBoneIndex.data, kBodyBoneCount, nodes, true))
        return "a human bone index lies outside the human skeleton";
    // Hand tables index the human skeleton itself, as the body table does; a missing hand is
    // skipped.
    for (const OffsetPtr<Hand>* hand : { &human.m_LeftHand, &human.m_RightHand })
        if (!hand->IsNull() && !IndicesFit((*hand)->m_HandBoneIndex.data, kHandBoneCount, nodes, true))
            return "a hand bone index lies outside the human skeleton";
    // IndicesFit sees the collider count but not the array, so the array's presence needs its own
    // test.
    if (human.m_ColliderCount > 0 && human.m_ColliderArray.IsNull())
        return "the human's collider array is missing";
    if (!IndicesFit(human.m_ColliderIndex.data, kBodyBoneCount, human.m_ColliderCount, true))
        return "a collider index lies outside the collider array";
    if (human.m_HandlesCount > 0 && human.m_Handles.IsNull())
        return "the human's handle array is missing";
    return nullptr;
}
} // namespace

void RegisterAvatarConstantRenames()
{
    RegisterFieldRename("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterFieldRename("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

bool ValidateAvatarConstant(const AvatarConstant& constant, const char** fault)
{
    const char* found = nullptr;
    // The return value is dropped: a failure shows by ValidateSkeleton setting found, and the null
    // test then skips the second skeleton so that the first fault is reported. The human skeleton
    // is left to CheckHuman.
    for (const OffsetPtr<Skeleton>* skeleton : { &constant.m_AvatarSkeleton, &constant.m_RootMotionSkeleton })
        if (found == nullptr && !skeleton->IsNull())
            ValidateSkeleton(**skeleton, &found);
    const uint32_t avatarNodes = NodeCount(constant.m_AvatarSkeleton);
    const uint32_t humanNodes = constant.m_Human.IsNull() ? 0 : NodeCount(constant.m_Human->m_Skeleton);
    const uint32_t chainNodes = NodeCount(constant.m_RootMotionSkeleton);
    // A branch is reached when those before it found nothing, and the empty statements keep a
    // fault already in found. With 25 human and 60 avatar nodes, the forward map needs exactly 25
    // entries from 0 to 59, while the reverse map may be left out or hold 60 entries from −1 to
    // 24.
    if (found != nullptr)
        ;
    else if (!PoseFits(constant.m_AvatarSkeletonPose, avatarNodes) || !PoseFits(constant.m_DefaultPose, avatarNodes))
        found = "an avatar pose does not match the avatar skeleton";
    else if (!constant.m_Human.IsNull() && (found = CheckHuman(*constant.m_Human)) != nullptr)
        ;
    // The human skeleton's map onto the avatar skeleton copies poses: one
    // entry per human node, each an avatar node.
    else if (constant.m_HumanSkeletonIndexCount != humanNodes ||
             !IndicesFit(constant.m_HumanSkeletonIndexArray.Get(), humanNodes, avatarNodes, false))
        found = "the human skeleton index map does not fit the skeletons";
    else if ((constant.m_HumanSkeletonReverseIndexCount != 0 && constant.m_HumanSkeletonReverseIndexCount != avatarNodes) ||
             !IndicesFit(constant.m_HumanSkeletonReverseIndexArray.Get(), constant.m_HumanSkeletonReverseIndexCount,
                         humanNodes, true))
        found = "the human skeleton reverse index map does not fit the skeletons";
    else if (constant.m_RootMotionBoneIndex < -1 ||
             (constant.m_RootMotionBoneIndex >= 0 && (uint32_t)constant.m_RootMotionBoneIndex >= avatarNodes))
        found = "the root motion bone lies outside the avatar skeleton";
    else if (constant.m_RootMotionSkeletonIndexCount != chainNodes ||
             !IndicesFit(constant.m_RootMotionSkeletonIndexArray.Get(), chainNodes, avatarNodes, false))
        found = "the root motion index map does not fit the skeletons";
    else if (constant.m_SkeletonNameIDCount > 0 && constant.m_SkeletonNameIDArray.IsNull())
        found = "the skeleton name identifiers are missing";
    if (fault != nullptr)
        *fault = found;
    return found == nullptr;
}

// The records passed in are linked, not copied. A human with a non-empty skeleton takes
// precedence: the root-motion map is then not built and its count stays 0, so a chain with nodes
// passes ValidateAvatarConstant only without such a human.
AvatarConstant* BuildAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarPose, SkeletonPose* defaultPose,
                                    Human* human, Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                    const math::xform& rootMotionBoneX, memory::Allocator& allocator)
{
    AvatarConstant* constant = CreateRecords<AvatarConstant>(allocator, 1);
    if (constant == nullptr)
        return nullptr;
    constant->m_AvatarSkeleton.Set(avatarSkeleton);
    constant->m_AvatarSkeletonPose.Set(avatarPose);
    constant->m_DefaultPose.Set(defaultPose);
    constant->m_Human.Set(human);
    constant->m_RootMotionSkeleton.Set(rootMotionSkeleton);
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;
    const uint32_t avatarNodes = NodeCount(constant->m_AvatarSkeleton);
    const Skeleton* humanSkeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
    if (humanSkeleton != nullptr && avatarSkeleton != nullptr && humanSkeleton->m_Count > 0)
    {
        int32_t* map = CreateRecords<int32_t>(allocator, humanSkeleton->m_Count);
        int32_t* reverse = CreateRecords<int32_t>(allocator, avatarNodes);
        // A null reverse map counts as a failure only when there are avatar nodes to map.
        if (map == nullptr || (avatarNodes > 0 && reverse == nullptr))
            return nullptr;
        // The inversion reads the forward map, so that one is filled first. A human node mapped to
        // −1 is not caught here; ValidateAvatarConstant refuses it.
        Skeleton::BuildIndexMap(map, *humanSkeleton, *avatarSkeleton);
        if (reverse != nullptr)
            Skeleton::InvertIndexMap(reverse, map, *humanSkeleton, *avatarSkeleton);
        constant->m_HumanSkeletonIndexCount = humanSkeleton->m_Count;
        constant->m_HumanSkeletonIndexArray.Set(map);
        constant->m_HumanSkeletonReverseIndexCount = reverse != nullptr ? avatarNodes : 0;
        constant->m_HumanSkeletonReverseIndexArray.Set(reverse);
    }
    else if (rootMotionSkeleton != nullptr && avatarSkeleton != nullptr && rootMotionSkeleton->m_Count > 0)
    {
        int32_t* map = CreateRecords<int32_t>(allocator, rootMotionSkeleton->m_Count);
        if (map == nullptr)
            return nullptr;
        Skeleton::BuildIndexMap(map, *rootMotionSkeleton, *avatarSkeleton);
        constant->m_RootMotionSkeletonIndexCount = rootMotionSkeleton->m_Count;
        constant->m_RootMotionSkeletonIndexArray.Set(map);
    }
    return constant;
}

bool AcceptAvatarConstant(const AvatarConstant& constant)
{
    const char* fault = nullptr;
    if (ValidateAvatarConstant(constant, &fault))
        return true;
    // fault is non-null here, because ValidateAvatarConstant returns false only when it found a
    // text.
    LogStringFormat(kLogModeError, 0, "Avatar constant refused: %s", fault);
    return false;
}
} // namespace tavrine
