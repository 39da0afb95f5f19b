// A last-in-first-out allocator over one fixed buffer, for short-lived
// temporary memory. Blocks freed out of order are marked and reclaimed when the
// blocks above them go; requests that do not fit spill into label 44
// ("TempOverflow").
#pragma once

#include "runtime/core/memory/AddressSanitizerMode.h"
#include "runtime/core/memory/BaseAllocator.h"

#include <atomic>
#include <cstdint>

class StackAllocator final : public BaseAllocator
{
public:
    StackAllocator(size_t capacity, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    bool Contains(const void* pointer) override;
    size_t BlockSize(const void* block) const override;
    void PerFrameUpdate(int argument) override;
    size_t UsedBytes() const override { return Live().bytes; }
    size_t UsedBytesWithOverhead() const override
    {
        LiveBlocks live = Live();
        return live.bytes + live.blocks * sizeof(Header);
    }

    // The hot path, inline for the entry points: a block from the buffer, or
    // null when it does not fit. The alignment is a power of two of at least 8.
    // In the address-sanitizer build every block spills into label 44, so that
    // the sanitizer sees each one.
    void* TryAllocateInBuffer(size_t size, size_t alignment)
    {
        if (QORTA_SYSTEM_ALLOCATOR)
            return nullptr;
        if (alignment == 16)
        {
            // The free start is never past the limit here.
            char* start = m_FreeStart16;
            size_t room = size_t(m_Limit - start);
            size_t span = (SpanSize(size) + sizeof(Header) + 15) & ~size_t(15);
            if (size >= room || span > room)
                return nullptr;
            Header* header = reinterpret_cast<Header*>(start);
            header->previousTop = m_Top;
            header->sizeAndFlags.store(size << 1, std::memory_order_relaxed);
            char* user = start + sizeof(Header);
            m_Top = user;
            m_FreeStart16 = start + span;
            CountPushed(size);
            return user;
        }
        char* end = EndOfTop();
        return TryPush(end + ((0 - reinterpret_cast<uintptr_t>(end)) & (alignment - 1)), alignment, size);
    }
    // Frees the top block (and the marked blocks below it); false for others.
    bool TryPopTop(const void* block)
    {
        if (block != m_Top || !block)
            return false;
        // Works from the caller's pointer rather than m_Top, so that one pop
        // does not wait on the previous one's stores.
        Header* header = HeaderOf(block);
        CountPopped(SizeOfBlock(header));
        char* below = header->previousTop;
        if (below)
        {
            size_t word = HeaderOf(below)->sizeAndFlags.load(std::memory_order_acquire);
            if ((word & kFreedBit) == 0)
            {
                // The popped block's header lies at or above the end of the
                // block below (its start, for a block of alignment 16), so the
                // free start follows from the popped address alone.
                m_Top = below;
                m_FreeStart16 = AlignUp16(reinterpret_cast<char*>(header));
                return true;
            }
        }
        PopMarkedFrom(below);
        return true;
    }

    // Marks a block freed on behalf of a thread that does not own this stack.
    // The owner reclaims it (and takes it out of the statistics) when the blocks
    // above it are gone; nothing else of the stack is touched.
    void DeallocateFromOtherThread(void* block);

    bool InBuffer(const void* pointer) const
    {
        const char* p = static_cast<const char*>(pointer);
        return p >= m_Buffer && p < m_Buffer + m_Capacity;
    }
    bool IsEmpty() const { return m_Top == nullptr; }
    size_t Capacity() const { return m_Capacity; }
    // Replaces the buffer; only while the stack holds no blocks.
    bool SetCapacity(size_t capacity);

    // The size word just before a block: stack blocks and the heaps' overflow
    // blocks alike.
    static size_t BlockSizeOf(const void* block) { return SizeOfBlock(HeaderOf(block)); }

    // Link of the per-thread facade's list of attached stacks.
    StackAllocator* m_NextAttached = nullptr;

    size_t OverflowBytes() const { return m_OverflowBytes; }
    size_t PeakOverflowBytes() const { return m_PeakOverflowBytes; }

private:
    // Sits directly before each user block: the previous top, then
    // (size << 1) | freed, with a second flag for blocks freed by another thread.
    struct Header
    {
        char* previousTop;
        std::atomic<size_t> sizeAndFlags;
    };
    static const size_t kFreedBit = 1;
    static const size_t kFreedElsewhereBit = size_t(1) << (sizeof(size_t) * 8 - 1);

    static Header* HeaderOf(const void* block)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(block)) - sizeof(Header));
    }
    static size_t SizeOfBlock(const Header* header)
    {
        return (header->sizeAndFlags.load(std::memory_order_relaxed) & ~kFreedElsewhereBit) >> 1;
    }
    // A zero-sized block still takes a byte, so that its address lies inside
    // the buffer (the last block's would be the buffer's end otherwise, which
    // no owner search would know).
    static size_t SpanSize(size_t size) { return size ? size : 1; }
    static char* AlignUp16(char* pointer) { return pointer + ((0 - reinterpret_cast<uintptr_t>(pointer)) & 15); }

    // start is aligned to the alignment; the block's header space is its
    // header rounded up to the alignment. Blocks end by m_Limit, so that the
    // 16-aligned free start never passes it.
    void* TryPush(char* start, size_t alignment, size_t size)
    {
        size_t headerSpace = (sizeof(Header) + alignment - 1) & ~(alignment - 1);
        if (start > m_Limit)
            return nullptr;
        size_t room = size_t(m_Limit - start);
        // The size test first, so that the rounding below cannot wrap.
        size_t span = (SpanSize(size) + headerSpace + alignment - 1) & ~(alignment - 1);
        if (size >= room || span > room)
            return nullptr;
        char* user = start + headerSpace;
        Header* header = reinterpret_cast<Header*>(user - sizeof(Header));
        header->previousTop = m_Top;
        header->sizeAndFlags.store(size << 1, std::memory_order_relaxed);
        m_Top = user;
        // With 16 the next start follows from the span alone, which keeps the
        // chain from one push to the next short.
        m_FreeStart16 = alignment == 16 ? start + span : AlignUp16(user + size);
        CountPushed(size);
        return user;
    }

    // Statistics as two running sums, one written by pushes and one by pops,
    // so that a push and the pop after it do not wait on each other's counter.
    // Each sum adds a block's bytes plus kBlockUnit: the difference of the
    // sums (mod 2^64) is the live bytes plus the live blocks times kBlockUnit,
    // exact while fewer than 2^32 bytes are live in the buffer (overflow
    // blocks are not counted here), since a block takes at least 16 bytes.
    static const int kBlockShift = 32;
    static const size_t kBlockUnit = size_t(1) << kBlockShift;
    struct LiveBlocks
    {
        size_t bytes;
        size_t blocks;
    };
    void CountPushed(size_t size)
    {
        size_t pushed = m_Pushed.load(std::memory_order_relaxed) + size + kBlockUnit;
        m_Pushed.store(pushed, std::memory_order_relaxed);
        size_t used = (pushed - m_Popped.load(std::memory_order_relaxed)) & (kBlockUnit - 1);
        if (used > m_PeakUsedBytes.load(std::memory_order_relaxed))
            m_PeakUsedBytes.store(used, std::memory_order_relaxed);
    }
    // Release, so that a reader that sees a pop also sees the push it undoes.
    void CountPopped(size_t size)
    {
        m_Popped.store(m_Popped.load(std::memory_order_relaxed) + size + kBlockUnit, std::memory_order_release);
    }
    LiveBlocks Live() const
    {
        size_t popped = m_Popped.load(std::memory_order_acquire);
        size_t live = m_Pushed.load(std::memory_order_relaxed) - popped;
        return LiveBlocks{live & (kBlockUnit - 1), live >> kBlockShift};
    }
    void SetTop(char* top, char* end)
    {
        m_Top = top;
        m_FreeStart16 = AlignUp16(end);
    }
    char* EndOfTop() const { return m_Top ? m_Top + SizeOfBlock(HeaderOf(m_Top)) : m_Buffer; }
    void PopTop() { TryPopTop(m_Top); }
    // Pops the blocks from this one down that are marked freed; it becomes
    // the top unless it is marked.
    void PopMarkedFrom(char* top);
    BaseAllocator* OverflowAllocator(const void* block) const;

    char* m_Top = nullptr;
    char* m_Buffer;
    size_t m_Capacity;
    // The end of the usable buffer: its capacity rounded down to 16.
    char* m_Limit;
    // The end of the top block (the buffer start when empty) rounded up to 16,
    // so that a push does not wait on the top's header. Not next to m_Top: the
    // two stores must stay separate, since a merged vector store cannot be
    // forwarded to the next call's loads.
    char* m_FreeStart16;
    size_t m_OverflowBytes = 0;
    size_t m_PeakOverflowBytes = 0;
    // On their own cache line, away from the fields a push reads.
    alignas(64) std::atomic<size_t> m_Pushed{0};
    std::atomic<size_t> m_Popped{0};
};
