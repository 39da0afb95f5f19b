// The 134 generic values a muscle clip can drive (the motion frame, the body
// root, the four IK goals, the body and finger muscles), their names and
// hashes, and the readers of a clip's values: the motion, root and goal
// frames at a clip time, a clip's values (or start values) as a human pose,
// and the previous root and feet of a humanoid leaf.
#pragma once

#include "runtime/animation/ClipMuscleConstant.h"
#include "runtime/animation/tavrine/ClipCurves.h"
#include "runtime/animation/tavrine/MotionOutput.h"

#include <cstdint>

namespace tavrine
{
struct ClipFrameInput;

constexpr int kGenericBindingCount = 134;
constexpr int kGenericBindingNameSize = 128;

// Value index ranges of a clip's m_IndexArray.
constexpr int kMotionValueBase = 0;
constexpr int kRootValueBase = 7;
constexpr int kGoalValueBase = 14; // goal g at 14 + 7 g
constexpr int kBodyMuscleValueBase = 42;
constexpr int kLeftFingerValueBase = 94;
constexpr int kRightFingerValueBase = 114;

struct GenericBindingEntry
{
    uint32_t m_ValueIndex;
    uint32_t m_Hash;
};

struct GenericBindingNames
{
    char m_Names[kGenericBindingCount][kGenericBindingNameSize];
    GenericBindingEntry m_Table[kGenericBindingCount]; // ascending by hash
};

// Filled once (concurrent first callers wait for one filler) and never
// changed afterwards; the runtime's start-up calls it on the main thread.
const GenericBindingNames& InitGenericBindingNames();
const char* GenericBindingName(int value);
uint32_t GenericBindingHash(int value);

bool BindingHashLess(const GenericBindingEntry& a, const GenericBindingEntry& b);

// Frames read from the seven curves at base, base + 6 (missing curves give
// 0, and 1 for the rotation's w). A rotation whose curves all read (nearly)
// 0 gives the identity rather than NaN.
void SampleMotionX(math::xform& out, const ClipMuscleConstant& clip, ClipMemory& memory, float clipTime);
void SampleRootX(math::xform& out, const ClipMuscleConstant& clip, ClipMemory& memory, float clipTime);
void SampleGoalX(math::xform& out, const ClipMuscleConstant& clip, ClipMemory& memory, float clipTime, int32_t goal);

// The root and both feet of a humanoid clip at the leaf's previous time.
void SampleClipPreviousFrames(const ClipMuscleConstant& clip, const ClipFrameInput& input, MotionOutput& motion,
                              ClipMemory& memory);

bool ClipUsesMotionCurves(const ClipMuscleConstant& clip);
uint32_t TotalClipCurveCount(const ClipMuscleConstant& clip);

// values are indexed by curve (as EvaluateClip writes them). Writes the
// root, the goal frames (not their weights or scales), the body muscles and
// both hands' finger muscles; nothing else of the pose.
void HumanPoseFromClipValues(const ClipMuscleConstant& clip, const float* values, HumanPose& pose);
// The same over an evaluated output: curves past what it holds read 0 (an
// output sized for fewer curves than the clip's value table names).
void HumanPoseFromClipValues(const ClipMuscleConstant& clip, const ClipOutput& values, HumanPose& pose);
// The same from each curve's start value.
void HumanPoseFromClipStartValues(const ClipMuscleConstant& clip, const ValueDelta* deltas, HumanPose& pose);
void HumanPoseFromClipStartValues(const ClipMuscleConstant& clip, HumanPose& pose);
} // namespace tavrine
