// The motion of one leaf's clip in one frame: a generic clip's root motion
// from its motion curves, and a humanoid clip's pose and motion from its
// body root (or its motion curves), with the clip's import options, the
// loop-blend correction, the delta across loop wraps, the match target and
// mirroring.
#include "runtime/animation/tavrine/ControllerLeafSlots.h"

#include "runtime/animation/tavrine/GenericBindings.h"
#include "runtime/animation/tavrine/HumanPose.h"
#include "runtime/animation/tavrine/Xform.h"

#include <algorithm>
#include <cmath>

namespace tavrine
{
namespace clipmotion
{
using math::float4;
using math::xform;

xform Identity() { return xform(); }

// b seen from a, without scale.
xform Rel(const xform& a, const xform& b)
{
    xform r;
    const float4 inverse = math::quatConj(a.q);
    r.t = math::quatMulVec(inverse, b.t - a.t);
    r.q = math::normalizeQuat(math::quatMul(inverse, b.q));
    r.s = math::splat(1.0f);
    return r;
}

// x placed in a's frame, with a's scale on the translation.
xform Then(const xform& a, const xform& x)
{
    xform r;
    r.t = a.t + math::quatMulVec(a.q, a.s * x.t);
    r.q = math::normalizeQuat(math::quatMul(a.q, x.q));
    r.s = a.s;
    return r;
}

// Composition without scale.
xform Comp(const xform& a, const xform& b)
{
    xform r;
    r.t = a.t + math::quatMulVec(a.q, b.t);
    r.q = math::normalizeQuat(math::quatMul(a.q, b.q));
    r.s = math::splat(1.0f);
    return r;
}

xform Inverse(const xform& x)
{
    xform r;
    r.s = { 1.0f / x.s.x, 1.0f / x.s.y, 1.0f / x.s.z, 1.0f / x.s.w };
    r.q = math::quatConj(x.q);
    r.t = r.s * math::quatMulVec(r.q, -x.t);
    return r;
}

// The part of q about the vertical axis: q followed by the shortest arc that
// brings its up axis back up.
float4 Yaw(const float4& q)
{
    const float4 up = math::quatMulVec(q, { 0.0f, 1.0f, 0.0f, 0.0f });
    const float squared = math::dot3(up, up);
    const float length = squared == 0.0f ? 0.0f : std::sqrt(squared);
    const float4 arc = { -up.z, 0.0f, up.x, up.y + length };
    const float4 r = math::quatMul(arc, q);
    return math::normalizeQuat({ 0.0f, r.y, 0.0f, r.w });
}

// The import option's turn about y, by the clip's orientation offset.
float4 OrientationOffset(float degrees)
{
    const float halfPi = 1.5707964f;
    const float a = degrees * 0.017453292f;
    const float sign = a > 0.0f ? 1.0f : (a < 0.0f ? -1.0f : 0.0f);
    float h = sign * ((0.5f * std::fabs(a) + halfPi) - halfPi);
    h = std::clamp(h, -1.5707954f, 1.5707954f);
    return math::normalizeQuat({ 0.0f, std::tan(h), 0.0f, 1.0f });
}

struct NormalizedTime
{
    float n = 0.0f;
    float clipTime = 0.0f;
    float cycles = 0.0f;
};

NormalizedTime MapTime(const ClipMuscleConstant& clip, const ClipFrameInput& input, float t)
{
    NormalizedTime r;
    r.clipTime = ClipTimeFromNormalized(t, clip.m_StartTime, clip.m_StopTime, clip.m_CycleOffset + input.m_CycleOffset,
                                        clip.m_LoopTime, input.m_Reverse != 0, r.n, r.cycles);
    return r;
}

// The motion from prev to cur; a looping clip whose time jumped by more
// than half a cycle wrapped, and goes through its stop (forward) or its
// start (backward) instead of jumping back across the clip.
xform MotionDelta(const ClipMuscleConstant& clip, const ClipFrameInput& input, float nPrev, float nCur,
                  const xform& prev, const xform& cur, const xform& start, const xform& stop)
{
    if (clip.m_LoopTime)
    {
        const float delta = nCur - nPrev;
        if (std::fabs(delta) <= 0.5f)
            return nCur == nPrev ? Identity() : Rel(prev, cur);
        if (nCur < nPrev)
            return Rel(prev, Then(stop, Rel(start, cur)));
        return Rel(prev, Then(start, Rel(stop, cur)));
    }
    return input.m_PreviousTime == input.m_Time ? Identity() : Rel(prev, cur);
}

// The tangent form of a rotation (w taken as 1e-6 when exactly 0), so the
// masks act on lanes and w stays positive once it is put back.
float4 Tangent(const float4& q)
{
    const float w = q.w == 0.0f ? 1e-6f : q.w;
    return { q.x / w, q.y / w, q.z / w, 0.0f };
}

float4 FromTangent(const float4& tangent) { return math::normalizeQuat({ tangent.x, tangent.y, tangent.z, 1.0f }); }

// The mirror of a rotation across the plane x = 0.
float4 MirrorQ(const float4& q) { return { q.x, -q.y, -q.z, q.w }; }

xform MirrorFoot(const xform& x)
{
    xform r = x;
    r.t.x = -x.t.x;
    r.q = math::normalizeQuat(math::quatMul(MirrorQ(x.q), { 0.0f, 1.0f, 0.0f, 0.0f }));
    return r;
}

// The motion of a clip whose root drives it: it turns about y only and
// drops what the loop-blend flags bake into the pose.
xform VerticalMotion(const ClipMuscleConstant& clip, xform d)
{
    float4 tangent = Tangent(d.q);
    tangent.x = tangent.z = 0.0f;
    if (clip.m_LoopBlendPositionY)
        d.t.y = 0.0f;
    if (clip.m_LoopBlendPositionXZ)
        d.t.x = d.t.z = 0.0f;
    if (clip.m_LoopBlendOrientation)
        tangent = math::zero4();
    d.q = FromTangent(tangent);
    d.s = math::splat(1.0f);
    return d;
}

// The loop-blend flags take the adjusted start's rotation, height or ground
// position into a frame.
void BakeLoopBlend(const ClipMuscleConstant& clip, const xform& start, xform& frame)
{
    if (clip.m_LoopBlendOrientation)
        frame.q = start.q;
    if (clip.m_LoopBlendPositionY)
        frame.t.y = start.t.y;
    if (clip.m_LoopBlendPositionXZ)
    {
        frame.t.x = start.t.x;
        frame.t.z = start.t.z;
    }
}

// frame moved on by `cycles` whole start-to-stop motions d (the frame's own
// scale on each step). The steps are a rigid motion repeated, so they are
// composed by squaring: a target time far ahead (a script may pass any
// float) costs a few dozen compositions instead of one per cycle, and a count
// past int range is not truncated. A count that is not finite moves nothing.
void AdvanceCycles(xform& frame, const xform& d, float cycles)
{
    if (!(cycles >= 1.0f) || !std::isfinite(cycles))
        return;
    float4 stepT = frame.s * d.t;
    float4 stepQ = d.q;
    double remaining = std::floor((double)cycles);
    while (remaining >= 1.0)
    {
        if (std::fmod(remaining, 2.0) >= 1.0)
        {
            frame.t = frame.t + math::quatMulVec(frame.q, stepT);
            frame.q = math::normalizeQuat(math::quatMul(frame.q, stepQ));
        }
        remaining = std::floor(remaining / 2.0);
        if (remaining >= 1.0)
        {
            stepT = stepT + math::quatMulVec(stepQ, stepT);
            stepQ = math::normalizeQuat(math::quatMul(stepQ, stepQ));
        }
    }
}

float MinY(float own, const xform& root, const xform& left, const xform& right)
{
    const float l = math::mul(root, left).t.y;
    const float r = math::mul(root, right).t.y;
    return std::min(std::min(r, l), own);
}
} // namespace clipmotion

void ComputeGenericClipMotion(const ClipMuscleConstant& clip, const ClipFrameInput& input, ClipMemory& memory,
                              MotionOutput& motion)
{
    using namespace clipmotion;
    motion.m_DX = Identity();
    motion.m_MotionX = Identity();
    if (clip.m_IndexArray[kMotionValueBase] == -1)
        return;

    const NormalizedTime p = MapTime(clip, input, input.m_PreviousTime);
    const NormalizedTime c = MapTime(clip, input, input.m_Time);
    xform prev, cur;
    SampleMotionX(prev, clip, memory, p.clipTime);
    SampleMotionX(cur, clip, memory, c.clipTime);
    xform start = clip.m_MotionStartX;
    xform stop = clip.m_MotionStopX;

    float4 offsetQ = OrientationOffset(clip.m_OrientationOffsetY);
    if (clip.m_KeepOriginalOrientation)
        offsetQ = math::normalizeQuat(math::quatMul(offsetQ, math::quatConj(Yaw(clip.m_MotionStartX.q))));
    const float4 original = clip.m_MotionStartX.t;
    for (xform* frame : { &prev, &cur, &start, &stop })
    {
        frame->q = math::normalizeQuat(math::quatMul(offsetQ, Yaw(frame->q)));
        frame->t.y += clip.m_Level;
        if (clip.m_KeepOriginalPositionY)
            frame->t.y -= original.y;
        if (clip.m_KeepOriginalPositionXZ)
        {
            frame->t.x -= original.x;
            frame->t.z -= original.z;
        }
    }
    for (xform* frame : { &prev, &cur, &stop })
        BakeLoopBlend(clip, start, *frame);
    motion.m_MotionStartX = start;
    motion.m_MotionStopX = stop;

    motion.m_DX = VerticalMotion(clip, MotionDelta(clip, input, p.n, c.n, prev, cur, start, stop));
    motion.m_MotionX = cur;
    motion.m_MotionX.s = math::splat(1.0f);
}

void ComputeClipMotionAndPose(const ClipMuscleConstant& clip, const ClipFrameInput& input, const ClipOutput& curves,
                              ClipMemory& memory, const Human*, MotionOutput& motion, HumanPose& pose)
{
    using namespace clipmotion;
    // Times, the pose from the values, and the root at the clip's stop.
    const NormalizedTime p = MapTime(clip, input, input.m_PreviousTime);
    const NormalizedTime c = MapTime(clip, input, input.m_Time);
    const bool hasMotionCurves = ClipUsesMotionCurves(clip);
    HumanPoseFromClipValues(clip, curves, pose);
    const bool mirror = clip.m_Mirror != (input.m_Mirror != 0);
    const xform stopRoot = math::mul(clip.m_StartX, Inverse(clip.m_DeltaPose.m_RootX));
    const xform poseRoot = pose.m_RootX;

    // Motion frames.
    xform prev, cur, start, stop;
    auto yawFrame = [](const xform& x) {
        xform r = x;
        r.q = Yaw(x.q);
        return r;
    };
    if (hasMotionCurves)
    {
        SampleMotionX(prev, clip, memory, p.clipTime);
        SampleMotionX(cur, clip, memory, c.clipTime);
        start = clip.m_MotionStartX;
        stop = clip.m_MotionStopX;
    }
    else
    {
        prev = Identity();
        prev.t = motion.m_PrevRootX.t;
        prev.q = Yaw(motion.m_PrevRootX.q);
        cur = yawFrame(poseRoot);
        start = yawFrame(clip.m_StartX);
        stop = yawFrame(stopRoot);
    }

    // Target frames.
    float nTarget = 1.0f, targetClipTime = clip.m_StopTime, cyclesTarget = 0.0f;
    xform targetRoot, targetMotion;
    if (input.m_TargetTime == 1.0f)
    {
        targetRoot = stopRoot;
        targetMotion = stop;
    }
    else
    {
        const NormalizedTime t = MapTime(clip, input, input.m_TargetTime);
        nTarget = t.n;
        targetClipTime = t.clipTime;
        cyclesTarget = t.cycles;
        SampleRootX(targetRoot, clip, memory, targetClipTime);
        if (hasMotionCurves)
            SampleMotionX(targetMotion, clip, memory, targetClipTime);
        else
            targetMotion = yawFrame(targetRoot);
    }
    const int32_t kind = std::clamp(input.m_TargetIndex, 0, 5);
    int32_t goal = kind - 2;
    xform targetGoal = Identity();
    if (goal >= 0)
    {
        if (mirror)
            goal ^= 1;
        SampleGoalX(targetGoal, clip, memory, targetClipTime, goal);
    }

    if (!hasMotionCurves)
    {
        // Height from feet: the frames never sink below the lower foot.
        if (clip.m_HeightFromFeet)
        {
            start.t.y = MinY(start.t.y, clip.m_StartX, clip.m_LeftFootStartX, clip.m_RightFootStartX);
            stop.t.y = MinY(stop.t.y, stopRoot,
                            math::mul(clip.m_LeftFootStartX, Inverse(clip.m_DeltaPose.m_GoalArray[0].m_X)),
                            math::mul(clip.m_RightFootStartX, Inverse(clip.m_DeltaPose.m_GoalArray[1].m_X)));
            cur.t.y = MinY(cur.t.y, poseRoot, pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
            prev.t.y = MinY(prev.t.y, motion.m_PrevRootX, motion.m_PrevLeftFootX, motion.m_PrevRightFootX);
            xform left, right;
            SampleGoalX(left, clip, memory, targetClipTime, 0);
            SampleGoalX(right, clip, memory, targetClipTime, 1);
            targetMotion.t.y = MinY(targetMotion.t.y, targetRoot, left, right);
        }

        // Import offsets, then the parts baked into the pose.
        float4 offsetQ = OrientationOffset(clip.m_OrientationOffsetY);
        float4 offsetT = { 0.0f, clip.m_Level, 0.0f, 0.0f };
        if (clip.m_KeepOriginalPositionY)
            offsetT.y = clip.m_Level - start.t.y;
        if (clip.m_KeepOriginalPositionXZ)
        {
            offsetT.x = -start.t.x;
            offsetT.z = -start.t.z;
        }
        if (clip.m_KeepOriginalOrientation)
            offsetQ = math::normalizeQuat(math::quatMul(offsetQ, math::quatConj(start.q)));
        for (xform* frame : { &start, &cur, &prev, &stop, &targetMotion })
        {
            frame->t = frame->t + offsetT;
            frame->q = math::normalizeQuat(math::quatMul(offsetQ, frame->q));
        }
        for (xform* frame : { &cur, &prev, &stop, &targetMotion })
            BakeLoopBlend(clip, start, *frame);
    }

    // The body root relative to the motion.
    xform curRoot = Rel(cur, poseRoot);
    xform prevRoot = Rel(prev, motion.m_PrevRootX);
    xform targetRootRel = Rel(targetMotion, targetRoot);

    // Loop blend: the clip's start-to-stop difference spread over the cycle.
    if (clip.m_LoopTime && clip.m_LoopBlend)
    {
        HumanPose delta;
        HumanPoseWeight(delta, clip.m_DeltaPose, c.n);
        HumanPoseAdd(pose, pose, delta);
        const xform footL = math::XformWeight(clip.m_DeltaPose.m_GoalArray[0].m_X, math::splat(p.n));
        const xform footR = math::XformWeight(clip.m_DeltaPose.m_GoalArray[1].m_X, math::splat(p.n));
        const xform rootAtStart = Rel(start, clip.m_StartX);
        const xform rootAtStop = Rel(stop, stopRoot);
        const xform loop = Rel(rootAtStop, rootAtStart);
        const xform wPrev = math::XformWeight(loop, math::splat(p.n));
        const xform wTarget = math::XformWeight(loop, math::splat(nTarget));
        const xform wCur = math::XformWeight(loop, math::splat(c.n));
        AdvanceCycles(targetMotion, Rel(start, stop), cyclesTarget - c.cycles);
        motion.m_PrevLeftFootX = math::mul(motion.m_PrevLeftFootX, footL);
        motion.m_PrevRightFootX = math::mul(motion.m_PrevRightFootX, footR);
        targetRootRel = Comp(targetRootRel, wTarget);
        prevRoot = Comp(prevRoot, wPrev);
        curRoot = Comp(curRoot, wCur);
        if (goal >= 0)
            targetGoal = math::mul(targetGoal, math::XformWeight(clip.m_DeltaPose.m_GoalArray[(size_t)goal].m_X,
                                                                 math::splat(nTarget)));
    }

    // The pose relative to the motion.
    pose.m_RootX.t = curRoot.t;
    pose.m_RootX.q = curRoot.q;
    pose.m_RootX.s = math::splat(1.0f);
    for (int g = 0; g < kIKGoalCount; ++g)
    {
        xform& x = pose.m_GoalArray[(size_t)g].m_X;
        x.t = curRoot.t + math::quatMulVec(curRoot.q, x.t);
        x.q = math::normalizeQuat(math::quatMul(curRoot.q, x.q));
    }
    for (xform* foot : { &motion.m_PrevLeftFootX, &motion.m_PrevRightFootX })
    {
        foot->t = prevRoot.t + math::quatMulVec(prevRoot.q, foot->t);
        foot->q = math::normalizeQuat(math::quatMul(prevRoot.q, foot->q));
    }

    // The motion of this frame.
    const xform d = MotionDelta(clip, input, p.n, c.n, prev, cur, start, stop);
    if (hasMotionCurves)
    {
        motion.m_DX = Identity();
        motion.m_DX.t = d.t;
        motion.m_DX.q = FromTangent(Tangent(d.q));
    }
    else
        motion.m_DX = VerticalMotion(clip, d);

    // Match target and mirroring.
    motion.m_TargetX = Rel(cur, targetMotion);
    if (mirror)
    {
        HumanPoseMirror(pose);
        motion.m_DX.t.x = -motion.m_DX.t.x;
        motion.m_DX.q = MirrorQ(motion.m_DX.q);
        const xform left = motion.m_PrevLeftFootX;
        motion.m_PrevLeftFootX = MirrorFoot(motion.m_PrevRightFootX);
        motion.m_PrevRightFootX = MirrorFoot(left);
        motion.m_TargetX.t.x = -motion.m_TargetX.t.x;
        motion.m_TargetX.q = MirrorQ(motion.m_TargetX.q);
        if (kind >= 1)
        {
            targetRootRel.t.x = -targetRootRel.t.x;
            targetRootRel.q = MirrorQ(targetRootRel.q);
        }
        if (kind >= 2)
        {
            const float4 axis = kind <= 3 ? float4{ 0.0f, 1.0f, 0.0f, 0.0f } : float4{ 0.0f, 0.0f, 1.0f, 0.0f };
            targetGoal.t.x = -targetGoal.t.x;
            targetGoal.q = math::normalizeQuat(math::quatMul(MirrorQ(targetGoal.q), axis));
        }
    }
    if (kind >= 1)
        motion.m_TargetX = Comp(motion.m_TargetX, targetRootRel);
    if (kind >= 2)
    {
        const xform& m = motion.m_TargetX;
        xform r;
        r.t = m.t + math::quatMulVec(m.q, targetGoal.t);
        r.q = math::normalizeQuat(math::quatMul(m.q, targetGoal.q));
        r.s = targetGoal.s;
        motion.m_TargetX = r;
    }
    motion.m_MotionX = cur;
}
} // namespace tavrine
