// One GUI frame (a mouse down beside the controls, then a repaint, each with
// its layout pass) of a behaviour whose GUI method draws a window of 50
// GUI.ButtonContentDefaultStyle and 50 GUI.LabelContentDefaultStyle calls,
// against a behaviour making the same native calls directly (the button and
// label cores, same rectangles, styles and contents), both dispatched by the
// real GUI dispatcher. Turns alternate;
// "window / direct" is the ratio of medians (target <= 1.3) and
// "managed bytes per frame" what a window frame adds to the managed heap after
// warm-up (target 0), beside the collections the runtime counted meanwhile.
#include "bench/support/BenchGuiSides.h"
#include "runtime/gui/GuiEventRecord.h"
#include "runtime/gui/IMGUI/GUIDispatcher.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const int kControls = 50;

MonoClass* StartWorld()
{
    return BenchWorldOnce([]() -> MonoClass* { return StartBenchGuiWorld("guiwindowbench", "GuiWindowBenchFixture.dll", "GuiWindowBench"); });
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
    // The layout pass and the repaint each draw the controls (the press too, for the direct side).
    if (!WarmBenchGuiSides(state, fixture, GuiFrame, 20, "the window's function did not run", "the direct GUI method did not run"))
        return;
    const BenchGuiSides sides = TimeBenchGuiSides(state, fixture, GuiFrame);
    const double window = sides.first, direct = sides.second;
    state.counters["window us"] = window * 1e6;
    state.counters["direct us"] = direct * 1e6;
    state.counters["window / direct"] = direct > 0 ? window / direct : 0;
    state.counters["managed bytes per frame"] = sides.bytesPerFrame;
    state.counters["collections"] = sides.collections;
    state.SetLabel("target window / direct <= 1.3, 0 managed bytes a frame");
}
BENCHMARK(BM_GUIWindowOverDirectCalls)->Unit(benchmark::kMicrosecond)->Iterations(201);
} // namespace
