// Human pose copies, masks and the folding of missing bones' muscles, and
// the pose algebra: composition, difference, weighting, mirroring, the
// weighted blend and the two layer blends.
#include "runtime/animation/tavrine/HumanPose.h"

#include "runtime/animation/tavrine/Human.h"
#include "runtime/animation/tavrine/Xform.h"

#include <algorithm>
#include <utility>

namespace tavrine
{
namespace
{
using math::float4;
using math::xform;

// Muscles 0 to 17 have no left or right twin, so mirroring flips signs among them in place. From
// 18 up, the leg and arm muscles come in pairs and are exchanged between sides instead.
constexpr int kMirroredMuscleCount = 18;
// Front-back, nod, down-up and close muscles keep their sign across the
// mirror; sideways, tilt, turn, twist and in-out ones change it.
const float kMirrorSigns[kMirroredMuscleCount] = { 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1 };

xform Identity() { return xform(); }

// Visits the root and the goal frames but not the goal weights or the hands' grab frames, which is
// why Clear and the weighted blend leave those as they were.
template<class Visit>
void ForEachXform(HumanPose& pose, Visit&& visit)
{
    visit(pose.m_RootX);
    for (int i = 0; i < kIKGoalCount; ++i)
        visit(pose.m_GoalArray[(size_t)i].m_X);
}

void ZeroMuscles(HumanPose& pose)
{
    std::fill(pose.m_DoFArray.data, pose.m_DoFArray.data + kBodyMuscleCount, 0.0f);
    std::fill(pose.m_LeftHandPose.m_DoFArray.data, pose.m_LeftHandPose.m_DoFArray.data + kHandMuscleCount, 0.0f);
    std::fill(pose.m_RightHandPose.m_DoFArray.data, pose.m_RightHandPose.m_DoFArray.data + kHandMuscleCount, 0.0f);
}

// Every body and finger muscle of out from the same muscles of the inputs.
template<class Combine>
void CombineMuscles(HumanPose& out, const HumanPose& a, const HumanPose& b, Combine&& combine)
{
    // Both inputs are read at an index before out is written there, and no other index is touched,
    // so out may be the same pose as a or b.
    for (int i = 0; i < kBodyMuscleCount; ++i)
        out.m_DoFArray[(size_t)i] = combine(a.m_DoFArray[(size_t)i], b.m_DoFArray[(size_t)i]);
    for (int i = 0; i < kHandMuscleCount; ++i)
    {
        out.m_LeftHandPose.m_DoFArray[(size_t)i] =
            combine(a.m_LeftHandPose.m_DoFArray[(size_t)i], b.m_LeftHandPose.m_DoFArray[(size_t)i]);
        out.m_RightHandPose.m_DoFArray[(size_t)i] =
            combine(a.m_RightHandPose.m_DoFArray[(size_t)i], b.m_RightHandPose.m_DoFArray[(size_t)i]);
    }
}

// The relative xform b⁻¹·a. The offset is turned into b's frame: with b at (1,0,0) turned 90°
// about Y and a at (3,0,0), the world offset (2,0,0) becomes (0,0,2). The result is a local value,
// so a caller may store it over either input.
xform Difference(const xform& a, const xform& b)
{
    const float4 inverse = math::quatConj(b.q);
    xform r;
    r.t = math::quatMulVec(inverse, a.t - b.t);
    // The w lane carries no direction: it only subtracts.
    r.t.w = a.t.w - b.t.w;
    r.q = math::normalizeQuat(math::quatMul(inverse, a.q));
    // Scale takes no part in a difference; the result has unit scale whatever a and b hold.
    r.s = math::splat(1.0f);
    return r;
}

// Reflection across x = 0. A rotation axis flips the opposite way to a position, so x and w of the
// quaternion stay while y and z change sign. Scale is unaffected.
void MirrorXform(xform& x)
{
    x.t.x = -x.t.x;
    x.q.y = -x.q.y;
    x.q.z = -x.q.z;
}

// The masked layer blends share their selection; apply(dst, src) per part.
template<class Muscle, class Part>
void ForSelected(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask, Muscle&& muscle, Part&& part)
{
    // Parts whose bit is clear are never visited and keep their destination value, unlike
    // CopyMasked, which resets them. One bit stands for all the finger muscles of a hand.
    for (int k = 0; k < kBodyMuscleCount; ++k)
        if (mask.Test(HumanPoseMask::kFirstMuscleBit + k))
            muscle(dst.m_DoFArray[(size_t)k], src.m_DoFArray[(size_t)k]);
    if (mask.Test(HumanPoseMask::kLeftHandBit))
        for (int k = 0; k < kHandMuscleCount; ++k)
            muscle(dst.m_LeftHandPose.m_DoFArray[(size_t)k], src.m_LeftHandPose.m_DoFArray[(size_t)k]);
    if (mask.Test(HumanPoseMask::kRightHandBit))
        for (int k = 0; k < kHandMuscleCount; ++k)
            muscle(dst.m_RightHandPose.m_DoFArray[(size_t)k], src.m_RightHandPose.m_DoFArray[(size_t)k]);
    for (int i = 0; i < kIKGoalCount; ++i)
        if (mask.Test(HumanPoseMask::kFirstGoalBit + i))
            part(dst.m_GoalArray[(size_t)i].m_X, src.m_GoalArray[(size_t)i].m_X);
    if (mask.Test(HumanPoseMask::kRootBit))
        part(dst.m_RootX, src.m_RootX);
}
} // namespace

void HandPose::CopyMuscles(const HandPose& source, HandPose& destination)
{
    std::copy(source.m_DoFArray.data, source.m_DoFArray.data + kHandMuscleCount, destination.m_DoFArray.data);
}

void HumanPoseMask::Set(int bit, bool value)
{
    uint32_t& word = bit < 32 ? word0 : word1;
    // For bits 32 and up, masking with 31 gives the position inside word1: the left hand's bit 57
    // lands on bit 25. The bit number is not checked, so it must lie within the two words.
    const uint32_t flag = 1u << (bit & 31);
    word = value ? (word | flag) : (word & ~flag);
}

HumanPoseMask HumanPoseMask::InitBoolMaskAllTrue()
{
    HumanPoseMask mask;
    mask.word0 = 0xFFFFFFFFu;
    // The 59 mask bits fill word0 and the low 27 bits of word1. IsAllTrue ignores the bits above
    // them.
    mask.word1 = 0x7FFFFFFu;
    return mask;
}

bool HumanPoseMaskHasBothLegs(const HumanPoseMask& mask)
{
    // One unselected muscle on either leg is enough for false. Foot goal bits are not consulted.
    // The range is mask bits 19 to 34, so it spans both words.
    for (int muscle = 18; muscle <= 33; ++muscle)
        if (!mask.Test(HumanPoseMask::kFirstMuscleBit + muscle))
            return false;
    return true;
}

void HumanPose::Clear(HumanPose& pose)
{
    ForEachXform(pose, [](xform& x) { x = Identity(); });
    ZeroMuscles(pose);
}

void HumanPose::Copy(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    if (!musclesOnly)
    {
        destination.m_RootX = source.m_RootX;
        for (int i = 0; i < kIKGoalCount; ++i)
            destination.m_GoalArray[(size_t)i].m_X = source.m_GoalArray[(size_t)i].m_X;
    }
    std::copy(source.m_DoFArray.data, source.m_DoFArray.data + kBodyMuscleCount, destination.m_DoFArray.data);
    HandPose::CopyMuscles(source.m_LeftHandPose, destination.m_LeftHandPose);
    HandPose::CopyMuscles(source.m_RightHandPose, destination.m_RightHandPose);
}

void HumanPose::CopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    // The shortcut gives the same result as the selection below, where every test would choose the
    // source.
    if (mask.IsAllTrue())
    {
        Copy(destination, source);
        return;
    }
    for (int k = 0; k < kBodyMuscleCount; ++k)
        destination.m_DoFArray[(size_t)k] = mask.Test(HumanPoseMask::kFirstMuscleBit + k) ? source.m_DoFArray[(size_t)k] : 0.0f;
    auto hand = [&](HandPose& to, const HandPose& from, int bit) {
        if (mask.Test(bit))
            HandPose::CopyMuscles(from, to);
        else
            std::fill(to.m_DoFArray.data, to.m_DoFArray.data + kHandMuscleCount, 0.0f);
    };
    hand(destination.m_LeftHandPose, source.m_LeftHandPose, HumanPoseMask::kLeftHandBit);
    hand(destination.m_RightHandPose, source.m_RightHandPose, HumanPoseMask::kRightHandBit);
    for (int i = 0; i < kIKGoalCount; ++i)
        destination.m_GoalArray[(size_t)i].m_X =
            mask.Test(HumanPoseMask::kFirstGoalBit + i) ? source.m_GoalArray[(size_t)i].m_X : Identity();
    destination.m_RootX = mask.Test(HumanPoseMask::kRootBit) ? source.m_RootX : Identity();
}

