// Delayed calls: one update over 10,000 scheduled entries of which only a
// few are due, as when many coroutines wait and a handful resume per frame.
#include "bench/support/BenchScene.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/EditorExtension.h"
#include "runtime/scene/time/TimeManager.h"

#include <benchmark/benchmark.h>

namespace
{
const int kScheduledCalls = 10000;
// Entries are one second apart and come round again after all the others.
const float kSpacing = 1.0f;
const float kRepeatRate = kScheduledCalls * kSpacing;
// Float due times stay exact to well below the spacing up to here.
const double kRestartTime = 1.0e6;

int gCallsRun = 0;

void CountCall(Object*, void*)
{
    ++gCallsRun;
}

struct Managers
{
    TimeManager* time;
    DelayedCallManager* calls;
    Object* target;
};

Managers& SetUpManagers()
{
    static Managers managers{};
    if (managers.time != nullptr)
        return managers;
    Object::InitializeRegistry();
    RegisterGlobalGameManagerClassCallbacks();
    RegisterClass_TimeManager();
    RegisterClass_DelayedCallManager();
    RegisterClass_EditorExtension();
    RegisterAllClasses();
    InitializeAllClasses();
    managers.time = InstallGlobalManager<TimeManager>(kClassTimeManager, kTimeManagerSlot);
    managers.calls = InstallGlobalManager<DelayedCallManager>(kClassDelayedCallManager, kDelayedCallManagerSlot);
    managers.target = Object::CreateByClassID(kClassEditorExtension, 0, kMemBaseObject, 0);
    return managers;
}

void ScheduleAll(Managers& managers)
{
    managers.calls->ClearAll();
    managers.time->SetTime(0.0);
    for (int i = 0; i < kScheduledCalls; ++i)
        managers.calls->ScheduleCall(CountCall, managers.target, 1.0f + i * kSpacing, nullptr, kRepeatRate, nullptr,
                                     kRunDynamicFrameRate);
}

// Arg: entries due per update.
void BM_DelayedCallUpdateFewDue(benchmark::State& state)
{
    Managers& managers = SetUpManagers();
    ScheduleAll(managers);
    double advance = (double)state.range(0) * kSpacing;
    double now = 0.0;
    gCallsRun = 0;
    for (auto _ : state)
    {
        now += advance;
        if (now > kRestartTime)
        {
            state.PauseTiming();
            ScheduleAll(managers);
            now = advance;
            state.ResumeTiming();
        }
        managers.time->SetTime(now);
        managers.calls->Update(kRunDynamicFrameRate);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["calls per update"] = benchmark::Counter((double)gCallsRun / (double)state.iterations());
    managers.calls->ClearAll();
}
BENCHMARK(BM_DelayedCallUpdateFewDue)->Arg(0)->Arg(1)->Arg(10)->Arg(100);
} // namespace
