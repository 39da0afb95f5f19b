// A heap that carves blocks out of large pools, each managed by a TLSF pool
// allocator, with separate bookkeeping for requests too large for a pool. It is
// the "ALLOC_FALLBACK" heap that serves the whole process before the router is
// active, so it must not allocate through the router itself.
#pragma once

#include "platform/tlsf/Tlsf.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/memory/BaseAllocator.h"
#include "runtime/core/memory/HeapBlockHeader.h"
#include "runtime/core/threads/Mutex.h"
#include "runtime/core/threads/ThreadID.h"

#include <cstring>

// Serves each request from the front pool of one of two lists, chosen by rounded size. Failing
// that, smaller requests search the whole list and then open a new pool, and whatever is still
// unserved becomes its own system block on a linked list. A header word before the user block lets
// Deallocate and Reallocate recover the raw address, whose owner is then found by address range or
// list search. A pool is released as soon as its last block is freed. With threadSafe false the
// operation-wide lock is skipped, but list changes still take the recursive mutex.
template<class LowLevel>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    // Flat per-block figure for the statistics, 23 bytes with an 8-byte header word. Adding and
    // removing a block must use the same constant, or the totals would not cancel.
    static const size_t kBlockOverhead = HeapBlockHeader::kSlack + 16;

    DynamicHeapAllocator(size_t poolSize, size_t smallPoolThreshold, bool threadSafe, const char* name)
        : BaseAllocator(name), m_SmallPoolThreshold(smallPoolThreshold), m_ThreadSafe(threadSafe), m_PoolSize(poolSize)
    {
    }

    ~DynamicHeapAllocator() override
    {
        Mutex::AutoLock lock(m_Mutex);
        for (PoolList* list : {&m_SmallPools, &m_LargePools})
        {
            for (Pool* pool = list->first; pool;)
            {
                Pool* next = pool->next;
                tlsf_destroy(pool->tlsf);
                LowLevel::Free(pool->memory);
                LowLevel::Free(pool);
                pool = next;
            }
            list->first = list->last = nullptr;
        }
    }

    // A request above 32 bytes rounds up to 1/32 of its highest power of two,
    // the pool allocator's size classes, so that a free block of the class fits.
    static size_t RoundRequestSize(size_t request)
    {
        // Also keeps zero away from __builtin_clzll, whose result is undefined for it.
        if (request <= 32)
            return request;
        int highBit = 63 - __builtin_clzll(request);
        // For 1000 the highest bit is 9, so the granularity is 16 and the result 1008; from 33 to
        // 63 it is 1 and nothing changes.
        size_t granularity = size_t(1) << (highBit - 5);
        return (request + granularity - 1) & ~(granularity - 1);
    }

    void* Allocate(size_t size, int alignment) override
    {
        OptionalLock lock(*this, m_ThreadSafe);
        // Alignment plus kSlack covers the worst pad and the header word: 100 bytes at alignment
        // 16 make 123 with 8-byte words, rounded to 124. The small-pool threshold is compared with
        // this figure, overhead included.
        size_t request = RoundRequestSize(size + size_t(alignment) + HeapBlockHeader::kSlack);
        PoolList& list = request < m_SmallPoolThreshold ? m_SmallPools : m_LargePools;

        void* raw = nullptr;
        Pool* pool = list.first;
        if (pool)
            raw = tlsf_malloc(pool->tlsf, request);
        // The front pool gets a try at any size; this limit governs only the wider search and
        // opening a pool. With a 1 MiB pool size it excludes requests of 262144 bytes or more.
        if (!raw && size < m_PoolSize / 4)
        {
            for (pool = list.last; pool && !raw; pool = pool->previous)
            {
                raw = tlsf_malloc(pool->tlsf, request);
                if (raw)
                {
                    MoveToFront(list, pool);
                    // Leaves pool on the one that served the request. Another step would follow
                    // its previous link, null now that it is in front, and the block count below
                    // would be raised through a null pointer.
                    break;
                }
            }
            if (!raw)
            {
                pool = NewPool(list, size);
                if (pool)
                    raw = tlsf_malloc(pool->tlsf, request);
            }
        }

        LargeAllocation* large = nullptr;
        if (raw)
            pool->blockCount += 1;
        else
        {
            large = static_cast<LargeAllocation*>(LowLevel::Malloc(sizeof(LargeAllocation)));
            raw = large ? LowLevel::Malloc(request) : nullptr;
            if (!raw)
            {
                PrintConsole("DynamicHeapAllocator out of memory - Could not get memory for large allocation");
                LowLevel::Free(large);
                return nullptr;
            }
            // Taken even when threadSafe is false, since Contains on another thread walks this
            // list under the same mutex.
            Mutex::AutoLock listLock(m_Mutex);
            *large = LargeAllocation{m_LargeAllocations, raw, nullptr, request};
            m_ReservedBytes.fetch_add(request, std::memory_order_relaxed);
            m_LargeAllocations = large;
        }

        void* user = HeapBlockHeader::Place(raw, size, size_t(alignment));
        AddBlockShared(size, kBlockOverhead);
        if (large)
            large->user = user;
        return user;
    }

    void Deallocate(void* block) override
    {
        if (!block)
            return;
        if (!DeallocateLocked(block))
            // Logged with the heap's locks released: the log takes its listener
            // lock, and listeners allocate.
            EmitLogMessage("Could not find reallocpointer in LargeAllocationlist", 0, "", 307, kLogModeError, 0, 0);
    }

