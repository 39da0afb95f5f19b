// The frame cost of background loading: the longest PlayerLoopStep while the
// loading thread reads a scene of 10,000 objects (5,000 game objects with a
// transform each, in its shared-assets file) and the main thread integrates
// them in slices, per background loading priority. The scene's activation
// (its own objects woken in one go) is not part of it. Counters: the longest
// step (wall and main-thread processor time), its budget, and the longest
// step over budget + 1 ms.
#include "bench/support/BenchScene.h"
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/player/PreloadLevelOperation.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/PersistentManager.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const int kSceneObjects = 10000;
const char kLevelName[] = "level1";
const char kSharedAssetsName[] = "sharedassets1.assets";

// The main thread's own time: on a busy machine the wall time of a step also
// holds the time the thread waited for a processor.
double ThreadCpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

std::string SetUpEngine()
{
    static std::string folder;
    if (!folder.empty())
        return folder;
    Object::InitializeRegistry();
    RegisterSceneClasses();
    RegisterAllClasses();
    InitializeAllClasses();
    CreateMessageHandlerTable();
    BuildMessageHandlerTable();
    BuildComponentRequirementTable();
    GlobalManagerTable::SetupClassIDs();
    PathNamePersistentManager::Create();
    folder = "/tmp/qorta-bench-preload-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    SetBaseDirectory(folder);
    WriteBenchFile(folder + "/" + kSharedAssetsName, StoredTransformScene(kSceneObjects / 2, StoredSceneShape::kRoots));
    WriteBenchFile(folder + "/" + kLevelName, StoredTransformScene(1, StoredSceneShape::kRoots));
    return folder;
}

void DestroyLiveScene()
{
    std::vector<Object*> live;
    Object::FindAllDerivedObjectPointers(kClassGameObject, &live, 0);
    for (Object* object : live)
        if (Qorta::GameObject* gameObject = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(object->GetInstanceID())))
            DestroyGameObjectHierarchy(*gameObject);
}

// Arg: the background loading priority.
void BM_LongestStepWhileASceneLoads(benchmark::State& state)
{
    SetUpEngine();
    const int priority = (int)state.range(0);
    double longest = 0.0;
    double longestCpu = 0.0;
    int frames = 0;
    int liveAfterLoad = 0;
    for (auto _ : state)
    {
        PreloadManager& manager = PreloadManagerInstance();
        PreloadLevelOperation* operation = PreloadLevelOperation::Create(
            kLevelName, kSharedAssetsName, 1, PreloadLevelOperation::kLoadLevelAdditive, false);
        operation->AssignAllowSceneActivation(false);
        manager.PlayerLoopStep(); // starts the thread, whose priority can then change
        manager.SetBackgroundLoadingPriority(priority);
        while (manager.WaitingOperation() != operation)
        {
            const double start = MonotonicSeconds();
            const double startCpu = ThreadCpuSeconds();
            manager.PlayerLoopStep();
            longest = std::max(longest, MonotonicSeconds() - start);
            longestCpu = std::max(longestCpu, ThreadCpuSeconds() - startCpu);
            ++frames;
            // The rest of a 16 ms frame goes to the loading thread.
            Thread::SleepSeconds(0.002);
        }
        state.PauseTiming();
        {
            std::vector<int> live;
            Object::FindAllDerivedObjects(kClassObject, &live, 0);
            liveAfterLoad = (int)live.size();
        }
        operation->AssignAllowSceneActivation(true);
        while (!operation->QueryIsDone())
            manager.PlayerLoopStep();
        operation->DropReference();
        PreloadManager::DestroyInstance();
        DestroyLiveScene();
        // Destroying stored objects marks them gone in the open file; the
        // next load reads the file afresh.
        PersistentManagerInstance().CloseStream(kSharedAssetsName);
        state.ResumeTiming();
    }
    const double budget = PreloadManager::IntegrationBudgetSeconds(priority);
    state.counters["longest_step_ms"] = longest * 1e3;
    state.counters["budget_ms"] = budget * 1e3;
    state.counters["longest_over_budget_plus_1ms"] = longest / (budget + 0.001);
    state.counters["longest_step_cpu_ms"] = longestCpu * 1e3;
    state.counters["longest_cpu_over_budget_plus_1ms"] = longestCpu / (budget + 0.001);
    state.counters["frames"] = (double)frames / (double)state.iterations();
    state.counters["live_after_load"] = (double)liveAfterLoad;
}
BENCHMARK(BM_LongestStepWhileASceneLoads)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace
