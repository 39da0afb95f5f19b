// The chained block allocator: bump allocation in the newest block, a new
// block when it is full.
#include "runtime/animation/ChainedAllocator.h"

#include "runtime/core/memory/MemoryManager.h"

#include <algorithm>
#include <cstdint>

namespace tavrine
{
namespace memory
{
namespace
{
const size_t kChainedBlockHeader = 32; // keeps the first allocation 16-byte aligned
}

ChainedAllocator::Block* ChainedAllocator::AddBlock(size_t size, bool exact)
{
    if (!exact)
        size = std::max(size, m_MinimumBlockSize);
    // A size the header would wrap round to a small number gets no block.
    if (size > SIZE_MAX - kChainedBlockHeader)
        return nullptr;
    void* memory = LabelAlloc(kChainedBlockHeader + size, m_Label, 16, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->previous = m_Last;
    block->size = size;
    block->used = 0;
    m_Last = block;
    return block;
}

void ChainedAllocator::Reserve(size_t size)
{
    // A first block holds exactly what was reserved: a clip reserves the size
    // its constant takes in all.
    if (size == 0)
        return;
    if (m_Last == nullptr)
        AddBlock(size, true);
    else if (m_Last->size - m_Last->used < size)
        AddBlock(size, false);
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    if (size == 0)
        return nullptr;
    alignment = std::max<size_t>(alignment, 1);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (m_Last != nullptr)
        {
            char* base = reinterpret_cast<char*>(m_Last) + kChainedBlockHeader;
            const uintptr_t start = reinterpret_cast<uintptr_t>(base + m_Last->used);
            const size_t padding = (alignment - start % alignment) % alignment;
            const size_t available = m_Last->size - m_Last->used;
            if (padding <= available && size <= available - padding)
            {
                m_Last->used += padding + size;
                return reinterpret_cast<void*>(start + padding);
            }
        }
        if (attempt == 0 && (size > SIZE_MAX - alignment || AddBlock(size + alignment, false) == nullptr))
            return nullptr;
    }
    return nullptr;
}

void ChainedAllocator::Reset()
{
    while (m_Last != nullptr)
    {
        Block* previous = m_Last->previous;
        LabelFree(m_Last, m_Label);
        m_Last = previous;
    }
}

int ChainedAllocator::BlockCount() const
{
    int count = 0;
    for (const Block* block = m_Last; block != nullptr; block = block->previous)
        ++count;
    return count;
}
size_t ChainedAllocator::TotalCapacity() const
{
    size_t total = 0;
    for (const Block* block = m_Last; block != nullptr; block = block->previous)
        total += block->size;
    return total;
}
} // namespace memory
} // namespace tavrine