// Works in place on body muscles only. Each source muscle is zeroed once its share has moved, so
// folding the same pose again adds nothing.
void HumanPose::FoldMissingBoneMuscles(const Human& human, HumanPose& pose)
{
    float* dof = pose.m_DoFArray.data;
    auto fold = [&](int into, int from, float share) {
        dof[into] += share * dof[from];
        dof[from] = 0.0f;
    };
    // A missing neck passes its three axes whole to the head, and a missing chest passes its own
    // to the spine, axis by axis.
    if (Human::BoneNode(human, kNeck) < 0)
        for (int axis = 0; axis < 3; ++axis)
            fold(9 + axis, 6 + axis, 1.0f);
    if (Human::BoneNode(human, kChest) < 0)
        for (int axis = 0; axis < 3; ++axis)
            fold(0 + axis, 3 + axis, 1.0f);
    if (Human::BoneNode(human, kLeftShoulder) < 0)
    {
        // A shoulder hands over only part of its value to the upper arm muscles: with muscle 34 at
        // 1 and 35 at 0.8, muscle 36 gains 0.15 and 37 gains 0.225.
        fold(36, 34, 0.15f);
        fold(37, 35, 0.28125f);
    }
    if (Human::BoneNode(human, kRightShoulder) < 0)
    {
        fold(45, 43, 0.15f);
        fold(46, 44, 0.28125f);
    }
}

