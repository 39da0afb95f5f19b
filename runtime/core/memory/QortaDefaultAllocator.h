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

    bool Contains(const void* pointer) override { return m_Owned.Test(pointer); }
    size_t BlockSize(const void* block) const override { return HeapBlockHeader::SizeOf(block); }
    const void* BlockHeader(const void* block) const override { return block; }

private:
    bool Register(const void* user, size_t size)
    {
        size_t nodeBytes = 0;
        bool marked = m_Owned.Set(user, nodeBytes);
        if (nodeBytes)
            m_OverheadBytes.fetch_add(nodeBytes, std::memory_order_relaxed);
        if (!marked)
            return false;
        AddBlockShared(size, kBlockOverhead);
        m_ReservedBytes.fetch_add(size + kBlockOverhead, std::memory_order_relaxed);
        return true;
    }
    void Unregister(const void* user, size_t size)
    {
        m_Owned.Clear(user);
        RemoveBlockShared(size, kBlockOverhead);
        m_ReservedBytes.fetch_sub(size + kBlockOverhead, std::memory_order_relaxed);
    }

    AddressBitmap m_Owned;
};
