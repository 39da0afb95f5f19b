// The loops every frame benchmark runs: untimed warm-up runs, then a timed
// loop that counts its items and, where the target is "no allocations",
// the heap allocations it made.
#pragma once

#include "bench/support/AllocationCount.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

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

// run() once per iteration, a frame after warm-up that must allocate nothing:
// "allocations per frame" (SteadyAllocationCount) and "pool blocks per frame"
// (PoolAllocationCount), and any allocation fails the benchmark with an error
// that names the frame (and how many of them were a pool's growth).
template<class Run>
void BenchFramesAllocatingNothing(benchmark::State& state, const char* frame, Run&& run)
{
    const uint64_t allocationsBefore = SteadyAllocationCount(), poolBlocksBefore = PoolAllocationCount(),
                   growthsBefore = PoolGrowthCount();
    KeepAllocationTraces(true);
    int frameNumber = 0;
    for (auto _ : state)
    {
        SetAllocationTraceFrame(++frameNumber);
        run();
    }
    KeepAllocationTraces(false);
    SetAllocationTraceFrame(0);
    const uint64_t allocations = SteadyAllocationCount() - allocationsBefore;
    const std::string traces = TracedAllocations();
    const double frames = double(state.iterations());
    state.counters["allocations per frame"] = double(allocations) / frames;
    state.counters["pool blocks per frame"] = double(PoolAllocationCount() - poolBlocksBefore) / frames;
    if (allocations != 0)
    {
        std::string error = frame;
        error += " allocates after warm-up: " + std::to_string(allocations) + " allocations in " +
                 std::to_string(state.iterations()) + " frames";
        if (const uint64_t growths = PoolGrowthCount() - growthsBefore)
            error += " (" + std::to_string(growths) + " of them a pool's growth)";
        state.SkipWithError(error.c_str());
        std::fprintf(stderr, "%s", traces.c_str());
    }
}
