// One-call saves against the raw path they are built on: Tolq.Save and
// Tolq.Load of a 4 KB text under one tag in a file of 100 other entries,
// and the same file work done by hand (read the file, write the merged image
// with the same flush to the disk and rename; read the file and decode the
// one value). The ratios' target is at most 2.
#include "bench/support/BenchSaveBodies.h"
#include "bench/support/BenchmarkProcess.h"

#include <benchmark/benchmark.h>

namespace
{
// The bodies, in the order of kBodyNames.
enum Body
{
    kTolqSave,
    kRawSave,
    kTolqLoad,
    kRawLoad,
    kBodyCount
};

const char* const kBodyNames[] = {"TolqSave", "RawSave", "TolqLoad", "RawLoad"};

const SaveBodyThunk* StartBodies()
{
    static SaveBodyThunk bodies[kBodyCount];
    static const bool ready = StartSaveBench("SaveApiBench", kBodyNames, kBodyCount, bodies);
    return ready ? bodies : nullptr;
}

// The two ways alternate within each iteration, so that the disk's state
// weighs on both alike.
void Compare(benchmark::State& state, SaveBodyThunk tolq, SaveBodyThunk raw, int calls)
{
    double tolqSeconds = 0;
    double rawSeconds = 0;
    bool ok = true;
    for (auto _ : state)
    {
        tolqSeconds += SecondsFor([&] {
            for (int i = 0; i < calls; ++i)
                ok = CallSaveBody(tolq) && ok;
        });
        rawSeconds += SecondsFor([&] {
            for (int i = 0; i < calls; ++i)
                ok = CallSaveBody(raw) && ok;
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
    const SaveBodyThunk* bodies = StartBodies();
    if (bodies == nullptr)
    {
        state.SkipWithError("the managed runtime, the save assemblies or their fixture are not available");
        return;
    }
    Compare(state, bodies[kTolqSave], bodies[kRawSave], 10);
}
BENCHMARK(BM_TolqSaveAgainstRawMerge)->Unit(benchmark::kMillisecond);

void BM_TolqLoadAgainstRawRead(benchmark::State& state)
{
    const SaveBodyThunk* bodies = StartBodies();
    if (bodies == nullptr)
    {
        state.SkipWithError("the managed runtime, the save assemblies or their fixture are not available");
        return;
    }
    Compare(state, bodies[kTolqLoad], bodies[kRawLoad], 100);
}
BENCHMARK(BM_TolqLoadAgainstRawRead)->Unit(benchmark::kMillisecond);
} // namespace
