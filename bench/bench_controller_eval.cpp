// One frame of `EvaluateController` for a 2-layer controller (layer 0 a 1D
// tree of 3 clips held between two of them, layer 1 one clip by override at
// 0.5 on half the values; 60 streamed curves per clip, forward play) against
// a plain loop evaluating the same cubic keys of the same 180 curves (the
// three playing clips' 60 each) and blending them with the same weights
// (layer 1's weight is 0 outside its mask) into one array, timed in turn.
// Reports the ratio of the medians (to hold: at most 1.5) and the heap
// allocations per frame after warm-up (to hold: 0), counted over frames of
// their own so the count stays out of the timed frames. A second plain loop
// reads layer 1's clip only under its mask (150 curves), as the runtime
// does: "runtime / plain, masked reads" tells what skipping those reads is worth.
#include "bench/support/AllocationCount.h"
#include "bench/support/BenchInTurn.h"
#include "runtime/animation/tavrine/ControllerEvaluation.h"
#include "testing/TavrineControllerFixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

using namespace tavrine;

namespace
{
constexpr uint32_t kCurves = 60;
constexpr float kFrame = 1.0f / 60.0f;
// A frame is a few hundred nanoseconds: each sample times this many in a row,
// so that neither the clock read nor the clock's step weighs on the ratio.
constexpr int kFramesPerSample = 32;

// The key of each curve of each clip that applies from time 0.
struct PlainKey
{
    float time;
    float k[4];
};

void BM_ControllerEvaluation(benchmark::State& state)
{
    memory::ChainedAllocator allocator(1 << 20);
    controllertest::Controller controller = controllertest::Build({ 3, kCurves, kLayerBlendOverride }, allocator);
    controllertest::Animator animator;
    if (!animator.Create(controller, nullptr, allocator))
    {
        state.SkipWithError("the animator's records could not be made");
        return;
    }
    animator.ControllerState().m_Values->m_FloatValues[0] = 0.5f; // clips 0 and 1 at half weight each
    // The three playing clips' keys: tree clips 0 and 1, layer 1's clip 3.
    const uint32_t playing[3] = { 0, 1, 3 };
    std::vector<PlainKey> keys(3 * kCurves);
    for (uint32_t c = 0; c < 3; ++c)
    {
        const uint32_t* words = controller.clips[playing[c]]->m_Clip->m_StreamedClip.data.begin();
        const uint32_t count = words[1];
        for (uint32_t k = 0; k < count; ++k)
        {
            PlainKey& key = keys[c * kCurves + words[2 + 5 * k]];
            std::memcpy(&key.time, &words[0], 4);
            std::memcpy(key.k, &words[3 + 5 * k], 16);
        }
    }
    // Layer 1's weight per value: 0.5 under its mask (the first half), 0 outside.
    std::vector<float> layerWeight(kCurves);
    for (uint32_t v = 0; v < kCurves; ++v)
        layerWeight[v] = v < kCurves / 2 ? 0.5f : 0.0f;
    std::vector<float> plainOut(kCurves), maskedOut(kCurves);
    float plainTime = 0.0f, maskedTime = 0.0f;
    auto value = [&](uint32_t clip, uint32_t curve, float t) {
        const PlainKey& key = keys[clip * kCurves + curve];
        const float u = t - key.time;
        return ((key.k[0] * u + key.k[1]) * u + key.k[2]) * u + key.k[3];
    };
    auto engine = [&] {
        animator.Frame(kFrame);
        benchmark::DoNotOptimize(animator.values->m_FloatValues[kCurves - 1]);
    };
    auto raw = [&] {
        plainTime += kFrame;
        const float t = plainTime - std::floor(plainTime);
        for (uint32_t v = 0; v < kCurves; ++v)
        {
            const float tree = 0.5f * value(0, v, t) + 0.5f * value(1, v, t);
            const float w = layerWeight[v];
            plainOut[v] = tree * (1.0f - w) + value(2, v, t) * w;
        }
        benchmark::DoNotOptimize(plainOut[kCurves - 1]);
    };
    auto masked = [&] {
        maskedTime += kFrame;
        const float t = maskedTime - std::floor(maskedTime);
        for (uint32_t v = 0; v < kCurves; ++v)
        {
            const float tree = 0.5f * value(0, v, t) + 0.5f * value(1, v, t);
            maskedOut[v] = v < kCurves / 2 ? tree + 0.5f * (value(2, v, t) - tree) : tree;
        }
        benchmark::DoNotOptimize(maskedOut[kCurves - 1]);
    };
    // Each runs once first, so that none times a cold first call.
    engine();
    raw();
    masked();
    std::vector<std::vector<double>> times = TimeSidesInTurn(state, 3, [&](int side, std::vector<double>& into) {
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < kFramesPerSample; ++frame)
        {
            if (side == 0)
                engine();
            else if (side == 1)
                raw();
            else
                masked();
        }
        into.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                       kFramesPerSample);
    });
    if (times[0].empty())
        return;
    // Ten seconds of frames, loop wraps included.
    const uint32_t countedFrames = 600;
    const uint64_t before = AllocationCount();
    for (uint32_t f = 0; f < countedFrames; ++f)
        engine();
    const uint64_t allocations = AllocationCount() - before;
    const double engineMedian = BenchMedian(times[0]), plainMedian = BenchMedian(times[1]);
    const double maskedMedian = BenchMedian(times[2]);
    state.counters["runtime us"] = engineMedian * 1e6;
    state.counters["plain us"] = plainMedian * 1e6;
    state.counters["runtime / plain"] = engineMedian / plainMedian;
    state.counters["runtime / plain, masked reads"] = engineMedian / maskedMedian;
    state.counters["allocations_per_call"] = (double)allocations / (double)countedFrames;
}
BENCHMARK(BM_ControllerEvaluation);
} // namespace
