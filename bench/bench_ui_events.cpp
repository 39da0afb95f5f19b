// The UI system's events and rebuilds. A touch-module frame: 5 fingers moving
// over 200 objects that a grid raycaster reports (two hits a finger), whose
// components handle enter, exit and drags, against the same raycaster calls,
// the comparator sort and the handlers found by GetComponents into reused
// lists and called directly (target <= 1.5). The fingers move between frames,
// outside the timing. The canvas rebuild registry: 200 elements over depths 0 to 4,
// each queued for layout and graphics and rebuilt through the registry's
// will-render run (purge, depth sort, five stages; the queueing before it is
// not timed), against the same elements' rebuilds called directly in depth
// order from C#. Each sample is one frame, in blocks of frames of one side. Counters: "ratio" of the two medians
// (target <= 1.3) and "managed_bytes_per_frame" of the registry side after
// warm-up (target 0).
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchmarkProcess.h"
#include "platform/ios/DeviceTouch.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/TouchInput.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/MonoManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const int kElements = 200;
const int kFramesPerBlock = 20;
const int kFingers = 5;

struct UiEventsWorld
{
    MonoClass* rebuilds = nullptr;
    MonoClass* touches = nullptr;
};

// The engine's scene classes, the runtime over the benchmark's Data folder
// with the engine, UI and fixture assemblies, and the elements and targets made.
const UiEventsWorld* StartWorld()
{
    static UiEventsWorld world;
    static const bool ready = [] {
        StartBenchPlayerEngine();
        // Each slot of the touch table its own finger id, as the player's start gives them.
        ResetTouchTable();
        // Touches land in screen pixels: one pixel a view point.
        CreateScreenManager<ScreenManager>().SetScreenSize(320.0f, 480.0f);
        if (!StartBenchScriptingRuntimeOver(BenchDataFolderBeside("uieventsbench")))
            return false;
        auto* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
        manager->SetAssemblyNames({"QortaEngine.dll", "", "QortaEngine.UI.dll", "UiEventsBenchFixture.dll"});
        manager->ReloadAssembly();
        world.rebuilds = manager->FindClass("UiEventsBenchFixture.dll", "UiEventsBench", "Fixture");
        world.touches = manager->FindClass("UiEventsBenchFixture.dll", "UiEventsBench", "TouchFixture");
        return world.rebuilds != nullptr && world.touches != nullptr &&
               CallBenchInt(BenchFixtureMethod(world.rebuilds, "Prepare"), kElements) == 1 &&
               CallBenchInt(BenchFixtureMethod(world.touches, "Prepare"), kElements) == 1;
    }();
    return ready ? &world : nullptr;
}

DeviceView gView{0, 0, 320, 480};
std::vector<DeviceTouch*> gFingers;
int gStep = 0;

// The fingers down on the first call, then each one a few pixels on, and
// the touch table's frame.
void MoveFingers()
{
    Registered<TouchInputSlots>().MainView = [] { return &gView; };
    const bool began = gFingers.empty();
    for (int i = 0; began && i < kFingers; ++i)
        gFingers.push_back(new DeviceTouch(&gView));
    ++gStep;
    for (int i = 0; i < kFingers; ++i)
    {
        const float x = float((gStep * 3 + i * 61) % 320), y = float((gStep * 2 + i * 97) % 480);
        gFingers[i]->Update(began ? kDeviceTouchBegan : kDeviceTouchMoved, x, y, 1.0 + gStep * 0.016);
    }
    DeviceTouchEvent event{gFingers};
    if (began)
        InputTouchesBegan(gFingers, event);
    else
        InputTouchesMoved(gFingers, event);
    AdvanceTouchFrame();
}

void BM_TouchModuleFrameOverDirectCalls(benchmark::State& state)
{
    const UiEventsWorld* world = StartWorld();
    MonoClass* fixture = BenchFixtureOrSkip(state, world != nullptr ? world->touches : nullptr,
                                            "the managed runtime or the benchmark's assemblies are not available");
    if (fixture == nullptr)
        return;
    MonoMethod* module = BenchFixtureMethod(fixture, "ModuleFrame");
    MonoMethod* direct = BenchFixtureMethod(fixture, "DirectFrame");
    for (int frame = 0; frame < 20; ++frame)
    {
        MoveFingers();
        CallBenchInt(module, 0);
        CallBenchInt(direct, 0);
    }
    MoveFingers();
    const int before = CallBenchInt(module, 0);
    MoveFingers();
    if (CallBenchInt(module, 0) <= before)
    {
        state.SkipWithError("the module's frame delivers no events");
        return;
    }
    std::vector<std::vector<double>> times = TimeSidesInTurn(state, 2, [&](int side, std::vector<double>& sideTimes) {
        MonoMethod* method = side == 0 ? module : direct;
        for (int frame = 0; frame < kFramesPerBlock; ++frame)
        {
            MoveFingers();
            sideTimes.push_back(SecondsFor([method] { CallBenchInt(method, 0); }));
        }
    });
    const double moduleMedian = BenchMedian(times[0]), directMedian = BenchMedian(times[1]);
    state.counters["module_us"] = moduleMedian * 1e6;
    state.counters["direct_us"] = directMedian * 1e6;
    state.counters["ratio"] = directMedian > 0 ? moduleMedian / directMedian : 0;

    const int kCounted = 200;
    MonoClass* rebuilds = world->rebuilds;
    CallBenchInt(BenchFixtureMethod(rebuilds, "MarkHeap"), 0);
    for (int frame = 0; frame < kCounted; ++frame)
    {
        MoveFingers();
        CallBenchInt(module, 0);
    }
    state.counters["managed_bytes_per_frame"] = CallBenchInt(BenchFixtureMethod(rebuilds, "BytesSinceMark"), kCounted);
    // What the written-out side leaves, for comparison (the same raycasts, sort and lookups).
    CallBenchInt(BenchFixtureMethod(rebuilds, "MarkHeap"), 0);
    for (int frame = 0; frame < kCounted; ++frame)
    {
        MoveFingers();
        CallBenchInt(direct, 0);
    }
    state.counters["direct_bytes_per_frame"] = CallBenchInt(BenchFixtureMethod(rebuilds, "BytesSinceMark"), kCounted);
    state.SetLabel("target ratio <= 1.5, 0 bytes a frame");
}
BENCHMARK(BM_TouchModuleFrameOverDirectCalls)->Unit(benchmark::kMicrosecond)->Iterations(40);

void BM_RebuildRegistryOverDirectRebuilds(benchmark::State& state)
{
    const UiEventsWorld* world = StartWorld();
    MonoClass* fixture = BenchFixtureOrSkip(state, world != nullptr ? world->rebuilds : nullptr,
                                            "the managed runtime or the benchmark's assemblies are not available");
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
    // The registry's run alone is timed: the elements are queued before it,
    // outside the timing, as their changes during the frame queue them.
    MonoMethod* queue = BenchFixtureMethod(fixture, "QueueAll");
    MonoMethod* run = BenchFixtureMethod(fixture, "RunRegistry");
    std::vector<std::vector<double>> times = TimeSidesInTurn(state, 2, [&](int side, std::vector<double>& sideTimes) {
        for (int frame = 0; frame < kFramesPerBlock; ++frame)
        {
            if (side == 0)
            {
                CallBenchInt(queue, 0);
                sideTimes.push_back(SecondsFor([run] { CallBenchInt(run, 0); }));
            }
            else
                sideTimes.push_back(SecondsFor([direct] { CallBenchInt(direct, 1); }));
        }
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
