// The save-game serializer against the plain loop it is built on: 1,000
// tagged Int32 entries and a 100,000-element Single array written to memory
// and read back whole, by the serializer (ReadAll) and by a
// BinaryWriter/BinaryReader loop making the same bytes (the ratio's target is
// at most 3); and the last of the 1,000 tags found by a scan and through the
// file's tag cache.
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

struct SaveWorld
{
    BodyThunk tolqRoundTrip = nullptr;
    BodyThunk binaryRoundTrip = nullptr;
    BodyThunk findByScan = nullptr;
    BodyThunk findByCache = nullptr;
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

const SaveWorld* StartWorld()
{
    static SaveWorld world;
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
    MonoClass* klass = manager->FindClass("SaveBenchFixture.dll", "Fixtures", "SaveBench");
    if (klass == nullptr)
        return nullptr;
    world.tolqRoundTrip = ThunkOf(klass, "TolqRoundTrip");
    world.binaryRoundTrip = ThunkOf(klass, "BinaryRoundTrip");
    world.findByScan = ThunkOf(klass, "FindLastByScan");
    world.findByCache = ThunkOf(klass, "FindLastByCache");
    BodyThunk prepare = ThunkOf(klass, "Prepare");
    if (prepare == nullptr || world.tolqRoundTrip == nullptr || world.binaryRoundTrip == nullptr ||
        world.findByScan == nullptr || world.findByCache == nullptr)
        return nullptr;
    MonoException* exception = nullptr;
    int32_t prepared = prepare(&exception);
    ready = exception == nullptr && prepared == 1;
    return ready ? &world : nullptr;
}

void BM_SaveRoundTripAgainstBinaryLoop(benchmark::State& state)
{
    const SaveWorld* world = StartWorld();
    if (world == nullptr)
    {
        state.SkipWithError("the managed runtime, the save assemblies or their fixture are not available");
        return;
    }
    double tolqSeconds = 0;
    double binarySeconds = 0;
    bool ok = true;
    for (auto _ : state)
    {
        tolqSeconds += SecondsFor([&] { ok = CallBody(world->tolqRoundTrip) && ok; });
        binarySeconds += SecondsFor([&] { ok = CallBody(world->binaryRoundTrip) && ok; });
    }
    if (!ok)
        state.SkipWithError("a managed body raised an exception");
    double rounds = (double)state.iterations();
    state.counters["tolq_ms"] = tolqSeconds * 1e3 / rounds;
    state.counters["binary_ms"] = binarySeconds * 1e3 / rounds;
    state.counters["ratio"] = binarySeconds > 0 ? tolqSeconds / binarySeconds : 0;
}
BENCHMARK(BM_SaveRoundTripAgainstBinaryLoop)->Unit(benchmark::kMillisecond);

void BM_FindLastTagByScanAndByCache(benchmark::State& state)
{
    const SaveWorld* world = StartWorld();
    if (world == nullptr)
    {
        state.SkipWithError("the managed runtime, the save assemblies or their fixture are not available");
        return;
    }
    const int kLookups = 100;
    double scanSeconds = 0;
    double cacheSeconds = 0;
    bool ok = true;
    for (auto _ : state)
    {
        scanSeconds += SecondsFor([&] {
            for (int i = 0; i < kLookups; ++i)
                ok = CallBody(world->findByScan) && ok;
        });
        cacheSeconds += SecondsFor([&] {
            for (int i = 0; i < kLookups; ++i)
                ok = CallBody(world->findByCache) && ok;
        });
    }
    if (!ok)
        state.SkipWithError("a managed body raised an exception");
    double lookups = (double)state.iterations() * kLookups;
    state.counters["scan_us"] = scanSeconds * 1e6 / lookups;
    state.counters["cache_us"] = cacheSeconds * 1e6 / lookups;
    state.counters["scan_per_cache"] = cacheSeconds > 0 ? scanSeconds / cacheSeconds : 0;
}
BENCHMARK(BM_FindLastTagByScanAndByCache)->Unit(benchmark::kMillisecond);
} // namespace
