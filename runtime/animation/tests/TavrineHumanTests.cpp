// The human model: traits, the human set-up on the canonical T-pose, the
// avatar constant's stored form and its refusals, human pose copies and
// algebra, retargeting onto the human skeleton, limb twist and the IK.
#include "runtime/animation/animator/HumanTrait.h"
#include "runtime/animation/tavrine/AvatarConstant.h"
#include "runtime/animation/tavrine/Human.h"
#include "runtime/animation/tavrine/HumanPose.h"
#include "runtime/animation/tavrine/HumanRetarget.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/animation/tavrine/TavrineRuntime.h"
#include "runtime/animation/tavrine/Xform.h"
#include "runtime/animation/tests/AvatarConstantOracle.h"
#include "testing/HumanTPose.h"
#include "testing/StoredFieldBytes.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/transfer/FieldRenameTable.h"
#include "runtime/transfer/TypeTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace tavrine;
using math::float4;
using math::xform;

namespace
{
// Compares lane by lane, so q and -q differ here although they are the same rotation; use
// ExpectSameRotation where the sign is free. A tolerance of 0 demands equal values, and a NaN in
// either argument fails at any tolerance.
void ExpectNear4(const float4& a, const float4& b, float tolerance, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
    EXPECT_NEAR(a.w, b.w, tolerance) << what;
}

void ExpectSameRotation(const float4& a, const float4& b, float tolerance, const std::string& what)
{
    // For unit quaternions the dot product is the cosine of half the angle between them, and its
    // absolute value makes q and -q equal. The check is coarse for small angles: a tolerance of
    // 1e-4 lets about 1.6 degrees through, and 1e-6 about 0.16. The floor of 1e-6 lets callers
    // pass 0 without failing on the rounding of a unit length.
    EXPECT_NEAR(std::fabs(math::dot4(a, b)), 1.0f, std::max(tolerance, 1e-6f)) << what;
}

float4 Xyz(float4 v)
{
    // The argument is a copy, so the caller's vector keeps its w. Used where only the position
    // counts and the other side of the comparison has w at 0.
    v.w = 0.0f;
    return v;
}

bool AllFinite(const float4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }

// The tree as "type name" lines indented two spaces a level, down to depth.
std::string Describe(const TypeTree& node, int depth = 0, int limit = 64)
{
    std::string text = std::string((size_t)depth * 2, ' ') + node.m_Type.c_str() + " " + node.m_Name.c_str() + "\n";
    // A node at depth equal to limit is still printed, only its children are left out. A limit of
    // 1 therefore gives the node and its direct fields, which is how the field order is checked
    // below. Indentation starts at the node passed in, not at the root of the whole tree.
    if (depth < limit)
        for (const TypeTree& child : node.m_Children)
            text += Describe(child, depth + 1, limit);
    return text;
}

const TypeTree* Child(const TypeTree& node, const std::string& name)
{
    // Looks at direct children only and returns the first match. The pointer refers into the given
    // tree and lives no longer than it does.
    for (const TypeTree& child : node.m_Children)
        if (name == child.m_Name.c_str())
            return &child;
    return nullptr;
}

// The T-pose human with its work poses.
struct HumanFixture
{
    // Declared first and so destroyed last: the human and the three poses are allocated from it
    // and are held by plain pointers that nothing here frees.
    memory::ChainedAllocator allocator{ 1 << 16 };
    humantest::Built built;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
    SkeletonPose* work = nullptr;

    explicit HumanFixture(const std::vector<humantest::Row>& rows = humantest::TPoseRows())
    {
        built = humantest::Build(rows, allocator);
        // All three poses are sized from the human's own skeleton, so one node index is good for
        // each of them.
        const Skeleton& skeleton = *built.human->m_Skeleton;
        local = SkeletonPose::Create(skeleton, allocator);
        global = SkeletonPose::Create(skeleton, allocator);
        work = SkeletonPose::Create(skeleton, allocator);
    }
    Human& human() { return *built.human; }
    const Skeleton& skeleton() { return *built.human->m_Skeleton; }
    // Turns a bone number into a node index of the human skeleton. The tests index poses with the
    // result directly, so they ask only for bones their skeleton has.
    int32_t Node(int bone) { return Human::BoneNode(*built.human, bone); }
    // The local and (consistent) global pose of a human pose.
    void Pose(const HumanPose& pose)
    {
        // Receives the pose with its root and goals converted to skeleton units. It is dropped
        // here; the tests that need those values call HumanPoseToSkeleton themselves.
        HumanPose scratch;
        HumanPoseToSkeleton(human(), pose, nullptr, xform(), scratch, *local, *global);
        // Global transforms follow from the local ones, so they are rebuilt once the local pose is
        // complete.
        SkeletonPose::LocalToGlobal(skeleton(), *local, *global);
    }
    // Needed after each change to local and before global is read; otherwise the checks would see
    // the joints where they were before the change.
    void Refresh() { SkeletonPose::LocalToGlobal(skeleton(), *local, *global); }
};
} // namespace

TEST(TavrineHuman, TraitsNumberAndNameBonesAndMuscles)
{
    HumanTrait::InitializeNames();
    for (int m = 0; m < HumanTrait::MuscleCount(); ++m)
    {
        const int bone = HumanTrait::BoneFromMuscle(m);
        // Counts the matching axes instead of stopping at the first, so a muscle listed on two
        // axes of its bone fails as well as one listed on none.
        int matches = 0;
        for (int d = 0; d < 3; ++d)
            matches += HumanTrait::MuscleFromBone(bone, d) == m ? 1 : 0;
        EXPECT_EQ(matches, 1) << "muscle " << m;
        // The default range is the default axes' lane of that axis.
        for (int d = 0; d < 3; ++d)
            if (HumanTrait::MuscleFromBone(bone, d) == m)
            {
                // Bones 24 to 38 are the left fingers and 39 to 53 the right, and both hands share
                // one table of 15 rows. Bone 41, for example, gives (41 - 24) % 15 = 2, the same
                // row as bone 26.
                const DefaultAxes& axes = bone < 24 ? HumanBoneDefaultAxes(bone) : HandBoneDefaultAxes((bone - 24) % 15);
                EXPECT_EQ(HumanTrait::GetMuscleDefaultMin(m), axes.min[d]) << m;
                EXPECT_EQ(HumanTrait::GetMuscleDefaultMax(m), axes.max[d]) << m;
            }
    }
    EXPECT_EQ(HumanTrait::GetMuscleDefaultMin(0), -40.0f);
    // The valid muscles are 0 to 91, so these are the nearest indices outside. The limit reported
    // for them is 0, which cannot be told from a real limit of 0; the bone lookup's -1 is the
    // clear sign.
    for (int outside : { -1, 92 })
    {
        EXPECT_EQ(HumanTrait::BoneFromMuscle(outside), -1);
        EXPECT_EQ(HumanTrait::GetMuscleDefaultMin(outside), 0.0f);
    }
    EXPECT_EQ(HumanTrait::MuscleFromBone(54, 0), -1);
    EXPECT_EQ(HumanTrait::MuscleFromBone(-1, 0), -1);
    // Muscle numbers continue from the 52 of the body into the left hand's 20 and then the right
    // hand's 20. Left fingers are thus 52 to 71 and right fingers 72 to 91, which the two muscle
    // names below confirm at the ends.
    EXPECT_EQ(HumanTrait::BoneFromMuscle(52), 24 + HandMuscleToFingerBone(0));

    EXPECT_EQ(HumanTrait::RequiredBoneCount(), 15);
    EXPECT_FALSE(HumanTrait::RequiredBone(kChest));
    EXPECT_FALSE(HumanTrait::RequiredBone(24));
    const std::vector<std::string> bones = HumanTrait::BoneNames(), muscles = HumanTrait::MuscleNames();
    // The sizes are asserted, not merely expected, because fixed elements of both vectors are read
    // next.
    ASSERT_EQ(bones.size(), 54u);
    ASSERT_EQ(muscles.size(), 92u);
    EXPECT_EQ(bones[24], "Left Thumb Proximal");
    EXPECT_EQ(bones[38], "Left Little Distal");
    EXPECT_EQ(bones[39], "Right Thumb Proximal");
    EXPECT_EQ(bones[53], "Right Little Distal");
    EXPECT_EQ(muscles[71], "Left Little 3 Stretched");
    EXPECT_EQ(muscles[91], "Right Little 3 Stretched");
    // Index 15 is one past the last finger bone: the side prefix is still returned, with an empty
    // bone name after it.
    EXPECT_EQ(HumanTrait::LeftFingerBoneName(15), "Left ");
    // Parents come before their children, and every finger hangs off its
    // own hand or the phalanx before it.
    for (int b = 1; b < 54; ++b)
    {
        const int parent = HumanTrait::GetParentBone(b);
        EXPECT_TRUE(parent >= 0 && parent < b) << b;
        if (b >= 24)
        {
            const int hand = b < 39 ? kLeftHand : kRightHand, first = b < 39 ? 24 : 39;
            // Each finger takes three consecutive bones, and the first of them hangs off the hand.
            // On the right, bone 42 gives (42 - 39) % 3 = 0 and so the hand, while bone 43 gives 1
            // and so bone 42.
            EXPECT_EQ(parent, (b - first) % 3 == 0 ? hand : b - 1) << b;
        }
    }
    // The hips are the root and give -1, the same answer as a bone out of range, so callers cannot
    // tell the two apart by this value.
    EXPECT_EQ(HumanTrait::GetParentBone(0), -1);
    EXPECT_EQ(HumanTrait::GetParentBone(54), -1);
}