private:
    // False when the block is in none of the heap's pools nor its large list.
    bool DeallocateLocked(void* block)
    {
        // In a thread-safe heap this spans lookup and free, so that no other thread can release
        // the pool in between.
        OptionalLock lock(*this, m_ThreadSafe);
        void* raw = HeapBlockHeader::RawOf(block);
        if (Pool* pool = FindPool(raw))
        {
            // The size lives in the header inside the block, so it must be read before tlsf_free
            // gives those bytes back.
            RemoveBlockShared(HeapBlockHeader::SizeOf(block), kBlockOverhead);
            pool->blockCount -= 1;
            tlsf_free(pool->tlsf, raw);
            if (pool->blockCount == 0)
                ReleasePool(pool);
            return true;
        }
        Mutex::AutoLock listLock(m_Mutex);
        // link addresses the pointer that leads to the record, so unlinking the head needs no
        // special case.
        for (LargeAllocation** link = &m_LargeAllocations; *link; link = &(*link)->next)
        {
            LargeAllocation* large = *link;
            if (large->raw != raw)
                continue;
            RemoveBlockShared(HeapBlockHeader::SizeOf(block), kBlockOverhead);
            *link = large->next;
            m_ReservedBytes.fetch_sub(large->size, std::memory_order_relaxed);
            LowLevel::Free(large->raw);
            LowLevel::Free(large);
            return true;
        }
        return false;
    }

