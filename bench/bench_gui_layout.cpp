// One GUI frame (the layout pass and the repaint) of a behaviour laying out
// 100 GUILayoutControls.ButtonFromContent calls in ten horizontal groups inside a vertical one,
// against the same behaviour (automatic layout still on) calling GUI.ButtonContentDefaultStyle at
// the rectangles the layout produced, both dispatched by the real GUI
// dispatcher. Turns alternate; "layout / direct" is the ratio of medians
// (target <= 2) and "managed bytes per frame" what a laid-out frame adds to the
// managed heap (the layout event takes its items and groups back from the last
// frame's tree, so a repeated frame adds nothing).
#include "bench/support/BenchGuiSides.h"
#include "runtime/gui/IMGUI/GUIDispatcher.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
MonoClass* StartWorld()
{
    return BenchWorldOnce([]() -> MonoClass* { return StartBenchGuiWorld("guilayoutbench", "GuiLayoutBenchFixture.dll", "GuiLayoutBench"); });
}

void GuiFrame() { GUIDispatcher::SendRepaint(*GUIDispatcherInstance()); }

void BM_GUILayoutOverButtonsAtItsRects(benchmark::State& state)
{
    MonoClass* fixture = BenchFixtureOrSkip(
        state, StartWorld(), "the managed runtime, the engine assembly or the benchmark's fixture are not available");
    if (fixture == nullptr)
        return;
    if (!WarmBenchGuiSides(state, fixture, GuiFrame, 10, "the laid-out GUI method did not run", "the direct GUI method did not run"))
        return;
    if (CallBenchInt(BenchFixtureMethod(fixture, "Kept"), 0) != 1)
    {
        state.SkipWithError("the layout gave no rectangles");
        return;
    }
    const BenchGuiSides sides = TimeBenchGuiSides(state, fixture, GuiFrame);
    const double layout = sides.first, direct = sides.second;
    state.counters["layout us"] = layout * 1e6;
    state.counters["direct us"] = direct * 1e6;
    state.counters["layout / direct"] = direct > 0 ? layout / direct : 0;
    // Collections in between make the heap difference a lower bound.
    state.counters["managed bytes per frame"] = sides.bytesPerFrame;
    state.counters["collections"] = sides.collections;
    state.SetLabel("target layout / direct <= 2");
}
BENCHMARK(BM_GUILayoutOverButtonsAtItsRects)->Unit(benchmark::kMicrosecond)->Iterations(201);
} // namespace