TEST(TavrineHuman, SetUpOnTheTPose)
{
    Human fresh;
    float sum = 0.0f;
    for (int b = 0; b < 24; ++b)
        sum += fresh.m_HumanBoneMass[(size_t)b];
    // A new human already carries masses as fractions of the whole body, so the table's hips mass
    // of 12 appears as 12 / 82.5, about 0.145.
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_NEAR(fresh.m_HumanBoneMass[0], 12.0f / 82.5f, 1e-6f);

    HumanFixture full;
    ExpectSameRotation(full.human().m_RootX.q, math::quatIdentity(), 1e-6f, "T-pose body rotation");
    // The scale is the height of the body transform in the reference pose, copied without
    // rounding. Translations given in units of it therefore mean the same stance on a taller or
    // shorter skeleton.
    EXPECT_NEAR(full.human().m_Scale, full.human().m_RootX.t.y, 0.0f);
    EXPECT_GT(full.human().m_Scale, 0.5f);
    // A foot's axes length is its height; an eye's is 0.1.
    EXPECT_NEAR(HumanFootBottomHeight(full.human(), true), 0.08f, 1e-5f);
    EXPECT_NEAR(Human::GetBoneAxes(full.human(), kLeftEye).m_Length, 0.1f, 1e-6f);
    // With every body bone present the colliders are numbered in bone order without gaps, so bone
    // and collider numbers agree. This changes once bones are missing, as checked further down.
    int32_t expected = 0;
    for (int b = 0; b < 24; ++b)
        EXPECT_EQ(full.human().m_ColliderIndex[(size_t)b], expected++) << "collider of bone " << b;
    // The reference pose lies at muscle value 0 for a bone whose default
    // pre-rotation is the identity.
    float4 muscles;
    // Goes the opposite way to posing: it reads the node's rotation back as muscle values, so a
    // reference pose that is not at the middle of the axes would show up here.
    Skeleton::RotationToMuscles(muscles, full.skeleton(), *full.human().m_SkeletonPose, full.Node(kSpine));
    ExpectNear4(muscles, math::zero4(), 1e-5f, "spine reference muscles");

    HumanFixture missing(humantest::TPoseWithoutNeckChestShoulders());
    Human& h = missing.human();
    // A missing bone keeps its slot in the arrays but has no mass and -1 for a collider, so code
    // that walks the slots has to skip it.
    for (int b : { kNeck, kChest, kLeftShoulder, kRightShoulder })
    {
        EXPECT_EQ(h.m_HumanBoneMass[(size_t)b], 0.0f);
        EXPECT_EQ(h.m_ColliderIndex[(size_t)b], -1);
    }
    // The spine takes over the mass of the four missing bones: 28.5 of 82.5, about 0.345. The
    // fractions go on adding up to 1, which a centre of mass computed from them relies on.
    EXPECT_NEAR(h.m_HumanBoneMass[kSpine], (2.5f + 24.0f + 1.0f + 0.5f + 0.5f) / 82.5f, 1e-6f);
    expected = 0;
    for (int b = 0; b < 24; ++b)
        if (h.m_ColliderIndex[(size_t)b] >= 0)
        {
            // Colliders close up over the missing bones, so a bone's collider number can be lower
            // than its bone number and has to be looked up.
            EXPECT_EQ(h.m_ColliderIndex[(size_t)b], expected++);
        }
    // 24 body bones less the 4 missing ones.
    EXPECT_EQ(expected, 20);
    // Without neck and chest the head measures back to the spine.
    const float headToSpine = 1.6f - 1.1f;
    // The head's axes length is a quarter of the distance to the nearest ancestor bone that
    // exists: 0.25 * 0.5 = 0.125 here.
    EXPECT_NEAR(Human::GetBoneAxes(h, kHead).m_Length, 0.25f * headToSpine, 1e-5f);
}

