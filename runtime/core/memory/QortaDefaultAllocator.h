// The general heap over the system allocator ("ALLOC_DEFAULT", "ALLOC_GFX",
// ...). It marks every block it hands out in an ownership map, so the owner
// search can ask it about any pointer without touching the pointer. Small
// blocks of attached threads go back to the thread's cache in their full
// layout and come out again with one header write; their statistics go to the
// thread's own counters.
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
        : BaseAllocator(name), m_Slot(kUsesThreadCache ? ThreadHeapCache::AcquireSlot(ThreadHeapCache::kHeaderedBlocks) : -1)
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

    // The fast paths, inline for the entry points: a cached block of the
    // calling thread (its map leaf found through the thread's hint), and its
    // return to the cache. They call nothing, so that the entry points need
    // no stack frame; null or kFastFreeUnknown sends the request down the full
    // path, which walks the map and renews the hint.
    __attribute__((always_inline)) void* TryAllocateFast(size_t size)
    {
        ThreadHeapCache* cache = CurrentCache();
        int slot = m_Slot;
        if (!cache || slot < 0 || size > ThreadHeapCache::LargestCachedBytes())
            return nullptr;
        int c = ThreadHeapCache::ClassFor(size);
        void* user = cache->Pop(slot, c);
        if (!user)
            return nullptr;
        OwnershipMap::Hint& hint = cache->MapHint(slot);
        std::atomic<uint8_t>* cell = OwnershipMap::HintedCell(user, hint);
        if (!cell)
        {
            cache->Push(slot, user, uint8_t(c));
            return nullptr;
        }
        HeapBlockHeader::SetSize(user, size);
        cell->store(uint8_t(c), std::memory_order_relaxed);
        cache->CountBytes(slot, size);
        return user;
    }
    __attribute__((always_inline)) FastFree TryDeallocateFast(void* block)
    {
        ThreadHeapCache* cache = CurrentCache();
        int slot = m_Slot;
        if (!cache || slot < 0)
            return kFastFreeUnknown;
        OwnershipMap::Hint& hint = cache->MapHint(slot);
        std::atomic<uint8_t>* cell = OwnershipMap::HintedCell(block, hint);
        if (!cell)
            return kFastFreeUnknown;
        uint8_t tag = cell->load(std::memory_order_relaxed);
        if (!tag)
            return kFastFreeNotOwned;
        if (!cache->HasRoom(slot, tag))
            return kFastFreeUnknown;
        cell->store(0, std::memory_order_relaxed);
        cache->CountBytes(slot, 0 - HeapBlockHeader::SizeOf(block));
        cache->Push(slot, block, tag);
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
        if (!Register(cache, user, size, TagFor(raw, user, request)))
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

    ThreadHeapCache* CurrentCache() const { return kUsesThreadCache && m_Slot >= 0 ? ThreadHeapCache::Current() : nullptr; }
    OwnershipMap::Hint* Hint(ThreadHeapCache* cache) const { return cache ? &cache->MapHint(m_Slot) : nullptr; }
    // The tag of a block placed at user in a raw block of request bytes: the
    // class its usable bytes can serve.
    static uint8_t TagFor(const void* raw, const void* user, size_t request)
    {
        size_t offset = size_t(static_cast<const char*>(user) - static_cast<const char*>(raw));
        return kUsesThreadCache ? ThreadHeapCache::TagForUsable(request - offset) : ThreadHeapCache::kUncachedTag;
    }

    __attribute__((noinline)) void* AllocateFull(size_t size, int alignment)
    {
        if (size > LowLevelAllocator::kLargest / 2)
            return nullptr;
        ThreadHeapCache* cache = CurrentCache();
        // A block that may come back through the cache gets room for its whole
        // class, so that any request of the class fits it later.
        size_t room = size;
        if (cache && alignment == 16 && size <= ThreadHeapCache::LargestCachedBytes())
        {
            int c = ThreadHeapCache::ClassFor(size);
            if (void* user = cache->Pop(m_Slot, c))
            {
                HeapBlockHeader::SetSize(user, size);
                if (Register(cache, user, size, uint8_t(c), true))
                    return user;
                cache->Push(m_Slot, user, uint8_t(c));
                return nullptr;
            }
            room = ThreadHeapCache::ClassBytes(c);
        }
        size_t request = room + size_t(alignment) + HeapBlockHeader::kSlack;
        void* raw = LowLevel::Malloc(request);
        if (!raw)
            return nullptr;
        void* user = HeapBlockHeader::Place(raw, size, size_t(alignment));
        if (!Register(cache, user, size, TagFor(raw, user, request)))
        {
            LowLevel::Free(raw);
            return nullptr;
        }
        return user;
    }

    void Release(void* block, uint8_t tag)
    {
        ThreadHeapCache* cache = CurrentCache();
        size_t size = HeapBlockHeader::SizeOf(block);
        if (cache && cache->Push(m_Slot, block, tag))
        {
            cache->CountBytes(m_Slot, 0 - size);
            return;
        }
        Uncount(cache, size);
        LowLevel::Free(HeapBlockHeader::RawOf(block));
    }

    // popped: the block came out of the thread's cache, which counted it.
    bool Register(ThreadHeapCache* cache, const void* user, size_t size, uint8_t tag, bool popped = false)
    {
        size_t nodeBytes = 0;
        bool marked = m_Owned.Set(user, tag, nodeBytes, Hint(cache));
        if (nodeBytes)
            m_OverheadBytes.fetch_add(nodeBytes, std::memory_order_relaxed);
        if (!marked)
            return false;
        if (popped)
            cache->CountBytes(m_Slot, size);
        else if (cache)
            cache->Count(m_Slot, size);
        else
            m_Counters.Add(size, 1);
        return true;
    }
    void Uncount(ThreadHeapCache* cache, size_t size)
    {
        if (cache)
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
