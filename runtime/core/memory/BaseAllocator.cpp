// Per-thread shard choice of the allocators' shared counters.
#include "runtime/core/memory/BaseAllocator.h"

int ShardedCounters::ShardIndex()
{
    static std::atomic<int> nextShard{0};
    static thread_local int shard = -1;
    if (shard < 0)
        shard = nextShard.fetch_add(1, std::memory_order_relaxed) % kShardCount;
    return shard;
}