TEST(TavrineHuman, AvatarConstantStoredForm)
{
    RegisterTavrineRuntime();
    memory::ChainedAllocator allocator(1 << 16);
    humantest::Built built = humantest::Build(humantest::TPoseRows(), allocator);
    ASSERT_TRUE(ValidateAvatarConstant(*built.constant));
    const std::string stored = storedfield::Write(*built.constant);

    // read∘write and write∘read.
    memory::ChainedAllocator readAllocator(4096);
    // The reads in this test take their memory from readAllocator through this scope. It is
    // declared ahead of the constants that are read, so the memory outlasts them.
    memory::TransferAllocatorScope scope(&readAllocator);
    AvatarConstant back;
    storedfield::Read(stored, back);
    // Comparing bytes covers all that Write puts out, but a field that both directions skipped
    // would go unnoticed. The checks on single values below, and the field lists further down,
    // cover that.
    EXPECT_EQ(storedfield::Write(back), stored);
    ASSERT_FALSE(back.m_Human.IsNull());
    EXPECT_TRUE(ValidateAvatarConstant(back));
    EXPECT_EQ(back.m_Human->m_HumanBoneIndex[kHead], built.human->m_HumanBoneIndex[kHead]);
    EXPECT_EQ(back.m_Human->m_RightHand->m_HandBoneIndex[14], built.human->m_RightHand->m_HandBoneIndex[14]);
    EXPECT_EQ(back.m_AvatarSkeleton->m_Count, built.constant->m_AvatarSkeleton->m_Count);

    // A null pointer writes a default record: an empty constant reads back
    // with an empty skeleton and a default human.
    AvatarConstant empty;
    const std::string emptyStored = storedfield::Write(empty);
    AvatarConstant emptyBack;
    storedfield::Read(emptyStored, emptyBack);
    ASSERT_FALSE(emptyBack.m_Human.IsNull());
    // The default record has to be usable as it stands: no nodes, every checked bone index at -1
    // for unmapped, and a scale of 1 so that translations multiplied by it are kept.
    EXPECT_EQ(emptyBack.m_Human->m_Skeleton->m_Count, 0u);
    EXPECT_EQ(emptyBack.m_Human->m_HumanBoneIndex[5], -1);
    EXPECT_NEAR(emptyBack.m_Human->m_Scale, 1.0f, 0.0f);
    EXPECT_EQ(emptyBack.m_Human->m_LeftHand->m_HandBoneIndex[0], -1);
    EXPECT_EQ(emptyBack.m_RootMotionBoneIndex, -1);
    // Validation must accept the empty constant too, so -1 in the bone tables and a skeleton
    // without nodes are legal states and not damage.
    EXPECT_TRUE(ValidateAvatarConstant(emptyBack));

    // The type tree: offset pointers, vectors, fixed arrays and xforms.
    TypeTree root;
    {
        AvatarConstant layoutRecord;
        LayoutTransfer layout(root, 0, &layoutRecord, sizeof(layoutRecord));
        layout.Transfer(layoutRecord, "m_Avatar");
    }
    // Accepts the avatar either as a child of the root or as the root node itself.
    const TypeTree* avatar = Child(root, "m_Avatar") != nullptr ? Child(root, "m_Avatar") : &root;
    const std::string text = Describe(*avatar);
    // The exact spaces after each line break tie a child to its parent: a field of the avatar sits
    // at two spaces, the pointer's data at four and that record's own fields at six.
    EXPECT_NE(text.find("OffsetPtr m_AvatarSkeleton\n    Skeleton data\n      vector m_Node\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  vector m_SkeletonNameIDArray\n    Array Array\n"), std::string::npos) << text;
    EXPECT_NE(text.find("      staticvector m_HumanBoneIndex\n        Array Array\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  xform m_RootMotionBoneX\n    float4 t\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    float4 q\n"), std::string::npos);
    EXPECT_NE(text.find("    float4 s\n"), std::string::npos);
    // An array's count is no field of its own in the tree; it appears as the size inside the Array
    // node.
    EXPECT_EQ(text.find("m_HumanSkeletonIndexCount"), std::string::npos);
    // The version belongs to the stored layout, so a change to the fields listed below has to be
    // weighed together with this number.
    EXPECT_EQ(avatar->m_Version, 3);
    // The fields in their stored order, and the human's, as their tables give them.
    EXPECT_EQ(Describe(*avatar, 0, 1), "AvatarConstant m_Avatar\n"
                                      "  OffsetPtr m_AvatarSkeleton\n"
                                      "  OffsetPtr m_AvatarSkeletonPose\n"
                                      "  OffsetPtr m_DefaultPose\n"
                                      "  vector m_SkeletonNameIDArray\n"
                                      "  OffsetPtr m_Human\n"
                                      "  vector m_HumanSkeletonIndexArray\n"
                                      "  vector m_HumanSkeletonReverseIndexArray\n"
                                      "  int m_RootMotionBoneIndex\n"
                                      "  xform m_RootMotionBoneX\n"
                                      "  OffsetPtr m_RootMotionSkeleton\n"
                                      "  OffsetPtr m_RootMotionSkeletonPose\n"
                                      "  vector m_RootMotionSkeletonIndexArray\n");
    const TypeTree* humanData = Child(*Child(*avatar, "m_Human"), "data");
    EXPECT_EQ(Describe(*humanData, 0, 1), "Human data\n"
                                         "  xform m_RootX\n"
                                         "  OffsetPtr m_Skeleton\n"
                                         "  OffsetPtr m_SkeletonPose\n"
                                         "  OffsetPtr m_LeftHand\n"
                                         "  OffsetPtr m_RightHand\n"
                                         "  vector m_Handles\n"
                                         "  vector m_ColliderArray\n"
                                         "  staticvector m_HumanBoneIndex\n"
                                         "  staticvector m_HumanBoneMass\n"
                                         "  staticvector m_ColliderIndex\n"
                                         "  float m_Scale\n"
                                         "  float m_ArmTwist\n"
                                         "  float m_ForeArmTwist\n"
                                         "  float m_UpperLegTwist\n"
                                         "  float m_LegTwist\n"
                                         "  float m_ArmStretch\n"
                                         "  float m_LegStretch\n"
                                         "  float m_FeetSpacing\n"
                                         "  bool m_HasLeftHand\n"
                                         "  bool m_HasRightHand\n");
    // Without a limit the whole subtree is printed, down to the element type of the fixed array.
    EXPECT_EQ(Describe(*Child(*humanData, "m_LeftHand")),
              "OffsetPtr m_LeftHand\n  Hand data\n    staticvector m_HandBoneIndex\n      Array Array\n        int size\n        int data\n");

    // Older files' names for the first two fields.
    std::vector<const char*> earlier = EarlierFieldNames("AvatarConstant", "m_AvatarSkeleton");
    ASSERT_EQ(earlier.size(), 1u);
    EXPECT_STREQ(earlier[0], "m_Skeleton");
    // Renames are looked up by type as well as by field. Human has current fields called
    // m_Skeleton and m_SkeletonPose, so those names alone would not tell which field is meant.
    earlier = EarlierFieldNames("AvatarConstant", "m_AvatarSkeletonPose");
    ASSERT_EQ(earlier.size(), 1u);
    EXPECT_STREQ(earlier[0], "m_SkeletonPose");
}

TEST(TavrineHuman, DuplicateNodeNamesMapToTheFirstNode)
{
    // Both nodes named "Armature" map onto the first; the reverse map keeps
    // the later one there and leaves the duplicate's own node unmapped.
    memory::ChainedAllocator allocator(1 << 16);
    humantest::Built built = humantest::Build(humantest::TPoseWithDuplicateName(), allocator);
    const AvatarConstant& constant = *built.constant;
    // The index array leads from a human node to an avatar node, the reverse array back. Going out
    // from human node 1 gives avatar node 1, and coming back gives human node 3, so with duplicate
    // names the two arrays are not inverses of each other.
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray[1], 1);
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray[3], 1);
    EXPECT_EQ(constant.m_HumanSkeletonReverseIndexArray[1], 3);
    EXPECT_EQ(constant.m_HumanSkeletonReverseIndexArray[3], -1);
    // The -1 in the reverse array is legal: an avatar node need not have a human node. The forward
    // array has no such freedom, and a -1 there is refused in a later test.
    EXPECT_TRUE(ValidateAvatarConstant(constant));
    ExpectSameRotation(built.human->m_RootX.q, math::quatIdentity(), 1e-6f, "body rotation");
}

