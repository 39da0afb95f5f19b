// Block reader over memory blocks.
#include "runtime/transfer/MemoryCacherReadBlocks.h"

#include <algorithm>

// Reads data spread over separately placed blocks: AcquireBlock hands out pointers straight into
// them, and ReadAt passes this reader to ReadThroughBlocks.
MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t* const* blockAddresses, size_t length, size_t blockSize)
    : m_BlockAddresses(blockAddresses), m_Length(length), m_BlockSize(blockSize)
{
}

bool MemoryCacherReadBlocks::ReadAt(void* buffer, size_t position, size_t n)
{
    return ReadThroughBlocks(*this, buffer, position, n);
}

// With length 600 and blocks of 256, index 2 spans 88 bytes and index 3 gives nulls.
void MemoryCacherReadBlocks::AcquireBlock(size_t index, const uint8_t** begin, const uint8_t** end)
{
    // Blocks past the length do not exist: the address array ends before them.
    if (m_BlockAddresses == nullptr || m_BlockSize == 0 || index >= (m_Length + m_BlockSize - 1) / m_BlockSize)
    {
        *begin = *end = nullptr;
        return;
    }
    *begin = m_BlockAddresses[index];
    *end = *begin + std::min(m_BlockSize, m_Length - index * m_BlockSize);
}

const uint8_t* MemoryCacherReadBlocks::GetAddressOfMemory()
{
    // Good for the first block only, as later ones may lie elsewhere in memory.
    return m_BlockAddresses != nullptr ? m_BlockAddresses[0] : nullptr;
}
