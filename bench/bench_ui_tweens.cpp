// 10,000 local-position tweens (linear, the default curve) advanced one frame
// through the behaviour manager's Update dispatch, against one behaviour
// whose Update lerps the same 10,000 transforms in a plain loop, in the same
// dispatch. Each iteration runs a block of frames of each side; switching
// sides enables 10,000 behaviours and disables the others, which the first,
// untimed frame of a block joins to the update lists. The clock advances
// between frames, outside the timing. Counters: "ratio" of the two medians
// (target <= 2.5) and "managed_bytes_per_frame", what a tween frame adds to
// the managed heap after warm-up (target 0).
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchScene.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/scene/gameobject/BaseBehaviourManager.h"
#include "runtime/scene/time/TimeManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const int kTweens = 10000;
const int kFramesPerBlock = 5;

// The engine as the player brings it up, the game assembly and the fixture
// loaded, and the tweened objects made and started.
MonoClass* StartWorld()
{
    return BenchWorldOnce([]() -> MonoClass* {
        StartBenchPlayerEngine();
        InstallGlobalManager<TimeManager>(kClassTimeManager, kTimeManagerSlot);
        MonoClass* fixture = LoadBenchGameFixture("uitweenbench", "UiTweenBenchFixture.dll", "UiTweenBench");
        if (fixture == nullptr || CallBenchInt(BenchFixtureMethod(fixture, "Prepare"), kTweens) != 1)
            return nullptr;
        return fixture;
    });
}

// One frame's clock step, then the Update dispatch.
void NextFrame()
{
    TimeManagerInstance()->Update();
    BehaviourManagerInstance().RunFrameUpdates();
}

// The timed frames of either side, apart so that a profiler can be told to
// count one side only (callgrind --toggle-collect=TimedTweenFrame).
__attribute__((noinline)) void TimedTweenFrame() { BehaviourManagerInstance().RunFrameUpdates(); }
__attribute__((noinline)) void TimedPlainFrame() { BehaviourManagerInstance().RunFrameUpdates(); }

void BM_TweenFrameOverPlainLerpLoop(benchmark::State& state)
{
    MonoClass* fixture = BenchFixtureOrSkip(
        state, StartWorld(), "the managed runtime, the game assembly or the benchmark's fixture are not available");
    if (fixture == nullptr)
        return;
    MonoMethod* useTweens = BenchFixtureMethod(fixture, "UseTweens");
    // Start calls and the first advance of every tween.
    CallBenchInt(useTweens, 1);
    for (int frame = 0; frame < 3; ++frame)
        NextFrame();
    if (CallBenchInt(BenchFixtureMethod(fixture, "Moving"), 0) != 1)
    {
        state.SkipWithError("the tweens do not move their transforms");
        return;
    }
    auto block = [useTweens](int tweens, std::vector<double>& times) {
        CallBenchInt(useTweens, tweens);
        NextFrame();
        for (int frame = 0; frame < kFramesPerBlock; ++frame)
        {
            TimeManagerInstance()->Update();
            times.push_back(tweens != 0 ? SecondsFor(TimedTweenFrame) : SecondsFor(TimedPlainFrame));
        }
    };
    // Side 0 the tweens, side 1 the plain loop.
    std::vector<std::vector<double>> times = TimeSidesInTurn(
        state, 2, [&](int side, std::vector<double>& sideTimes) { block(side == 0 ? 1 : 0, sideTimes); });
    const double tweenMedian = BenchMedian(times[0]), plainMedian = BenchMedian(times[1]);
    state.counters["tweens_us"] = tweenMedian * 1e6;
    state.counters["plain_us"] = plainMedian * 1e6;
    state.counters["ratio"] = plainMedian > 0 ? tweenMedian / plainMedian : 0;

    CallBenchInt(useTweens, 1);
    for (int frame = 0; frame < 10; ++frame)
        NextFrame();
    const int kCounted = 100;
    CallBenchInt(BenchFixtureMethod(fixture, "MarkHeap"), 0);
    for (int frame = 0; frame < kCounted; ++frame)
        NextFrame();
    state.counters["managed_bytes_per_frame"] = CallBenchInt(BenchFixtureMethod(fixture, "BytesSinceMark"), kCounted);
    state.SetLabel("target ratio <= 2.5, 0 bytes a frame");
}
BENCHMARK(BM_TweenFrameOverPlainLerpLoop)->Unit(benchmark::kMicrosecond)->Iterations(40);
} // namespace
