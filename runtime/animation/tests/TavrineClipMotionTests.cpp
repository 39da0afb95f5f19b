// Clip motion over closed-form clips: the generic value names and hashes,
// the frame and pose readers, a generic clip's root motion (steps, loop
// wraps, import options, the half turn), a humanoid clip's motion, target
// and mirroring, and both through a controller's evaluation.
#include "runtime/animation/tavrine/ControllerEvaluation.h"
#include "runtime/animation/tavrine/ControllerLeafSlots.h"
#include "runtime/animation/tavrine/GenericBindings.h"
#include "runtime/animation/tavrine/Xform.h"
#include "runtime/serialize/StreamHashes.h"
#include "testing/HumanTPose.h"
#include "testing/TavrineControllerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace tavrine;
using math::float4;
using math::xform;

namespace
{
const float kMotionPi = 3.14159265f;

float4 MotionYaw(float radians) { return { 0, std::sin(radians / 2), 0, std::cos(radians / 2) }; }
float4 MotionTilt(float radians) { return { std::sin(radians / 2), 0, 0, std::cos(radians / 2) }; }

void ExpectMotionNear4(const float4& a, const float4& b, const std::string& what, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
    EXPECT_NEAR(a.w, b.w, tolerance) << what;
}

// Rotations compared up to sign.
void ExpectSameMotionRotation(const float4& a, const float4& b, const std::string& what, float tolerance = 1e-4f)
{
    EXPECT_NEAR(std::fabs(math::dot4(a, b)), 1.0f, tolerance) << what;
}

// A clip over one second whose generic values follow closed forms, sampled
// finely as streamed cubic keys (value and slope at each sample).
struct MotionClipCurve
{
    int value;
    std::function<float(float)> f;
};

ClipMuscleConstant* BuildMotionClip(const std::vector<MotionClipCurve>& curves, memory::Allocator& allocator)
{
    ClipMuscleConstant* muscle = CreateRecords<ClipMuscleConstant>(allocator, 1);
    Clip* clip = CreateRecords<Clip>(allocator, 1);
    ClipDataBuilder builder;
    const int samples = 81;
    for (size_t c = 0; c < curves.size(); ++c)
    {
        std::vector<float> times, values, slopes;
        for (int i = 0; i < samples; ++i)
        {
            const float t = (float)i / (samples - 1);
            const double h = 1e-3;
            times.push_back(t);
            values.push_back(curves[c].f(t));
            slopes.push_back((float)((curves[c].f((float)(t + h)) - curves[c].f((float)(t - h))) / (2 * h)));
        }
        builder.AddStreamedCurve(times.data(), values.data(), slopes.data(), samples);
        muscle->m_IndexArray[(size_t)curves[c].value] = (int32_t)c;
    }
    builder.Build(*clip, allocator);
    muscle->m_Clip.Set(clip);
    muscle->m_StartTime = 0.0f;
    muscle->m_StopTime = 1.0f;
    muscle->m_LoopTime = true;
    muscle->m_KeepOriginalPositionY = false;
    return muscle;
}

// Motion (or root) curves of a frame that walks v per second along z and
// turns w radians per second about y, optionally tilted about x (a generic
// clip moves only when it has a MotionT.x curve).
std::vector<MotionClipCurve> MotionWalkCurves(int base, float v, float w, float tiltPerSecond = 0.0f)
{
    auto q = [=](float t) { return math::quatMul(MotionYaw(w * t), MotionTilt(tiltPerSecond * t)); };
    return { { base + 0, [](float) { return 0.0f; } },
             { base + 1, [](float) { return 0.0f; } },
             { base + 2, [=](float t) { return v * t; } },
             { base + 3, [=](float t) { return q(t).x; } },
             { base + 4, [=](float t) { return q(t).y; } },
             { base + 5, [=](float t) { return q(t).z; } },
             { base + 6, [=](float t) { return q(t).w; } } };
}

xform WalkFrame(float z, float yaw)
{
    xform x;
    x.t = { 0, 0, z, 0 };
    x.q = MotionYaw(yaw);
    return x;
}

struct MotionClipRun
{
    memory::ChainedAllocator allocator{ 1 << 16 };
    ClipMuscleConstant* clip = nullptr;
    ClipMemory* memory = nullptr;
    ClipOutput* output = nullptr;

