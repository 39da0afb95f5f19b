// The general heap over the system allocator ("ALLOC_DEFAULT", "ALLOC_GFX",
// ...). It marks every block it hands out in an ownership map, so the owner
// search can ask it about any pointer without touching the pointer. Small
// blocks of attached threads go through the thread's cache of system blocks,
// and their statistics through the thread's own counters.
#pragma once

#include "runtime/core/memory/BaseAllocator.h"
#include "runtime/core/memory/HeapBlockHeader.h"
#include "runtime/core/memory/LowLevelAllocator.h"
#include "runtime/core/memory/OwnershipMap.h"
#include "runtime/core/memory/ThreadHeapCache.h"

#include <type_traits>

template<class LowLevel>
class QortaDefaultAllocator : public BaseAllocator
{
public:
    // Header slack plus the layer below's size prefix, counted per live block.
    static const size_t kBlockOverhead = HeapBlockHeader::kSlack + LowLevelAllocator::kPrefix;

    explicit QortaDefaultAllocator(const char* name)
        : BaseAllocator(name), m_Slot(kUsesThreadCache ? ThreadHeapCache::AcquireSlot() : -1)
    {
        if (m_Slot >= 0)
            m_FastPath = kDefaultHeapFastPath;
    }

    void* Allocate(size_t size, int alignment) override
    {
        if (alignment == 16)
        {
            if (void* block = TryAllocateFast(size))
                return block;
        }
        return AllocateFull(size, alignment);
    }

    // The fast paths, inline for the entry points: a cached system block whose
    // map leaf the thread used last, and its return to the cache. Null or
    // kFastFreeUnknown sends the request down the full path.
    __attribute__((always_inline)) void* TryAllocateFast(size_t size)
    {
        ThreadHeapCache* cache = CurrentCache();
        int slot = m_Slot;
        if (!cache || slot < 0 || size > kLargestCachedSize)
            return nullptr;
        int c = ThreadHeapCache::ClassFor(size + kCachedExtra);
        void* system = cache->Pop(c);
        if (!system)
            return nullptr;
        void* raw = LowLevelAllocator::Adopt(system, ThreadHeapCache::ClassBytes(c) - LowLevelAllocator::kPrefix);
        void* user = HeapBlockHeader::Place(raw, size, 16);
        OwnershipMap::Hint& hint = *cache->MapHint(slot);
        std::atomic<uint8_t>* cell = OwnershipMap::HintedCell(user, hint);
        if (!cell)
            cell = m_Owned.CellRememberingLeaf(user, hint);
        if (!cell)
        {
            cache->Push(system, uint8_t(c));
            return nullptr;
        }
        cell->store(uint8_t(c), std::memory_order_relaxed);
        cache->Count(slot, size);
        return user;
    }
    __attribute__((always_inline)) FastFree TryDeallocateFast(void* block)
    {
        ThreadHeapCache* cache = CurrentCache();
        int slot = m_Slot;
        if (!cache || slot < 0)
            return kFastFreeUnknown;
        OwnershipMap::Hint& hint = *cache->MapHint(slot);
        std::atomic<uint8_t>* cell = OwnershipMap::HintedCell(block, hint);
        if (!cell)
            cell = m_Owned.CellRememberingLeaf(block, hint);
        if (!cell)
            return kFastFreeNotOwned;
        uint8_t tag = cell->load(std::memory_order_relaxed);
        if (!tag)
            return kFastFreeNotOwned;
        cell->store(0, std::memory_order_relaxed);
        cache->Uncount(slot, HeapBlockHeader::SizeOf(block));
        void* raw = HeapBlockHeader::RawOf(block);
        if (!cache->Push(LowLevelAllocator::SystemBlockOf(raw), tag))
            LowLevel::Free(raw);
        return kFastFreeDone;
    }

    void* Reallocate(void* block, size_t size, int alignment) override
    {
        if (!block)
            return Allocate(size, alignment);
        if (size > LowLevelAllocator::kLargest / 2)
            return nullptr;
        ThreadHeapCache* cache = CurrentCache();
        size_t oldSize = HeapBlockHeader::SizeOf(block);
        size_t oldPad = HeapBlockHeader::PadOf(block);
        uint8_t oldTag = m_Owned.TestAndClear(block, Hint(cache));
        Uncount(cache, oldSize);
        size_t request = size + size_t(alignment) + HeapBlockHeader::kSlack;
        void* raw = LowLevel::Realloc(HeapBlockHeader::RawOf(block), request);
        if (!raw)
        {
            Register(cache, block, oldSize, oldTag ? oldTag : ThreadHeapCache::kUncachedTag);
            return nullptr;
        }
        void* user = HeapBlockHeader::Reseat(raw, oldPad, oldSize, size, size_t(alignment));
        if (!Register(cache, user, size, TagFor(request)))
        {
            LowLevel::Free(raw);
            return nullptr;
        }
        return user;
    }

    void Deallocate(void* block) override
    {
        if (block)
            Release(block, m_Owned.TestAndClear(block, Hint(CurrentCache())));
    }

    bool TryDeallocate(void* block) override
    {
        FastFree fast = TryDeallocateFast(block);
        if (fast != kFastFreeUnknown)
            return fast == kFastFreeDone;
        uint8_t tag = m_Owned.TestAndClear(block, Hint(CurrentCache()));
        if (!tag)
            return false;
        Release(block, tag);
        return true;
    }