void HumanPoseAdd(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    // Composition depends on order: b is applied in a's frame, the counterpart of the b⁻¹·a that
    // HumanPoseSub produces.
    out.m_RootX = math::mul(a.m_RootX, b.m_RootX);
    for (int i = 0; i < kIKGoalCount; ++i)
        out.m_GoalArray[(size_t)i].m_X = math::mul(a.m_GoalArray[(size_t)i].m_X, b.m_GoalArray[(size_t)i].m_X);
    CombineMuscles(out, a, b, [](float x, float y) { return x + y; });
}

void HumanPoseSub(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    out.m_RootX = Difference(a.m_RootX, b.m_RootX);
    for (int i = 0; i < kIKGoalCount; ++i)
        out.m_GoalArray[(size_t)i].m_X = Difference(a.m_GoalArray[(size_t)i].m_X, b.m_GoalArray[(size_t)i].m_X);
    CombineMuscles(out, a, b, [](float x, float y) { return x - y; });
}

void HumanPoseWeight(HumanPose& out, const HumanPose& in, float weight)
{
    const float4 w = math::splat(weight);
    out.m_RootX = math::XformWeight(in.m_RootX, w);
    for (int i = 0; i < kIKGoalCount; ++i)
        out.m_GoalArray[(size_t)i].m_X = math::XformWeight(in.m_GoalArray[(size_t)i].m_X, w);
    // The input is passed twice because the helper takes two poses; the second value is ignored.
    CombineMuscles(out, in, in, [weight](float x, float) { return x * weight; });
}

