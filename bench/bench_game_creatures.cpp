// 50 idle creatures sorting their pictures by height, each in its own Update
// through the behaviour manager's dispatch, against one behaviour that sets
// the same 50 depths in a plain loop from the transforms, pictures, boxes and
// roles it fetched beforehand, in the same dispatch. Each iteration runs a
// block of frames of each side; switching sides enables one side's behaviours
// and disables the other's, which the first, untimed frame of a block joins to
// the update lists. Counters: "ratio" of the two medians (target <= 1.2) and
// "managed_bytes_per_frame", what a creature frame adds to the managed heap
// after warm-up (target 0).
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
const int kCreatures = 50;
const int kFramesPerBlock = 20;

// The engine as the player brings it up, the game assembly and the fixture
// loaded, and the creatures made and awake.
MonoClass* StartWorld()
{
    return BenchWorldOnce([]() -> MonoClass* {
        StartBenchPlayerEngine();
        InstallGlobalManager<TimeManager>(kClassTimeManager, kTimeManagerSlot);
        MonoClass* fixture = LoadBenchGameFixture("creaturebench", "CreatureBenchFixture.dll", "CreatureBench");
        if (fixture == nullptr || CallBenchInt(BenchFixtureMethod(fixture, "Prepare"), kCreatures) != 1)
            return nullptr;
        return fixture;
    });
}

void NextFrame()
{
    TimeManagerInstance()->Update();
    BehaviourManagerInstance().RunFrameUpdates();
}

// Apart so that a profiler can be told to count one side only.
__attribute__((noinline)) void TimedCreatureFrame() { BehaviourManagerInstance().RunFrameUpdates(); }
__attribute__((noinline)) void TimedPlainFrame() { BehaviourManagerInstance().RunFrameUpdates(); }

void BM_CreatureDepthsOverPlainLoop(benchmark::State& state)
{
    MonoClass* fixture = BenchFixtureOrSkip(
        state, StartWorld(), "the managed runtime, the game assembly or the benchmark's fixture are not available");
    if (fixture == nullptr)
        return;
    MonoMethod* useCreatures = BenchFixtureMethod(fixture, "UseCreatures");
    MonoMethod* depthsSet = BenchFixtureMethod(fixture, "DepthsSet");
    MonoMethod* clearDepths = BenchFixtureMethod(fixture, "ClearDepths");
    // Either side must set every depth by the rule.
    for (int side = 1; side >= 0; --side)
    {
        CallBenchInt(useCreatures, side);
        NextFrame();
        CallBenchInt(clearDepths, 0);
        NextFrame();
        if (CallBenchInt(depthsSet, 0) != 1)
        {
            state.SkipWithError(side == 1 ? "the creatures do not sort their pictures" : "the plain loop sets other depths");
            return;
        }
    }
    auto block = [useCreatures](int creatures, std::vector<double>& times) {
        CallBenchInt(useCreatures, creatures);
        NextFrame();
        for (int frame = 0; frame < kFramesPerBlock; ++frame)
        {
            TimeManagerInstance()->Update();
            times.push_back(creatures != 0 ? SecondsFor(TimedCreatureFrame) : SecondsFor(TimedPlainFrame));
        }
    };
    // Side 0 the creatures, side 1 the plain loop.
    std::vector<std::vector<double>> times = TimeSidesInTurn(
        state, 2, [&](int side, std::vector<double>& sideTimes) { block(side == 0 ? 1 : 0, sideTimes); });
    const double creatureMedian = BenchMedian(times[0]), plainMedian = BenchMedian(times[1]);
    state.counters["creatures_us"] = creatureMedian * 1e6;
    state.counters["plain_us"] = plainMedian * 1e6;
    state.counters["ratio"] = plainMedian > 0 ? creatureMedian / plainMedian : 0;

    CallBenchInt(useCreatures, 1);
    for (int frame = 0; frame < 10; ++frame)
        NextFrame();
    const int kCounted = 1000;
    CallBenchInt(BenchFixtureMethod(fixture, "MarkHeap"), 0);
    for (int frame = 0; frame < kCounted; ++frame)
        NextFrame();
    state.counters["managed_bytes_per_frame"] = CallBenchInt(BenchFixtureMethod(fixture, "BytesSinceMark"), kCounted);
    state.SetLabel("target ratio <= 1.2, 0 bytes a frame");
}
BENCHMARK(BM_CreatureDepthsOverPlainLoop)->Unit(benchmark::kMicrosecond)->Iterations(200);
} // namespace
