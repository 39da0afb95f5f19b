// A 32 MiB body fetched through the game's HTTP request (worker thread, the
// library's socket stream, the response reader) against a plain managed
// socket read of the same bytes from the same loopback server (target: at
// most 1.5 times), and the request's 32 MiB fetch against its 8 MiB fetch
// (target: at most 5 times, so that the body is not regrown block by block).
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/bindings/InstallEngineRegistrations.h"
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/ScriptingRuntime.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
const int kSmallBody = 8 * 1024 * 1024;
const int kLargeBody = 32 * 1024 * 1024;

struct HttpWorld
{
    MonoMethod* start = nullptr;
    MonoMethod* fetch = nullptr;
    MonoMethod* fetchRaw = nullptr;
    MonoMethod* collect = nullptr;
    int smallPort = 0;
    int largePort = 0;
};

int CallInt(MonoMethod* method, int argument)
{
    void* arguments[] = {&argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        MonoString* text = mono_object_to_string(exception, nullptr);
        char* utf8 = text != nullptr ? mono_string_to_utf8(text) : nullptr;
        fprintf(stderr, "%s\n", utf8 != nullptr ? utf8 : "a managed exception");
        mono_free(utf8);
        return -1;
    }
    if (result == nullptr)
        return -1;
    return *static_cast<int*>(mono_object_unbox(result));
}

HttpWorld* StartWorld()
{
    static HttpWorld world;
    static bool started = false;
    if (started)
        return world.fetch != nullptr ? &world : nullptr;
    started = true;
    RegisterScriptManagerClassOnly();
    std::string fixtures = BenchFixtureDataFolder();
    std::string data = fixtures.substr(0, fixtures.rfind("/fixtures/")) + "/httpbench/Data";
    EngineString managed = (data + "/Managed").c_str();
    SetBaseDirectory(data);
    InstallEngineRegistrations();
    if (!InitializeScriptingRuntime({managed, GetScriptingHostInstallation().classLibraryDirectory}, managed))
        return nullptr;
    MonoManager* manager = LoadBenchFixtureAssembly("HttpBenchFixture.dll");
    MonoClass* klass = manager->FindClass("HttpBenchFixture.dll", "HttpBench", "Fixture");
    if (klass == nullptr)
        return nullptr;
    world.start = mono_class_get_method_from_name(klass, "StartServer", 1);
    world.fetchRaw = mono_class_get_method_from_name(klass, "FetchRaw", 1);
    world.collect = mono_class_get_method_from_name(klass, "Collect", 1);
    MonoMethod* fetch = mono_class_get_method_from_name(klass, "FetchWithRequest", 1);
    world.smallPort = CallInt(world.start, kSmallBody);
    world.largePort = CallInt(world.start, kLargeBody);
    // Every path must read the whole body before it is timed.
    if (CallInt(fetch, world.smallPort) != kSmallBody || CallInt(fetch, world.largePort) != kLargeBody
        || CallInt(world.fetchRaw, world.largePort) != kLargeBody)
        return nullptr;
    world.fetch = fetch;
    return &world;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_HttpRequestAgainstRawSocket(benchmark::State& state)
{
    HttpWorld* world = StartWorld();
    if (world == nullptr)
    {
        state.SkipWithError("the managed runtime, the HTTP fixture or its loopback server are not available");
        return;
    }
    // Loopback transfers share the machine with whatever else runs, and a
    // pass may meet a collection of the last pass's bodies: each pass starts
    // after a collection, and the figures are the medians of the passes.
    std::vector<double> requests, raws, smalls;
    for (auto _ : state)
    {
        CallInt(world->collect, 0);
        requests.push_back(SecondsFor([&] { benchmark::DoNotOptimize(CallInt(world->fetch, world->largePort)); }));
        CallInt(world->collect, 0);
        raws.push_back(SecondsFor([&] { benchmark::DoNotOptimize(CallInt(world->fetchRaw, world->largePort)); }));
        CallInt(world->collect, 0);
        smalls.push_back(SecondsFor([&] { benchmark::DoNotOptimize(CallInt(world->fetch, world->smallPort)); }));
    }
    const double request = Median(requests), raw = Median(raws), small = Median(smalls);
    state.counters["request_32MiB_ms"] = request * 1e3;
    state.counters["raw_32MiB_ms"] = raw * 1e3;
    state.counters["request_8MiB_ms"] = small * 1e3;
    state.counters["ratio_raw"] = raw > 0 ? request / raw : 0;
    state.counters["ratio_8_to_32"] = small > 0 ? request / small : 0;
}
BENCHMARK(BM_HttpRequestAgainstRawSocket)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace
