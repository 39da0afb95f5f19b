// The player's record saved as SaveDataController.Save does (XML through the
// save helper and the save kit, encrypted, into a preference entry) against
// the same work done directly: the cached XmlSerializer, the kit's AES,
// base64 and PlayerPrefs.SetStringOrThrow. The ratio's target is at most 1.3; the
// managed bytes each way allocates per save are reported beside it.
#include "bench/support/BenchSaveBodies.h"
#include "bench/support/BenchmarkProcess.h"

#include <benchmark/benchmark.h>

#include <cstddef>

// The runtime's collector (the non-moving Boehm build): every byte it has
// handed out since the process started.
extern "C" size_t GC_get_total_bytes(void);

namespace
{
enum Body
{
    kHelperSave,
    kRawSave,
    kBodyCount
};

const char* const kBodyNames[] = {"HelperSave", "RawSave"};

const SaveBodyThunk* StartBodies()
{
    static SaveBodyThunk bodies[kBodyCount];
    static const bool ready = StartSaveBench("SaveHelperBench", kBodyNames, kBodyCount, bodies);
    return ready ? bodies : nullptr;
}

// Managed bytes one call allocates, averaged over a few calls.
double BytesOf(SaveBodyThunk body)
{
    const int calls = 10;
    size_t before = GC_get_total_bytes();
    for (int i = 0; i < calls; ++i)
        CallSaveBody(body);
    return (double)(GC_get_total_bytes() - before) / calls;
}

void BM_PlayerRecordSaveAgainstDirect(benchmark::State& state)
{
    const SaveBodyThunk* bodies = StartBodies();
    if (bodies == nullptr)
    {
        state.SkipWithError("the managed runtime, the game assemblies or their fixture are not available");
        return;
    }
    const int calls = 20;
    double helperSeconds = 0;
    double rawSeconds = 0;
    bool ok = true;
    // The two ways alternate within each iteration.
    for (auto _ : state)
    {
        helperSeconds += SecondsFor([&] {
            for (int i = 0; i < calls; ++i)
                ok = CallSaveBody(bodies[kHelperSave]) && ok;
        });
        rawSeconds += SecondsFor([&] {
            for (int i = 0; i < calls; ++i)
                ok = CallSaveBody(bodies[kRawSave]) && ok;
        });
    }
    if (!ok)
        state.SkipWithError("a managed body raised an exception");
    double total = (double)state.iterations() * calls;
    state.counters["helper_ms"] = helperSeconds * 1e3 / total;
    state.counters["raw_ms"] = rawSeconds * 1e3 / total;
    state.counters["ratio"] = rawSeconds > 0 ? helperSeconds / rawSeconds : 0;
    state.counters["helper_bytes"] = BytesOf(bodies[kHelperSave]);
    state.counters["raw_bytes"] = BytesOf(bodies[kRawSave]);
}
BENCHMARK(BM_PlayerRecordSaveAgainstDirect)->Unit(benchmark::kMillisecond);
} // namespace
