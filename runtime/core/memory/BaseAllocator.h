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
    virtual void PerFrameUpdate(int) {}

    size_t OverheadBytes() const { return m_OverheadBytes.load(std::memory_order_relaxed); }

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
    void RaisePeak(size_t used)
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
    std::atomic<size_t> m_UsedBytes{0};
    std::atomic<size_t> m_ReservedBytes{0};
    std::atomic<size_t> m_OverheadBytes{0};
    std::atomic<size_t> m_PeakUsedBytes{0};
};