    explicit MotionClipRun(const std::vector<MotionClipCurve>& curves)
    {
        clip = BuildMotionClip(curves, allocator);
        memory = CreateClipMemory(*clip->m_Clip, ClipCurveCount(*clip->m_Clip), allocator);
        output = CreateClipOutput(ClipCurveCount(*clip->m_Clip), allocator);
    }
    MotionOutput Generic(const ClipFrameInput& input)
    {
        MotionOutput motion;
        ComputeGenericClipMotion(*clip, input, *memory, motion);
        return motion;
    }
    MotionOutput Human(const ClipFrameInput& input, HumanPose& pose)
    {
        MotionOutput motion;
        SampleClipPreviousFrames(*clip, input, motion, *memory);
        float normalized = 0.0f, cycles = 0.0f;
        const float time = ClipTimeFromNormalized(input.m_Time, clip->m_StartTime, clip->m_StopTime,
                                                  clip->m_CycleOffset + input.m_CycleOffset, clip->m_LoopTime,
                                                  input.m_Reverse != 0, normalized, cycles);
        EvaluateClip(*clip->m_Clip, time, *memory, *output);
        ComputeClipMotionAndPose(*clip, input, *output, *memory, nullptr, motion, pose);
        return motion;
    }
};

ClipFrameInput MotionTimes(float previous, float time, bool reverse = false)
{
    ClipFrameInput input;
    input.m_PreviousTime = previous;
    input.m_Time = time;
    input.m_Reverse = reverse ? 1 : 0;
    return input;
}
} // namespace

TEST(TavrineGenericBindings, NamesHashesAndTheSortedTable)
{
    const GenericBindingNames& names = InitGenericBindingNames();
    const std::pair<int, const char*> fields[] = { { 0, "MotionT.x" },
                                                   { 13, "RootQ.w" },
                                                   { 20, "LeftFootQ.w" },
                                                   { 41, "RightHandQ.w" },
                                                   { 42, "Spine Front-Back" },
                                                   { 93, "Right Hand In-Out" },
                                                   { 94, "LeftHand.Thumb.1 Stretched" },
                                                   { 99, "LeftHand.Index.Spread" },
                                                   { 133, "RightHand.Little.3 Stretched" } };
    for (const auto& [field, name] : fields)
        EXPECT_STREQ(names.m_Names[field], name) << field;
    EXPECT_EQ(GenericBindingHash(0), 0x0934FEA1u);
    std::set<uint32_t> indices;
    for (int i = 0; i < kGenericBindingCount; ++i)
    {
        const GenericBindingEntry& e = names.m_Table[i];
        indices.insert(e.m_ValueIndex);
        ASSERT_LT(e.m_ValueIndex, (uint32_t)kGenericBindingCount);
        EXPECT_EQ(e.m_Hash, ~Crc32Update(0xFFFFFFFFu, names.m_Names[e.m_ValueIndex],
                                         std::strlen(names.m_Names[e.m_ValueIndex])));
        if (i > 0)
        {
            EXPECT_FALSE(BindingHashLess(e, names.m_Table[i - 1])) << i;
        }
    }
    EXPECT_EQ(indices.size(), (size_t)kGenericBindingCount);
}

