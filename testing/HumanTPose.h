// The canonical humanoid of the human tests and the avatar constant's fuzz
// seeds: a T-pose (y up, the character's right at +x, facing +z) with the 54
// human bones, a root and the hips' parent, built into a human and an avatar
// constant the way the avatar builder lays them out. Variants drop the
// optional neck, chest and shoulders, or repeat a name.
#pragma once

#include "runtime/animation/animator/HumanTrait.h"
#include "runtime/animation/tavrine/AvatarConstant.h"
#include "runtime/animation/tavrine/Human.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/animation/tavrine/Skeleton.h"

#include <cstring>
#include <string>
#include <vector>

namespace humantest
{
// One node of the skeleton. The position is global, not relative to the parent; Build copies it
// straight into the global pose. Parents are referred to by name and must stand in an earlier row.
struct Row
{
    std::string name;
    std::string parent;
    float x, y, z;
};

// Lists parents before children throughout, with Root and Armature as rows 0 and 1, because Build
// relies on both. The result has 56 rows: 10 along the middle of the body, 19 for each arm with
// its hand and 4 for each leg.
inline std::vector<Row> TPoseRows()
{
    std::vector<Row> rows = {
        { "Root", "", 0, 0, 0 },
        { "Armature", "Root", 0, 0, 0 },
        { "Hips", "Armature", 0, 1.0f, 0 },
        { "Spine", "Hips", 0, 1.1f, 0 },
        { "Chest", "Spine", 0, 1.25f, 0 },
        { "Neck", "Chest", 0, 1.5f, 0 },
        { "Head", "Neck", 0, 1.6f, 0 },
        { "LeftEye", "Head", -0.03f, 1.65f, 0.08f },
        { "RightEye", "Head", 0.03f, 1.65f, 0.08f },
        { "Jaw", "Head", 0, 1.58f, 0.05f },
    };
    for (int side = 0; side < 2; ++side)
    {
        const std::string s = side == 0 ? "Left" : "Right";
        const float sign = side == 0 ? -1.0f : 1.0f;
        rows.push_back({ s + "Shoulder", "Chest", sign * 0.05f, 1.45f, 0 });
        rows.push_back({ s + "UpperArm", s + "Shoulder", sign * 0.18f, 1.45f, 0 });
        rows.push_back({ s + "LowerArm", s + "UpperArm", sign * 0.45f, 1.45f, 0 });
        rows.push_back({ s + "Hand", s + "LowerArm", sign * 0.7f, 1.45f, 0 });
        for (int k = 0; k < 15; ++k)
        {
            // Fifteen finger bones come as five fingers of three phalanges. For k = 7 the finger
            // is 2 and the phalanx 1, so on the right side the bone sits at x = 0.765, z = 0 and
            // its parent is bone 6. Phalanx 0 hangs off the hand instead.
            const int finger = k / 3, phalanx = k % 3;
            const std::string name = side == 0 ? HumanTrait::LeftFingerBoneName(k) : HumanTrait::RightFingerBoneName(k);
            const std::string parent = phalanx == 0 ? s + "Hand"
                                                    : (side == 0 ? HumanTrait::LeftFingerBoneName(k - 1)
                                                                 : HumanTrait::RightFingerBoneName(k - 1));
            rows.push_back({ name, parent, sign * (0.74f + 0.025f * (float)phalanx), finger == 0 ? 1.43f : 1.45f,
                             0.03f - 0.015f * (float)finger });
        }
    }
    for (int side = 0; side < 2; ++side)
    {
        const std::string s = side == 0 ? "Left" : "Right";
        const float sign = side == 0 ? -1.0f : 1.0f;
        rows.push_back({ s + "UpperLeg", "Hips", sign * 0.1f, 0.95f, 0 });
        rows.push_back({ s + "LowerLeg", s + "UpperLeg", sign * 0.1f, 0.5f, 0 });
        rows.push_back({ s + "Foot", s + "LowerLeg", sign * 0.1f, 0.08f, 0 });
        rows.push_back({ s + "Toes", s + "Foot", sign * 0.1f, 0.02f, 0.12f });
    }
    return rows;
}

// The T-pose without the named rows; their children hang off their parents.
inline std::vector<Row> Without(std::vector<Row> rows, const std::vector<std::string>& dropped)
{
    // Names are dropped one at a time from the list as already reduced, so a run of neighbouring
    // bones can go: each pass hands the children to the dropped row's parent, which a later pass
    // may drop in turn.
    for (const std::string& name : dropped)
    {
        std::string parent;
        for (const Row& row : rows)
            if (row.name == name)
                parent = row.parent;
        std::vector<Row> kept;
        for (Row row : rows)
        {
            if (row.name == name)
                continue;
            if (row.parent == name)
                row.parent = parent;
            kept.push_back(row);
        }
        rows = kept;
    }
    return rows;
}

// Head moves from Neck to Chest and then to Spine as the first two names go. The shoulders also
// move to Spine with the second, so the upper arms end up under Spine too.
inline std::vector<Row> TPoseWithoutNeckChestShoulders()
{
    return Without(TPoseRows(), { "Neck", "Chest", "LeftShoulder", "RightShoulder" });
}

// The T-pose with a second node named like the hips' parent, a leaf under
// the hips: two nodes then share one identifier.
inline std::vector<Row> TPoseWithDuplicateName()
{
    std::vector<Row> rows = TPoseRows();
    // Position 3 is right after Hips, so the new row's parent precedes it. The first Armature
    // keeps index 1, which the root-motion chain in Build reads, and Hips still finds that one as
    // its parent.
    rows.insert(rows.begin() + 3, Row{ "Armature", "Hips", 0, 1.0f, -0.1f });
    return rows;
}

// The 32-bit FNV-1a hash: xor with the byte, then multiply, wrapping at 32 bits. Reading the
// characters as unsigned char keeps bytes above 127 from being sign-extended before the xor.
inline uint32_t NameID(const std::string& name)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// The index in HumanTrait's name list is the bone number that Build sorts by; -1 marks a node that
// is not a human bone. The names must have been initialised first, or the lookup finds nothing.
inline int BoneOfName(const std::string& name)
{
    const std::vector<std::string> names = HumanTrait::BoneNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return (int)i;
    return -1;
}

// Plain pointers into memory taken from the allocator given to Build. They own nothing, so they
// may be used only as long as that memory lives.
struct Built
{
    tavrine::AvatarConstant* constant = nullptr;
    tavrine::Human* human = nullptr;
    tavrine::SkeletonPose* global = nullptr; // the reference pose, global
};

// The human set up in the builder's order, inside a whole avatar constant
// whose avatar skeleton is the human skeleton's nodes.
inline Built Build(const std::vector<Row>& rows, tavrine::memory::Allocator& allocator)
{
    using namespace tavrine;
    // Must come before the first BoneOfName call; with an empty list no row would count as a bone
    // and the human would get no axes.
    if (HumanTrait::BoneNames().empty())
        HumanTrait::InitializeNames();
    const uint32_t count = (uint32_t)rows.size();
    uint32_t axesCount = 0;
    for (const Row& row : rows)
        axesCount += BoneOfName(row.name) >= 0 ? 1 : 0;
    Skeleton* skeleton = Skeleton::Create(count, axesCount, allocator);
    // Only the translations of the global pose are filled from the rows. The local pose goes to
    // the human at creation and is copied for the avatar after the human and hand initialisers
    // have run.
    SkeletonPose* global = SkeletonPose::Create(*skeleton, allocator);
    SkeletonPose* local = SkeletonPose::Create(*skeleton, allocator);
    Human* human = Human::Create(skeleton, local, 0, axesCount, allocator);
    Hand* hands[2] = { nullptr, nullptr };
    int32_t axes = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        int32_t parent = -1;
        // Only earlier rows are searched, so a parent listed too late gives -1, as for a root.
        // Among earlier rows of the same name the last one wins.
        for (uint32_t j = 0; j < i; ++j)
            if (rows[j].name == rows[i].parent)
                parent = (int32_t)j;
        skeleton->m_Node[i].m_ParentId = parent;
        skeleton->m_ID[i] = NameID(rows[i].name);
        global->m_X[i].t = { rows[i].x, rows[i].y, rows[i].z, 0 };
        const int bone = BoneOfName(rows[i].name);
        if (bone < 0)
            continue;
        // Axes are numbered densely in row order. The count was taken with the same test, so the
        // numbers stay below axesCount.
        skeleton->m_Node[i].m_AxesId = axes++;
        // Bones 0 to 23 belong to the body, 24 to 38 to the left hand and from 39 on to the right.
        // Bone 40 becomes entry 1 of the right hand.
        if (bone < 24)
            human->m_HumanBoneIndex[(size_t)bone] = (int32_t)i;
        else
        {
            const int side = bone < 39 ? 0 : 1;
            // A hand is created at its first finger bone; without finger rows it stays null and
            // the human is marked as lacking that hand.
            if (hands[side] == nullptr)
                hands[side] = Hand::Create(allocator);
            hands[side]->m_HandBoneIndex[(size_t)(bone - (side == 0 ? 24 : 39))] = (int32_t)i;
        }
    }
    human->m_LeftHand.Set(hands[0]);
    human->m_RightHand.Set(hands[1]);
    human->m_HasLeftHand = hands[0] != nullptr;
    human->m_HasRightHand = hands[1] != nullptr;
    Human::ApplyMissingBoneDefaults(*human);
    Human::InitializeAxes(*human, *global);
    Human::InitializeColliders(*human, *global);
    for (int side = 0; side < 2; ++side)
        if (hands[side] != nullptr)
            Hand::InitializeAxes(*hands[side], *skeleton, *global, side == 0 ? 1 : 0);

