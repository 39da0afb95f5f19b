// A panel of 1,000 sprite widgets of one atlas: a frame of the panels' update
// in which every widget's colour changed (scan, fill, transform into the
// panel, refill the batch, upload it), against a plain managed loop writing
// the same 4,000 positions, texture coordinates and colours into arrays set on
// one mesh; and a frame in which nothing changed. Each timed call is a new
// engine frame, as in the game, so that the widgets' per-frame caches start
// cold. Turns alternate; the counters are ratios of medians: "changed_ratio"
// of the plain loop (target <= 3), "unchanged_share" of the changed frame
// (target <= 0.05), with "managed_bytes_per_frame" what a changed frame adds
// to the managed heap after warm-up (target 0). "bare_reads_share" (of the
// changed frame) is a loop that only reads, for every widget, what a scan that
// carries quiet widgets reads of each: its panel link and its two change
// flags; it is the floor under a scan that visits every widget (a quiet panel
// in an unchanged frame skips its widgets and reads none).
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchScene.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "tools/writers/UiKitShaderText.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace
{
const int kWidgets = 1000;

TimeManager* gTime = nullptr;

// The engine as the player brings it up before a scene, a device that
// accepts every frame, and the kit's shaders listed for Shader.Find.
MonoClass* StartWorld()
{
    return BenchWorldOnce([]() -> MonoClass* {
        StartBenchPlayerEngine();
        InstallGlobalManager<InputManager>(kClassInputManager, kInputManagerSlot);
        gTime = InstallGlobalManager<TimeManager>(kClassTimeManager, kTimeManagerSlot);
        InstallGlobalManager<DelayedCallManager>(kClassDelayedCallManager, kDelayedCallManagerSlot);
        // The null device compiles no program: it takes the kit's passes as fixed
        // function, so that the shaders keep their properties (the atlas's texture).
        SetCurrentGfxDevice(QORTA_NEW(GfxDeviceNull, kMemGfxDevice)());
        GetGfxCaps().hasFixedFunction = true;
        auto* mapper = InstallGlobalManager<ScriptMapper>(kClassScriptMapper, kScriptMapperSlot);
        for (const UiKitShader& kit : UiKitShaderTexts())
        {
            Shader* shader =
                static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
            shader->AssignScript(EngineString(kit.text.c_str()));
            mapper->AddShader(shader, kit.name.c_str());
        }
        MonoClass* fixture = LoadBenchGameFixture("uipanelbench", "UiPanelBenchFixture.dll", "UiPanelBench");
        if (fixture == nullptr || CallBenchInt(BenchFixtureMethod(fixture, "Prepare"), kWidgets) != 1)
            return nullptr;
        // The widgets and the panel start in the player's frames.
        for (int frame = 0; frame < 2; ++frame)
            PlayerLoop();
        if (CallBenchInt(BenchFixtureMethod(fixture, "Ready"), kWidgets) != 1)
            return nullptr;
        return fixture;
    });
}

void BM_UiPanelFrameOverPlainMeshLoop(benchmark::State& state)
{
    MonoClass* fixture = BenchFixtureOrSkip(
        state, StartWorld(), "the managed runtime, the game assembly or the benchmark's fixture are not available");
    if (fixture == nullptr)
        return;
    MonoMethod* changed = BenchFixtureMethod(fixture, "ChangedFrame");
    MonoMethod* unchanged = BenchFixtureMethod(fixture, "UnchangedFrame");
    MonoMethod* plain = BenchFixtureMethod(fixture, "PlainFrame");
    MonoMethod* bare = BenchFixtureMethod(fixture, "BareReadsFrame");
    auto timed = [](MonoMethod* method) {
        gTime->Update();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(CallBenchInt(method, 0));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    MonoMethod* const sides[] = {changed, plain, unchanged, bare};
    std::vector<std::vector<double>> times = TimeSidesInTurn(
        state, 4, [&](int side, std::vector<double>& sideTimes) { sideTimes.push_back(timed(sides[side])); });
    const double changedMedian = BenchMedian(times[0]), plainMedian = BenchMedian(times[1]);
    const double unchangedMedian = BenchMedian(times[2]), bareMedian = BenchMedian(times[3]);
    state.counters["changed_us"] = changedMedian * 1e6;
    state.counters["unchanged_us"] = unchangedMedian * 1e6;
    state.counters["plain_us"] = plainMedian * 1e6;
    state.counters["bare_reads_us"] = bareMedian * 1e6;
    state.counters["changed_ratio"] = plainMedian > 0 ? changedMedian / plainMedian : 0;
    state.counters["unchanged_share"] = changedMedian > 0 ? unchangedMedian / changedMedian : 0;
    state.counters["unchanged_over_plain"] = plainMedian > 0 ? unchangedMedian / plainMedian : 0;
    state.counters["bare_reads_share"] = changedMedian > 0 ? bareMedian / changedMedian : 0;
    state.counters["managed_bytes_per_frame"] = CallBenchInt(BenchFixtureMethod(fixture, "BytesPerChangedFrame"), 100);
    state.SetLabel("target changed_ratio <= 3, unchanged_share <= 0.05, 0 bytes a frame");
}
BENCHMARK(BM_UiPanelFrameOverPlainMeshLoop)->Unit(benchmark::kMicrosecond)->Iterations(301);
} // namespace