TEST(TavrineGenericBindings, ClipHelpersAndUnguardedRotations)
{
    // Only MotionQ.w counts as motion curves; rotations that read all 0 or
    // (0, 0, 0, 2) give the identity (the first would otherwise be NaN).
    {
        MotionClipRun run({ { 6, [](float) { return 1.0f; } } });
        EXPECT_TRUE(ClipUsesMotionCurves(*run.clip));
    }
    MotionClipRun run({ { kGoalValueBase + 7 + 6, [](float) { return 2.0f; } },
                  { kRootValueBase + 3, [](float) { return 0.0f; } },
                  { kRootValueBase + 4, [](float) { return 0.0f; } },
                  { kRootValueBase + 5, [](float) { return 0.0f; } },
                  { kRootValueBase + 6, [](float) { return 0.0f; } },
                  { kBodyMuscleValueBase + 3, [](float t) { return t; } },
                  { kRightFingerValueBase + 19, [](float) { return -0.5f; } } });
    EXPECT_FALSE(ClipUsesMotionCurves(*run.clip));
    xform goal, root, motion;
    SampleGoalX(goal, *run.clip, *run.memory, 0.5f, 1);
    SampleRootX(root, *run.clip, *run.memory, 0.5f);
    SampleMotionX(motion, *run.clip, *run.memory, 0.5f);
    ExpectMotionNear4(goal.q, math::quatIdentity(), "goal 1 (0, 0, 0, 2)");
    ExpectMotionNear4(root.q, math::quatIdentity(), "root all zero");
    ExpectMotionNear4(motion.q, math::quatIdentity(), "no motion curves");
    ExpectMotionNear4(motion.t, math::zero4(), "no motion curves");

    EvaluateClip(*run.clip->m_Clip, 0.25f, *run.memory, *run.output);
    HumanPose pose;
    pose.m_LookAtWeight = { 1, 1, 1, 1 };
    pose.m_GoalArray[1].m_WeightT = 0.7f;
    HumanPoseFromClipValues(*run.clip, run.output->m_Values, pose);
    ExpectMotionNear4(pose.m_RootX.q, math::quatIdentity(), "pose root");
    EXPECT_EQ(pose.m_RootX.t.w, 0.0f);
    EXPECT_NEAR(pose.m_DoFArray[3], 0.25f, 1e-4f);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[19], -0.5f);
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[19], 0.0f);
    EXPECT_EQ(pose.m_LookAtWeight.x, 1.0f);
    EXPECT_EQ(pose.m_GoalArray[1].m_WeightT, 0.7f);

    // An output holding fewer curves than the table names reads 0 past its end.
    ClipOutput shortOutput{ run.output->m_Values, 2 };
    HumanPoseFromClipValues(*run.clip, shortOutput, pose);
    EXPECT_EQ(pose.m_DoFArray[3], 0.0f);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[19], 0.0f);

    // Start values read each curve's m_Start.
    CreateBlobArray(run.clip->m_ValueArrayDelta, 7, run.allocator);
    run.clip->m_ValueArrayDelta[5].m_Start = 0.125f;
    HumanPoseFromClipStartValues(*run.clip, pose);
    EXPECT_EQ(pose.m_DoFArray[3], 0.125f);

    // 3 streamed, 0 dense and 5 constant curves.
    Clip counted;
    counted.m_StreamedClip.curveCount = 3;
    float constants[5] = {};
    counted.m_ConstantClip.data.count = 5;
    counted.m_ConstantClip.data.data.Set(constants);
    ClipMuscleConstant constant;
    constant.m_Clip.Set(&counted);
    EXPECT_EQ(TotalClipCurveCount(constant), 8u);
}