    // Used bytes and block count are summed from per-thread counters, so the
    // peak is the largest total seen whenever the statistics are read.
    size_t UsedBytes() const override
    {
        size_t used = Totals().bytes;
        RaisePeak(used);
        return used;
    }
    size_t PeakUsedBytes() const override
    {
        UsedBytes();
        return BaseAllocator::PeakUsedBytes();
    }
    size_t UsedBytesWithOverhead() const override
    {
        Total total = Totals();
        RaisePeak(total.bytes);
        return total.bytes + total.blocks * kBlockOverhead + m_OverheadBytes.load(std::memory_order_relaxed);
    }
    size_t ReservedBytes() const override
    {
        Total total = Totals();
        return total.bytes + total.blocks * kBlockOverhead;
    }

    bool Contains(const void* pointer) override { return m_Owned.Test(pointer); }
    size_t BlockSize(const void* block) const override { return HeapBlockHeader::SizeOf(block); }
    const void* BlockHeader(const void* block) const override { return block; }

private:
    // Only blocks of the real system heap can be cached.
    static constexpr bool kUsesThreadCache = std::is_same_v<LowLevel, LowLevelAllocator>;
    // What a cached 16-aligned block needs beyond its size: the worst pad, the
    // header word and the layer below's prefix.
    static const size_t kCachedExtra = 15 + sizeof(HeapBlockHeader::Word) + LowLevelAllocator::kPrefix;
    static const size_t kLargestCachedSize = ThreadHeapCache::kLargestClass * ThreadHeapCache::kGranule - kCachedExtra;

    static ThreadHeapCache* CurrentCache() { return kUsesThreadCache ? ThreadHeapCache::Current() : nullptr; }
    // The tag of a block for which the layer below was asked request bytes.
    static uint8_t TagFor(size_t request)
    {
        return kUsesThreadCache ? ThreadHeapCache::TagForCapacity(request + LowLevelAllocator::kPrefix) : ThreadHeapCache::kUncachedTag;
    }

    OwnershipMap::Hint* Hint(ThreadHeapCache* cache) const { return cache && m_Slot >= 0 ? cache->MapHint(m_Slot) : nullptr; }

    __attribute__((noinline)) void* AllocateFull(size_t size, int alignment)
    {
        ThreadHeapCache* cache = CurrentCache();
        if (cache && alignment == 16 && size <= kLargestCachedSize)
            return AllocateCached(*cache, size);
        if (size > LowLevelAllocator::kLargest / 2)
            return nullptr;
        size_t request = size + size_t(alignment) + HeapBlockHeader::kSlack;
        void* raw = LowLevel::Malloc(request);
        if (!raw)
            return nullptr;
        void* user = HeapBlockHeader::Place(raw, size, size_t(alignment));
        if (!Register(cache, user, size, TagFor(request)))
        {
            LowLevel::Free(raw);
            return nullptr;
        }
        return user;
    }

    void* AllocateCached(ThreadHeapCache& cache, size_t size)
    {
        int c = ThreadHeapCache::ClassFor(size + kCachedExtra);
        void* system = cache.Pop(c);
        if (!system)
            system = malloc(ThreadHeapCache::ClassBytes(c));
        void* raw = LowLevelAllocator::Adopt(system, ThreadHeapCache::ClassBytes(c) - LowLevelAllocator::kPrefix);
        if (!raw)
            return nullptr;
        void* user = HeapBlockHeader::Place(raw, size, 16);
        if (!Register(&cache, user, size, uint8_t(c)))
        {
            LowLevelAllocator::Free(raw);
            return nullptr;
        }
        return user;
    }

    void Release(void* block, uint8_t tag)
    {
        ThreadHeapCache* cache = CurrentCache();
        Uncount(cache, HeapBlockHeader::SizeOf(block));
        void* raw = HeapBlockHeader::RawOf(block);
        if (cache && cache->Push(LowLevelAllocator::SystemBlockOf(raw), tag))
            return;
        LowLevel::Free(raw);
    }

    bool Register(ThreadHeapCache* cache, const void* user, size_t size, uint8_t tag)
    {
        size_t nodeBytes = 0;
        bool marked = m_Owned.Set(user, tag, nodeBytes, Hint(cache));
        if (nodeBytes)
            m_OverheadBytes.fetch_add(nodeBytes, std::memory_order_relaxed);
        if (!marked)
            return false;
        if (cache && m_Slot >= 0)
            cache->Count(m_Slot, size);
        else
            m_Counters.Add(size, 1);
        return true;
    }
    void Uncount(ThreadHeapCache* cache, size_t size)
    {
        if (cache && m_Slot >= 0)
            cache->Uncount(m_Slot, size);
        else
            m_Counters.Sub(size, 1);
    }

    struct Total
    {
        size_t bytes;
        size_t blocks;
    };
    Total Totals() const
    {
        Total total{0, 0};
        if (m_Slot >= 0)
            ThreadHeapCache::SlotTotals(m_Slot, total.bytes, total.blocks);
        total.bytes += m_Counters.Bytes();
        total.blocks += m_Counters.Blocks();
        return total;
    }

    OwnershipMap m_Owned;
    // Threads without a cache (and heaps without a slot) count here.
    ShardedCounters m_Counters;
    const int m_Slot;
};