TEST(TavrineHuman, AvatarConstantAgainstItsFieldTables)
{
    // Bytes laid out from the field tables by testing/oracles/avatar_constant_oracle.py.
    const std::string stored = storedfield::FromHex(avataroracle::kConstantHex);
    memory::ChainedAllocator allocator(4096);
    memory::TransferAllocatorScope scope(&allocator);
    AvatarConstant constant;
    storedfield::Read(stored, constant);
    ASSERT_TRUE(ValidateAvatarConstant(constant));
    // These bytes do not come from Write, so a mistake that Write and Read share, which a plain
    // round trip would hide, shows up here.
    EXPECT_EQ(storedfield::Write(constant), stored);
    ASSERT_FALSE(constant.m_Human.IsNull());
    EXPECT_EQ(constant.m_Human->m_HumanBoneIndex[0], 1);
    EXPECT_EQ(constant.m_Human->m_Skeleton->m_AxesArray[0].m_Length, 0.5f);
    EXPECT_EQ(constant.m_AvatarSkeletonPose->m_X[1].t.y, 1.0f);

    // A 30-entry bone index keeps the first 24 and the stream stays in step.
    AvatarConstant wide;
    storedfield::Read(storedfield::FromHex(avataroracle::kWideBoneIndexHex), wide);
    // Equality with the 24-entry form shows that the six extra entries were consumed. Had they
    // been left in the stream, the fields stored after the index would have been read from the
    // wrong place.
    EXPECT_EQ(storedfield::Write(wide), stored);

    for (const avataroracle::Patch& patch : avataroracle::kRefusedPatches)
    {
        // Each patch is applied to a fresh copy of the good bytes, so a refusal comes from that
        // one change of four bytes.
        std::string damaged = stored;
        std::memcpy(&damaged[patch.offset], &patch.value, 4);
        AvatarConstant refused;
        storedfield::Read(damaged, refused);
        // Capture starts after the read, so the message counted below comes from
        // AcceptAvatarConstant and not from reading the damaged bytes.
        LogCapture log;
        EXPECT_FALSE(AcceptAvatarConstant(refused)) << patch.name;
        const std::vector<std::string> messages = log.Messages();
        // One refusal gives exactly one message, however the damage spreads. The assertion also
        // protects the access to the first message.
        ASSERT_EQ(messages.size(), 1u) << patch.name;
        EXPECT_NE(messages[0].find("Avatar constant refused: "), std::string::npos) << messages[0];
    }
}

TEST(TavrineHuman, AvatarConstantRefusesIndicesOutsideTheirSkeletons)
{
    // Each entry breaks one rule. A hand bone may be -1 for unmapped, so -2 is used; the collider
    // index is set to the count, one past the last. A parent must come before its child, so node 3
    // may not name node 7, and node 0 may not be its own parent. The forward skeleton map may not
    // hold -1 at all.
    const struct
    {
        const char* what;
        std::function<void(AvatarConstant&)> damage;
    } cases[] = {
        { "human bone index", [](AvatarConstant& c) { c.m_Human->m_HumanBoneIndex[kHead] = 500; } },
        { "hand bone index", [](AvatarConstant& c) { c.m_Human->m_LeftHand->m_HandBoneIndex[3] = -2; } },
        { "collider index", [](AvatarConstant& c) { c.m_Human->m_ColliderIndex[2] = (int32_t)c.m_Human->m_ColliderCount; } },
        { "human skeleton map", [](AvatarConstant& c) { c.m_HumanSkeletonIndexArray[4] = 9999; } },
        { "human skeleton map holding -1", [](AvatarConstant& c) { c.m_HumanSkeletonIndexArray[4] = -1; } },
        { "reverse map", [](AvatarConstant& c) { c.m_HumanSkeletonReverseIndexArray[1] = 9999; } },
        { "root motion map", [](AvatarConstant& c) { c.m_RootMotionSkeletonIndexArray[1] = 9999; } },
        { "root motion bone", [](AvatarConstant& c) { c.m_RootMotionBoneIndex = 9999; } },
        { "avatar skeleton parent", [](AvatarConstant& c) { c.m_AvatarSkeleton->m_Node[3].m_ParentId = 7; } },
        { "human skeleton axes", [](AvatarConstant& c) { c.m_Human->m_Skeleton->m_Node[3].m_AxesId = 9999; } },
        { "root motion skeleton root", [](AvatarConstant& c) { c.m_RootMotionSkeleton->m_Node[0].m_ParentId = 0; } },
    };
    memory::ChainedAllocator allocator(1 << 16);
    humantest::Built built = humantest::Build(humantest::TPoseRows(), allocator);
    const std::string stored = storedfield::Write(*built.constant);
    for (const auto& c : cases)
    {
        // Every case reads its own undamaged copy, so damage does not carry over from one case to
        // the next.
        memory::ChainedAllocator readAllocator(4096);
        memory::TransferAllocatorScope scope(&readAllocator);
        AvatarConstant constant;
        storedfield::Read(stored, constant);
        // Checked before the damage is done, so that the refusal afterwards can only come from the
        // damage.
        ASSERT_TRUE(ValidateAvatarConstant(constant)) << c.what;
        c.damage(constant);
        // Refused as stored bytes too: the damage written and read again.
        AvatarConstant reread;
        storedfield::Read(storedfield::Write(constant), reread);
        // Starts out null, so a fault text found after the call was set by the validation itself.
        const char* fault = nullptr;
        EXPECT_FALSE(ValidateAvatarConstant(reread, &fault)) << c.what;
        EXPECT_NE(fault, nullptr) << c.what;
    }
}

