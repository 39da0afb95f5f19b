// The allocation count the frame checks stand on (bench/support/
// AllocationCount.h), on a pool of its own of four blocks a large block, in
// the frame's loop (BenchFramesAllocatingNothing): frames that give back
// every block they take from the pool count none in steady state, and frames
// that keep one block each are counted at the latest where the pool's free
// list would run dry, in the sanitizer build too, whose pools take a system
// block for every request. The suite runs both (CTest entry
// allocation_count_checks).
#include "bench/support/AllocationCount.h"
#include "bench/support/BenchLoops.h"
#include "runtime/core/memory/MemoryLabel.h"
#include "runtime/core/memory/MemoryPool.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
const int kBlockSize = 64;
const int kBlocksPerLargeBlock = 4;
const int kBlocksPerFrame = 3;

// Takes a frame's blocks; gives back all but `keep` of them (into `kept`).
void PoolFrame(MemoryPool& pool, int keep, std::vector<void*>& kept)
{
    void* blocks[kBlocksPerFrame];
    for (void*& block : blocks)
        block = pool.AllocateFast();
    for (int i = 0; i < kBlocksPerFrame; ++i)
    {
        if (i < keep)
            kept.push_back(blocks[i]);
        else
            pool.DeallocateFast(blocks[i]);
    }
}

void BM_FramesGivingBackPoolBlocks(benchmark::State& state)
{
    MemoryPool pool(false, "frames giving back", kBlockSize, kBlockSize * kBlocksPerLargeBlock, kMemPoolAlloc);
    std::vector<void*> kept;
    BenchWarmUp([&] { PoolFrame(pool, 0, kept); });
    BenchFramesAllocatingNothing(state, "a frame giving back its pool blocks", [&] { PoolFrame(pool, 0, kept); });
}
BENCHMARK(BM_FramesGivingBackPoolBlocks)->Iterations(64);

void BM_FramesKeepingPoolBlocks(benchmark::State& state)
{
    MemoryPool pool(false, "frames keeping", kBlockSize, kBlockSize * kBlocksPerLargeBlock, kMemPoolAlloc);
    std::vector<void*> kept;
    kept.reserve(size_t(state.max_iterations));
    BenchWarmUp([&] { PoolFrame(pool, 0, kept); });
    const uint64_t before = SteadyAllocationCount();
    for (auto _ : state)
        PoolFrame(pool, 1, kept);
    const uint64_t allocations = SteadyAllocationCount() - before;
    state.counters["allocations per frame"] = double(allocations) / double(state.iterations());
    for (void* block : kept)
        pool.DeallocateFast(block);
    if (allocations == 0)
        state.SkipWithError("a pool block kept every frame is not counted");
}
BENCHMARK(BM_FramesKeepingPoolBlocks)->Iterations(2 * kBlocksPerLargeBlock);
} // namespace
