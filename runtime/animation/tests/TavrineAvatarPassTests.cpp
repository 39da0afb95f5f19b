// The avatar passes after the controller: foot stabilisation against the
// last IK pass, feet spacing, the IK pass's weights and stored feet, the
// human pass on the T-pose, the human skeleton placed in the avatar's pose,
// and a generic avatar built from its values.
#include "runtime/animation/tavrine/AvatarPasses.h"
#include "runtime/animation/tavrine/ControllerConstant.h"
#include "runtime/animation/tavrine/Human.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/animation/tavrine/Xform.h"
#include "testing/HumanTPose.h"
#include "testing/TavrineControllerFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavrine;
using math::float4;

namespace
{
struct AvatarPassRun
{
    memory::ChainedAllocator allocator{ 1 << 18 };
    humantest::Built human;
    controllertest::Controller controller;
    AvatarInput* input = nullptr;
    AvatarMemory* memory = nullptr;
    AvatarWorkspace* workspace = nullptr;
    AvatarOutput* output = nullptr;

    AvatarPassRun()
    {
        human = humantest::Build(humantest::TPoseRows(), allocator);
        human.human->m_FeetSpacing = 0.1f; // always added, stabilised or not
        controller = controllertest::Build({ 1, 4, -1 }, allocator);
        input = CreateAvatarInput(allocator);
        memory = CreateAvatarMemory(allocator);
        workspace = CreateAvatarWorkspace(human.constant, allocator);
        output = CreateAvatarOutput(human.constant, true, allocator);
    }
    HumanGoal& Goal(int g) { return output->m_HumanPoseOutput->m_GoalArray[(size_t)g]; }
    // The feet-spacing offset of a goal that is not turned.
    float4 Spacing(int foot) const
    {
        const float c = human.human->m_Scale * human.human->m_FeetSpacing;
        return { 0, 0, foot == 0 ? -c : c, 0 };
    }
};

bool Finite(const float4& v) { return std::isfinite(v.x + v.y + v.z + v.w); }
} // namespace

TEST(TavrineAvatarPasses, FootStabilisation)
{
    struct Case
    {
        const char* name;
        bool stabilize;
        bool firstEval;
        float dt;
        float footSpeed; // the workspace's positional maximum for the foot
        float moved;     // along x since the last IK pass
        float expected;  // where the goal ends along x
    };
    const Case cases[] = {
        // Allowed 0 (≤ 0.1): pinned to the stored foot.
        { "pinned", true, false, 0.1f, 0.05f, 0.05f, 0.0f },
        // Moving 0.5/s under an allowed 1.0/s: where the animation put it.
        { "slower than allowed", true, false, 0.1f, 1.0f, 0.05f, 0.05f },
        // Allowed 0.8: held to 0.08 of its 0.2.
        { "held back", true, false, 0.1f, 0.8f, 0.2f, 0.08f },
        // Allowed 1.5 doubles to 3: a 2.5/s foot is not held.
        { "doubled above 1", true, false, 0.1f, 1.5f, 0.25f, 0.25f },
        { "off", false, false, 0.1f, 0.0f, 0.2f, 0.2f },
        { "first evaluation", true, true, 0.1f, 0.0f, 0.2f, 0.2f },
        // No time passed: nothing to divide by, the goal is kept.
        { "zero delta time", true, false, 0.0f, 0.0f, 0.2f, 0.2f },
    };
    for (const Case& c : cases)
    {
        AvatarPassRun run;
        run.input->m_StabilizeFeet = c.stabilize;
        run.input->m_DeltaTime = c.dt;
        run.memory->m_FirstEval = c.firstEval;
        run.memory->m_LeftFootX = math::xform();
        run.memory->m_RightFootX.q = { 0, std::sin(0.2f), 0, std::cos(0.2f) };
        run.workspace->m_LeftFootSpeedT = c.footSpeed;
        run.Goal(0).m_X.t = { c.moved, 0, 0, 0 };
        run.Goal(1).m_X = math::xform(); // turned 0.4 rad from the stored right foot
        StabilizeFootGoal(0, *run.human.constant, *run.input, *run.memory, *run.workspace, *run.output);
        StabilizeFootGoal(1, *run.human.constant, *run.input, *run.memory, *run.workspace, *run.output);
        const float4 left = run.Goal(0).m_X.t - run.Spacing(0);
        EXPECT_NEAR(left.x, c.expected, 1e-5f) << c.name;
        EXPECT_NEAR(left.z, 0.0f, 1e-5f) << c.name;
        EXPECT_EQ(run.Goal(0).m_WeightT, 1.0f) << c.name;
        EXPECT_EQ(run.Goal(1).m_WeightR, 1.0f) << c.name;
        EXPECT_TRUE(Finite(run.Goal(0).m_X.t) && Finite(run.Goal(1).m_X.q)) << c.name;
        // The right foot turned 4 rad/s with no angular allowance: held
        // to the stored foot's rotation when stabilising.
        const bool holds = c.stabilize && !c.firstEval && c.dt != 0.0f;
        const float4 expectedQ = holds ? run.memory->m_RightFootX.q : math::quatIdentity();
        EXPECT_NEAR(std::fabs(math::dot4(run.Goal(1).m_X.q, expectedQ)), 1.0f, 1e-5f) << c.name;
    }
}