TEST(TavrineHuman, PoseRecordsAndAlgebra)
{
    // Fills a pose with values that vary by lane and by seed, so a swapped or skipped element is
    // noticed. Rotations are normalised, because the comparisons and the quaternion algebra expect
    // unit length.
    auto sample = [](float seed) {
        HumanPose p;
        for (int i = 0; i < kBodyMuscleCount; ++i)
            p.m_DoFArray[(size_t)i] = std::sin(seed + 0.7f * (float)i);
        for (int i = 0; i < kHandMuscleCount; ++i)
        {
            p.m_LeftHandPose.m_DoFArray[(size_t)i] = std::cos(seed + 0.3f * (float)i);
            p.m_RightHandPose.m_DoFArray[(size_t)i] = std::sin(seed - 0.2f * (float)i);
        }
        p.m_RootX.t = { seed, 1.0f, -seed, 0 };
        p.m_RootX.q = math::normalizeQuat({ 0.1f * seed, 0.2f, -0.3f, 1 });
        for (int g = 0; g < 4; ++g)
        {
            p.m_GoalArray[(size_t)g].m_X.t = { (float)g, seed, 0.5f, 0 };
            p.m_GoalArray[(size_t)g].m_X.q = math::normalizeQuat({ 0.2f * (float)g, seed, 0.1f, 1 });
            p.m_GoalArray[(size_t)g].m_WeightT = 0.25f * (float)g;
        }
        p.m_LookAtWeight = { 1, 2, 3, 4 };
        return p;
    };
    auto sameMuscles = [](const HumanPose& a, const HumanPose& b, float tolerance, const std::string& what) {
        for (int i = 0; i < kBodyMuscleCount; ++i)
            EXPECT_NEAR(a.m_DoFArray[(size_t)i], b.m_DoFArray[(size_t)i], tolerance) << what << " muscle " << i;
        for (int i = 0; i < kHandMuscleCount; ++i)
        {
            EXPECT_NEAR(a.m_LeftHandPose.m_DoFArray[(size_t)i], b.m_LeftHandPose.m_DoFArray[(size_t)i], tolerance) << what;
            EXPECT_NEAR(a.m_RightHandPose.m_DoFArray[(size_t)i], b.m_RightHandPose.m_DoFArray[(size_t)i], tolerance) << what;
        }
    };
    // Compares muscles, root and goal transforms without their scales; goal weights and the
    // look-at fields are left out as well. A test that cares about one of those has to check it by
    // itself.
    auto samePose = [&](const HumanPose& a, const HumanPose& b, float tolerance, const std::string& what) {
        sameMuscles(a, b, tolerance, what);
        ExpectNear4(a.m_RootX.t, b.m_RootX.t, tolerance, what + " root t");
        ExpectSameRotation(a.m_RootX.q, b.m_RootX.q, tolerance, what + " root q");
        for (int g = 0; g < 4; ++g)
        {
            ExpectNear4(a.m_GoalArray[(size_t)g].m_X.t, b.m_GoalArray[(size_t)g].m_X.t, tolerance, what + " goal t");
            ExpectSameRotation(a.m_GoalArray[(size_t)g].m_X.q, b.m_GoalArray[(size_t)g].m_X.q, tolerance, what + " goal q");
        }
    };
    const HumanPose a = sample(0.3f), b = sample(1.1f);
    const HumanPoseMask all = HumanPoseMask::InitBoolMaskAllTrue();

    // CopyMasked with every bit is Copy; with bit 1 only, muscle 0 alone.
    HumanPose copied, masked;
    HumanPose::Copy(copied, a);
    HumanPose::CopyMasked(masked, a, all);
    samePose(copied, masked, 0.0f, "full mask");
    // Even a full mask does not carry the look-at weight over: the source holds 1 in this lane and
    // the target stays at its default of 0.
    EXPECT_EQ(masked.m_LookAtWeight.x, 0.0f);
    HumanPoseMask one;
    one.Set(1, true);
    HumanPose::CopyMasked(masked, a, one);
    EXPECT_EQ(masked.m_DoFArray[0], a.m_DoFArray[0]);
    // The target still held the fully copied pose, with muscle 1 at sin(1.0), about 0.84. Finding
    // 0 shows that CopyMasked resets the parts the mask leaves out to their defaults instead of
    // leaving them alone.
    EXPECT_EQ(masked.m_DoFArray[1], 0.0f);
    EXPECT_EQ(masked.m_LeftHandPose.m_DoFArray[3], 0.0f);
    ExpectNear4(masked.m_RootX.q, math::quatIdentity(), 0.0f, "unmasked root");
    EXPECT_TRUE(HumanPoseMaskHasBothLegs(all));
    EXPECT_FALSE(HumanPoseMaskHasBothLegs(one));

    // Mirror twice restores.
    HumanPose mirrored = a;
    HumanPoseMirror(mirrored);
    // Paired limbs trade their values, here muscles 36 and 45, while a sideways muscle on the
    // body's middle line, such as muscle 1, only changes its sign. Both steps undo themselves, so
    // mirroring again gives the first pose back.
    EXPECT_EQ(mirrored.m_DoFArray[36], a.m_DoFArray[45]);
    EXPECT_EQ(mirrored.m_DoFArray[1], -a.m_DoFArray[1]);
    HumanPoseMirror(mirrored);
    samePose(mirrored, a, 1e-5f, "mirror twice");

    // q and −q blend to q; a zero weight sum leaves the default pose.
    HumanPose negated = a;
    negated.m_RootX.q = -a.m_RootX.q;
    const HumanPose* pair[] = { &a, &negated };
    const float halves[] = { 0.5f, 0.5f };
    HumanPose blended;
    // Added as they stand, half of q and half of -q would cancel to a zero quaternion with no
    // direction. The blend has to bring the inputs to the same sign first.
    HumanPoseBlend(blended, pair, halves, 2);
    ExpectNear4(blended.m_RootX.q, a.m_RootX.q, 1e-5f, "q and -q");
    const float cancelling[] = { 1.0f, -1.0f };
    // The target still holds the last blend, so the call has to write a full result even when the
    // weights cancel: identity rotation and a scale of 1, not zeros.
    HumanPoseBlend(blended, pair, cancelling, 2);
    ExpectNear4(blended.m_RootX.q, math::quatIdentity(), 0.0f, "zero sum rotation");
    ExpectNear4(blended.m_RootX.s, math::splat(1.0f), 0.0f, "zero sum scale");
    EXPECT_EQ(blended.m_DoFArray[3], 0.0f);
    // With a count of 0 neither array may be touched, which the null pointers put to the test.
    HumanPoseBlend(blended, nullptr, nullptr, 0);
    EXPECT_TRUE(AllFinite(blended.m_GoalArray[2].m_X.q));
    const HumanPose* single[] = { &a };
    const float half[] = { 0.5f };
    // The weights are not brought up to a sum of 1: a single pose at 0.5 gives half its
    // translation and half its muscle values.
    HumanPoseBlend(blended, single, half, 1);
    ExpectNear4(blended.m_RootX.t, a.m_RootX.t * 0.5f, 1e-6f, "half translation");
    EXPECT_NEAR(blended.m_DoFArray[5], 0.5f * a.m_DoFArray[5], 1e-6f);

    // Override at w ≥ 1 copies the selected parts exactly; w ≤ 0 nothing.
    for (float w : { 1.0f, 1.5f })
    {
        // A weight of 1.5 must give the same result as 1; going further past the source would
        // overshoot it.
        HumanPose dst = b;
        HumanPoseBlendOverride(dst, a, w, all);
        samePose(dst, a, 0.0f, "override");
        EXPECT_EQ(dst.m_GoalArray[1].m_WeightT, b.m_GoalArray[1].m_WeightT);
    }
    HumanPose untouched = b;
    HumanPoseBlendOverride(untouched, a, 0.0f, all);
    HumanPoseBlendOverride(untouched, a, -1.0f, all);
    samePose(untouched, b, 0.0f, "override at w 0");

    // Additive at w 2 doubles the muscle deltas and the rotation's vector part.
    HumanPose delta;
    // The delta is the step from a to b, so adding it to a must lead to b. The order of the
    // arguments matters, since rotations do not commute.
    HumanPoseSub(delta, b, a);
    HumanPose added = a;
    HumanPoseBlendAdditive(added, delta, 2.0f, all);
    for (int i = 0; i < kBodyMuscleCount; ++i)
        EXPECT_NEAR(added.m_DoFArray[(size_t)i], a.m_DoFArray[(size_t)i] + 2.0f * delta.m_DoFArray[(size_t)i], 1e-5f);
    // Weighting scales only the vector part and normalises again, which is not the same as
    // multiplying the angle. A delta of 90 degrees at weight 2 becomes 2 * atan(2), about 127
    // degrees, and not 180.
    const float4 twice = math::normalizeQuat({ 2 * delta.m_RootX.q.x, 2 * delta.m_RootX.q.y, 2 * delta.m_RootX.q.z, delta.m_RootX.q.w });
    // The delta multiplies from the right, so it turns within the frame of the pose it is added
    // to. Swapping the factors would give another rotation.
    ExpectSameRotation(added.m_RootX.q, math::normalizeQuat(math::quatMul(a.m_RootX.q, twice)), 1e-5f, "additive w 2");
    ExpectNear4(added.m_RootX.s, a.m_RootX.s, 0.0f, "additive keeps scale");

    // Sub of a pose and itself is the identity; Add undoes Sub.
    HumanPose zero;
    HumanPoseSub(zero, a, a);
    ExpectNear4(zero.m_RootX.t, math::zero4(), 1e-6f, "sub t");
    ExpectSameRotation(zero.m_RootX.q, math::quatIdentity(), 1e-6f, "sub q");
    // Scales are divided out, not subtracted: a neutral delta has a scale of 1, as a 0 would
    // collapse whatever it was applied to.
    ExpectNear4(zero.m_GoalArray[3].m_X.s, math::splat(1.0f), 0.0f, "sub s");
    for (int i = 0; i < kBodyMuscleCount; ++i)
        EXPECT_EQ(zero.m_DoFArray[(size_t)i], 0.0f);
    HumanPose restored;
    HumanPoseAdd(restored, a, delta);
    samePose(restored, b, 1e-5f, "a + (b - a)");
    HumanPose weighted;
    HumanPoseWeight(weighted, a, 0.0f);
    // The neutral rotation is the identity. A quaternion simply multiplied by 0 would be no
    // rotation at all.
    ExpectNear4(weighted.m_RootX.q, math::quatIdentity(), 0.0f, "weight 0");

    // Missing bones' muscles fold onto their neighbours.
    HumanFixture missing(humantest::TPoseWithoutNeckChestShoulders());
    HumanPose folded;
    folded.m_DoFArray[6] = 0.2f;
    folded.m_DoFArray[9] = 0.1f;
    folded.m_DoFArray[3] = 0.4f;
    folded.m_DoFArray[34] = 1.0f;
    folded.m_DoFArray[44] = 1.0f;
    HumanPose::FoldMissingBoneMuscles(missing.human(), folded);
    // The neck's 0.2 is added in full to the head's 0.1, and the chest's 0.4 goes to the spine in
    // the same way.
    EXPECT_NEAR(folded.m_DoFArray[9], 0.3f, 1e-6f);
    // The source muscle is cleared once it has been folded, so a second fold does not add it
    // again.
    EXPECT_EQ(folded.m_DoFArray[6], 0.0f);
    EXPECT_NEAR(folded.m_DoFArray[0], 0.4f, 1e-6f);
    // Shoulder values do not pass over one to one: a full 1.0 arrives as 0.15 in muscle 36 and as
    // 0.28125 in muscle 46, so each pair of muscles has its own factor.
    EXPECT_NEAR(folded.m_DoFArray[36], 0.15f, 1e-6f);
    EXPECT_NEAR(folded.m_DoFArray[46], 0.28125f, 1e-6f);
    EXPECT_EQ(folded.m_DoFArray[34], 0.0f);
}

