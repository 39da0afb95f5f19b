// The motion one leaf, one layer or the whole animator produces in a frame:
// the frame's motion, the clip's motion frames, the previous root and feet
// of a humanoid clip, the match-target frame and the gravity weight; and
// the blends that combine leaves into a layer and layers into the output.
#pragma once

#include "runtime/animation/tavrine/Blob.h"
#include "runtime/animation/tavrine/HumanPose.h"

#include <cstdint>

namespace tavrine
{
struct alignas(16) MotionOutput
{
    math::xform m_DX;
    math::xform m_MotionX;
    math::xform m_MotionStartX;
    math::xform m_MotionStopX;
    math::xform m_PrevRootX;
    math::xform m_PrevLeftFootX;
    math::xform m_PrevRightFootX;
    math::xform m_TargetX;
    float m_GravityWeight = 0.0f;

    static const char* GetTypeString() { return "MotionOutput"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_DX, "m_DX");
        transfer.Transfer(m_MotionX, "m_MotionX");
        transfer.Transfer(m_MotionStartX, "m_MotionStartX");
        transfer.Transfer(m_MotionStopX, "m_MotionStopX");
        transfer.Transfer(m_PrevRootX, "m_PrevRootX");
        transfer.Transfer(m_PrevLeftFootX, "m_PrevLeftFootX");
        transfer.Transfer(m_PrevRightFootX, "m_PrevRightFootX");
        transfer.Transfer(m_TargetX, "m_TargetX");
        transfer.Transfer(m_GravityWeight, "m_GravityWeight");
    }
};

// The blends work on four groups chosen by the flags and the body mask:
//   G1 m_DX and the gravity weight: root-motion flag not 0, or human flag 1
//      with the root bit;
//   G2 the three motion frames: root-motion flag exactly 1;
//   G3 the previous root and feet: human flag 1 and both legs in the mask;
//   G4 the target: human flag 1 with the root bit.
void MotionOutputReset(MotionOutput& motion);
void MotionOutputCopyMasked(MotionOutput& destination, const MotionOutput& source, int32_t rootMotion, int32_t human,
                            const HumanPoseMask& mask);
// The weighted sum of the sources; missing weight pulls rotations towards
// identity, translations are not divided by the total, and the gravity
// weight is the weighted mean.
void MotionOutputBlend(MotionOutput& destination, const MotionOutput* const* sources, const float* weights,
                       int32_t count, int32_t rootMotion, int32_t human, const HumanPoseMask& mask);
void MotionOutputBlendAdditive(MotionOutput& destination, const MotionOutput& source, float weight,
                               int32_t rootMotion, int32_t human, const HumanPoseMask& mask);
void MotionOutputBlendOverride(MotionOutput& destination, const MotionOutput& source, float weight,
                               int32_t rootMotion, int32_t human, const HumanPoseMask& mask);
} // namespace tavrine
