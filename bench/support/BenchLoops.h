// The loops every frame benchmark runs: untimed warm-up runs, then a timed
// loop that counts its items and, where the target is "no allocations",
// the heap allocations it made.
#pragma once

#include "bench/support/AllocationCount.h"

#include <benchmark/benchmark.h>

#include <cstdint>

// Untimed runs first, so that caches, pools and lazily made state are warm.
template<class Run>
void BenchWarmUp(Run&& run, int runs = 3)
{
    for (int i = 0; i < runs; ++i)
        run();
}

// run() once per iteration; each run is `itemsPerRun` items.
template<class Run>
void BenchTimedRuns(benchmark::State& state, int64_t itemsPerRun, Run&& run)
{
    for (auto _ : state)
        run();
    state.SetItemsProcessed(state.iterations() * itemsPerRun);
}

// The same, with `counter` set to the allocations made per `unitsPerRun`-th
// of a run (1: per run).
template<class Run>
void BenchTimedRunsCountingAllocations(benchmark::State& state, int64_t itemsPerRun, const char* counter,
                                       int64_t unitsPerRun, Run&& run)
{
    const uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state)
        run();
    state.counters[counter] = benchmark::Counter(double(AllocationCount() - allocationsBefore) /
                                                 double(state.iterations() * unitsPerRun));
    state.SetItemsProcessed(state.iterations() * itemsPerRun);
}
