// The runtime's allocators: aligned bump allocation in the newest block of a
// chain, labelled forwarding, and carving of a fixed buffer.
#include "runtime/animation/tavrine/Memory.h"

#include "runtime/core/memory/MemoryManager.h"

#include <algorithm>
#include <cstdint>

namespace tavrine
{
namespace memory
{
namespace
{
// Three words rounded up to 16: a block's data start keeps the 16-byte
// alignment of the block itself.
const size_t kChainedBlockHeader = 32;
const size_t kChainedDataAlignment = 16;
} // namespace

ChainedAllocator::Block* ChainedAllocator::AddBlock(size_t size, bool exact)
{
    if (!exact)
        size = std::max(size, m_MinimumBlockSize);
    // A size the header would wrap round to a small number gets no block.
    if (size > SIZE_MAX - kChainedBlockHeader)
        return nullptr;
    void* memory = LabelAlloc(kChainedBlockHeader + size, m_Label, (int)kChainedDataAlignment, __FILE__, __LINE__);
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
    if (size == 0)
        return;
    AddBlock(size, m_Last == nullptr);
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
        // The data start of a new block is 16-byte aligned, so only a wider
        // alignment needs room for padding: a large request gets a block of
        // exactly its size.
        const size_t slack = alignment > kChainedDataAlignment ? alignment - kChainedDataAlignment : 0;
        if (attempt == 0 && (size > SIZE_MAX - slack || AddBlock(size + slack, false) == nullptr))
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

void* TavrineAllocator::Allocate(size_t size, size_t alignment)
{
    return LabelAlloc(size, m_Label, (int)alignment, __FILE__, __LINE__);
}

void TavrineAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr)
        LabelFree(pointer, m_Label);
}

void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
{
    alignment = std::max<size_t>(alignment, 1);
    const uintptr_t position = reinterpret_cast<uintptr_t>(m_Position);
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Start) + m_Size;
    const uintptr_t rounded = (position + alignment - 1) & ~(uintptr_t)(alignment - 1);
    if (rounded < position || rounded > end || size > end - rounded)
        return nullptr;
    m_Position = reinterpret_cast<uint8_t*>(rounded + size);
    return reinterpret_cast<void*>(rounded);
}
} // namespace memory
} // namespace tavrine
