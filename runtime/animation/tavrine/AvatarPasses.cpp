// Avatar evaluation passes: human retargeting, foot stabilisation, IK and
// the avatar skeleton's pose.
#include "runtime/animation/tavrine/AvatarPasses.h"

#include "runtime/animation/tavrine/ControllerConstant.h"
#include "runtime/animation/tavrine/Human.h"
#include "runtime/animation/tavrine/HumanPose.h"
#include "runtime/animation/tavrine/HumanRetarget.h"
#include "runtime/animation/tavrine/Skeleton.h"
#include "runtime/animation/tavrine/ValueArray.h"
#include "runtime/animation/tavrine/Xform.h"

#include <algorithm>
#include <cmath>

namespace tavrine
{
namespace avatarpasses
{
using math::float4;
using math::xform;

// Carries a human pose to the avatar skeleton in stages that share the workspace's body poses.
// AnimatorEvaluateHumanPass retargets the pose and can hold the feet back. EvaluateAvatarIK solves
// towards the goals, with pose 0 local and pose 1 its global form, and stores the feet that the
// next StabilizeFootGoal compares with. AvatarPrepareSkeletonPoses then reuses pose 1 as a working
// copy of pose 0 and writes it onto the avatar's nodes. SkeletonPoseFromValues fills nodes from
// animated values and can leave out those a human drives.
float Length3(const float4& v) { return std::sqrt(math::dot3(v, v)); }

// The rotation's three angles from its tangent form (w taken as 1e-6 when
// exactly 0).
float4 AngleVector(const float4& r)
{
    // Exact for a turn about one axis: 30 degrees about x has x / w = tan(15 degrees) and gives
    // 0.5236 radians. While w is not 0, q and −q give the same angles, as the sign cancels in the
    // ratio.
    const float w = r.w == 0.0f ? 1e-6f : r.w;
    return { 2.0f * std::atan(r.x / w), 2.0f * std::atan(r.y / w), 2.0f * std::atan(r.z / w), 0.0f };
}

float TangentApproximation(float x)
{
    // A ratio of polynomials that stays close to tan(x): 0.5 gives about 0.5463.
    const float x2 = x * x;
    return (x - 0.0957823023f * x2 * x) / (1.0f - 0.429116189f * x2 + 0.00970993657f * x2 * x2);
}
} // namespace avatarpasses

void StabilizeFootGoal(int foot, const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory,
                       AvatarWorkspace& workspace, AvatarOutput& output)
{
    using namespace avatarpasses;
    const Human* human = avatar.m_Human.Get();
    if (human == nullptr || output.m_HumanPoseOutput == nullptr)
        return;
    HumanGoal& goal = output.m_HumanPoseOutput->m_GoalArray[(size_t)foot];
    xform& g = goal.m_X;
    const xform& f = foot == 0 ? memory.m_LeftFootX : memory.m_RightFootX;
    const float dt = input.m_DeltaTime;
    const xform& a = memory.m_AvatarX;
    const xform& x = workspace.m_AvatarX;
    // Raised even on frames that skip the speed limits, so that EvaluateAvatarIK still solves for
    // the feet; it sets the weights back to 0 afterwards.
    goal.m_WeightT = 1.0f;
    goal.m_WeightR = 1.0f;

    // A frame without time has no speeds: the goal stays where the
    // animation put it rather than becoming NaN.
    if (input.m_StabilizeFeet && !memory.m_FirstEval && dt != 0.0f)
    {
        const float4 d = math::quatMulVec(math::quatConj(f.q), g.t - f.t);
        const float length = Length3(d);
        const float v = length > 0.0f ? length / dt : 0.0f;
        if (v > 0.0f)
        {
            float allowed = Length3(math::quatMulVec(math::quatConj(a.q), x.t - a.t)) / dt +
                            (foot == 0 ? workspace.m_LeftFootSpeedT : workspace.m_RightFootSpeedT);
            // Up to 0.1 the foot is held, above 1 the limit doubles, and in between it applies as
            // it is. With dt = 0.02 and a move of 0.04, v is 2: an allowed speed of 0.5 gives
            // ratio 0.25 and a move of 0.01 at unit scale, 0.05 gives no move, and 1.5 becomes 3
            // and lets the whole move through. The negated test also turns NaN into 0.
            if (!(allowed > 0.1f))
                allowed = 0.0f;
            else if (allowed > 1.0f)
                allowed *= 2.0f;
            const float ratio = std::min(v, allowed) / v;
            g.t = f.t + math::quatMulVec(f.q, f.s * d * ratio);
        }

        const float4 r = math::normalizeQuat(math::quatMul(math::quatConj(f.q), g.q));
        float4 angles = AngleVector(r);
        const float u = Length3(angles) / dt;
        if (u > 0.0f)
        {
            float allowed = Length3(AngleVector(math::normalizeQuat(math::quatMul(math::quatConj(a.q), x.q)))) / dt +
                            (foot == 0 ? workspace.m_LeftFootSpeedQ : workspace.m_RightFootSpeedQ);
            // The same three bands for turning, in radians per second: 0.17453292 is 10 degrees
            // and 1.74532926 is 100 degrees.
            if (!(allowed > 0.17453292f))
                allowed = 0.0f;
            else if (allowed > 1.74532926f)
                allowed *= 2.0f;
            const float ratio = std::min(u, allowed) / u;
            float t[3];
            const float lanes[3] = { angles.x, angles.y, angles.z };
            // Undoes AngleVector: the tangent of half an angle is its x / w, so three tangents
            // with w = 1 normalise to a rotation. An angle of 0.4 about x at ratio 0.5 gives
            // tan(0.1) = 0.1003, a turn of 0.2.
            for (int k = 0; k < 3; ++k)
                t[k] = TangentApproximation(std::clamp(lanes[k] * ratio * 0.5f, -1.5707933f, 1.5707974f));
            g.q = math::normalizeQuat(math::quatMul(f.q, math::normalizeQuat({ t[0], t[1], t[2], 1.0f })));
        }
    }

    // The feet spacing, across the foot and level with the ground.
    float spacing = human->m_Scale * human->m_FeetSpacing;
    if (foot == 0)
        spacing = -spacing;
    float4 offset = math::quatMulVec(g.q, { 0.0f, 0.0f, spacing, 0.0f });
    offset.y = 0.0f;
    offset.w = 0.0f;
    g.t = g.t + offset * a.s;
}

void AnimatorEvaluateHumanPass(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                               AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller)
{
    const Human* human = avatar.m_Human.Get();
    if (controller == nullptr || human == nullptr || output.m_HumanPoseOutput == nullptr ||
        output.m_HumanPoseBaseOutput == nullptr || workspace.m_BodySkeletonPoses[0] == nullptr ||
        workspace.m_BodySkeletonPoses[1] == nullptr)
        return;
    const math::xform avatarX = memory.m_AvatarX;
    HumanPose local;
    const HumanPose* second = nullptr;
    // When layers affect the mass centre, the base pose is replaced by the final one. Otherwise
    // the base must already be filled, and with two or more layers the final pose goes in as
    // second, through a copy because the same call also receives m_HumanPoseOutput itself.
    if (input.m_LayersAffectMassCenter)
        *output.m_HumanPoseBaseOutput = *output.m_HumanPoseOutput;
    else if (controller->LayerCount() >= 2)
    {
        local = *output.m_HumanPoseOutput;
        second = &local;
    }
    HumanPoseToSkeleton(*human, *output.m_HumanPoseBaseOutput, second, avatarX, *output.m_HumanPoseOutput,
                        *workspace.m_BodySkeletonPoses[0], *workspace.m_BodySkeletonPoses[1]);
    if (workspace.m_IKOnFeet != 0)
    {
        StabilizeFootGoal(0, avatar, input, memory, workspace, output);
        StabilizeFootGoal(1, avatar, input, memory, workspace, output);
    }
}

void EvaluateAvatarIK(const AvatarConstant& avatar, const AvatarInput&, AvatarOutput& output, AvatarMemory& memory,
                      AvatarWorkspace& workspace, const ControllerConstant* controller)
{
    const Human* human = avatar.m_Human.Get();
    if (controller == nullptr || human == nullptr || output.m_HumanPoseOutput == nullptr)
        return;
    SkeletonPose* poses[3] = { workspace.m_BodySkeletonPoses[0], workspace.m_BodySkeletonPoses[1],
                               workspace.m_BodySkeletonPoses[2] };
    if (poses[0] == nullptr || poses[1] == nullptr || poses[2] == nullptr || poses[0]->m_Count == 0)
        return;
    HumanPose& pose = *output.m_HumanPoseOutput;
    const math::float4& look = pose.m_LookAtWeight;
    bool needed = look.x > 0.0f || look.y > 0.0f || look.z > 0.0f || look.w > 0.0f;
    for (int g = 0; g < kIKGoalCount; ++g)
        needed |= pose.m_GoalArray[(size_t)g].m_WeightT > 0.0f || pose.m_GoalArray[(size_t)g].m_WeightR > 0.0f;
    // Done even when nothing needs solving, since AvatarPrepareSkeletonPoses reads pose 0 either
    // way. It has to precede LocalToGlobal, or the global pose would start from the old root.
    poses[0]->m_X[0] = pose.m_RootX;
    if (needed)
    {
        SkeletonPose::LocalToGlobal(*human->m_Skeleton, *poses[0], *poses[1]);
        SolveHumanIK(*human, pose, *poses[0], *poses[1], *poses[2]);
    }
    memory.m_LeftFootX = pose.m_GoalArray[0].m_X;
    memory.m_RightFootX = pose.m_GoalArray[1].m_X;
    // The weights last for one evaluation; whatever wants IK next time must raise them again.
    pose.m_LookAtWeight = math::zero4();
    for (int g = 0; g < kIKGoalCount; ++g)
        pose.m_GoalArray[(size_t)g].m_WeightT = pose.m_GoalArray[(size_t)g].m_WeightR = 0.0f;
}

void AvatarPrepareSkeletonPoses(const AvatarConstant& avatar, const AvatarInput&, AvatarOutput& output,
                                const math::xform& avatarX, AvatarWorkspace& workspace)
{
    const Human* human = avatar.m_Human.Get();
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    const SkeletonPose* defaults = avatar.m_DefaultPose.Get();
    SkeletonPose* out = output.m_SkeletonPoseOutput;
    SkeletonPose* h = workspace.m_BodySkeletonPoses[1];
    if (human == nullptr || skeleton == nullptr || defaults == nullptr || out == nullptr || h == nullptr ||
        workspace.m_BodySkeletonPoses[0] == nullptr || workspace.m_BodySkeletonPoses[2] == nullptr ||
        avatar.m_HumanSkeletonIndexCount == 0 || h->m_Count < 2 || out->m_Count == 0)
        return;
    const int32_t* map = avatar.m_HumanSkeletonIndexArray.Get();
    const int32_t c = map[0];
    if (c < 0 || (uint32_t)c >= out->m_Count)
        return;

    SkeletonPose::CopyFrom(*workspace.m_BodySkeletonPoses[0], *h);
    DistributeLimbTwist(*human, *h, *workspace.m_BodySkeletonPoses[2]);
    SkeletonPose::CopyFrom(*defaults, *out);
    out->m_X[0] = avatarX;

    // The hips move under the avatar's own node for the human root: their
    // xform relative to the human root becomes relative to that node.
    SkeletonPose::LocalToGlobalChain(*skeleton, *out, *out, c, 0);
    // Node c is global in out only between the two chain calls, so it is read here. The hips go to
    // global space through the old human root and come back relative to node c: with plain
    // translations, a root at height 1, hips 0.1 above it and node c at 0.3 give 1.1 − 0.3 = 0.8.
    // Entry 0 ends as c's own local xform, so the final copy leaves c unchanged.
    h->m_X[1] = math::mul(h->m_X[0], h->m_X[1]);
    h->m_X[0] = out->m_X[c];
    SkeletonPose::GlobalToLocalChain(*skeleton, *out, *out, c, 0);
    h->m_X[1] = math::invMul(h->m_X[0], h->m_X[1]);
    h->m_X[0] = out->m_X[c];

    const uint32_t count = std::min(avatar.m_HumanSkeletonIndexCount, h->m_Count);
    // Avatar nodes outside the map keep the default pose, or avatarX in the case of node 0.
    for (uint32_t i = 0; i < count; ++i)
        if (map[i] >= 0 && (uint32_t)map[i] < out->m_Count)
            out->m_X[map[i]] = h->m_X[i];
}

void SkeletonPoseFromValues(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                            const int32_t* bindings, SkeletonPose& pose, const int32_t* humanIndexMap,
                            int32_t firstNode)
{
    const uint32_t count = std::min({ skeleton.m_Count, defaultPose.m_Count, pose.m_Count });
    for (uint32_t n = firstNode < 0 ? 0u : (uint32_t)firstNode; n < count; ++n)
    {
        // The map is read by avatar node, so it must reach as far as this loop. Mapped nodes stay
        // as they are in pose, which preserves a retargeted result.
        if (humanIndexMap != nullptr && humanIndexMap[n] != -1)
            continue;
        // The three bindings are position, rotation and scale: node 4 reads entries 12 to 14, and
        // 7, −1, −1 there takes position value 7 with the default rotation and scale.
        const int32_t* triple = bindings + 3 * n;
        const math::xform& fallback = defaultPose.m_X[n];
        math::xform& x = pose.m_X[n];
        x.t = triple[0] != -1 ? values.m_PositionValues[triple[0]] : fallback.t;
        x.q = triple[1] != -1 ? values.m_QuaternionValues[triple[1]] : fallback.q;
        x.s = triple[2] != -1 ? values.m_ScaleValues[triple[2]] : fallback.s;
    }
}
} // namespace tavrine