TEST(TavrineHuman, RetargetingPlacesTheBodyByItsCentreOfMass)
{
    HumanFixture f;
    HumanPose pose;
    pose.m_RootX.t = { 0.3f, 0.9f, -0.2f, 0 };
    pose.m_RootX.q = math::normalizeQuat({ 0, 0.3f, 0, 1 });
    HumanPose work;
    HumanPoseToSkeleton(f.human(), pose, nullptr, xform(), work, *f.local, *f.global);
    // The root translation counts in units of the human's scale. As that scale is the reference
    // height of the body, a y of 0.9 puts the body at nine tenths of its T-pose height.
    ExpectNear4(f.local->m_X[0].t, pose.m_RootX.t * f.human().m_Scale, 1e-6f, "root node");
    f.Refresh();
    // With m_Scale folded into the root translation, the body centre of mass
    // lands on it and the body turns with the root.
    ExpectNear4(Xyz(Human::CentreOfMass(f.human(), *f.global)), pose.m_RootX.t * f.human().m_Scale, 1e-4f, "centre of mass");
    ExpectSameRotation(Human::BodyRotation(f.human(), *f.global), pose.m_RootX.q, 1e-4f, "body rotation");
    // The hips never take a rotation from muscles.
    HumanPose bent = pose;
    // With every body muscle at 0.3 the limbs shift the mass relative to the hips. The centre
    // still has to land on the root, so the hips must move to make up for it.
    for (int i = 0; i < kBodyMuscleCount; ++i)
        bent.m_DoFArray[(size_t)i] = 0.3f;
    HumanPoseToSkeleton(f.human(), bent, nullptr, xform(), work, *f.local, *f.global);
    f.Refresh();
    ExpectNear4(Xyz(Human::CentreOfMass(f.human(), *f.global)), pose.m_RootX.t * f.human().m_Scale, 1e-4f, "bent centre");

    // m_Scale 2 doubles the root and goal translations, not the sole offset.
    HumanPose goals;
    goals.m_RootX.t = { 0.5f, 0.25f, 0, 0 };
    goals.m_GoalArray[0].m_X.t = { 0.1f, 0.2f, 0.3f, 0 };
    goals.m_GoalArray[2].m_X.t = { -0.4f, 1.0f, 0.1f, 0 };
    // Only the number is changed and the skeleton stays as it is, so what differs between the two
    // results comes from the scaling of translations alone.
    f.human().m_Scale = 1.0f;
    HumanPose one, two;
    HumanPoseToSkeleton(f.human(), goals, nullptr, xform(), one, *f.local, *f.global);
    f.human().m_Scale = 2.0f;
    HumanPoseToSkeleton(f.human(), goals, nullptr, xform(), two, *f.local, *f.global);
    const float h = HumanFootBottomHeight(f.human(), true);
    ExpectNear4(two.m_RootX.t, one.m_RootX.t * 2.0f, 1e-6f, "root scaled");
    ExpectNear4(two.m_GoalArray[2].m_X.t, one.m_GoalArray[2].m_X.t * 2.0f, 1e-6f, "hand goal scaled");
    // The goal sits on the sole and the solver wants the ankle, so the foot's height of about 0.08
    // is taken off along the goal's x axis. The goal is not rotated here, so x goes from 0.1 to
    // 0.02.
    ExpectNear4(one.m_GoalArray[0].m_X.t, goals.m_GoalArray[0].m_X.t - float4{ h, 0, 0, 0 }, 1e-6f, "sole to ankle");
    // The height is already in skeleton units, so it comes off after the scaling: 0.1 * 2 - 0.08 =
    // 0.12. Scaling last would give 0.04 and misplace the foot.
    ExpectNear4(two.m_GoalArray[0].m_X.t, goals.m_GoalArray[0].m_X.t * 2.0f - float4{ h, 0, 0, 0 }, 1e-6f, "offset unscaled");
    ExpectNear4(two.m_RootX.s, math::splat(1.0f), 0.0f, "root scale");
}

TEST(TavrineHuman, TwistSharingKeepsTheChildsGlobalRotation)
{
    HumanFixture f;
    HumanPose pose;
    pose.m_DoFArray[40] = 0.6f; // left forearm twist
    pose.m_DoFArray[39] = 0.3f;
    f.Pose(pose);
    const int32_t lower = f.Node(kLeftLowerArm), hand = f.Node(kLeftHand);
    // Both rotations are saved before anything is shared out, as the calls below rewrite the local
    // pose.
    const float4 lowerBefore = f.local->m_X[lower].q, handGlobal = f.global->m_X[hand].q;

    // A weight of 1 leaves the whole twist on the lower arm, so nothing may change. The next call
    // uses 0 and hands all of it to the hand.
    DistributeBoneTwist(f.human(), *f.local, *f.global, kLeftLowerArm, kLeftHand, math::splat(1.0f));
    ExpectSameRotation(f.local->m_X[lower].q, lowerBefore, 1e-5f, "weight 1");

    DistributeBoneTwist(f.human(), *f.local, *f.global, kLeftLowerArm, kLeftHand, math::splat(0.0f));
    float4 muscles;
    Skeleton::RotationToMuscles(muscles, f.skeleton(), *f.local, lower);
    // Only the twist about the bone, the x lane, is removed; the bend of 0.3 set through muscle 39
    // must still be in the z lane.
    EXPECT_NEAR(muscles.x, 0.0f, 1e-4f);
    EXPECT_NEAR(muscles.z, 0.3f, 1e-3f);
    f.Refresh();
    // The hand's local rotation takes up what the lower arm gave away, so the product along the
    // chain, and with it the hand's orientation in the world, stays the same.
    ExpectSameRotation(f.global->m_X[hand].q, handGlobal, 1e-5f, "hand keeps its global rotation");

    // Does the same for whole limbs, without a weight from the caller. The hand is at the end of
    // the arm's chain and must not turn however the twist is divided along it.
    DistributeLimbTwist(f.human(), *f.local, *f.global);
    f.Refresh();
    ExpectSameRotation(f.global->m_X[hand].q, handGlobal, 1e-4f, "limb twist keeps the hand");
}