TEST(TavrineClipMotion, GenericRootMotionStepsAndWraps)
{
    const float v = 2.0f, w = 1.2f;
    struct Case
    {
        const char* name;
        float previous, time;
        bool reverse;
        bool loop;
        xform expected; // m_DX
    };
    // prev → stop, then start → cur; reversed: prev → start, then stop → cur.
    auto wrap = [&](float from, float to, bool forward) {
        const xform prev = WalkFrame(v * from, w * from), cur = WalkFrame(v * to, w * to);
        const xform edgeOut = forward ? WalkFrame(v, w) : WalkFrame(0, 0), edgeIn = forward ? WalkFrame(0, 0) : WalkFrame(v, w);
        return math::invMul(prev, math::mul(edgeOut, math::invMul(edgeIn, cur)));
    };
    const Case cases[] = {
        { "a step", 0.2f, 0.3f, false, true, math::invMul(WalkFrame(0.4f, 0.24f), WalkFrame(0.6f, 0.36f)) },
        { "no step", 0.4f, 0.4f, false, true, xform() },
        { "forward wrap", 0.95f, 1.05f, false, true, wrap(0.95f, 0.05f, true) },
        { "reverse wrap", 0.9f, 1.05f, true, true, wrap(0.1f, 0.95f, false) },
        { "negative speed wrap", 1.05f, 0.95f, false, true, wrap(0.05f, 0.95f, false) },
        { "clamped past the end", 1.2f, 1.3f, false, false, xform() },
    };
    for (const Case& c : cases)
    {
        MotionClipRun run(MotionWalkCurves(kMotionValueBase, v, w));
        run.clip->m_LoopTime = c.loop;
        run.clip->m_MotionStartX = WalkFrame(0, 0);
        run.clip->m_MotionStopX = WalkFrame(v, w);
        const MotionOutput m = run.Generic(MotionTimes(c.previous, c.time, c.reverse));
        ExpectMotionNear4(m.m_DX.t, c.expected.t, c.name);
        ExpectSameMotionRotation(m.m_DX.q, c.expected.q, c.name);
        EXPECT_GE(m.m_DX.q.w, 0.0f) << c.name;
    }
    // The forward wrap in closed form, without the turn: 0.05 + 0.05 of the walk.
    {
        MotionClipRun run(MotionWalkCurves(kMotionValueBase, v, 0.0f));
        run.clip->m_MotionStopX = WalkFrame(v, 0);
        const MotionOutput m = run.Generic(MotionTimes(0.95f, 1.05f));
        EXPECT_NEAR(m.m_DX.t.z, 0.1f * v, 1e-4f);
    }
    // No MotionT.x curve: nothing moves, the stored frames are kept.
    {
        MotionClipRun run(MotionWalkCurves(kMotionValueBase, v, w));
        run.clip->m_IndexArray[0] = -1;
        MotionOutput m;
        m.m_MotionStartX.t = { 9, 9, 9, 0 };
        ComputeGenericClipMotion(*run.clip, MotionTimes(0.2f, 0.3f), *run.memory, m);
        ExpectMotionNear4(m.m_DX.t, math::zero4(), "no MotionT.x");
        EXPECT_EQ(m.m_MotionStartX.t.x, 9.0f);
    }
}

TEST(TavrineClipMotion, GenericImportOptions)
{
    const float v = 2.0f, w = 0.6f;
    auto run = [&](const std::function<void(ClipMuscleConstant&)>& set, float tilt = 0.0f) {
        MotionClipRun r(MotionWalkCurves(kMotionValueBase, v, w, tilt));
        r.clip->m_MotionStartX = WalkFrame(0, 0);
        r.clip->m_MotionStartX.t = { 0.5f, 0.3f, 0.25f, 0 };
        r.clip->m_MotionStopX = WalkFrame(v, w);
        set(*r.clip);
        return r.Generic(MotionTimes(0.2f, 0.3f));
    };
    const MotionOutput plain = run([](ClipMuscleConstant&) {});
    // A tilt about x with the turn: only the turn is kept.
    {
        const MotionOutput m = run([](ClipMuscleConstant&) {}, 0.5f);
        ExpectSameMotionRotation(m.m_MotionX.q, MotionYaw(w * 0.3f), "tilted motion keeps its turn");
        EXPECT_NEAR(m.m_DX.q.x, 0.0f, 1e-6f);
        EXPECT_NEAR(m.m_DX.q.z, 0.0f, 1e-6f);
    }
    // Orientation offsets: 90 turns every frame a further quarter; 360 is
    // held just short of a half turn.
    {
        const MotionOutput m = run([](ClipMuscleConstant& c) { c.m_OrientationOffsetY = 90.0f; });
        ExpectSameMotionRotation(m.m_MotionX.q, MotionYaw(w * 0.3f + kMotionPi / 2), "offset 90");
        ExpectSameMotionRotation(m.m_MotionStartX.q, MotionYaw(kMotionPi / 2), "offset 90 start");
        const MotionOutput full = run([](ClipMuscleConstant& c) { c.m_OrientationOffsetY = 360.0f; });
        ExpectSameMotionRotation(full.m_MotionStartX.q, MotionYaw(kMotionPi), "offset 360", 1e-5f);
        EXPECT_GT(full.m_MotionStartX.q.w, 0.0f);
    }
    // Keep-original flags take the stored start off; level raises everything.
    {
        const MotionOutput m = run([](ClipMuscleConstant& c) {
            c.m_Level = 0.5f;
            c.m_KeepOriginalPositionY = true;
            c.m_KeepOriginalPositionXZ = true;
        });
        ExpectMotionNear4(m.m_MotionStartX.t, { 0, 0.5f, 0, 0 }, "kept start");
        ExpectMotionNear4(m.m_MotionX.t, plain.m_MotionX.t + float4{ -0.5f, 0.2f, -0.25f, 0 }, "kept cur");
        ExpectMotionNear4(m.m_DX.t, plain.m_DX.t, "kept delta");
    }
    // Loop-blend flags zero the matching parts of the delta and pin the frame.
    {
        const MotionOutput m = run([](ClipMuscleConstant& c) {
            c.m_LoopBlendPositionXZ = true;
            c.m_LoopBlendOrientation = true;
        });
        EXPECT_EQ(m.m_DX.t.x, 0.0f);
        EXPECT_EQ(m.m_DX.t.z, 0.0f);
        ExpectMotionNear4(m.m_DX.q, math::quatIdentity(), "loop-blend orientation");
        EXPECT_NEAR(m.m_MotionX.t.x, 0.5f, 1e-5f);
        EXPECT_NEAR(m.m_MotionX.t.z, 0.25f, 1e-5f);
        const MotionOutput y = run([](ClipMuscleConstant& c) { c.m_LoopBlendPositionY = true; });
        EXPECT_EQ(y.m_DX.t.y, 0.0f);
        EXPECT_NEAR(y.m_MotionX.t.y, 0.3f, 1e-5f);
    }
    // A half turn between the frames (w exactly 0) stays a half turn, w > 0.
    {
        MotionClipRun r({ { 0, [](float) { return 0.0f; } },
                    { 4, [](float t) { return t; } },
                    { 6, [](float t) { return 1.0f - t; } } });
        r.clip->m_LoopTime = false;
        const MotionOutput m = r.Generic(MotionTimes(0.0f, 1.0f));
        ExpectSameMotionRotation(m.m_DX.q, { 0, 1, 0, 0 }, "half turn", 1e-5f);
        EXPECT_GT(m.m_DX.q.w, 0.0f);
    }
}