public:
    // Tries to resize inside the owning pool, otherwise allocates, copies and frees. When no
    // memory is found it returns null and the old block stays valid.
    void* Reallocate(void* block, size_t size, int alignment) override
    {
        if (!block)
            return Allocate(size, alignment);
        {
            OptionalLock lock(*this, m_ThreadSafe);
            size_t oldSize = HeapBlockHeader::SizeOf(block);
            // Size and pad are read first, because tlsf_realloc may move the block and Reseat
            // needs the offset at which the user bytes used to start.
            size_t oldPad = HeapBlockHeader::PadOf(block);
            void* raw = HeapBlockHeader::RawOf(block);
            if (Pool* pool = FindPool(raw))
            {
                // The block stays in the same pool, so blockCount does not change.
                if (void* moved = tlsf_realloc(pool->tlsf, raw, size + size_t(alignment) + HeapBlockHeader::kSlack))
                {
                    RemoveBlockShared(oldSize, kBlockOverhead);
                    AddBlockShared(size, kBlockOverhead);
                    return HeapBlockHeader::Reseat(moved, oldPad, oldSize, size, size_t(alignment));
                }
            }
        }
        // Reached for large allocations and when the pool cannot fit the new size. The old block
        // is still read below, so a failed tlsf_realloc has to leave it intact.
        void* moved = Allocate(size, alignment);
        if (!moved)
            return nullptr;
        size_t oldSize = HeapBlockHeader::SizeOf(block);
        memcpy(moved, block, oldSize < size ? oldSize : size);
        Deallocate(block);
        return moved;
    }

    // True for any address inside a pool, even in the middle of a block or in free space, but for
    // a large allocation only for the exact user pointer.
    bool Contains(const void* pointer) override
    {
        // Off the main thread it locks even when the heap is not thread-safe, as the lists could
        // change during the walk.
        OptionalLock lock(*this, m_ThreadSafe || !CurrentThreadIsMainThread());
        if (FindPool(pointer))
            return true;
        for (LargeAllocation* large = m_LargeAllocations; large; large = large->next)
        {
            if (large->user == pointer)
                return true;
        }
        return false;
    }

    bool VerifyHeap() override
    {
        Mutex::AutoLock lock(m_Mutex);
        ForEachPool([](Pool* pool) {
            tlsf_check(pool->tlsf);
            tlsf_walk(pool->tlsf, [](void*, size_t, bool, void*) {}, nullptr);
        });
        return true;
    }

    void FreeBlockHistogram(uint32_t* counts, int count) override
    {
        memset(counts, 0, sizeof(uint32_t) * size_t(count));
        Histogram(counts, count, false);
    }
    void UsedBlockHistogram(uint32_t* counts, int count) override { Histogram(counts, count, true); }

    size_t BlockSize(const void* block) const override { return HeapBlockHeader::SizeOf(block); }
    const void* BlockHeader(const void* block) const override { return block; }

    // Pools currently held, for the heap's tests and reports.
    int PoolCount()
    {
        Mutex::AutoLock lock(m_Mutex);
        int count = 0;
        ForEachPool([&](Pool*) { ++count; });
        return count;
    }
    int LargeAllocationCount()
    {
        Mutex::AutoLock lock(m_Mutex);
        int count = 0;
        for (LargeAllocation* large = m_LargeAllocations; large; large = large->next)
            ++count;
        return count;
    }

