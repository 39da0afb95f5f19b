// The interface every allocator behind the router implements, with the
// statistics that memory reports and the profiler read.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name) : m_Name(name) {}
    virtual ~BaseAllocator() {}
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    virtual void* Allocate(size_t size, int alignment) = 0;
    virtual void* Reallocate(void*, size_t, int) { return nullptr; }
    virtual void Deallocate(void* block) = 0;
    virtual bool Contains(const void* pointer) = 0;
    // Frees the block when it is this allocator's; the router's free path asks
    // ownership and frees in one step.
    virtual bool TryDeallocate(void* block)
    {
        if (!Contains(block))
            return false;
        Deallocate(block);
        return true;
    }
    virtual bool IsUsable() { return true; }
    virtual bool VerifyHeap() { return true; }
    virtual bool VerifyBlock(const void*) { return true; }
    virtual size_t UsedBytes() const { return m_UsedBytes.load(std::memory_order_relaxed); }
    virtual size_t UsedBytesWithOverhead() const { return UsedBytes() + m_OverheadBytes.load(std::memory_order_relaxed); }
    virtual size_t ReservedBytes() const { return m_ReservedBytes.load(std::memory_order_relaxed); }
    virtual size_t PeakUsedBytes() const { return m_PeakUsedBytes.load(std::memory_order_relaxed); }
    virtual void FreeBlockHistogram(uint32_t*, int) {}
    virtual void UsedBlockHistogram(uint32_t*, int) {}
    virtual size_t BlockSize(const void*) const { return 0; }
    virtual const void* BlockHeader(const void*) const { return nullptr; }
    virtual const char* Name() const { return m_Name; }
    virtual void AttachThread(void*) {}
    virtual void DetachThread() {}
    // Allocators that override it set m_HasPerFrameUpdate: the router's
    // frame maintenance calls only those.
    virtual void PerFrameUpdate(int) {}
    bool HasPerFrameUpdate() const { return m_HasPerFrameUpdate; }

    // The heaps over the system heap have inline fast paths that the entry
    // points call without the virtual dispatch; this says which one serves.
    enum FastPath : uint8_t
    {
        kNoFastPath,
        kDefaultHeapFastPath,
        kNewDeleteFastPath,
    };
    FastPath GetFastPath() const { return m_FastPath; }
    // What a fast free found: freed, certainly not this allocator's block, or
    // unknown (the full path decides).
    enum FastFree
    {
        kFastFreeUnknown,
        kFastFreeDone,
        kFastFreeNotOwned,
    };

protected:
    // Counters that several threads change at once.
    void AddBlockShared(size_t size, size_t overhead)
    {
        size_t used = m_UsedBytes.fetch_add(size, std::memory_order_relaxed) + size;
        m_OverheadBytes.fetch_add(overhead, std::memory_order_relaxed);
        RaisePeak(used);
    }
    void RemoveBlockShared(size_t size, size_t overhead)
    {
        m_UsedBytes.fetch_sub(size, std::memory_order_relaxed);
        m_OverheadBytes.fetch_sub(overhead, std::memory_order_relaxed);
    }
    void RaisePeak(size_t used) const
    {
        size_t peak = m_PeakUsedBytes.load(std::memory_order_relaxed);
        while (used > peak && !m_PeakUsedBytes.compare_exchange_weak(peak, used, std::memory_order_relaxed))
        {
        }
    }

    // Counters written by one owning thread and only read by others: a plain
    // load and store each, no locked instruction.
    static void OwnerAdd(std::atomic<size_t>& counter, size_t delta)
    {
        counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }
    static void OwnerSub(std::atomic<size_t>& counter, size_t delta)
    {
        counter.store(counter.load(std::memory_order_relaxed) - delta, std::memory_order_relaxed);
    }

    const char* m_Name;
    FastPath m_FastPath = kNoFastPath;
    bool m_HasPerFrameUpdate = false;
    std::atomic<size_t> m_UsedBytes{0};
    std::atomic<size_t> m_ReservedBytes{0};
    std::atomic<size_t> m_OverheadBytes{0};
    mutable std::atomic<size_t> m_PeakUsedBytes{0};
};

// Counters that many threads bump at once, spread over cache lines by thread so
// that they do not bounce between cores. A thread may lower another thread's
// shard; the sum wraps back to the right total.
class ShardedCounters
{
public:
    void Add(size_t bytes, size_t blocks)
    {
        Shard& shard = m_Shards[ShardIndex()];
        shard.bytes.fetch_add(bytes, std::memory_order_relaxed);
        shard.blocks.fetch_add(blocks, std::memory_order_relaxed);
    }
    void Sub(size_t bytes, size_t blocks)
    {
        Shard& shard = m_Shards[ShardIndex()];
        shard.bytes.fetch_sub(bytes, std::memory_order_relaxed);
        shard.blocks.fetch_sub(blocks, std::memory_order_relaxed);
    }
    size_t Bytes() const
    {
        size_t total = 0;
        for (const Shard& shard : m_Shards)
            total += shard.bytes.load(std::memory_order_relaxed);
        return total;
    }
    size_t Blocks() const
    {
        size_t total = 0;
        for (const Shard& shard : m_Shards)
            total += shard.blocks.load(std::memory_order_relaxed);
        return total;
    }

private:
    static const int kShardCount = 16;
    struct alignas(64) Shard
    {
        std::atomic<size_t> bytes{0};
        std::atomic<size_t> blocks{0};
    };
    // The calling thread's shard, handed out round-robin at its first use.
    static int ShardIndex();

    Shard m_Shards[kShardCount];
};
