// The limb solvers of the human IK and twist passes: turning a bone onto
// another rotation's bone axis, the soft stretch of a two-bone limb and the
// analytic two-bone solve.
#include "runtime/animation/tavrine/Skeleton.h"
#include "runtime/animation/tavrine/Xform.h"

#include <algorithm>
#include <cmath>

namespace tavrine
{
namespace
{
using math::float4;

float Length4(const float4& v)
{
    const float square = math::dot4(v, v);
    return square > 0.0f ? std::sqrt(square) : 0.0f;
}

// The x axis of a unit quaternion.
float4 XAxis(const float4& q)
{
    return { 1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z), 2.0f * (q.x * q.z - q.w * q.y), 0.0f };
}

// The shortest turn from direction b onto direction a; false (and no turn)
// when either is shorter than the normalising epsilon or they point exactly
// apart, where no single turn is defined.
bool ShortestArc(const float4& b, const float4& a, float4& r)
{
    const float lengths = math::dot3(a, a) * math::dot3(b, b);
    if (!(lengths >= math::kNormalizeEpsilon * math::kNormalizeEpsilon * math::kNormalizeEpsilon * math::kNormalizeEpsilon))
        return false;
    const float4 axis = math::cross3(b, a);
    const float4 q = { axis.x, axis.y, axis.z, math::dot3(b, a) + std::sqrt(lengths) };
    if (!(std::sqrt(math::dot4(q, q)) >= math::kNormalizeEpsilon))
        return false;
    r = math::normalizeQuat(q);
    return true;
}

bool LongEnough(const float4& q) { return std::sqrt(math::dot4(q, q)) >= math::kNormalizeEpsilon; }
} // namespace

void Skeleton::AlignBoneAxis(const Skeleton& skeleton, const float4& a, float4& b, int32_t node)
{
    const Axes* axes = Skeleton::NodeAxes(skeleton, node);
    if (axes == nullptr || !LongEnough(a) || !LongEnough(b))
        return;
    const float4 post = axes->m_PostQ;
    const float4 target = XAxis(math::normalizeQuat(math::quatMul(a, post)));
    const float4 current = XAxis(math::normalizeQuat(math::quatMul(b, post)));
    float4 r;
    if (ShortestArc(current, target, r))
        b = math::normalizeQuat(math::quatMul(r, b));
}

void SkeletonPose::StretchLimb(const Skeleton&, int32_t top, int32_t middle, int32_t end, const float4& goal,
                               const float4& stretch, SkeletonPose& local, SkeletonPose& global)
{
    if (!SkeletonPose::Holds(global, top) || !SkeletonPose::Holds(global, middle) || !SkeletonPose::Holds(global, end) || !SkeletonPose::Holds(local, middle) ||
        !SkeletonPose::Holds(local, end))
        return;
    const math::xform* g = global.m_X.Get();
    const float reach = Length4(g[middle].t - g[top].t) + Length4(g[end].t - g[middle].t);
    if (!(reach >= math::kNormalizeEpsilon))
        return;
    const float ratio = Length4(goal - g[top].t) / reach;
    if (ratio <= 1.0f - stretch.x)
        return;
    float4 factor;
    for (int lane = 0; lane < 4; ++lane)
    {
        const float k = (&stretch.x)[lane];
        // A lane without stretch stays as it is rather than divide by zero.
        const float s = k > 0.0f ? std::clamp((ratio - (1.0f - k)) / (2.0f * k), 0.0f, 1.0f) : 0.0f;
        (&factor.x)[lane] = 1.0f + k * s * s;
    }
    local.m_X[middle].t = local.m_X[middle].t * factor;
    local.m_X[end].t = local.m_X[end].t * factor;
}

void SkeletonPose::SolveTwoBoneIK(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& goal,
                                  float weight, SkeletonPose& local, SkeletonPose& global)
{
    if (!SkeletonPose::Holds(global, top) || !SkeletonPose::Holds(global, middle) || !SkeletonPose::Holds(global, end) || !SkeletonPose::Holds(local, top) ||
        !SkeletonPose::Holds(local, middle) || !SkeletonPose::Holds(local, end))
        return;
    math::xform* l = local.m_X.Get();
    math::xform* g = global.m_X.Get();
    const float4 qt = l[top].q, qm = l[middle].q;

    // Relax the middle joint: its side bend cleared, its main bend eased.
    float4 muscles;
    Skeleton::RotationToMuscles(muscles, skeleton, local, middle);
    Skeleton::MusclesToRotation(skeleton, local, { muscles.x, 0.0f, 0.9f * muscles.z, 0.0f }, middle);
    SkeletonPose::LocalToGlobalChain(skeleton, local, global, end, middle);

    const float4 upper = g[middle].t - g[top].t, lower = g[end].t - g[middle].t;
    const float a = Length4(upper), b = Length4(lower), c = Length4(g[end].t - g[top].t), d = Length4(goal - g[top].t);
    // A limb segment of no length has no angle to bend: the middle joint keeps
    // its relaxed rotation.
    if (a >= math::kNormalizeEpsilon && b >= math::kNormalizeEpsilon)
    {
        const float cosNow = std::clamp((a * a + b * b - c * c) / (2.0f * a * b), -1.0f, 1.0f);
        const float cosGoal = std::clamp((a * a + b * b - d * d) / (2.0f * a * b), -1.0f, 1.0f);
        const float h = (std::acos(cosNow) - std::acos(cosGoal)) * 0.5f;
        const float4 n = math::normalize3(math::cross3(upper, lower));
        const float s = std::sin(h);
        g[middle].q = math::normalizeQuat(math::quatMul({ n.x * s, n.y * s, n.z * s, std::cos(h) }, g[middle].q));
    }
    SkeletonPose::GlobalToLocalChain(skeleton, global, local, middle, middle);
    const float4 solvedMiddle = l[middle].q;
    const float4 towards = math::dot4(qm, solvedMiddle) < 0.0f ? -solvedMiddle : solvedMiddle;
    l[middle].q = math::normalizeQuat(qm + (towards - qm) * weight);
    SkeletonPose::LocalToGlobalChain(skeleton, local, global, end, middle);

    float4 aim;
    if (ShortestArc(g[end].t - g[top].t, goal - g[top].t, aim))
        g[top].q = math::normalizeQuat(math::quatMul(aim, g[top].q));
    SkeletonPose::GlobalToLocalChain(skeleton, global, local, top, top);
    const float4 solvedTop = l[top].q;
    const float4 back = math::dot4(qt, solvedTop) < 0.0f ? -qt : qt;
    const float keep = (1.0f - weight) * (1.0f - weight) * (1.0f - weight) * (1.0f - weight);
    l[top].q = math::normalizeQuat(solvedTop + (back - solvedTop) * keep);
}
} // namespace tavrine