TEST(TavrineClipMotion, HumanClipMotionTargetsAndMirroring)
{
    // A root that tilts about x while it turns about y: the motion turns
    // about y only.
    {
        MotionClipRun run(MotionWalkCurves(kRootValueBase, 1.0f, 0.8f, 0.5f));
        HumanPose pose;
        const MotionOutput m = run.Human(MotionTimes(0.2f, 0.3f), pose);
        EXPECT_NEAR(m.m_DX.q.x, 0.0f, 1e-6f);
        EXPECT_NEAR(m.m_DX.q.z, 0.0f, 1e-6f);
        EXPECT_GT(std::fabs(m.m_DX.q.y), 0.01f);
        ExpectSameMotionRotation(m.m_MotionX.q, MotionYaw(0.8f * 0.3f), "motion frame is the root's yaw");
    }
    // The body root walks z = t; its stop root is at z = 1.
    auto walker = [](MotionClipRun& run) {
        run.clip->m_DeltaPose.m_RootX.t = { 0, 0, -1, 0 };
        run.clip->m_StartX = xform();
    };
    // Target time 1.0 on a reversed clip is the stop root, not the start.
    {
        MotionClipRun run(MotionWalkCurves(kRootValueBase, 1.0f, 0.0f));
        walker(run);
        HumanPose pose;
        ClipFrameInput input = MotionTimes(0.2f, 0.3f, true);
        input.m_TargetTime = 1.0f;
        const MotionOutput m = run.Human(input, pose);
        EXPECT_NEAR(m.m_TargetX.t.z, 0.3f, 1e-4f);
        EXPECT_NEAR(m.m_DX.t.z, -0.1f, 1e-4f);
        // The pose root is relative to the motion frame: no offset left.
        EXPECT_NEAR(pose.m_RootX.t.z, 0.0f, 1e-5f);
    }
    // A mirrored leaf matching the left foot samples the right foot.
    {
        std::vector<MotionClipCurve> curves = MotionWalkCurves(kRootValueBase, 0.0f, 0.0f);
        curves.push_back({ kGoalValueBase, [](float) { return 1.0f; } });
        curves.push_back({ kGoalValueBase + 7, [](float) { return 2.0f; } });
        MotionClipRun run(curves);
        HumanPose pose;
        ClipFrameInput input = MotionTimes(0.2f, 0.3f);
        input.m_Mirror = 1;
        input.m_TargetIndex = 2;
        input.m_TargetTime = 0.5f;
        const MotionOutput m = run.Human(input, pose);
        EXPECT_NEAR(m.m_TargetX.t.x, -2.0f, 1e-4f);
        // The pose is mirrored too: its left foot is the clip's right one.
        EXPECT_NEAR(pose.m_GoalArray[0].m_X.t.x, -2.0f, 1e-4f);
        EXPECT_NEAR(pose.m_GoalArray[1].m_X.t.x, -1.0f, 1e-4f);
    }
    // With loop blend, a target two cycles ahead advances twice by one
    // start-to-stop motion.
    for (const bool loopBlend : { false, true })
    {
        MotionClipRun run(MotionWalkCurves(kRootValueBase, 1.0f, 0.0f));
        walker(run);
        run.clip->m_LoopBlend = loopBlend;
        HumanPose pose;
        ClipFrameInput input = MotionTimes(0.1f, 0.2f);
        input.m_TargetTime = 2.2f;
        const MotionOutput m = run.Human(input, pose);
        EXPECT_NEAR(m.m_TargetX.t.z, loopBlend ? 2.0f : 0.0f, 1e-4f) << loopBlend;
    }
    // A target time a script set far ahead: every whole cycle still counts,
    // also past int range, and one that is not finite moves nothing.
    for (const float target : { 3e9f, INFINITY })
    {
        MotionClipRun run(MotionWalkCurves(kRootValueBase, 1.0f, 0.0f));
        walker(run);
        run.clip->m_LoopBlend = true;
        HumanPose pose;
        ClipFrameInput input = MotionTimes(0.1f, 0.2f);
        input.m_TargetTime = target;
        const MotionOutput m = run.Human(input, pose);
        const float expected = std::isfinite(target) ? target : -0.2f; // else the target at the cycle start
        EXPECT_NEAR(m.m_TargetX.t.z / std::fabs(expected), expected / std::fabs(expected), 1e-3f) << target;
    }
}

