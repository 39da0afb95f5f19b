// Counts allocations made through the engine's allocation entry points and
// the C heap, on every thread, for benchmarks that report allocations per
// call. A program links qorta_bench_allocation_count and wraps the entry
// points at link time (bench/CMakeLists.txt) to be counted.
#pragma once

#include <cstdint>
#include <string>

uint64_t AllocationCount();
// Only those made on the calling thread: for work whose kit or receivers
// allocate on threads of their own.
uint64_t ThreadAllocationCount();
// Blocks taken from memory pools (each counted once above, with whatever the
// pool allocated for it): in a sanitizer build every one is a system
// allocation, so that a block used after its release is reported.
uint64_t PoolAllocationCount();
// Of those, in a sanitizer build, the blocks that took their pool past the
// most blocks it ever had out (since it was made or cleared): where its free
// list would have run dry. Elsewhere 0.
uint64_t PoolGrowthCount();
// What a frame in steady state must not make: every allocation counted above,
// less, in a sanitizer build, the pool blocks that were no growth, which a
// pool there takes from the system for every request by design. Elsewhere a
// pool block taken by the pool's call (not its inline pop off the free list)
// still counts.
uint64_t SteadyAllocationCount();
// While kept (from the calling thread's true to false), the callers of the
// first few steady allocations (as SteadyAllocationCount counts them) are
// recorded, each with the frame number last set; TracedAllocations stops
// keeping them and gives them as text, one caller a line, each caller once
// with its count and frames, forgetting them. For a failed check to say
// where and when it allocated.
void KeepAllocationTraces(bool keep);
void SetAllocationTraceFrame(int frame);
std::string TracedAllocations();
