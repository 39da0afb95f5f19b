// The canvas graphic raycaster: one pointer over an overlay canvas of 200
// graphics in a grid of overlapping cells, through the raycaster's cast and
// its depth sort, against the same 200 rectangle tests and a depth sort of
// their hits into a reused list, called from C#. The pointer moves between
// samples; both sides visit the same points. Each sample is one cast, in
// blocks of casts of one side. Counters: "ratio" of the two medians (target
// <= 1.4) and "managed_bytes_per_frame" of the raycaster side after warm-up
// (target 0).
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/gui/canvas/Canvas.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scripting/MonoManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const int kGraphics = 200;
const int kCastsPerBlock = 20;

MonoClass* StartFixture()
{
    static MonoClass* fixture = nullptr;
    static const bool ready = [] {
        StartBenchPlayerEngine();
        CreateScreenManager<ScreenManager>().SetScreenSize(320.0f, 480.0f);
        if (!StartBenchScriptingRuntimeOver(BenchDataFolderBeside("uiraycastbench")))
            return false;
        auto* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
        manager->SetAssemblyNames({"QortaEngine.dll", "", "QortaEngine.UI.dll", "UiRaycastBenchFixture.dll"});
        manager->ReloadAssembly();
        fixture = manager->FindClass("UiRaycastBenchFixture.dll", "UiRaycastBench", "Fixture");
        if (fixture == nullptr)
            return false;
        const int canvasID = CallBenchInt(BenchFixtureMethod(fixture, "Prepare"), kGraphics);
        // The fixture sent the graphics' geometry; one batch of the canvas
        // gives every graphic its depth.
        UI::Canvas* canvas = PPtr<UI::Canvas>(canvasID).Resolve();
        if (canvas == nullptr)
            return false;
        canvas->PrepareForRender();
        return CallBenchInt(BenchFixtureMethod(fixture, "Drawn"), 0) == kGraphics;
    }();
    return ready ? fixture : nullptr;
}

void BM_CanvasRaycastOverRectTests(benchmark::State& state)
{
    MonoClass* fixture = BenchFixtureOrSkip(state, StartFixture(), "the managed runtime, the benchmark's assemblies or the canvas's batch are not available");
    if (fixture == nullptr)
        return;
    MonoMethod* raycaster = BenchFixtureMethod(fixture, "RaycasterFrame");
    MonoMethod* direct = BenchFixtureMethod(fixture, "DirectFrame");
    MonoMethod* rewind = BenchFixtureMethod(fixture, "Rewind");
    int hits = 0, directHits = 0;
    CallBenchInt(rewind, 0);
    for (int cast = 0; cast < 50; ++cast)
        hits += CallBenchInt(raycaster, 0);
    CallBenchInt(rewind, 0);
    for (int cast = 0; cast < 50; ++cast)
        directHits += CallBenchInt(direct, 0);
    if (hits == 0 || hits != directHits)
    {
        state.SkipWithError("the raycaster does not find what the rectangle tests do");
        return;
    }
    int step = 0;
    std::vector<std::vector<double>> times = TimeSidesInTurn(state, 2, [&](int side, std::vector<double>& sideTimes) {
        MonoMethod* method = side == 0 ? raycaster : direct;
        CallBenchInt(rewind, step);
        for (int cast = 0; cast < kCastsPerBlock; ++cast)
            sideTimes.push_back(SecondsFor([method] { CallBenchInt(method, 0); }));
        if (side == 1)
            step += kCastsPerBlock;
    });
    const double raycasterMedian = BenchMedian(times[0]), directMedian = BenchMedian(times[1]);
    state.counters["raycaster_us"] = raycasterMedian * 1e6;
    state.counters["direct_us"] = directMedian * 1e6;
    state.counters["ratio"] = directMedian > 0 ? raycasterMedian / directMedian : 0;

    const int kCounted = 200;
    CallBenchInt(BenchFixtureMethod(fixture, "MarkHeap"), 0);
    for (int cast = 0; cast < kCounted; ++cast)
        CallBenchInt(raycaster, 0);
    state.counters["managed_bytes_per_frame"] = CallBenchInt(BenchFixtureMethod(fixture, "BytesSinceMark"), kCounted);
    state.SetLabel("target ratio <= 1.4, 0 bytes a frame");
}
BENCHMARK(BM_CanvasRaycastOverRectTests)->Unit(benchmark::kMicrosecond)->Iterations(40);
} // namespace
