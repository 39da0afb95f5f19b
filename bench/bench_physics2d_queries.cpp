// Physics2D.RaycastNonAlloc from C# along a row of 500 box colliders, into an
// array the script keeps, against the native query called directly with a
// buffer of the same size: the difference is the binding (argument passing,
// the hit records' collider words turned into managed wrappers). A counter
// reports the managed bytes that 1,000 calls allocate.
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchScene.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/physics2d/BoxCollider2D.h"
#include "runtime/physics2d/Physics2DManager.h"
#include "runtime/physics2d/Physics2DModule.h"
#include "runtime/physics2d/Physics2DQueries.h"
#include "runtime/physics2d/Physics2DSettings.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/scripting/MonoManager.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/object.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace
{
const int kColliders = 500;
const int kCallsPerPass = 1000;

MonoMethod* Method(MonoClass* klass, const char* name) { return mono_class_get_method_from_name(klass, name, 1); }

int CallInt(MonoMethod* method, int argument)
{
    void* arguments[] = {&argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr || result == nullptr)
        return -1;
    return *static_cast<int*>(mono_object_unbox(result));
}

MonoClass* StartWorld()
{
    static MonoClass* fixture = nullptr;
    static bool started = false;
    if (started)
        return fixture;
    started = true;
    RegisterSceneClasses();
    RegisterGlobalGameManagerClassCallbacks();
    RegisterClass_TimeManager();
    RegisterPhysics2DModuleClasses(nullptr);
    RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
    CreateMessageHandlerTable();
    RegisterAllClasses();
    InitializeAllClasses();
    BuildMessageHandlerTable();
    BuildComponentRequirementTable();
    GlobalManagerTable::SetupClassIDs();
    InstallGlobalManager<TimeManager>(kClassTimeManager, kTimeManagerSlot);
    Physics2DSettings* settings = InstallGlobalManager<Physics2DSettings>(kClassPhysics2DSettings, kPhysics2DSettingsSlot);
    settings->AwakeAfterLoad(0);
    for (int i = 0; i < kColliders; ++i)
    {
        Qorta::GameObject* object = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
        object->ResetToDefaults();
        AddComponentByClassID(*object, kClassTransform, nullptr, nullptr);
        object->Activate();
        object->FindTransformComponent()->SetWorldPosition(Vector3f(i * 2.0f, 0.0f, 0.0f));
        AddComponentByClassID(*object, kClassBoxCollider2D, nullptr, nullptr);
    }

    std::string fixtures = BenchFixtureDataFolder();
    if (!StartBenchScriptingRuntimeOver(fixtures.substr(0, fixtures.rfind("/fixtures/")) + "/physics2dbench/Data"))
        return nullptr;
    MonoManager* manager = LoadBenchFixtureAssembly("Physics2DBenchFixture.dll");
    fixture = manager->FindClass("Physics2DBenchFixture.dll", "Physics2DBench", "Fixture");
    if (fixture != nullptr && CallInt(Method(fixture, "Cast"), 1) != 8)
    {
        fprintf(stderr, "the managed cast found no hits\n");
        fixture = nullptr;
    }
    return fixture;
}

int NativeCasts(int count)
{
    RaycastHit2D hits[8];
    int total = 0;
    for (int i = 0; i < count; ++i)
        total += Physics2DQueries::Raycast(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 2000.0f, ~(1 << 2),
                                           -INFINITY, INFINITY, hits, 8);
    return total;
}

// Passes of 1,000 calls alternate between C# and native; the counter is the
// ratio of the medians.
void BM_ScriptRaycastNonAllocOverNative(benchmark::State& state)
{
    MonoClass* fixture = StartWorld();
    if (fixture == nullptr)
    {
        state.SkipWithError("the managed runtime or the benchmark's fixture are not available");
        return;
    }
    MonoMethod* cast = Method(fixture, "Cast");
    std::vector<double> script, native;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(CallInt(cast, kCallsPerPass));
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(NativeCasts(kCallsPerPass));
        const auto t2 = std::chrono::steady_clock::now();
        script.push_back(std::chrono::duration<double>(t1 - t0).count());
        native.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    std::sort(script.begin(), script.end());
    std::sort(native.begin(), native.end());
    const double s = script[script.size() / 2], n = native[native.size() / 2];
    state.counters["script_us_per_call"] = s / kCallsPerPass * 1e6;
    state.counters["native_us_per_call"] = n / kCallsPerPass * 1e6;
    state.counters["ratio"] = n > 0 ? s / n : 0;
    state.counters["managed_bytes_per_1000_calls"] = CallInt(Method(fixture, "BytesPerThousand"), 0);
    state.SetLabel("target ratio <= 1.2, 0 managed bytes");
}
BENCHMARK(BM_ScriptRaycastNonAllocOverNative)->Unit(benchmark::kMillisecond)->Iterations(21);
} // namespace
