// The human pose blend of a blend tree's leaves against a plain loop on the
// same data, timed in turn: `HumanPoseBlend` of 4 poses against the same
// weighted sums over the 52 body and 2 × 20 finger muscles, the root, the
// four goals and the look-at, with the same quaternion sign alignment and
// normalisation. Reports the ratio of the medians (to hold: at most 1.3) and
// the heap allocations per call (to hold: 0).
#include "bench/support/RuntimeAgainstPlain.h"
#include "runtime/animation/tavrine/HumanPose.h"
#include "runtime/animation/tavrine/Xform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

using namespace tavrine;
using math::float4;
using math::xform;

namespace
{
constexpr int kPoses = 4;

float Wave(int i, float scale) { return scale * std::sin(0.37f * (float)i + 0.1f * scale); }

// The plain form of a pose: every value in one flat record.
struct PlainPose
{
    float muscles[kBodyMuscleCount + 2 * kHandMuscleCount];
    xform xforms[1 + kIKGoalCount];
    float4 lookAt;
};

HumanPose MakePose(int k)
{
    HumanPose pose;
    for (int i = 0; i < kBodyMuscleCount; ++i)
        pose.m_DoFArray[(size_t)i] = Wave(i + 7 * k, 1.0f);
    for (int i = 0; i < kHandMuscleCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[(size_t)i] = Wave(i + 3 * k, 0.8f);
        pose.m_RightHandPose.m_DoFArray[(size_t)i] = Wave(i + 5 * k, 0.6f);
    }
    auto fill = [&](xform& x, int i) {
        x.t = { Wave(i + k, 1), Wave(i + 2 * k, 2), Wave(i, 0.5f), 0 };
        const float4 q = math::normalizeQuat({ Wave(i + k, 0.5f), Wave(i + 2 * k, 0.4f), Wave(i + 3 * k, 0.3f), 1 });
        x.q = (i + k) % 3 == 0 ? -q : q;
    };
    fill(pose.m_RootX, 0);
    for (int g = 0; g < kIKGoalCount; ++g)
        fill(pose.m_GoalArray[(size_t)g].m_X, g + 1);
    pose.m_LookAtPosition = { Wave(k, 1), Wave(k + 1, 1), Wave(k + 2, 1), 0 };
    return pose;
}

PlainPose Flatten(const HumanPose& pose)
{
    PlainPose plain;
    std::copy(pose.m_DoFArray.data, pose.m_DoFArray.data + kBodyMuscleCount, plain.muscles);
    std::copy(pose.m_LeftHandPose.m_DoFArray.data, pose.m_LeftHandPose.m_DoFArray.data + kHandMuscleCount,
              plain.muscles + kBodyMuscleCount);
    std::copy(pose.m_RightHandPose.m_DoFArray.data, pose.m_RightHandPose.m_DoFArray.data + kHandMuscleCount,
              plain.muscles + kBodyMuscleCount + kHandMuscleCount);
    plain.xforms[0] = pose.m_RootX;
    for (int g = 0; g < kIKGoalCount; ++g)
        plain.xforms[1 + g] = pose.m_GoalArray[(size_t)g].m_X;
    plain.lookAt = pose.m_LookAtPosition;
    return plain;
}

void BM_HumanPoseBlend(benchmark::State& state)
{
    HumanPose poses[kPoses];
    PlainPose plain[kPoses];
    const HumanPose* list[kPoses];
    for (int k = 0; k < kPoses; ++k)
    {
        poses[k] = MakePose(k);
        plain[k] = Flatten(poses[k]);
        list[k] = &poses[k];
    }
    const float weights[kPoses] = { 0.4f, 0.3f, 0.2f, 0.1f };
    HumanPose out;
    PlainPose plainOut;
    auto engine = [&] {
        HumanPoseBlend(out, list, weights, kPoses);
        benchmark::DoNotOptimize(out.m_DoFArray[kBodyMuscleCount - 1]);
        benchmark::DoNotOptimize(out.m_RootX.q);
    };
    auto raw = [&] {
        constexpr int kMuscles = kBodyMuscleCount + 2 * kHandMuscleCount;
        float total = 0.0f;
        for (int i = 0; i < kMuscles; ++i)
            plainOut.muscles[i] = 0.0f;
        for (xform& x : plainOut.xforms)
            x.t = x.q = x.s = math::zero4();
        plainOut.lookAt = math::zero4();
        for (int k = 0; k < kPoses; ++k)
        {
            const float w = weights[k];
            total += w;
            for (int i = 0; i < kMuscles; ++i)
                plainOut.muscles[i] += w * plain[k].muscles[i];
            for (int x = 0; x < 1 + kIKGoalCount; ++x)
            {
                xform& sum = plainOut.xforms[x];
                const xform& in = plain[k].xforms[x];
                sum.t = sum.t + in.t * w;
                sum.s = sum.s + in.s * w;
                sum.q = sum.q + (math::dot4(sum.q, in.q) < 0.0f ? -in.q : in.q) * w;
            }
            plainOut.lookAt = plainOut.lookAt + plain[k].lookAt * w;
        }
        const float rest = std::clamp(1.0f - total, 0.0f, 1.0f);
        for (xform& x : plainOut.xforms)
            x.q = math::normalizeQuat(x.q + float4{ 0, 0, 0, rest });
        benchmark::DoNotOptimize(plainOut.muscles[kMuscles - 1]);
        benchmark::DoNotOptimize(plainOut.xforms[0].q);
    };
    ReportInTurn(state, engine, raw);
}
BENCHMARK(BM_HumanPoseBlend);
} // namespace