TEST(TavrineHuman, LookAtAndLimbIK)
{
    HumanFixture f;
    HumanPose pose;
    f.Pose(pose);
    // A full copy of the local pose. Each case below puts it back and refreshes global, so the
    // solvers always start from the same stance.
    std::vector<xform> start(f.local->m_X.Get(), f.local->m_X.Get() + f.local->m_Count);
    // Compares rotations only; a change in a node's translation would not be noticed here.
    auto unchangedExcept = [&](std::initializer_list<int32_t> moved, const std::string& what) {
        for (uint32_t i = 0; i < f.local->m_Count; ++i)
        {
            bool allowed = false;
            for (int32_t m : moved)
                allowed = allowed || m == (int32_t)i;
            if (!allowed)
                ExpectSameRotation(f.local->m_X[i].q, start[i].q, 1e-6f, what + " node " + std::to_string(i));
        }
    };

    // All weights 0: nothing moves.
    pose.m_LookAtPosition = { 1, 1.6f, 2, 0 };
    SolveHumanIK(f.human(), pose, *f.local, *f.global, *f.work);
    unchangedExcept({}, "no weights");

    // Eyes only: only the eyes turn.
    pose.m_LookAtWeight = { 0, 0, 0, 1 };
    // The lanes of the look-at weight have separate jobs: w drives the eyes, z the head, and x is
    // the clamp.
    SolveHumanIK(f.human(), pose, *f.local, *f.global, *f.work);
    unchangedExcept({ f.Node(kLeftEye), f.Node(kRightEye) }, "eyes only");
    // The check above merely permits the eyes to move, so this one demands it: a dot product below
    // 0.9999 means a turn of more than about 1.6 degrees.
    EXPECT_LT(std::fabs(math::dot4(f.local->m_X[f.Node(kLeftEye)].q, start[(size_t)f.Node(kLeftEye)].q)), 0.9999f);
    for (uint32_t i = 0; i < f.local->m_Count; ++i)
        f.local->m_X[i] = start[i];
    f.Refresh();

    // Head weight 1 turns the head's look direction (−y of its axes) onto
    // the target; with the clamp at 0.5 it turns no more than 90 degrees.
    const int32_t head = f.Node(kHead);
    auto lookDirection = [&] {
        // A node's rotation is not yet that of its axes; the post-rotation has to be applied
        // before an axis of the head can be read as a direction.
        const float4 axes = Human::ApplyPostRotation(f.human(), head, f.global->m_X[head].q);
        return math::normalize3(math::quatMulVec(axes, { 0, -1, 0, 0 }));
    };
    EXPECT_NEAR(lookDirection().z, 1.0f, 1e-5f) << "the T-pose looks along +z";
    // About 64 degrees off the +z look direction, so an unclamped head has a clear turn to make
    // and a clamped one must stop on the way.
    const float4 aside = f.global->m_X[head].t + float4{ 2.0f, 0.3f, 1.0f, 0 };
    // Each pair holds the clamp and the least cosine to the target that is asked for, 0.999 being
    // about 2.6 degrees. A second value of 0 marks the clamped case, which must turn towards the
    // target yet stay short of it.
    for (const auto& c : { std::pair<float, float>{ 0.0f, 0.999f }, { 0.9f, 0.0f } })
    {
        for (uint32_t i = 0; i < f.local->m_Count; ++i)
            f.local->m_X[i] = start[i];
        f.Refresh();
        HumanPose look;
        look.m_LookAtPosition = aside;
        look.m_LookAtWeight = { c.first, 0, 1, 0 };
        SolveHumanIK(f.human(), look, *f.local, *f.global, *f.work);
        f.Refresh();
        // Worked out anew after the solve, since turning the neck moves the head and with it the
        // line to the target.
        const float4 towards = math::normalize3(aside - f.global->m_X[head].t);
        // The head started out looking along +z, so the z lane of the target direction is the
        // cosine it had before the solve.
        const float turned = math::dot3(lookDirection(), towards), before = towards.z;
        EXPECT_GT(turned, before) << "clamp " << c.first;
        if (c.second > 0.0f)
            EXPECT_GT(turned, c.second) << "unclamped";
        else
            EXPECT_LT(turned, 0.999f) << "clamped short of the target";
        // The neck may share the head's turn, so both are allowed to move and nothing else is.
        unchangedExcept({ head, f.Node(kNeck) }, "head look-at");
    }
    for (uint32_t i = 0; i < f.local->m_Count; ++i)
        f.local->m_X[i] = start[i];
    f.Refresh();

    // A reachable hand goal at weight 1 is reached.
    pose.m_LookAtWeight = math::zero4();
    const int32_t hand = f.Node(kLeftHand), upper = f.Node(kLeftUpperArm);
    const float4 shoulder = f.global->m_X[upper].t;
    // A reference into the pose, so the goal set here is what the solver receives. The later
    // direct calls of the limb solver reuse its position.
    HumanGoal& goal = pose.m_GoalArray[2];
    // About 0.38 from the shoulder. SolveHumanIK takes goals in skeleton units, as they stand
    // after HumanPoseToSkeleton, so nothing is multiplied by the scale here.
    goal.m_X.t = shoulder + float4{ -0.25f, -0.2f, 0.2f, 0 };
    goal.m_WeightT = 1.0f;
    SolveHumanIK(f.human(), pose, *f.local, *f.global, *f.work);
    f.Refresh();
    ExpectNear4(f.global->m_X[hand].t, goal.m_X.t, 1e-4f, "hand at its goal");

    // A rotation goal at weight 1 turns the hand's axes onto it; the lower
    // arm takes the roll and the hand keeps the rotation it was given.
    for (uint32_t i = 0; i < f.local->m_Count; ++i)
        f.local->m_X[i] = start[i];
    f.Refresh();
    HumanPose turned;
    turned.m_GoalArray[2].m_X.q = math::normalizeQuat({ 0.3f, -0.2f, 0.5f, 1 });
    turned.m_GoalArray[2].m_WeightR = 2.0f; // acts as 1
    SolveHumanIK(f.human(), turned, *f.local, *f.global, *f.work);
    f.Refresh();
    // A goal rotation describes the bone's axes and not the node, so the node's rotation goes
    // through the post-rotation before the two are compared.
    ExpectSameRotation(Human::ApplyPostRotation(f.human(), hand, f.global->m_X[hand].q), turned.m_GoalArray[2].m_X.q, 1e-5f,
                       "hand goal rotation");

    // Weight 0 on the limb solver restores the rotations it started from.
    for (uint32_t i = 0; i < f.local->m_Count; ++i)
        f.local->m_X[i] = start[i];
    f.Refresh();
    SkeletonPose::SolveTwoBoneIK(f.skeleton(), upper, f.Node(kLeftLowerArm), hand, goal.m_X.t, 0.0f, *f.local, *f.global);
    unchangedExcept({}, "weight 0");

    // An unreachable goal straightens the limb towards it.
    for (uint32_t i = 0; i < f.local->m_Count; ++i)
        f.local->m_X[i] = start[i];
    f.Refresh();
    const float4 far = shoulder + float4{ 0, -5.0f, 0, 0 };
    SkeletonPose::SolveTwoBoneIK(f.skeleton(), upper, f.Node(kLeftLowerArm), hand, far, 1.0f, *f.local, *f.global);
    f.Refresh();
    const float4 reach = f.global->m_X[hand].t - shoulder;
    const float length = std::sqrt(math::dot3(reach, reach));
    const float4 lowerToShoulder = f.global->m_X[f.Node(kLeftLowerArm)].t - shoulder;
    const float upperLength = std::sqrt(math::dot3(lowerToShoulder, lowerToShoulder));
    const float4 handToLower = f.global->m_X[hand].t - f.global->m_X[f.Node(kLeftLowerArm)].t;
    // The hand is as far from the shoulder as the two segments are long together only when the
    // elbow is straight.
    EXPECT_NEAR(length, upperLength + std::sqrt(math::dot3(handToLower, handToLower)), 1e-3f);
    EXPECT_NEAR(reach.y / length, -1.0f, 1e-3f);

    // Stretch at k 0.05: none at 0.95 of the reach, 1.0125 at 1, 1.05 past 1.05.
    for (const auto& c : { std::pair<float, float>{ 0.95f, 1.0f }, { 1.0f, 1.0125f }, { 1.05f, 1.05f }, { 2.0f, 1.05f } })
    {
        for (uint32_t i = 0; i < f.local->m_Count; ++i)
            f.local->m_X[i] = start[i];
        f.Refresh();
        const int32_t lower = f.Node(kLeftLowerArm);
        const float4 u = f.global->m_X[lower].t - shoulder, v = f.global->m_X[hand].t - f.global->m_X[lower].t;
        // dot4 takes in the w lane as well, so these lengths are right only as long as the w of
        // every translation stays 0.
        const float limb = std::sqrt(math::dot4(u, u)) + std::sqrt(math::dot4(v, v));
        // The target lies straight below the shoulder at the given multiple of the limb's length.
        const float4 target = shoulder + float4{ 0, -c.first * limb, 0, 0 };
        SkeletonPose::StretchLimb(f.skeleton(), upper, lower, hand, target, math::splat(0.05f), *f.local, *f.global);
        // The segment runs along x, so the ratio of the x lanes is the stretch. With k = 0.05 the
        // values fit 1 + k * u * u, where u = (reach - 0.95) / 0.1 held between 0 and 1. At a
        // reach of 1, u is 0.5 and the stretch 1 + 0.05 * 0.25 = 1.0125; at 2, u stays at 1 and
        // gives 1.05.
        EXPECT_NEAR(f.local->m_X[hand].t.x / start[(size_t)hand].t.x, c.second, 1e-5f) << c.first;
    }

    // The mended zero cases stay finite and leave the rotation as it was.
    memory::ChainedAllocator allocator(4096);
    Skeleton* line = Skeleton::Create(3, 3, allocator);
    line->m_Node[1].m_ParentId = 0;
    line->m_Node[2].m_ParentId = 1;
    for (int i = 0; i < 3; ++i)
        line->m_Node[i].m_AxesId = i;
    SkeletonPose* local = SkeletonPose::Create(*line, allocator);
    SkeletonPose* global = SkeletonPose::Create(*line, allocator);
    SkeletonPose::LocalToGlobal(*line, *local, *global); // all three joints at the origin
    // Both segments have a length of 0, so any division by a length or normalising of a direction
    // would yield NaN. The second call puts the goal on the joints too, which removes the last
    // usable direction.
    SkeletonPose::SolveTwoBoneIK(*line, 0, 1, 2, { 1, 0, 0, 0 }, 1.0f, *local, *global);
    SkeletonPose::SolveTwoBoneIK(*line, 0, 1, 2, math::zero4(), 1.0f, *local, *global);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(AllFinite(local->m_X[i].q)) << i;
    float4 b = { 0, 0, 0, 1 };
    // The zero quaternion names no direction to align to, so b must come back exactly as it was.
    Skeleton::AlignBoneAxis(*line, math::zero4(), b, 1);
    ExpectNear4(b, math::quatIdentity(), 0.0f, "align to nothing");
    const float4 a = math::normalizeQuat({ 0.2f, 0.3f, 0.1f, 1 });
    b = a;
    Skeleton::AlignBoneAxis(*line, a, b, 1);
    ExpectNear4(b, a, 1e-6f, "align to itself");
    local->m_X[2].t = { 1, 0, 0, 0 }; // the goal on the top joint, the limb of no middle length
    // The solvers measure the limb in global, so the changed translation has to be carried over
    // before they run.
    SkeletonPose::LocalToGlobal(*line, *local, *global);
    SkeletonPose::SolveTwoBoneIK(*line, 0, 1, 2, global->m_X[0].t, 1.0f, *local, *global);
    SkeletonPose::StretchLimb(*line, 0, 1, 2, global->m_X[0].t, math::splat(0.05f), *local, *global);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(AllFinite(local->m_X[i].q)) << i;
        // Translations are checked as well here, since StretchLimb rescales them and could divide
        // by the limb's length or the distance to the goal.
        EXPECT_TRUE(AllFinite(local->m_X[i].t)) << i;
    }
}

