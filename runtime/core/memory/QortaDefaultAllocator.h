// The general heap over the system allocator ("ALLOC_DEFAULT", "ALLOC_GFX",
// ...). It marks every block it hands out in an address bitmap, so the owner
// search can ask it about any pointer without touching the pointer.
#pragma once

#include "runtime/core/memory/AddressBitmap.h"
#include "runtime/core/memory/BaseAllocator.h"
#include "runtime/core/memory/HeapBlockHeader.h"

template<class LowLevel>
class QortaDefaultAllocator : public BaseAllocator
{
public:
    // Header slack plus the layer below's size prefix, counted per live block.
    static const size_t kBlockOverhead = HeapBlockHeader::kSlack + 16;

    explicit QortaDefaultAllocator(const char* name) : BaseAllocator(name) {}

    void* Allocate(size_t size, int alignment) override
    {
        void* raw = LowLevel::Malloc(size + size_t(alignment) + HeapBlockHeader::kSlack);
        if (!raw)
            return nullptr;
        void* user = HeapBlockHeader::Place(raw, size, size_t(alignment));
        if (!Register(user, size))
        {
            LowLevel::Free(raw);
            return nullptr;
        }
        return user;
    }

    void* Reallocate(void* block, size_t size, int alignment) override
    {
        if (!block)
            return Allocate(size, alignment);
        size_t oldSize = HeapBlockHeader::SizeOf(block);
        size_t oldPad = HeapBlockHeader::PadOf(block);
        Unregister(block, oldSize);
        void* raw = LowLevel::Realloc(HeapBlockHeader::RawOf(block), size + size_t(alignment) + HeapBlockHeader::kSlack);
        if (!raw)
        {
            Register(block, oldSize);
            return nullptr;
        }
        void* user = HeapBlockHeader::Reseat(raw, oldPad, oldSize, size, size_t(alignment));
        if (!Register(user, size))
        {
            LowLevel::Free(raw);
            return nullptr;
        }
        return user;
    }

    void Deallocate(void* block) override
    {
        if (!block)
            return;
        Unregister(block, HeapBlockHeader::SizeOf(block));
        LowLevel::Free(HeapBlockHeader::RawOf(block));
    }

    bool TryDeallocate(void* block) override
    {
        if (!m_Owned.TestAndClear(block))
            return false;
        m_Counters.Sub(HeapBlockHeader::SizeOf(block), 1);
        LowLevel::Free(HeapBlockHeader::RawOf(block));
        return true;
    }

    // Used bytes and block count are summed from per-thread shards, so the
    // peak is the largest total seen whenever the statistics are read.
    size_t UsedBytes() const override
    {
        size_t used = m_Counters.Bytes();
        RaisePeak(used);
        return used;
    }
    size_t PeakUsedBytes() const override
    {
        UsedBytes();
        return BaseAllocator::PeakUsedBytes();
    }
    size_t UsedBytesWithOverhead() const override { return UsedBytes() + Overhead(); }
    size_t ReservedBytes() const override { return m_Counters.Bytes() + m_Counters.Blocks() * kBlockOverhead; }

    bool Contains(const void* pointer) override { return m_Owned.Test(pointer); }
    size_t BlockSize(const void* block) const override { return HeapBlockHeader::SizeOf(block); }
    const void* BlockHeader(const void* block) const override { return block; }

private:
    // Table nodes are the rest of the overhead.
    size_t Overhead() const { return m_Counters.Blocks() * kBlockOverhead + m_OverheadBytes.load(std::memory_order_relaxed); }

    bool Register(const void* user, size_t size)
    {
        size_t nodeBytes = 0;
        bool marked = m_Owned.Set(user, nodeBytes);
        if (nodeBytes)
            m_OverheadBytes.fetch_add(nodeBytes, std::memory_order_relaxed);
        if (!marked)
            return false;
        m_Counters.Add(size, 1);
        return true;
    }
    void Unregister(const void* user, size_t size)
    {
        m_Owned.Clear(user);
        m_Counters.Sub(size, 1);
    }

    AddressBitmap m_Owned;
    ShardedCounters m_Counters;
};