TEST(TavrineClipMotion, ControllerLeavesCarryRootMotionAndHumanPoses)
{
    // A generic root-motion avatar: the clip's MotionT.x ramp (t) moves it.
    {
        memory::ChainedAllocator allocator(1 << 16);
        controllertest::Controller controller = controllertest::Build({ 1, 4, -1 }, allocator);
        controller.clips[0]->m_IndexArray[kMotionValueBase] = 0;
        AvatarConstant rootMotion;
        rootMotion.m_RootMotionBoneIndex = 0;
        controllertest::Animator animator;
        ASSERT_TRUE(animator.Create(controller, &rootMotion, allocator));
        animator.Frame(0.1f);
        animator.Frame(0.1f);
        EXPECT_NEAR(animator.output->m_MotionOutput->m_DX.t.x, 0.1f, 1e-4f);
        EXPECT_NEAR(animator.output->m_MotionOutput->m_MotionX.t.x, 0.2f, 1e-4f);
        animator.Destroy(allocator);
    }
    // A human avatar on the T-pose: the clip's RootT.z ramp moves the body.
    {
        memory::ChainedAllocator allocator(1 << 18);
        controllertest::Controller controller = controllertest::Build({ 1, 4, -1 }, allocator);
        controller.clips[0]->m_IndexArray[kRootValueBase + 2] = 0;
        controller.clips[0]->m_KeepOriginalPositionY = false;
        humantest::Built human = humantest::Build(humantest::TPoseRows(), allocator);
        controllertest::Animator animator;
        ASSERT_TRUE(animator.Create(controller, human.constant, allocator));
        animator.Frame(0.1f);
        animator.Frame(0.1f);
        EXPECT_NEAR(animator.output->m_MotionOutput->m_DX.t.z, 0.1f, 1e-3f);
        animator.Destroy(allocator);
    }
}
