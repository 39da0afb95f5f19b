// One GUI frame (the layout pass and the repaint) of a behaviour laying out
// 100 GUILayout.Button calls in ten horizontal groups inside a vertical one,
// against the same behaviour (automatic layout still on) calling GUI.Button at
// the rectangles the layout produced, both dispatched by the real GUI
// dispatcher. Turns alternate; "layout / direct" is the ratio of medians
// (target <= 2) and "managed bytes per frame" what a laid-out frame adds to the
// managed heap (the layout event makes one item a control and group).
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchLoops.h"
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchScene.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/gui/IMGUI/GUIDispatcher.h"
#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/text/Font.h"
#include "runtime/text/TextRegistrations.h"
#include "testing/GridFont.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace
{
MonoClass* StartWorld()
{
    return BenchWorldOnce([]() -> MonoClass* {
        StartBenchPlayerEngine();
        InstallGlobalManager<InputManager>(kClassInputManager, kInputManagerSlot);
        InstallGlobalManager<TimeManager>(kClassTimeManager, kTimeManagerSlot);
        InstallGlobalManager<DelayedCallManager>(kClassDelayedCallManager, kDelayedCallManagerSlot);
        SetCurrentGfxDevice(QORTA_NEW(GfxDeviceNull, kMemGfxDevice)());
        // The captions measure and lay out in the built-in font, here a static grid font.
        static Font* font = nullptr;
        font = static_cast<Font*>(Object::CreateByClassID(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
        font->ResetToDefaults();
        FillGridFont(font);
        Registered<TextSlots>().GetBuiltinFont = []() -> Object* { return font; };
        GUIDispatcher::Create();
        MonoClass* fixture = LoadBenchGameFixture("guilayoutbench", "GuiLayoutBenchFixture.dll", "GuiLayoutBench");
        if (fixture == nullptr || CallBenchInt(BenchFixtureMethod(fixture, "Prepare"), 0) != 1)
            return nullptr;
        return fixture;
    });
}

void GuiFrame() { GUIDispatcher::SendRepaint(*GUIDispatcherInstance()); }

void BM_GUILayoutOverButtonsAtItsRects(benchmark::State& state)
{
    MonoClass* fixture = BenchFixtureOrSkip(
        state, StartWorld(), "the managed runtime, the engine assembly or the benchmark's fixture are not available");
    if (fixture == nullptr)
        return;
    MonoMethod* select = BenchFixtureMethod(fixture, "Select");
    MonoMethod* drawn = BenchFixtureMethod(fixture, "Drawn");
    MonoMethod* heap = BenchFixtureMethod(fixture, "HeapBytes");
    MonoMethod* collections = BenchFixtureMethod(fixture, "Collections");
    for (int side : {0, 1})
    {
        CallBenchInt(select, side);
        const int before = CallBenchInt(drawn, 0);
        BenchWarmUp(GuiFrame, 10);
        if (CallBenchInt(drawn, 0) - before < 10)
        {
            state.SkipWithError(side == 0 ? "the laid-out GUI method did not run" : "the direct GUI method did not run");
            return;
        }
        if (side == 0 && CallBenchInt(BenchFixtureMethod(fixture, "Kept"), 0) != 1)
        {
            state.SkipWithError("the layout gave no rectangles");
            return;
        }
    }
    CallBenchInt(select, 0);
    const int frames = 200;
    const int heapBefore = CallBenchInt(heap, 0), collectionsBefore = CallBenchInt(collections, 0);
    for (int i = 0; i < frames; ++i)
        GuiFrame();
    const int heapAfter = CallBenchInt(heap, 0), collectionsAfter = CallBenchInt(collections, 0);
    auto timed = []() {
        const auto start = std::chrono::steady_clock::now();
        GuiFrame();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<std::vector<double>> times = TimeSidesInTurn(state, 2, [&](int side, std::vector<double>& sideTimes) {
        CallBenchInt(select, side);
        GuiFrame();
        sideTimes.push_back(timed());
    });
    const double layout = BenchMedian(times[0]), direct = BenchMedian(times[1]);
    state.counters["layout us"] = layout * 1e6;
    state.counters["direct us"] = direct * 1e6;
    state.counters["layout / direct"] = direct > 0 ? layout / direct : 0;
    // Collections in between make the heap difference a lower bound.
    state.counters["managed bytes per frame"] = double(heapAfter - heapBefore) / frames;
    state.counters["collections"] = double(collectionsAfter - collectionsBefore);
    state.SetLabel("target layout / direct <= 2");
}
BENCHMARK(BM_GUILayoutOverButtonsAtItsRects)->Unit(benchmark::kMicrosecond)->Iterations(201);
} // namespace
