// The per-leaf motion steps of the layer evaluation, behind one seam: the
// previous root and feet of a humanoid clip (GenericBindings.h), a humanoid
// clip's motion and pose, a generic clip's root motion, and a humanoid
// clip's start pose (GenericBindings.h).
#pragma once

#include "runtime/animation/ClipMuscleConstant.h"
#include "runtime/animation/tavrine/ClipCurves.h"
#include "runtime/animation/tavrine/GenericBindings.h"
#include "runtime/animation/tavrine/MotionOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tavrine
{
struct Human;

// Times are normalized (1 = one cycle). Target index 0..5 as the avatar
// input names them.
struct ClipFrameInput
{
    float m_Time = 0.0f;
    float m_PreviousTime = 0.0f;
    uint8_t m_Reverse = 0;
    uint8_t m_Mirror = 0;
    float m_CycleOffset = 0.0f;
    int32_t m_TargetIndex = 0;
    float m_TargetTime = 1.0f;
};

// The clip time of normalized time t: looping clips take the fraction of
// t + cycleOffset wrapped into [0, 1) (a state played backwards below zero
// keeps looping, where a negative fraction would fall before the clip's
// start), others t clamped to [0, 1]; reverse plays it backwards. Writes the
// normalized time inside the cycle and the whole cycles of t + cycleOffset
// (rounded down where the fraction wrapped).
// (inline: every leaf of every layer maps its time each frame)
inline float ClipTimeFromNormalized(float t, float startTime, float stopTime, float cycleOffset, bool loop,
                                    bool reverse, float& normalizedTime, float& cycles)
{
    // std::modf's fraction and whole part, signs of zero included, without
    // the library call where the truncation fits an int exactly (|x| below
    // 2^23; the difference x - trunc(x) is then exact).
    const float x = t + cycleOffset;
    float whole = 0.0f, fraction;
    if (std::fabs(x) < 8388608.0f)
    {
        const float truncated = (float)(int32_t)x;
        whole = std::copysign(truncated, x);
        fraction = std::copysign(x - truncated, x);
    }
    else
        fraction = std::modf(x, &whole);
    if (fraction < 0.0f)
    {
        // (a fraction a rounding step below zero wraps to 1 exactly: it stays 0)
        const float wrapped = fraction + 1.0f;
        fraction = wrapped < 1.0f ? wrapped : 0.0f;
        whole -= wrapped < 1.0f ? 1.0f : 0.0f;
    }
    cycles = whole;
    float n = loop ? fraction : std::clamp(t, 0.0f, 1.0f);
    if (std::isnan(n))
        n = 0.0f;
    if (reverse)
        n = 1.0f - n;
    normalizedTime = n;
    return startTime + (stopTime - startTime) * n;
}

void ComputeClipMotionAndPose(const ClipMuscleConstant& clip, const ClipFrameInput& input, const ClipOutput& curves,
                              ClipMemory& memory, const Human* human, MotionOutput& motion, HumanPose& pose);
void ComputeGenericClipMotion(const ClipMuscleConstant& clip, const ClipFrameInput& input, ClipMemory& memory,
                              MotionOutput& motion);
} // namespace tavrine
