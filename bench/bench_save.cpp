// The save-game serializer against the plain loop it is built on: 1,000
// tagged Int32 entries and a 100,000-element Single array written to memory
// and read back whole, by the serializer (ReadAll) and by a
// BinaryWriter/BinaryReader loop making the same bytes (the ratio's target is
// at most 3); and the last of the 1,000 tags found by a scan and through the
// file's tag cache.
#include "bench/support/BenchSaveBodies.h"
#include "bench/support/BenchmarkProcess.h"

#include <benchmark/benchmark.h>

namespace
{
// The bodies, in the order of kBodyNames.
enum Body
{
    kTolqRoundTrip,
    kBinaryRoundTrip,
    kFindByScan,
    kFindByCache,
    kBodyCount
};

const char* const kBodyNames[] = {"TolqRoundTrip", "BinaryRoundTrip", "FindLastByScan", "FindLastByCache"};

const SaveBodyThunk* StartBodies()
{
    static SaveBodyThunk bodies[kBodyCount];
    static const bool ready = StartSaveBench("SaveBench", kBodyNames, kBodyCount, bodies);
    return ready ? bodies : nullptr;
}

void BM_SaveRoundTripAgainstBinaryLoop(benchmark::State& state)
{
    const SaveBodyThunk* bodies = StartBodies();
    if (bodies == nullptr)
    {
        state.SkipWithError("the managed runtime, the save assemblies or their fixture are not available");
        return;
    }
    double tolqSeconds = 0;
    double binarySeconds = 0;
    bool ok = true;
    for (auto _ : state)
    {
        tolqSeconds += SecondsFor([&] { ok = CallSaveBody(bodies[kTolqRoundTrip]) && ok; });
        binarySeconds += SecondsFor([&] { ok = CallSaveBody(bodies[kBinaryRoundTrip]) && ok; });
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
    const SaveBodyThunk* bodies = StartBodies();
    if (bodies == nullptr)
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
                ok = CallSaveBody(bodies[kFindByScan]) && ok;
        });
        cacheSeconds += SecondsFor([&] {
            for (int i = 0; i < kLookups; ++i)
                ok = CallSaveBody(bodies[kFindByCache]) && ok;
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
