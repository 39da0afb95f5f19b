// One GUI frame (a mouse down beside the controls, then a repaint, each with
// its layout pass) of a behaviour whose GUI method draws a window of 50
// GUI.Button and 50 GUI.Label calls, against a behaviour making the same
// native calls directly (the button and label cores, same rectangles, styles
// and contents), both dispatched by the real GUI dispatcher. Turns alternate;
// "window / direct" is the ratio of medians (target <= 1.3) and
// "managed bytes per frame" what a window frame adds to the managed heap after
// warm-up (target 0), beside the collections the runtime counted meanwhile.
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchLoops.h"
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchScene.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/gui/GuiEventRecord.h"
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
const int kControls = 50;

MonoClass* StartWorld()
{
    return BenchWorldOnce([]() -> MonoClass* {
        StartBenchPlayerEngine();
        InstallGlobalManager<InputManager>(kClassInputManager, kInputManagerSlot);
        InstallGlobalManager<TimeManager>(kClassTimeManager, kTimeManagerSlot);
        InstallGlobalManager<DelayedCallManager>(kClassDelayedCallManager, kDelayedCallManagerSlot);
        SetCurrentGfxDevice(QORTA_NEW(GfxDeviceNull, kMemGfxDevice)());
        // The skin has no font: the captions lay out in the built-in one, here a static grid font.
        static Font* font = nullptr;
        font = static_cast<Font*>(Object::CreateByClassID(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
        font->ResetToDefaults();
        FillGridFont(font);
        Registered<TextSlots>().GetBuiltinFont = []() -> Object* { return font; };
        GUIDispatcher::Create();
        MonoClass* fixture = LoadBenchGameFixture("guiwindowbench", "GuiWindowBenchFixture.dll", "GuiWindowBench");
        if (fixture == nullptr || CallBenchInt(BenchFixtureMethod(fixture, "Prepare"), 0) != 1)
            return nullptr;
        return fixture;
    });
}

void GuiFrame()
{
    GUIDispatcher& dispatcher = *GUIDispatcherInstance();
    // Inside the window, clear of its buttons and labels.
    GuiEventRecord press;
    press.type = kGuiEventMouseDown;
    press.mousePosition = Vector2f(395.0f, 1090.0f);
    press.clickCount = 1;
    GUIDispatcher::DispatchEvent(dispatcher, press, true);
    GUIDispatcher::SendRepaint(dispatcher);
}

void BM_GUIWindowOverDirectCalls(benchmark::State& state)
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
        // The layout pass and the repaint each draw the controls (the press too, for the direct side).
        if (CallBenchInt(drawn, 0) - before < 20)
        {
            state.SkipWithError(side == 0 ? "the window's function did not run" : "the direct GUI method did not run");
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
    const double window = BenchMedian(times[0]), direct = BenchMedian(times[1]);
    state.counters["window us"] = window * 1e6;
    state.counters["direct us"] = direct * 1e6;
    state.counters["window / direct"] = direct > 0 ? window / direct : 0;
    state.counters["managed bytes per frame"] = double(heapAfter - heapBefore) / frames;
    state.counters["collections"] = double(collectionsAfter - collectionsBefore);
    state.SetLabel("target window / direct <= 1.3, 0 managed bytes a frame");
}
BENCHMARK(BM_GUIWindowOverDirectCalls)->Unit(benchmark::kMicrosecond)->Iterations(201);
} // namespace