private:
    struct Pool
    {
        Pool* previous;
        Pool* next;
        TlsfHandle tlsf;
        void* memory;
        // Size actually obtained, which halving may have made smaller than m_PoolSize; FindPool's
        // range depends on it.
        size_t bytes;
        size_t blockCount;
    };
    struct PoolList
    {
        Pool* first = nullptr;
        Pool* last = nullptr;
    };
    struct LargeAllocation
    {
        LargeAllocation* next;
        void* raw;
        void* user;
        // The rounded request, so that the amount taken off m_ReservedBytes matches the amount
        // added.
        size_t size;
    };

    // Holds the heap's mutex for a whole operation when asked to; the mutex is
    // recursive, so list changes inside take it again.
    class OptionalLock
    {
    public:
        OptionalLock(DynamicHeapAllocator& heap, bool lock) : m_Mutex(lock ? &heap.m_Mutex : nullptr)
        {
            if (m_Mutex)
                m_Mutex->Lock();
        }
        ~OptionalLock()
        {
            if (m_Mutex)
                m_Mutex->Unlock();
        }
    private:
        Mutex* m_Mutex;
    };

    template<class Function>
    void ForEachPool(Function function)
    {
        for (PoolList* list : {&m_SmallPools, &m_LargePools})
            for (Pool* pool = list->first; pool; pool = pool->next)
                function(pool);
    }

    Pool* FindPool(const void* pointer)
    {
        const char* address = static_cast<const char*>(pointer);
        for (PoolList* list : {&m_SmallPools, &m_LargePools})
            for (Pool* pool = list->first; pool; pool = pool->next)
                if (address >= static_cast<char*>(pool->memory) && address < static_cast<char*>(pool->memory) + pool->bytes)
                    return pool;
        return nullptr;
    }

    // A pool does not record its list, so identity decides. One not found among the small pools is
    // taken to be large, hence it must still be linked here.
    PoolList& ListOf(Pool* pool)
    {
        for (Pool* p = m_SmallPools.first; p; p = p->next)
            if (p == pool)
                return m_SmallPools;
        return m_LargePools;
    }

    void Unlink(PoolList& list, Pool* pool)
    {
        (pool->previous ? pool->previous->next : list.first) = pool->next;
        (pool->next ? pool->next->previous : list.last) = pool->previous;
        pool->previous = pool->next = nullptr;
    }

    void PushFront(PoolList& list, Pool* pool)
    {
        pool->previous = nullptr;
        pool->next = list.first;
        (list.first ? list.first->previous : list.last) = pool;
        list.first = pool;
    }

    void MoveToFront(PoolList& list, Pool* pool)
    {
        Mutex::AutoLock lock(m_Mutex);
        Unlink(list, pool);
        PushFront(list, pool);
    }

    // Halves the pool while the system refuses it, as long as it would still
    // hold twice the request and stay above the pool allocator's minimum.
    Pool* NewPool(PoolList& list, size_t size)
    {
        size_t bytes = m_PoolSize;
        void* memory = LowLevel::Malloc(bytes);
        // For a 100000-byte request and a 1 MiB pool size it tries 524288 and then 262144, and
        // stops there because 131072 is below 200000.
        while (!memory && bytes / 2 > 2 * size && bytes / 2 >= TlsfMinPoolBytes())
        {
            bytes /= 2;
            memory = LowLevel::Malloc(bytes);
        }
        if (!memory)
            return nullptr;
        Pool* pool = static_cast<Pool*>(LowLevel::Malloc(sizeof(Pool)));
        TlsfHandle tlsf = pool ? tlsf_create(memory, bytes) : nullptr;
        if (!tlsf)
        {
            LowLevel::Free(pool);
            LowLevel::Free(memory);
            return nullptr;
        }
        *pool = Pool{nullptr, nullptr, tlsf, memory, bytes, 0};
        m_ReservedBytes.fetch_add(bytes, std::memory_order_relaxed);
        Mutex::AutoLock lock(m_Mutex);
        PushFront(list, pool);
        return pool;
    }

    void ReleasePool(Pool* pool)
    {
        {
            Mutex::AutoLock lock(m_Mutex);
            Unlink(ListOf(pool), pool);
        }
        // The handle, the memory and the byte count are all reached through pool, so the record is
        // freed last.
        tlsf_destroy(pool->tlsf);
        LowLevel::Free(pool->memory);
        m_ReservedBytes.fetch_sub(pool->bytes, std::memory_order_relaxed);
        LowLevel::Free(pool);
    }

    // Adds the pools' blocks of one state to buckets by the highest power of two in their size;
    // large allocations are left out. count must be at least 1, as the last bucket takes all
    // bigger sizes.
    void Histogram(uint32_t* counts, int count, bool used)
    {
        struct Walk
        {
            uint32_t* counts;
            int count;
            bool used;
        } walk{counts, count, used};
        Mutex::AutoLock lock(m_Mutex);
        ForEachPool([&](Pool* pool) {
            tlsf_walk(pool->tlsf, [](void*, size_t size, bool isUsed, void* data) {
                Walk* w = static_cast<Walk*>(data);
                if (isUsed != w->used || size == 0)
                    return;
                int bucket = 63 - __builtin_clzll(size);
                // 1000 bytes fall in bucket 9, or in bucket 7 when count is 8.
                w->counts[bucket < w->count - 1 ? bucket : w->count - 1] += 1;
            }, &walk);
        });
    }

    size_t m_SmallPoolThreshold;
    PoolList m_SmallPools;
    PoolList m_LargePools;
    Mutex m_Mutex;
    bool m_ThreadSafe;
    size_t m_PoolSize;
    LargeAllocation* m_LargeAllocations = nullptr;
};
