// Sampling 64-key curves: coherent times advancing one frame per call (the
// way clips are sampled, mostly cache hits and short look-aheads) against
// random times (binary searches and cache rebuilds).
#include "runtime/core/curves/AnimationCurve.h"
#include "runtime/core/curves/AnimationCurveQuaternion.h"
#include "runtime/core/curves/AnimationCurveVector3.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
const int kKeyCount = 64;
const float kDuration = 4.0f;
const float kFrame = 1.0f / 60.0f;

float KeyTime(int i) { return kDuration * (float)i / (float)(kKeyCount - 1); }

template<class Curve, class Value>
void FillCurve(Curve& curve, Value (*valueAt)(int))
{
    for (int i = 0; i < kKeyCount; ++i)
        curve.AddKey(typename Curve::Key(KeyTime(i), valueAt(i), valueAt(i + 1), valueAt(i + 2)));
}

float FloatAt(int i) { return std::sin((float)i * 0.7f); }
Vector3f VectorAt(int i) { return {FloatAt(i), FloatAt(i + 3), FloatAt(i + 7)}; }
Quaternionf QuaternionAt(int i) { return {FloatAt(i), FloatAt(i + 3), FloatAt(i + 7), FloatAt(i + 11)}; }

// Frame times over the key range (coherent), or the same count scattered
// uniformly over it and a little beyond (random).
std::vector<float> SampleTimes(bool coherent)
{
    std::vector<float> times;
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> anywhere(-0.5f, kDuration + 0.5f);
    for (float t = 0.0f; t < kDuration; t += kFrame)
        times.push_back(coherent ? t : anywhere(random));
    return times;
}

// Calls sample(time) over the coherent (argument 1) or random (0) times.
template<class Sample>
void RunSampling(benchmark::State& state, Sample sample)
{
    const std::vector<float> times = SampleTimes(state.range(0) != 0);
    size_t i = 0;
    for (auto _ : state)
    {
        sample(times[i]);
        i = i + 1 == times.size() ? 0 : i + 1;
    }
    state.SetLabel(state.range(0) ? "coherent" : "random");
}

void BM_FloatEvaluate(benchmark::State& state)
{
    AnimationCurve curve;
    FillCurve(curve, FloatAt);
    curve.SetPostInfinity(kCurveWrapRepeat);
    RunSampling(state, [&](float t) { benchmark::DoNotOptimize(curve.Evaluate(t)); });
}
BENCHMARK(BM_FloatEvaluate)->Arg(1)->Arg(0);

// Samples a curve whose evaluation writes an out value.
template<class Curve, class Value, class Evaluate>
void SampleIntoValue(benchmark::State& state, Value (*valueAt)(int), Evaluate evaluate)
{
    Curve curve;
    FillCurve(curve, valueAt);
    Value value;
    RunSampling(state, [&](float t) {
        evaluate(curve, t, value);
        benchmark::DoNotOptimize(value);
    });
}

template<class Curve, class Value>
void BM_ClampedSampling(benchmark::State& state, Value (*valueAt)(int))
{
    SampleIntoValue<Curve>(state, valueAt, [](Curve& curve, float t, Value& value) { curve.EvaluateClamped(t, value); });
}

void BM_FloatClamped(benchmark::State& state) { BM_ClampedSampling<AnimationCurve, float>(state, FloatAt); }
void BM_Vector3Clamped(benchmark::State& state) { BM_ClampedSampling<AnimationCurveVector3, Vector3f>(state, VectorAt); }
void BM_QuaternionClamped(benchmark::State& state) { BM_ClampedSampling<AnimationCurveQuaternion, Quaternionf>(state, QuaternionAt); }
BENCHMARK(BM_FloatClamped)->Arg(1)->Arg(0);
BENCHMARK(BM_Vector3Clamped)->Arg(1)->Arg(0);
BENCHMARK(BM_QuaternionClamped)->Arg(1)->Arg(0);

// The ping-pong path: wrapped Hermite evaluation with no cache to hit.
void BM_FloatUncached(benchmark::State& state)
{
    SampleIntoValue<AnimationCurve>(state, FloatAt, [](AnimationCurve& curve, float t, float& value) { curve.EvaluateUncached(t, value); });
}
BENCHMARK(BM_FloatUncached)->Arg(1)->Arg(0);
}
