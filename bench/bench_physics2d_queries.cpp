// Physics2D.RaycastNonAlloc from C# along a row of 500 box colliders, into an
// array the script keeps, against the native query called directly with a
// buffer of the same size: the difference is the binding (argument passing,
// the hit records' collider words turned into managed wrappers). A counter
// reports the managed bytes that 1,000 calls allocate.
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchScene.h"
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

#include <cstdio>
#include <string>

namespace
{
// Compares the cost of a raycast made from a script with the same cast made natively, over a fixed
// row of colliders. StartWorld builds the row, starts the managed runtime and hands back the
// script class, or null if a stage fails, in which case the benchmark ends before timing.
// Otherwise script and native passes of equal length are timed in turn and reduced to medians.
// Nothing here steps physics, so both sides query an unchanged row.
const int kColliders = 500;
// Both sides make this many calls per pass, and both per-call counters divide by it.
const int kCallsPerPass = 1000;

MonoClass* StartWorld()
{
    return BenchWorldOnce([]() -> MonoClass* {
        RegisterSceneClasses();
        RegisterGlobalGameManagerClassCallbacks();
        RegisterClass_TimeManager();
        RegisterPhysics2DModuleClasses(nullptr);
        FinishBenchClassRegistration();
        BuildComponentRequirementTable();
        GlobalManagerTable::SetupClassIDs();
        InstallGlobalManager<TimeManager>(kClassTimeManager, kTimeManagerSlot);
        Physics2DSettings* settings =
            InstallGlobalManager<Physics2DSettings>(kClassPhysics2DSettings, kPhysics2DSettingsSlot);
        settings->AwakeAfterLoad(0);
        for (int i = 0; i < kColliders; ++i)
        {
            Qorta::GameObject* object =
                Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
            object->ResetToDefaults();
            AddComponentByClassID(*object, kClassTransform, nullptr, nullptr);
            object->Activate();
            // Centres run from x = 0 to x = 998, two units apart. The native ray starts at -5 and
            // is 2,000 long, so it reaches past the last one.
            object->FindTransformComponent()->SetWorldPosition(Vector3f(i * 2.0f, 0.0f, 0.0f));
            AddComponentByClassID(*object, kClassBoxCollider2D, nullptr, nullptr);
        }

        if (!StartBenchScriptingRuntimeOver(BenchDataFolderBeside("physics2dbench")))
            return nullptr;
        MonoManager* manager = LoadBenchFixtureAssembly("Physics2DBenchFixture.dll");
        MonoClass* fixture = manager->FindClass("Physics2DBenchFixture.dll", "Physics2DBench", "Fixture");
        // A trial call before timing: one cast must return exactly 8, the size of the native hit
        // buffer, or the class is dropped. The null test comes first so that no method is looked
        // up on a missing class.
        if (fixture != nullptr && CallBenchInt(BenchFixtureMethod(fixture, "Cast"), 1) != 8)
        {
            fprintf(stderr, "the managed cast found no hits\n");
            fixture = nullptr;
        }
        return fixture;
    });
}

int NativeCasts(int count)
{
    RaycastHit2D hits[8];
    int total = 0;
    // The mask sets every bit except bit 2, and the infinite bounds leave their range open. Each
    // cast reuses the same eight records; at 8 hits a cast, 1,000 calls total 8,000.
    for (int i = 0; i < count; ++i)
        total += Physics2DQueries::Raycast(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 2000.0f, ~(1 << 2),
                                           -INFINITY, INFINITY, hits, 8);
    return total;
}

// Passes of 1,000 calls alternate between C# and native; the counter is the
// ratio of the medians.
void BM_ScriptRaycastNonAllocOverNative(benchmark::State& state)
{
    MonoClass* fixture = BenchFixtureOrSkip(
        state, StartWorld(), "the managed runtime or the benchmark's fixture are not available");
    if (fixture == nullptr)
        return;
    MonoMethod* cast = BenchFixtureMethod(fixture, "Cast");
    BenchTurnTimes times = TimeInTurn<false>(
        state, [&] { benchmark::DoNotOptimize(CallBenchInt(cast, kCallsPerPass)); },
        [] { benchmark::DoNotOptimize(NativeCasts(kCallsPerPass)); });
    const double s = BenchMedian(times.first), n = BenchMedian(times.second);
    // A median pass of 0.002 s over 1,000 calls gives 2 microseconds per call.
    state.counters["script_us_per_call"] = s / kCallsPerPass * 1e6;
    state.counters["native_us_per_call"] = n / kCallsPerPass * 1e6;
    state.counters["ratio"] = n > 0 ? s / n : 0;
    // Runs after the timed passes, so this extra call does not count towards either median.
    state.counters["managed_bytes_per_1000_calls"] = CallBenchInt(BenchFixtureMethod(fixture, "BytesPerThousand"), 0);
    state.SetLabel("target ratio <= 1.2, 0 managed bytes");
}
// With a fixed iteration count the library does not search for one by rerunning the function.
BENCHMARK(BM_ScriptRaycastNonAllocOverNative)->Unit(benchmark::kMillisecond)->Iterations(21);
} // namespace