void HumanPoseMirror(HumanPose& pose)
{
    float* dof = pose.m_DoFArray.data;
    for (int i = 0; i < kMirroredMuscleCount; ++i)
        dof[i] *= kMirrorSigns[i];
    // Muscles 34 to 42 trade places with 43 to 51, and below 18 to 25 with 26 to 33. No sign
    // changes, since a limb muscle means the same motion on either side.
    std::swap_ranges(dof + 34, dof + 43, dof + 43);
    std::swap_ranges(dof + 18, dof + 26, dof + 26);
    std::swap(pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    std::swap(pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X);
    for (int i = 0; i < kIKGoalCount; ++i)
    {
        xform& goal = pose.m_GoalArray[(size_t)i].m_X;
        MirrorXform(goal);
        // A mirrored foot turns half round about Y, a mirrored hand about Z,
        // so the goal keeps the frame of the limb it now belongs to.
        const float4 half = i < 2 ? float4{ 0, 1, 0, 0 } : float4{ 0, 0, 1, 0 };
        // The half turn multiplies on the right, so it acts in the goal's own frame. Mirroring
        // twice cancels it and restores the original rotation.
        goal.q = math::normalizeQuat(math::quatMul(goal.q, half));
    }
    MirrorXform(pose.m_RootX);
    std::swap(pose.m_LeftHandPose.m_DoFArray, pose.m_RightHandPose.m_DoFArray);
}

void HumanPoseBlend(HumanPose& out, const HumanPose* const* poses, const float* weights, uint32_t count)
{
    // Null lists skip the loop and leave the total at 0, so the early return also keeps the later
    // loop from reading them. Weights that cancel, such as 1 and -1, end there too.
    float total = 0.0f;
    for (uint32_t i = 0; poses != nullptr && weights != nullptr && i < count; ++i)
        total += weights[i];
    if (total == 0.0f)
    {
        // Nothing to weigh: the default pose, not a division by zero.
        HumanPose::Clear(out);
        return;
    }
    ZeroMuscles(out);
    // Sums start from zero, not from identity, scale included. This wipes out before any input is
    // read, so an input that is also the output would be lost.
    ForEachXform(out, [](xform& x) { x.t = x.q = x.s = math::zero4(); });
    for (uint32_t i = 0; i < count; ++i)
    {
        const float w = weights[i];
        const HumanPose& p = *poses[i];
        for (int k = 0; k < kBodyMuscleCount; ++k)
            out.m_DoFArray[(size_t)k] += w * p.m_DoFArray[(size_t)k];
        for (int k = 0; k < kHandMuscleCount; ++k)
        {
            out.m_LeftHandPose.m_DoFArray[(size_t)k] += w * p.m_LeftHandPose.m_DoFArray[(size_t)k];
            out.m_RightHandPose.m_DoFArray[(size_t)k] += w * p.m_RightHandPose.m_DoFArray[(size_t)k];
        }
        auto add = [w](xform& sum, const xform& x) {
            sum.t = sum.t + x.t * w;
            sum.s = sum.s + x.s * w;
            // q and -q are the same rotation, but summed with opposite signs they would cancel.
            // The first pose meets a zero sum, so its dot product is 0 and its sign is kept.
            sum.q = sum.q + (math::dot4(sum.q, x.q) < 0.0f ? -x.q : x.q) * w;
        };
        add(out.m_RootX, p.m_RootX);
        for (int g = 0; g < kIKGoalCount; ++g)
            add(out.m_GoalArray[(size_t)g].m_X, p.m_GoalArray[(size_t)g].m_X);
    }
    // A single pose of weight 0.25 leaves rest at 0.75, pulling its rotation towards identity. A
    // total of 1 or more leaves 0, and normalising removes the excess. Muscles are not divided by
    // the total, so weights summing to 2 double them.
    const float rest = std::clamp(1.0f - total, 0.0f, 1.0f);
    ForEachXform(out, [rest](xform& x) { x.q = math::normalizeQuat(x.q + float4{ 0, 0, 0, rest }); });
}

void HumanPoseBlendOverride(HumanPose& destination, const HumanPose& source, float weight, const HumanPoseMask& mask)
{
    // Written as a negated comparison so that a NaN weight also returns and leaves the destination
    // untouched.
    if (!(weight > 0.0f))
        return;
    // From weight 1 up the source is copied exactly, without overshoot. Below that it is a mix:
    // weight 0.25, source 1 and destination 0.2 give 0.25 + 0.15 = 0.4.
    const bool full = !(weight < 1.0f);
    const float4 w = math::splat(weight);
    ForSelected(
        destination, source, mask,
        [&](float& dst, float src) { dst = full ? src : weight * src + (1.0f - weight) * dst; },
        [&](xform& dst, const xform& src) { dst = full ? src : math::XformBlend(dst, src, w); });
}

void HumanPoseBlendAdditive(HumanPose& destination, const HumanPose& source, float weight, const HumanPoseMask& mask)
{
    if (!(weight > 0.0f))
        return;
    // The weight has no upper limit here: 2 adds twice the source muscles. The weighted source is
    // composed on the right, in the destination's frame, matching how HumanPoseSub expresses a
    // difference.
    const float4 w = math::splat(weight);
    ForSelected(
        destination, source, mask, [&](float& dst, float src) { dst += weight * src; },
        [&](xform& dst, const xform& src) { dst = math::mul(dst, math::XformWeight(src, w)); });
}
} // namespace tavrine
