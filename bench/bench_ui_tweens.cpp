// 10,000 local-position tweens (linear, the default curve) advanced one frame
// through the behaviour manager's Update dispatch, against one behaviour
// whose Update lerps the same 10,000 transforms in a plain loop, in the same
// dispatch. Each iteration runs a block of frames of each side; switching
// sides enables 10,000 behaviours and disables the others, which the first,
// untimed frame of a block joins to the update lists. The clock advances
// between frames, outside the timing. Counters: "ratio" of the two medians
// (target <= 2.5) and "managed_bytes_per_frame", what a tween frame adds to
// the managed heap after warm-up (target 0).
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/scene/gameobject/BaseBehaviourManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/tags/TagManager.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/scripting/MonoManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const int kTweens = 10000;
const int kFramesPerBlock = 5;

void MakeManager(ClassID classID, int slot)
{
    SetGlobalManagerSlot(slot, static_cast<GameManager*>(Object::CreateByClassID(classID, 0, kMemBaseObject, 0)));
}

// The engine as the player brings it up, the game assembly and the fixture
// loaded, and the tweened objects made and started.
MonoClass* StartWorld()
{
    static MonoClass* fixture = nullptr;
    static bool started = false;
    if (started)
        return fixture;
    started = true;
    Object::InitializeRegistry();
    RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
    InitializeEngine();
    PostInitializeAllClasses();
    BuildMessageHandlerTable();
    MakeManager(kClassTagManager, kTagManagerSlot);
    TagManager::CreateTables();
    TagManager::RegisterDefaultTagsAndLayers();
    MakeManager(kClassTimeManager, kTimeManagerSlot);
    if (!StartBenchScriptingRuntimeOver(BenchDataFolderBeside("uitweenbench")))
        return nullptr;
    auto* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
    manager->SetAssemblyNames({"QortaEngine.dll", "", "Assembly-CSharp.dll", "UiTweenBenchFixture.dll"});
    manager->ReloadAssembly();
    MonoClass* candidate = manager->FindClass("UiTweenBenchFixture.dll", "UiTweenBench", "Fixture");
    if (candidate == nullptr || CallBenchInt(BenchFixtureMethod(candidate, "Prepare"), kTweens) != 1)
        return nullptr;
    fixture = candidate;
    return fixture;
}

// One frame's clock step, then the Update dispatch.
void NextFrame()
{
    TimeManagerInstance()->Update();
    BehaviourManagerInstance().RunFrameUpdates();
}

// The timed frames of either side, apart so that a profiler can be told to
// count one side only (callgrind --toggle-collect=TimedTweenFrame).
__attribute__((noinline)) void TimedTweenFrame() { BehaviourManagerInstance().RunFrameUpdates(); }
__attribute__((noinline)) void TimedPlainFrame() { BehaviourManagerInstance().RunFrameUpdates(); }

void BM_TweenFrameOverPlainLerpLoop(benchmark::State& state)
{
    MonoClass* fixture = StartWorld();
    if (fixture == nullptr)
    {
        state.SkipWithError("the managed runtime, the game assembly or the benchmark's fixture are not available");
        return;
    }
    MonoMethod* useTweens = BenchFixtureMethod(fixture, "UseTweens");
    // Start calls and the first advance of every tween.
    CallBenchInt(useTweens, 1);
    for (int frame = 0; frame < 3; ++frame)
        NextFrame();
    if (CallBenchInt(BenchFixtureMethod(fixture, "Moving"), 0) != 1)
    {
        state.SkipWithError("the tweens do not move their transforms");
        return;
    }
    std::vector<double> tweenTimes, plainTimes;
    auto block = [useTweens](int tweens, std::vector<double>& times) {
        CallBenchInt(useTweens, tweens);
        NextFrame();
        for (int frame = 0; frame < kFramesPerBlock; ++frame)
        {
            TimeManagerInstance()->Update();
            times.push_back(tweens != 0 ? SecondsFor(TimedTweenFrame) : SecondsFor(TimedPlainFrame));
        }
    };
    for (auto _ : state)
    {
        block(1, tweenTimes);
        block(0, plainTimes);
    }
    const double tweenMedian = BenchMedian(tweenTimes), plainMedian = BenchMedian(plainTimes);
    state.counters["tweens_us"] = tweenMedian * 1e6;
    state.counters["plain_us"] = plainMedian * 1e6;
    state.counters["ratio"] = plainMedian > 0 ? tweenMedian / plainMedian : 0;

    CallBenchInt(useTweens, 1);
    for (int frame = 0; frame < 10; ++frame)
        NextFrame();
    const int kCounted = 100;
    CallBenchInt(BenchFixtureMethod(fixture, "MarkHeap"), 0);
    for (int frame = 0; frame < kCounted; ++frame)
        NextFrame();
    state.counters["managed_bytes_per_frame"] = CallBenchInt(BenchFixtureMethod(fixture, "BytesSinceMark"), kCounted);
    state.SetLabel("target ratio <= 2.5, 0 bytes a frame");
}
BENCHMARK(BM_TweenFrameOverPlainLerpLoop)->Unit(benchmark::kMicrosecond)->Iterations(40);
} // namespace
