// A body pose in muscle space: the root frame, look-at target and weights,
// four IK goals, both hands' finger muscles and the 52 body muscles. Clips
// produce these, layers blend them, retargeting turns them into skeleton
// poses and IK bends those. This holds the records (their stored form is the
// clip constant's and the controller memory's), the mask that selects parts
// of a pose, the copies and helpers, and the pose algebra of the blends.
#pragma once

#include "runtime/animation/tavrine/Blob.h"
#include "runtime/animation/tavrine/HumanTables.h"

#include <cstdint>

namespace tavrine
{
struct Human;
struct SkeletonPose;

struct HumanGoal
{
    math::xform m_X;
    float m_WeightT = 0.0f;
    float m_WeightR = 0.0f;

    static const char* GetTypeString() { return "HumanGoal"; }
    static constexpr size_t kMinStoredSize = 56;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_WeightT, "m_WeightT");
        transfer.Transfer(m_WeightR, "m_WeightR");
    }
};

struct HandPose
{
    math::xform m_GrabX;
    StaticVector<float, kHandMuscleCount> m_DoFArray{};
    float m_Override = 0.0f;
    float m_CloseOpen = 0.0f;
    float m_InOut = 0.0f;
    float m_Grab = 0.0f;

    static const char* GetTypeString() { return "HandPose"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GrabX, "m_GrabX");
        transfer.Transfer(m_DoFArray, "m_DoFArray");
        transfer.Transfer(m_Override, "m_Override");
        transfer.Transfer(m_CloseOpen, "m_CloseOpen");
        transfer.Transfer(m_InOut, "m_InOut");
        transfer.Transfer(m_Grab, "m_Grab");
    }

    static void Init(HandPose& pose) { pose = HandPose(); }
    static void CopyMuscles(const HandPose& source, HandPose& destination);
};

// Goals 0 left foot, 1 right foot, 2 left hand, 3 right hand. Look-at weight
// lanes: clamp, body, head, eyes.
struct HumanPose
{
    math::xform m_RootX;
    math::float4 m_LookAtPosition;
    math::float4 m_LookAtWeight;
    StaticVector<HumanGoal, kIKGoalCount> m_GoalArray{};
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    StaticVector<float, kBodyMuscleCount> m_DoFArray{};

    // The default pose: identity root, no look-at, four identity goals of
    // weight 0, open hands and 52 zero muscle values.
    HumanPose() = default;

    static const char* GetTypeString() { return "HumanPose"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
        transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
        transfer.Transfer(m_GoalArray, "m_GoalArray");
        transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
        transfer.Transfer(m_RightHandPose, "m_RightHandPose");
        transfer.Transfer(m_DoFArray, "m_DoFArray");
    }

    static void Init(HumanPose& pose) { pose = HumanPose(); }
    // Root and goal xforms identity, all muscles 0; look-at, goal weights and
    // grab values stay.
    static void Clear(HumanPose& pose);
    // Root and goal xforms (unless muscles only) and every muscle; not the
    // look-at, goal weights or grab values.
    static void Copy(HumanPose& destination, const HumanPose& source, bool musclesOnly = false);
    // The parts the mask selects are copied, the others reset (muscles 0,
    // xforms identity); a full mask is a plain Copy.
    static void CopyMasked(HumanPose& destination, const HumanPose& source, const struct HumanPoseMask& mask);
    // The muscles of the optional bones the human lacks move onto the bones
    // that take over their role.
    static void FoldMissingBoneMuscles(const Human& human, HumanPose& pose);
};

// Bit 0 the root, 1 + k body muscle k, 53 + i goal i, 57 the left hand, 58
// the right hand; bit k lives in word k / 32.
struct HumanPoseMask
{
    static constexpr int kRootBit = 0;
    static constexpr int kFirstMuscleBit = 1;
    static constexpr int kFirstGoalBit = 53;
    static constexpr int kLeftHandBit = 57;
    static constexpr int kRightHandBit = 58;
    static constexpr int kBitCount = 59;

    uint32_t word0 = 0;
    uint32_t word1 = 0;

    bool Test(int bit) const { return ((bit < 32 ? word0 >> bit : word1 >> (bit - 32)) & 1u) != 0; }
    void Set(int bit, bool value);
    bool IsAllTrue() const { return word0 == 0xFFFFFFFFu && (word1 & 0x7FFFFFFu) == 0x7FFFFFFu; }
    static HumanPoseMask InitBoolMaskAllTrue();

    static const char* GetTypeString() { return "HumanPoseMask"; }
    static constexpr size_t kMinStoredSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(word0, "word0");
        transfer.Transfer(word1, "word1");
    }
};

// Both legs' muscles (18 to 33) selected.
bool HumanPoseMaskHasBothLegs(const HumanPoseMask& mask);
// The foot's height above the ground in the reference pose (its axes length).
float HumanFootBottomHeight(const Human& human, bool left);

// ---- pose algebra -------------------------------------------------------------
// Pure value operations on caller-owned poses. None writes the look-at, the
// goal weights or the hands' grab values. Add, Sub and Weight may write one
// of their inputs; Blend's output must not be one of its inputs.

// Root and goals composed as xforms, muscles summed.
void HumanPoseAdd(HumanPose& out, const HumanPose& a, const HumanPose& b);
// Root and goals as b⁻¹·a without scale, muscles a − b.
void HumanPoseSub(HumanPose& out, const HumanPose& a, const HumanPose& b);
void HumanPoseWeight(HumanPose& out, const HumanPose& in, float weight);
// Across the plane x = 0: sides exchanged, sideways muscles negated.
void HumanPoseMirror(HumanPose& pose);
// The weighted sum; rotations are sign-aligned to the running sum, and what
// the weights leave short of 1 is taken from the identity. Weights summing to
// 0 (or a null list) leave the default pose.
void HumanPoseBlend(HumanPose& out, const HumanPose* const* poses, const float* weights, uint32_t count);
void HumanPoseBlendOverride(HumanPose& destination, const HumanPose& source, float weight, const HumanPoseMask& mask);
void HumanPoseBlendAdditive(HumanPose& destination, const HumanPose& source, float weight, const HumanPoseMask& mask);
} // namespace tavrine
