// Generic value names and hashes, and the frame and pose readers of muscle
// clips.
#include "runtime/animation/tavrine/GenericBindings.h"

#include "runtime/animation/tavrine/ControllerLeafSlots.h"
#include "runtime/animation/tavrine/HumanTables.h"
#include "runtime/animation/tavrine/Xform.h"
#include "runtime/serialize/StreamHashes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavrine
{
namespace genericbindings
{
// The order is the value index: entries 0 to 6 fill the range at kMotionValueBase and 7 to 13 the
// range at kRootValueBase. Moving an entry would bind its name and hash to another curve slot.
const char* const kMotionAndRootNames[14] = { "MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y",
                                               "MotionQ.z", "MotionQ.w", "RootT.x",   "RootT.y",   "RootT.z",
                                               "RootQ.x",   "RootQ.y",   "RootQ.z",   "RootQ.w" };
// Body bones of goals 0 to 3: left foot, right foot, left hand, right hand.
// SampleClipPreviousFrames relies on this order when it asks for goals 0 and 1 as the feet.
const int kGoalBones[kIKGoalCount] = { 5, 6, 17, 18 };

// Appends to a fixed field, cutting at its last byte.
void Append(char* field, const char* text)
{
    const size_t used = std::strlen(field);
    // One byte is held back for the terminator. With 120 characters already in a field of 128,
    // room is 7, so a longer text loses its tail. The field must be terminated on entry, and hold
    // at most 127 characters, or the subtraction would wrap.
    const size_t room = (size_t)kGenericBindingNameSize - 1 - used;
    const size_t length = std::min(room, std::strlen(text));
    std::memcpy(field + used, text, length);
    field[used + length] = 0;
}

void SetName(char* field, const char* text)
{
    // Append finds its place with strlen, so the field has to be an empty string first.
    field[0] = 0;
    Append(field, text);
}
} // namespace genericbindings

const GenericBindingNames& InitGenericBindingNames()
{
    using namespace genericbindings;
    // A function-local static, so the language runs the filler once even when several threads
    // arrive together. Nothing in the lambda may call back into this function, which is why it
    // hashes the names directly instead of through GenericBindingHash.
    static const GenericBindingNames names = [] {
        GenericBindingNames filled{};
        for (int i = 0; i < 14; ++i)
            SetName(filled.m_Names[i], kMotionAndRootNames[i]);
        const char* const axes[4] = { ".x", ".y", ".z", ".w" };
        for (int g = 0; g < kIKGoalCount; ++g)
        {
            // Each goal takes seven values, three for position and four for rotation. Goal 2
            // starts at 14 + 7 * 2 = 28, so its k = 3 lands on value 31 and gets the suffix "Q.x".
            const int base = kGoalValueBase + 7 * g;
            for (int k = 0; k < 7; ++k)
            {
                char* field = filled.m_Names[base + k];
                SetName(field, HumanBoneName(kGoalBones[g]));
                Append(field, k < 3 ? "T" : "Q");
                Append(field, axes[k < 3 ? k : k - 3]);
            }
        }
        for (int k = 0; k < kBodyMuscleCount; ++k)
            SetName(filled.m_Names[kBodyMuscleValueBase + k], MuscleName(k));
        for (int side = 0; side < 2; ++side)
            for (int f = 0; f < kFingerCount; ++f)
                for (int d = 0; d < kFingerDoFCount; ++d)
                {
                    // The left block runs from 94 up to the right block at 114, so fingers times
                    // DoFs must fit in 20 values. The DoF varies fastest: the right hand's finger
                    // 2, DoF 1 is value 114 + 2 * kFingerDoFCount + 1.
                    char* field = filled.m_Names[(side == 0 ? kLeftFingerValueBase : kRightFingerValueBase) +
                                                 f * kFingerDoFCount + d];
                    SetName(field, side == 0 ? "LeftHand." : "RightHand.");
                    Append(field, FingerName(f));
                    Append(field, ".");
                    Append(field, FingerDoFName(d));
                }
        // The checksum covers the characters without the terminator. GenericBindingHash repeats
        // the same start value and final complement, so change both together or lookups by hash
        // stop matching.
        for (int i = 0; i < kGenericBindingCount; ++i)
            filled.m_Table[i] = { (uint32_t)i,
                                  ~Crc32Update(0xFFFFFFFFu, filled.m_Names[i], std::strlen(filled.m_Names[i])) };
        // Sorting breaks the link between table position and value index, so each entry carries
        // its index along.
        std::sort(filled.m_Table, filled.m_Table + kGenericBindingCount, BindingHashLess);
        return filled;
    }();
    return names;
}

// There is no range check: value must lie in 0 to 133.
const char* GenericBindingName(int value) { return InitGenericBindingNames().m_Names[value]; }

uint32_t GenericBindingHash(int value)
{
    const char* name = GenericBindingName(value);
    return ~Crc32Update(0xFFFFFFFFu, name, std::strlen(name));
}

bool BindingHashLess(const GenericBindingEntry& a, const GenericBindingEntry& b) { return a.m_Hash < b.m_Hash; }

namespace genericbindings
{
void SampleFrame(math::xform& out, const ClipMuscleConstant& clip, ClipMemory& memory, float clipTime, int base)
{
    const Clip* data = clip.m_Clip.Get();
    // Starts as the identity frame, so a clip without data, or a slot without a curve, keeps these
    // lanes.
    float c[7] = { 0, 0, 0, 0, 0, 0, 1 };
    for (int k = 0; k < 7 && data != nullptr; ++k)
    {
        const int32_t curve = clip.m_IndexArray[(size_t)(base + k)];
        if (curve != -1)
            c[k] = EvaluateClipCurve(*data, clipTime, memory, (uint32_t)curve);
    }
    out.t = { c[0], c[1], c[2], 0.0f };
    // The four lanes are evaluated as separate curves, so together they need not have unit length.
    out.q = math::normalizeQuat({ c[3], c[4], c[5], c[6] });
    out.s = math::splat(1.0f);
}
} // namespace genericbindings

void SampleMotionX(math::xform& out, const ClipMuscleConstant& clip, ClipMemory& memory, float clipTime)
{
    using namespace genericbindings;
    SampleFrame(out, clip, memory, clipTime, kMotionValueBase);
}

void SampleRootX(math::xform& out, const ClipMuscleConstant& clip, ClipMemory& memory, float clipTime)
{
    using namespace genericbindings;
    SampleFrame(out, clip, memory, clipTime, kRootValueBase);
}

void SampleGoalX(math::xform& out, const ClipMuscleConstant& clip, ClipMemory& memory, float clipTime, int32_t goal)
{
    using namespace genericbindings;
    // goal must be 0 to 3. A goal of 4 would start at 42, which is already the body muscles.
    SampleFrame(out, clip, memory, clipTime, kGoalValueBase + 7 * goal);
}

void SampleClipPreviousFrames(const ClipMuscleConstant& clip, const ClipFrameInput& input, MotionOutput& motion,
                              ClipMemory& memory)
{
    float normalized = 0.0f, cycles = 0.0f;
    // The clip's own offset and the leaf's add up before the time is wrapped. For a forward
    // looping clip from 0 to 2 with no offsets, a previous time of 1.25 keeps the fraction 0.25
    // and samples at 0.5. The cycle results are not needed here.
    const float clipTime =
        ClipTimeFromNormalized(input.m_PreviousTime, clip.m_StartTime, clip.m_StopTime,
                               clip.m_CycleOffset + input.m_CycleOffset, clip.m_LoopTime, input.m_Reverse != 0,
                               normalized, cycles);
    SampleRootX(motion.m_PrevRootX, clip, memory, clipTime);
    SampleGoalX(motion.m_PrevLeftFootX, clip, memory, clipTime, 0);
    SampleGoalX(motion.m_PrevRightFootX, clip, memory, clipTime, 1);
}

bool ClipUsesMotionCurves(const ClipMuscleConstant& clip)
{
    // One mapped curve out of the seven is enough; SampleFrame fills the others with its defaults.
    for (int i = kMotionValueBase; i < kMotionValueBase + 7; ++i)
        if (clip.m_IndexArray[(size_t)i] != -1)
            return true;
    return false;
}

uint32_t TotalClipCurveCount(const ClipMuscleConstant& clip)
{
    const Clip* data = clip.m_Clip.Get();
    if (data == nullptr)
        return 0;
    return data->m_StreamedClip.curveCount + data->m_DenseClip.m_CurveCount + data->m_ConstantClip.data.size();
}

namespace genericbindings
{
// Read turns a curve index into a float, so evaluated values and start values share one slot
// layout. It is called just for mapped slots, never with -1.
template<class Read>
void PoseFromValues(const ClipMuscleConstant& clip, HumanPose& pose, Read read)
{
    auto v = [&](int i, float fallback) {
        const int32_t curve = clip.m_IndexArray[(size_t)i];
        return curve == -1 ? fallback : read((uint32_t)curve);
    };
    auto frame = [&](math::xform& x, int base) {
        x.t = { v(base, 0), v(base + 1, 0), v(base + 2, 0), 0.0f };
        // Only w falls back to 1, so a frame without rotation curves becomes the identity.
        x.q = math::normalizeQuat({ v(base + 3, 0), v(base + 4, 0), v(base + 5, 0), v(base + 6, 1) });
    };
    frame(pose.m_RootX, kRootValueBase);
    // Set here and not in the frame lambda, because goal scales must stay as the caller left them.
    pose.m_RootX.s = math::splat(1.0f);
    for (int g = 0; g < kIKGoalCount; ++g)
        frame(pose.m_GoalArray[(size_t)g].m_X, kGoalValueBase + 7 * g);
    for (int k = 0; k < kBodyMuscleCount; ++k)
        pose.m_DoFArray[(size_t)k] = v(kBodyMuscleValueBase + k, 0);
    for (int k = 0; k < kHandMuscleCount; ++k)
    {
        pose.m_LeftHandPose.m_DoFArray[(size_t)k] = v(kLeftFingerValueBase + k, 0);
        pose.m_RightHandPose.m_DoFArray[(size_t)k] = v(kRightFingerValueBase + k, 0);
    }
}
} // namespace genericbindings

void HumanPoseFromClipValues(const ClipMuscleConstant& clip, const float* values, HumanPose& pose)
{
    using namespace genericbindings;
    // Unchecked: values needs an entry for every curve index that the pose slots of m_IndexArray
    // name.
    PoseFromValues(clip, pose, [&](uint32_t curve) { return values[curve]; });
}

void HumanPoseFromClipValues(const ClipMuscleConstant& clip, const ClipOutput& values, HumanPose& pose)
{
    using namespace genericbindings;
    PoseFromValues(clip, pose, [&](uint32_t curve) { return curve < values.m_Count ? values.m_Values[curve] : 0.0f; });
}

void HumanPoseFromClipStartValues(const ClipMuscleConstant& clip, const ValueDelta* deltas, HumanPose& pose)
{
    using namespace genericbindings;
    PoseFromValues(clip, pose, [&](uint32_t curve) { return deltas[curve].m_Start; });
}

void HumanPoseFromClipStartValues(const ClipMuscleConstant& clip, HumanPose& pose)
{
    using namespace genericbindings;
    // A clip stored without start values reads its defaults.
    const uint32_t count = clip.m_ValueArrayDelta.size();
    PoseFromValues(clip, pose, [&](uint32_t curve) {
        return curve < count ? clip.m_ValueArrayDelta[curve].m_Start : 0.0f;
    });
}
} // namespace tavrine
