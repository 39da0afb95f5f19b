// UI layout: a column of 20 rows of 10 children rebuilt through the canvases'
// layout stage after one child's preferred width changes, against a plain C#
// loop doing the same component gathering into reused lists, the same size
// sums and one edge placement per child and axis. Each sample is one rebuild,
// in blocks of one side. Counters: "ratio" of the two medians (target <= 1.5)
// and "managed_bytes_per_rebuild" of the layout side after warm-up (target 0).
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/MonoManager.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
const int kRebuildsPerBlock = 10;

MonoClass* StartFixture()
{
    static MonoClass* fixture = nullptr;
    static const bool ready = [] {
        StartBenchPlayerEngine();
        CreateScreenManager<ScreenManager>().SetScreenSize(1024.0f, 768.0f);
        if (!StartBenchScriptingRuntimeOver(BenchDataFolderBeside("uilayoutbench")))
            return false;
        auto* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
        manager->SetAssemblyNames({"QortaEngine.dll", "", "QortaEngine.UI.dll", "UiLayoutBenchFixture.dll"});
        manager->ReloadAssembly();
        fixture = manager->FindClass("UiLayoutBenchFixture.dll", "UiLayoutBench", "Fixture");
        return fixture != nullptr && CallBenchInt(BenchFixtureMethod(fixture, "Prepare"), 0) == 1;
    }();
    return ready ? fixture : nullptr;
}

void BM_ColumnOfRowsAgainstPlainLoop(benchmark::State& state)
{
    MonoClass* fixture = BenchFixtureOrSkip(state, StartFixture(), "the managed runtime or the benchmark's assemblies are not available, or the column was not laid out");
    if (fixture == nullptr)
        return;
    MonoMethod* layoutSide = BenchFixtureMethod(fixture, "EngineRebuild");
    MonoMethod* plainSide = BenchFixtureMethod(fixture, "PlainRebuild");
    for (int warm = 0; warm < 5; ++warm)
    {
        CallBenchInt(layoutSide, 0);
        CallBenchInt(plainSide, 0);
    }
    std::vector<std::vector<double>> times = TimeSidesInTurn(state, 2, [&](int side, std::vector<double>& sideTimes) {
        MonoMethod* method = side == 0 ? layoutSide : plainSide;
        for (int n = 0; n < kRebuildsPerBlock; ++n)
            sideTimes.push_back(SecondsFor([method] { CallBenchInt(method, 0); }));
    });
    const double layoutMedian = BenchMedian(times[0]), plainMedian = BenchMedian(times[1]);
    state.counters["layout_us"] = layoutMedian * 1e6;
    state.counters["plain_us"] = plainMedian * 1e6;
    state.counters["ratio"] = plainMedian > 0 ? layoutMedian / plainMedian : 0;

    const int kCounted = 50;
    CallBenchInt(BenchFixtureMethod(fixture, "MarkHeap"), 0);
    for (int n = 0; n < kCounted; ++n)
        CallBenchInt(layoutSide, 0);
    state.counters["managed_bytes_per_rebuild"] = CallBenchInt(BenchFixtureMethod(fixture, "BytesSinceMark"), kCounted);
    state.SetLabel("target ratio <= 1.5, 0 bytes a rebuild");
}

BENCHMARK(BM_ColumnOfRowsAgainstPlainLoop)->Unit(benchmark::kMicrosecond)->Iterations(20);
} // namespace
