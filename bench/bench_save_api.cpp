// One-call saves against the raw path they are built on: Tolq.Save and
// Tolq.Load of a 4 KB text under one tag in a file of 100 other entries,
// and the same file work done by hand (read the file, write the merged image
// with the same flush to the disk and rename; read the file and decode the
// one value). The ratios' target is at most 2.
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRuntime.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace
{
// Every body is static, takes nothing and returns an Int32, which a thunk
// hands back unboxed.
typedef int32_t (*BodyThunk)(MonoException** exception);

struct SaveApiWorld
{
    BodyThunk tolqSave = nullptr;
    BodyThunk rawSave = nullptr;
    BodyThunk tolqLoad = nullptr;
    BodyThunk rawLoad = nullptr;
};

BodyThunk ThunkOf(MonoClass* klass, const char* name)
{
    ScriptingMethod method = ScriptClassFindMethodByName(klass, name, 0);
    return method.IsNull() ? nullptr : reinterpret_cast<BodyThunk>(mono_method_get_unmanaged_thunk(method.method));
}

bool CallBody(BodyThunk body)
{
    MonoException* exception = nullptr;
    benchmark::DoNotOptimize(body(&exception));
    return exception == nullptr;
}

const SaveApiWorld* StartWorld()
{
    static SaveApiWorld world;
    static bool started = false;
    static bool ready = false;
    if (started)
        return ready ? &world : nullptr;
    started = true;

    RegisterScriptManagerClassOnly();
    // The save assemblies have a Data folder of their own beside the fixtures'.
    std::string fixtures = BenchFixtureDataFolder();
    std::string data = fixtures.substr(0, fixtures.rfind("/fixtures/Data")) + "/savebench/Data";
    if (!StartBenchScriptingRuntimeOver(data))
        return nullptr;
    MonoManager* manager = LoadBenchFixtureAssembly("SaveBenchFixture.dll");
    MonoClass* klass = manager->FindClass("SaveBenchFixture.dll", "Fixtures", "SaveApiBench");
    if (klass == nullptr)
        return nullptr;
    world.tolqSave = ThunkOf(klass, "TolqSave");
    world.rawSave = ThunkOf(klass, "RawSave");
    world.tolqLoad = ThunkOf(klass, "TolqLoad");
    world.rawLoad = ThunkOf(klass, "RawLoad");
    BodyThunk prepare = ThunkOf(klass, "Prepare");
    if (prepare == nullptr || world.tolqSave == nullptr || world.rawSave == nullptr || world.tolqLoad == nullptr ||
        world.rawLoad == nullptr)
        return nullptr;
    MonoException* exception = nullptr;
    int32_t prepared = prepare(&exception);
    ready = exception == nullptr && prepared == 1;
    return ready ? &world : nullptr;
}

// The two ways alternate within each iteration, so that the disk's state
// weighs on both alike.
void Compare(benchmark::State& state, BodyThunk tolq, BodyThunk raw, int calls)
{
    double tolqSeconds = 0;
    double rawSeconds = 0;
    bool ok = true;
    for (auto _ : state)
    {
        tolqSeconds += SecondsFor([&] {
            for (int i = 0; i < calls; ++i)
                ok = CallBody(tolq) && ok;
        });
        rawSeconds += SecondsFor([&] {
            for (int i = 0; i < calls; ++i)
                ok = CallBody(raw) && ok;
        });
    }
    if (!ok)
        state.SkipWithError("a managed body raised an exception");
    double total = (double)state.iterations() * calls;
    state.counters["tolq_us"] = tolqSeconds * 1e6 / total;
    state.counters["raw_us"] = rawSeconds * 1e6 / total;
    state.counters["ratio"] = rawSeconds > 0 ? tolqSeconds / rawSeconds : 0;
}

void BM_TolqSaveAgainstRawMerge(benchmark::State& state)
{
    const SaveApiWorld* world = StartWorld();
    if (world == nullptr)
    {
        state.SkipWithError("the managed runtime, the save assemblies or their fixture are not available");
        return;
    }
    Compare(state, world->tolqSave, world->rawSave, 10);
}
BENCHMARK(BM_TolqSaveAgainstRawMerge)->Unit(benchmark::kMillisecond);

void BM_TolqLoadAgainstRawRead(benchmark::State& state)
{
    const SaveApiWorld* world = StartWorld();
    if (world == nullptr)
    {
        state.SkipWithError("the managed runtime, the save assemblies or their fixture are not available");
        return;
    }
    Compare(state, world->tolqLoad, world->rawLoad, 100);
}
BENCHMARK(BM_TolqLoadAgainstRawRead)->Unit(benchmark::kMillisecond);
} // namespace