TEST(TavrineHuman, BentBodyKeepsTranslationsInThreeLanesAndReachesItsGoals)
{
    // A bent spine turns the body frame away from the identity: the hips are
    // then placed through a real rotation, which must leave the unused lane
    // of every translation at 0 so that the limb lengths stay true.
    HumanFixture f;
    HumanPose pose;
    pose.m_DoFArray[0] = 0.6f;
    pose.m_DoFArray[1] = 0.4f;
    pose.m_DoFArray[3] = 0.6f;
    pose.m_RootX.q = math::normalizeQuat({ 0, 0.4f, 0, 1 });
    f.Pose(pose);
    // Exact equality is meant: even a tiny w would enter each length taken with dot4 and add up
    // along the chain.
    for (uint32_t i = 0; i < f.global->m_Count; ++i)
        EXPECT_EQ(f.global->m_X[i].t.w, 0.0f) << "node " << i;
    const int32_t hand = f.Node(kLeftHand), upper = f.Node(kLeftUpperArm);
    HumanGoal& goal = pose.m_GoalArray[2];
    // Placed relative to the shoulder of the bent body, which keeps it within reach wherever the
    // spine has carried the arm. Its w is cleared so that the goal itself brings nothing into the
    // unused lane.
    goal.m_X.t = Xyz(f.global->m_X[upper].t + float4{ -0.25f, -0.2f, 0.2f, 0 });
    goal.m_WeightT = 1.0f;
    SolveHumanIK(f.human(), pose, *f.local, *f.global, *f.work);
    f.Refresh();
    // The comparison covers w too, so the hand must still have 0 there after the solve.
    ExpectNear4(f.global->m_X[hand].t, goal.m_X.t, 1e-4f, "hand at its goal");
}
