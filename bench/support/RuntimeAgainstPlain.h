// An engine call timed against a plain loop on the same data in turn (the
// animation runtime's benchmarks, the canvas's, the 3D physics kit's): the
// ratio of the medians and the heap allocations per engine call.
#pragma once

#include "bench/support/AllocationCount.h"
#include "bench/support/BenchInTurn.h"

#include <benchmark/benchmark.h>

#include <cstdint>

// Both run once first, so that neither times a cold first call.
template<class Engine, class Plain>
void ReportInTurn(benchmark::State& state, Engine&& engine, Plain&& plain)
{
    engine();
    plain();
    uint64_t allocations = 0;
    uint64_t calls = 0;
    BenchTurnTimes times = TimeInTurn<false>(
        state,
        [&] {
            const uint64_t before = AllocationCount();
            engine();
            allocations += AllocationCount() - before;
            ++calls;
        },
        plain);
    if (times.first.empty())
        return;
    const double engineMedian = BenchMedian(times.first), plainMedian = BenchMedian(times.second);
    state.counters["runtime us"] = engineMedian * 1e6;
    state.counters["plain us"] = plainMedian * 1e6;
    state.counters["runtime / plain"] = engineMedian / plainMedian;
    state.counters["allocations_per_call"] = (double)allocations / (double)(calls > 0 ? calls : 1);
}
