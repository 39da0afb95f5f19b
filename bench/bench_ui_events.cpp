// The UI system's canvas rebuild registry: 200 elements over depths 0 to 4,
// each queued for layout and graphics and rebuilt through the registry's
// will-render run (purge, depth sort, five stages), against the same
// elements' rebuilds called directly in depth order from C#. Each sample is
// a block of frames of one side. Counters: "ratio" of the two medians
// (target <= 1.3) and "managed_bytes_per_frame" of the registry side after
// warm-up (target 0).
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/MonoManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const int kElements = 200;
const int kFramesPerBlock = 20;

// The engine's scene classes, the runtime over the benchmark's Data folder
// with the engine, UI and fixture assemblies, and the elements made.
MonoClass* StartWorld()
{
    return BenchWorldOnce([]() -> MonoClass* {
        StartBenchPlayerEngine();
        if (!StartBenchScriptingRuntimeOver(BenchDataFolderBeside("uieventsbench")))
            return nullptr;
        auto* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
        manager->SetAssemblyNames({"QortaEngine.dll", "", "QortaEngine.UI.dll", "UiEventsBenchFixture.dll"});
        manager->ReloadAssembly();
        MonoClass* fixture = manager->FindClass("UiEventsBenchFixture.dll", "UiEventsBench", "Fixture");
        if (fixture == nullptr || CallBenchInt(BenchFixtureMethod(fixture, "Prepare"), kElements) != 1)
            return nullptr;
        return fixture;
    });
}

void BM_RebuildRegistryOverDirectRebuilds(benchmark::State& state)
{
    MonoClass* fixture = BenchFixtureOrSkip(state, StartWorld(), "the managed runtime or the benchmark's assemblies are not available");
    if (fixture == nullptr)
        return;
    MonoMethod* registry = BenchFixtureMethod(fixture, "RegistryFrames");
    MonoMethod* direct = BenchFixtureMethod(fixture, "DirectFrames");
    CallBenchInt(registry, 5);
    CallBenchInt(direct, 5);
    const int before = CallBenchInt(BenchFixtureMethod(fixture, "Work"), 0);
    CallBenchInt(registry, 1);
    const int registryWork = CallBenchInt(BenchFixtureMethod(fixture, "Work"), 0) - before;
    CallBenchInt(direct, 1);
    const int directWork = CallBenchInt(BenchFixtureMethod(fixture, "Work"), 0) - before - registryWork;
    if (registryWork != directWork || registryWork == 0)
    {
        state.SkipWithError("the registry does not rebuild what the direct calls do");
        return;
    }
    std::vector<std::vector<double>> times = TimeSidesInTurn(state, 2, [&](int side, std::vector<double>& sideTimes) {
        MonoMethod* method = side == 0 ? registry : direct;
        sideTimes.push_back(SecondsFor([method] { CallBenchInt(method, kFramesPerBlock); }) / kFramesPerBlock);
    });
    const double registryMedian = BenchMedian(times[0]), directMedian = BenchMedian(times[1]);
    state.counters["registry_us"] = registryMedian * 1e6;
    state.counters["direct_us"] = directMedian * 1e6;
    state.counters["ratio"] = directMedian > 0 ? registryMedian / directMedian : 0;

    const int kCounted = 200;
    CallBenchInt(BenchFixtureMethod(fixture, "MarkHeap"), 0);
    CallBenchInt(registry, kCounted);
    state.counters["managed_bytes_per_frame"] = CallBenchInt(BenchFixtureMethod(fixture, "BytesSinceMark"), kCounted);
    state.SetLabel("target ratio <= 1.3, 0 bytes a frame");
}
BENCHMARK(BM_RebuildRegistryOverDirectRebuilds)->Unit(benchmark::kMicrosecond)->Iterations(40);
} // namespace
