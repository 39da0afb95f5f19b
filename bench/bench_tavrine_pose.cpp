// The animation runtime's two inner loops against plain loops on the same
// data, timed in turn: `SkeletonPose::LocalToGlobal` of a 100-node pose
// against the same xform products in parent order, and `ValueArray`
// `BlendWeighted` of 4 arrays of 500 floats and 60 quaternions against the
// same weighted sums, sign alignment and normalisation. Each reports the
// ratio of the medians (to hold: at most 1.2) and the heap allocations per
// call (to hold: 0).
#include "bench/support/RuntimeAgainstPlain.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/animation/tavrine/Skeleton.h"
#include "runtime/animation/tavrine/ValueArray.h"
#include "runtime/animation/tavrine/Xform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace tavrine;
using math::float4;
using math::xform;

namespace
{
// Builds the inputs once, copies them into plain vectors, then hands ReportInTurn two lambdas that
// do the same arithmetic, the runtime's first and the plain one second. The runtime objects come
// from a ChainedAllocator local to each benchmark and are used only while it lives. Setup and
// copying happen before the lambdas run, so neither side's figures include them.
constexpr int kNodes = 100;
constexpr int kInputs = 4;
constexpr int kFloats = 500;
constexpr int kQuaternions = 60;

// Repeatable test values without a random generator. The result stays within plus or minus scale,
// which the callers rely on to keep scales and quaternions away from zero.
float Wave(int i, float scale) { return scale * std::sin(0.37f * (float)i + 0.1f * scale); }

void BM_SkeletonPoseLocalToGlobal(benchmark::State& state)
{
    memory::ChainedAllocator allocator(1 << 16);
    Skeleton* skeleton = Skeleton::Create(kNodes, 0, allocator);
    // Nodes 1 to 3 hang from node 0, nodes 4 to 6 from node 1, and node 99 from node 32. A
    // parent's index is below its child's, so one forward pass finds each parent's global
    // transform ready.
    for (int i = 1; i < kNodes; ++i)
        skeleton->m_Node[i].m_ParentId = (i - 1) / 3; // a branching tree, parents first
    SkeletonPose* local = SkeletonPose::Create(*skeleton, allocator);
    SkeletonPose* global = SkeletonPose::Create(*skeleton, allocator);
    for (int i = 0; i < kNodes; ++i)
    {
        local->m_X[i].t = { Wave(i, 1), Wave(i + 1, 2), Wave(i + 2, 0.5f), 0 };
        // With w at 1 before normalising, the length can't be zero.
        local->m_X[i].q = math::normalizeQuat({ Wave(i, 0.3f), Wave(i + 3, 0.2f), Wave(i + 5, 0.1f), 1 });
        // The x scale stays between 0.9 and 1.1.
        local->m_X[i].s = { 1 + 0.1f * Wave(i, 1), 1, 1, 1 };
    }
    std::vector<int32_t> parents(kNodes);
    for (int i = 0; i < kNodes; ++i)
        parents[(size_t)i] = skeleton->m_Node[i].m_ParentId;
    std::vector<xform> plainLocal(local->m_X.Get(), local->m_X.Get() + kNodes), plainGlobal(kNodes);
    ReportInTurn(
        state,
        [&] {
            SkeletonPose::LocalToGlobal(*skeleton, *local, *global);
            benchmark::DoNotOptimize(global->m_X[kNodes - 1]);
        },
        [&] {
            // The root has no parent to multiply by, so it is copied and the loop starts at 1;
            // parents[0] is not read.
            plainGlobal[0] = plainLocal[0];
            for (int i = 1; i < kNodes; ++i)
                plainGlobal[(size_t)i] = math::mul(plainGlobal[(size_t)parents[(size_t)i]], plainLocal[(size_t)i]);
            // The last node depends on the chain 99, 32, 10, 3, 0.
            benchmark::DoNotOptimize(plainGlobal[kNodes - 1]);
        });
}
BENCHMARK(BM_SkeletonPoseLocalToGlobal);

void BM_ValueArrayBlendWeighted(benchmark::State& state)
{
    memory::ChainedAllocator allocator(1 << 16);
    std::vector<uint32_t> types(kFloats, kFloatType);
    types.insert(types.end(), kQuaternions, kQuaternionType);
    // Output and inputs are all instantiated from this one layout, so index i means the same value
    // in each array.
    ValueArrayConstant* constant = ValueArrayConstant::CreateFromTypes(types.data(), (uint32_t)types.size(), allocator);
    ValueArray* output = ValueArrayConstant::InstantiateValueArray(*constant, allocator);
    ValueArray* inputs[kInputs];
    std::vector<float> plainFloats[kInputs];
    std::vector<float4> plainQuaternions[kInputs];
    for (int k = 0; k < kInputs; ++k)
    {
        inputs[k] = ValueArrayConstant::InstantiateValueArray(*constant, allocator);
        for (int i = 0; i < kFloats; ++i)
            inputs[k]->m_FloatValues[i] = Wave(i + 7 * k, 1.0f);
        for (int i = 0; i < kQuaternions; ++i)
        {
            float4 q = math::normalizeQuat({ Wave(i + k, 0.5f), Wave(i + 2 * k, 0.4f), Wave(i + 3 * k, 0.3f), 1 });
            // q and -q are the same rotation, so the flips leave the poses alone but make the sign
            // alignment do work. For i = 0, inputs 0 and 3 are negated and inputs 1 and 2 are not.
            inputs[k]->m_QuaternionValues[i] = (i + k) % 3 == 0 ? -q : q;
        }
        plainFloats[k].assign(inputs[k]->m_FloatValues.begin(), inputs[k]->m_FloatValues.end());
        plainQuaternions[k].assign(inputs[k]->m_QuaternionValues.begin(), inputs[k]->m_QuaternionValues.end());
    }
    // The weights add up to 1, so the float sums need no division afterwards.
    const float weights[kInputs] = { 0.4f, 0.3f, 0.2f, 0.1f };
    // C++ converts ValueArray** to a pointer to const values only if the middle level is const
    // too.
    const ValueArray* const* inputList = inputs;
    std::vector<float> plainFloatOut(kFloats);
    std::vector<float4> plainQuaternionOut(kQuaternions);
    ReportInTurn(
        state,
        [&] {
            ValueArray::BlendWeighted(nullptr, *output, inputList, weights, kInputs, nullptr);
            benchmark::DoNotOptimize(output->m_FloatValues[kFloats - 1]);
        },
        [&] {
            for (int i = 0; i < kFloats; ++i)
            {
                float sum = 0.0f;
                for (int k = 0; k < kInputs; ++k)
                    sum += plainFloats[k][(size_t)i] * weights[k];
                plainFloatOut[(size_t)i] = sum;
            }
            for (int i = 0; i < kQuaternions; ++i)
            {
                // The dot product with zero is 0, not negative, so the first input is taken with
                // its sign as it stands. For i = 0 the sum starts on the negated side, inputs 1
                // and 2 are flipped to join it, and input 3 already matches.
                float4 acc = math::zero4();
                for (int k = 0; k < kInputs; ++k)
                {
                    float4 q = plainQuaternions[k][(size_t)i];
                    if (math::dot4(acc, q) < 0.0f)
                        q = -q;
                    acc = acc + q * weights[k];
                }
                // A weighted sum of differing unit quaternions is shorter than 1, so it is brought
                // back to unit length.
                plainQuaternionOut[(size_t)i] = math::normalizeQuat(acc);
            }
            benchmark::DoNotOptimize(plainFloatOut.back());
            benchmark::DoNotOptimize(plainQuaternionOut.back());
        });
}
BENCHMARK(BM_ValueArrayBlendWeighted);
} // namespace