TEST(TavrineAvatarPasses, IKPassStoresFeetAndClearsWeights)
{
    for (const bool weighted : { false, true })
    {
        AvatarPassRun run;
        HumanPose& pose = *run.output->m_HumanPoseOutput;
        pose.m_GoalArray[0].m_X.t = { 0.1f, 0.05f, 0.02f, 0 };
        pose.m_GoalArray[1].m_X.t = { -0.1f, 0.05f, 0.02f, 0 };
        if (weighted)
        {
            pose.m_GoalArray[2].m_WeightT = 0.5f;
            pose.m_LookAtWeight = { 1, 0.5f, 0.5f, 0 };
        }
        AnimatorEvaluateHumanPass(*run.human.constant, *run.input, *run.output, *run.memory, *run.workspace,
                                  run.controller.constant);
        EvaluateAvatarIK(*run.human.constant, *run.input, *run.output, *run.memory, *run.workspace,
                         run.controller.constant);
        EXPECT_EQ(run.memory->m_LeftFootX.t.x, pose.m_GoalArray[0].m_X.t.x) << weighted;
        EXPECT_EQ(run.memory->m_RightFootX.t.x, pose.m_GoalArray[1].m_X.t.x) << weighted;
        EXPECT_EQ(pose.m_LookAtWeight.x, 0.0f);
        for (int g = 0; g < kIKGoalCount; ++g)
            EXPECT_EQ(pose.m_GoalArray[(size_t)g].m_WeightT + pose.m_GoalArray[(size_t)g].m_WeightR, 0.0f);
        SkeletonPose& local = *run.workspace->m_BodySkeletonPoses[0];
        for (uint32_t n = 0; n < local.m_Count; ++n)
            ASSERT_TRUE(Finite(local.m_X[n].t) && Finite(local.m_X[n].q)) << n;

        // Placed into the avatar's pose under the avatar xform: the human
        // root's node carries it, every node stays finite.
        math::xform avatarX;
        avatarX.t = { 1, 0, 2, 0 };
        AvatarPrepareSkeletonPoses(*run.human.constant, *run.input, *run.output, avatarX, *run.workspace);
        const SkeletonPose& out = *run.output->m_SkeletonPoseOutput;
        const int32_t c = run.human.constant->m_HumanSkeletonIndexArray[0];
        if (c == 0)
        {
            EXPECT_EQ(out.m_X[0].t.x, 1.0f);
        }
        for (uint32_t n = 0; n < out.m_Count; ++n)
            ASSERT_TRUE(Finite(out.m_X[n].t) && Finite(out.m_X[n].q)) << n;
    }
}

TEST(TavrineAvatarPasses, GenericAvatarFromValuesAndDefaults)
{
    memory::ChainedAllocator allocator(1 << 14);
    Skeleton* skeleton = Skeleton::Create(4, 0, allocator);
    for (uint32_t n = 0; n < 4; ++n)
        skeleton->m_Node[n].m_ParentId = (int32_t)n - 1;
    SkeletonPose* defaults = SkeletonPose::Create(*skeleton, allocator);
    SkeletonPose* pose = SkeletonPose::Create(*skeleton, allocator);
    for (uint32_t n = 0; n < 4; ++n)
        defaults->m_X[n].t = { 0, (float)n, 0, 0 };
    const uint32_t types[] = { kPositionType, kQuaternionType, kScaleType };
    ValueArrayConstant* constant = ValueArrayConstant::CreateFromTypes(types, 3, allocator);
    ValueArray* values = ValueArrayConstant::InstantiateValueArray(*constant, allocator);
    values->m_PositionValues[0] = { 5, 5, 5, 0 };
    values->m_QuaternionValues[0] = { 0, 1, 0, 0 };
    values->m_ScaleValues[0] = { 2, 2, 2, 1 };
    // Node 1 takes its position, node 2 its rotation and scale, nodes 0
    // and 3 the default pose; a human map skips node 3 altogether.
    const int32_t bindings[] = { -1, -1, -1, 0, -1, -1, -1, 0, 0, -1, -1, -1 };
    SkeletonPoseFromValues(*skeleton, *defaults, *values, bindings, *pose, nullptr, 0);
    EXPECT_EQ(pose->m_X[0].t.y, 0.0f);
    EXPECT_EQ(pose->m_X[1].t.x, 5.0f);
    EXPECT_EQ(pose->m_X[2].t.y, 2.0f);
    EXPECT_EQ(pose->m_X[2].q.y, 1.0f);
    EXPECT_EQ(pose->m_X[2].s.x, 2.0f);
    EXPECT_EQ(pose->m_X[3].t.y, 3.0f);
    pose->m_X[3].t.y = -7.0f;
    const int32_t human[] = { -1, -1, -1, 4 };
    SkeletonPoseFromValues(*skeleton, *defaults, *values, bindings, *pose, human, 1);
    EXPECT_EQ(pose->m_X[3].t.y, -7.0f);
}
