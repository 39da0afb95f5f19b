// One frame of `EvaluateController` for a 2-layer controller (layer 0 a 1D
// tree of 3 clips held between two of them, layer 1 one clip by override at
// 0.5 on half the values; 60 streamed curves per clip, forward play) against
// a plain loop evaluating the same cubic keys of the same 180 curves and
// blending them with the same weights into one array, timed in turn.
// Reports the ratio of the medians (to hold: at most 1.5) and the heap
// allocations per frame after warm-up (to hold: 0).
#include "bench/support/RuntimeAgainstPlain.h"
#include "runtime/animation/tavrine/ControllerEvaluation.h"
#include "testing/TavrineControllerFixture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace tavrine;

namespace
{
constexpr uint32_t kCurves = 60;
constexpr float kFrame = 1.0f / 60.0f;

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
    std::vector<float> plainOut(kCurves);
    float plainTime = 0.0f;
    auto engine = [&] {
        animator.Frame(kFrame);
        benchmark::DoNotOptimize(animator.values->m_FloatValues[kCurves - 1]);
    };
    auto raw = [&] {
        plainTime += kFrame;
        const float t = plainTime - std::floor(plainTime);
        auto value = [&](uint32_t clip, uint32_t curve) {
            const PlainKey& key = keys[clip * kCurves + curve];
            const float u = t - key.time;
            return ((key.k[0] * u + key.k[1]) * u + key.k[2]) * u + key.k[3];
        };
        for (uint32_t v = 0; v < kCurves; ++v)
        {
            const float tree = 0.5f * value(0, v) + 0.5f * value(1, v);
            plainOut[v] = v < kCurves / 2 ? tree + 0.5f * (value(2, v) - tree) : tree;
        }
        benchmark::DoNotOptimize(plainOut[kCurves - 1]);
    };
    ReportInTurn(state, engine, raw);
}
BENCHMARK(BM_ControllerEvaluation);
} // namespace
