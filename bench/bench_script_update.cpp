// One frame of script components whose Update bumps a field, run by the
// behaviour manager (one managed walk per update list), against the raw
// baseline: a plain array of the same behaviours' unmanaged Update entries and
// managed instances, fetched before the timing, called one after another with
// the exception out-parameter checked. The figure is the ratio of the two, for
// 100, 1,000 and 10,000 behaviours (the others are disabled, out of the lists).
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchScene.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/BaseBehaviourManager.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRuntime.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const int kBehaviours = 10000;

struct FrameWorld
{
    std::vector<MonoBehaviour*> behaviours;
};

const FrameWorld* StartWorld()
{
    static FrameWorld world;
    static bool started = false;
    if (started)
        return world.behaviours.empty() ? nullptr : &world;
    started = true;

    RegisterScriptComponentClasses();

    if (!StartBenchScriptingRuntime())
        return nullptr;
    MonoManager* manager = LoadBenchFixtureAssembly("BehaviourFixture.dll");
    MonoClass* bumper = manager->FindClass("BehaviourFixture.dll", "BehaviourFixtures", "Bumper");
    if (bumper == nullptr)
        return nullptr;

    for (int i = 0; i < kBehaviours; ++i)
    {
        Qorta::GameObject* gameObject = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
        gameObject->ResetToDefaults();
        AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr);
        gameObject->Activate();
        Object* added = AddComponentByClassID(*gameObject, kClassMonoBehaviour, reinterpret_cast<ScriptingClass*>(bumper), nullptr);
        if (MonoBehaviour* behaviour = AsMonoBehaviour(added))
            world.behaviours.push_back(behaviour);
    }
    // The first walk joins the pending members and runs the start calls.
    BehaviourManagerInstance().RunFrameUpdates();
    return world.behaviours.size() == (size_t)kBehaviours ? &world : nullptr;
}

struct ThunkCall
{
    ScriptNoArgsThunk thunk;
    MonoObject* target;
};

// Leaves the first count behaviours enabled and answers their raw calls.
std::vector<ThunkCall> EnableFirst(const FrameWorld& world, int count)
{
    std::vector<ThunkCall> calls;
    for (int i = 0; i < kBehaviours; ++i)
    {
        MonoBehaviour* behaviour = world.behaviours[(size_t)i];
        behaviour->ChangeEnabled(i < count);
        if (i < count)
            calls.push_back({reinterpret_cast<ScriptNoArgsThunk>(behaviour->GetScriptCache()->GetThunk(kSlotUpdate)),
                             behaviour->GetInstance()});
    }
    // Joined members are integrated (and started) by one walk before the timing.
    BehaviourManagerInstance().RunFrameUpdates();
    return calls;
}

void BM_ScriptUpdateFrameAgainstThunkLoop(benchmark::State& state)
{
    const FrameWorld* world = StartWorld();
    if (world == nullptr)
    {
        state.SkipWithError("the managed runtime or the behaviour fixture is not available");
        return;
    }
    const std::vector<ThunkCall> calls = EnableFirst(*world, (int)state.range(0));
    const ThunkCall* first = calls.data();
    const size_t count = calls.size();
    double managerSeconds = 0;
    double directSeconds = 0;
    for (auto _ : state)
    {
        managerSeconds += SecondsFor([] { BehaviourManagerInstance().RunFrameUpdates(); });
        directSeconds += SecondsFor([first, count] {
            for (size_t i = 0; i < count; ++i)
            {
                MonoException* exception = nullptr;
                first[i].thunk(first[i].target, &exception);
                if (exception != nullptr)
                    LogManagedException(reinterpret_cast<MonoObject*>(exception), 0, "");
            }
        });
    }
    const double frames = (double)state.iterations();
    state.counters["manager_ms"] = managerSeconds * 1e3 / frames;
    state.counters["thunks_ms"] = directSeconds * 1e3 / frames;
    state.counters["ratio"] = directSeconds > 0 ? managerSeconds / directSeconds : 0;
}
BENCHMARK(BM_ScriptUpdateFrameAgainstThunkLoop)->Arg(100)->Arg(1000)->Arg(kBehaviours)->Unit(benchmark::kMicrosecond);
} // namespace
