// What the managed GUI benchmarks share: a player world with the GUI
// dispatcher over a null device and a grid font as the built-in one, their
// fixture loaded from its own Data folder; and the two sides of a GUI frame
// timed in turn after the managed heap was watched over frames of side 0.
#pragma once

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

// The fixture class once its Prepare(0) answered 1, else null.
inline MonoClass* StartBenchGuiWorld(const char* folder, const char* assembly, const char* nameSpace)
{
    StartBenchPlayerEngine();
    InstallGlobalManager<InputManager>(kClassInputManager, kInputManagerSlot);
    InstallGlobalManager<TimeManager>(kClassTimeManager, kTimeManagerSlot);
    InstallGlobalManager<DelayedCallManager>(kClassDelayedCallManager, kDelayedCallManagerSlot);
    SetCurrentGfxDevice(QORTA_NEW(GfxDeviceNull, kMemGfxDevice)());
    // The skins have no font: captions lay out in the built-in one, here a static grid font.
    static Font* font = nullptr;
    font = static_cast<Font*>(Object::CreateByClassID(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
    font->ResetToDefaults();
    FillGridFont(font);
    Registered<TextSlots>().GetBuiltinFont = []() -> Object* { return font; };
    GUIDispatcher::Create();
    MonoClass* fixture = LoadBenchGameFixture(folder, assembly, nameSpace);
    if (fixture == nullptr || CallBenchInt(BenchFixtureMethod(fixture, "Prepare"), 0) != 1)
        return nullptr;
    return fixture;
}

// Warms both sides up; false (the state skipped with the side's message) when
// a side's GUI method ran fewer than `runs` times (the fixture's Drawn counts).
template<class Frame>
bool WarmBenchGuiSides(benchmark::State& state, MonoClass* fixture, Frame&& frame, int runs, const char* firstMissing,
                       const char* secondMissing)
{
    MonoMethod* select = BenchFixtureMethod(fixture, "Select");
    MonoMethod* drawn = BenchFixtureMethod(fixture, "Drawn");
    for (int side : {0, 1})
    {
        CallBenchInt(select, side);
        const int before = CallBenchInt(drawn, 0);
        BenchWarmUp(frame, 10);
        if (CallBenchInt(drawn, 0) - before < runs)
        {
            state.SkipWithError(side == 0 ? firstMissing : secondMissing);
            return false;
        }
    }
    return true;
}

struct BenchGuiSides
{
    double first = 0, second = 0, bytesPerFrame = 0, collections = 0;
};

// The fixture's Select(side), HeapBytes and Collections pick the side and read the managed heap.
template<class Frame>
BenchGuiSides TimeBenchGuiSides(benchmark::State& state, MonoClass* fixture, Frame&& frame, int watchedFrames = 200)
{
    MonoMethod* select = BenchFixtureMethod(fixture, "Select");
    MonoMethod* heap = BenchFixtureMethod(fixture, "HeapBytes");
    MonoMethod* collections = BenchFixtureMethod(fixture, "Collections");
    CallBenchInt(select, 0);
    const int heapBefore = CallBenchInt(heap, 0), collectionsBefore = CallBenchInt(collections, 0);
    for (int i = 0; i < watchedFrames; ++i)
        frame();
    const int heapAfter = CallBenchInt(heap, 0), collectionsAfter = CallBenchInt(collections, 0);
    auto timed = [&]() {
        const auto start = std::chrono::steady_clock::now();
        frame();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<std::vector<double>> times = TimeSidesInTurn(state, 2, [&](int side, std::vector<double>& sideTimes) {
        CallBenchInt(select, side);
        frame();
        sideTimes.push_back(timed());
    });
    BenchGuiSides sides;
    sides.first = BenchMedian(times[0]);
    sides.second = BenchMedian(times[1]);
    sides.bytesPerFrame = double(heapAfter - heapBefore) / watchedFrames;
    sides.collections = double(collectionsAfter - collectionsBefore);
    return sides;
}