    AvatarConstant* constant = CreateRecords<AvatarConstant>(allocator, 1);
    // The avatar skeleton repeats the parents and name identifiers in the same order but has no
    // axes of its own.
    Skeleton* avatar = Skeleton::Create(count, 0, allocator);
    for (uint32_t i = 0; i < count; ++i)
    {
        avatar->m_Node[i].m_ParentId = skeleton->m_Node[i].m_ParentId;
        avatar->m_ID[i] = skeleton->m_ID[i];
    }
    SkeletonPose* avatarPose = SkeletonPose::Create(*avatar, allocator);
    SkeletonPose::CopyFrom(*local, *avatarPose);
    // A second copy, so that the default pose and the avatar's pose do not share storage.
    SkeletonPose* defaultPose = SkeletonPose::Create(*avatar, allocator);
    SkeletonPose::CopyFrom(*local, *defaultPose);
    constant->m_AvatarSkeleton.Set(avatar);
    constant->m_AvatarSkeletonPose.Set(avatarPose);
    constant->m_DefaultPose.Set(defaultPose);
    uint32_t* ids = CreateRecords<uint32_t>(allocator, count);
    std::memcpy(ids, skeleton->m_ID.Get(), count * sizeof(uint32_t));
    constant->m_SkeletonNameIDCount = count;
    constant->m_SkeletonNameIDArray.Set(ids);
    constant->m_Human.Set(human);
    int32_t* map = CreateRecords<int32_t>(allocator, count);
    int32_t* reverse = CreateRecords<int32_t>(allocator, count);
    Skeleton::BuildIndexMap(map, *skeleton, *avatar);
    // Reads the forward map, so it has to follow BuildIndexMap.
    Skeleton::InvertIndexMap(reverse, map, *skeleton, *avatar);
    constant->m_HumanSkeletonIndexCount = count;
    constant->m_HumanSkeletonIndexArray.Set(map);
    constant->m_HumanSkeletonReverseIndexCount = count;
    constant->m_HumanSkeletonReverseIndexArray.Set(reverse);
    // The root-motion chain: the root and the hips' parent.
    Skeleton* chain = Skeleton::Create(2, 0, allocator);
    // The chain takes its two identifiers from the avatar's first two nodes, so the rows must
    // begin with the root and the hips' parent; this is why variants insert or drop rows only
    // after them.
    chain->m_Node[1].m_ParentId = 0;
    chain->m_ID[0] = avatar->m_ID[0];
    chain->m_ID[1] = avatar->m_ID[1];
    int32_t* chainMap = CreateRecords<int32_t>(allocator, 2);
    Skeleton::BuildIndexMap(chainMap, *chain, *avatar);
    constant->m_RootMotionBoneIndex = 1;
    constant->m_RootMotionSkeleton.Set(chain);
    constant->m_RootMotionSkeletonIndexCount = 2;
    constant->m_RootMotionSkeletonIndexArray.Set(chainMap);
    return { constant, human, global };
}
} // namespace humantest
