// Bounded reads and blocks of the byte-array reader.
#include "runtime/transfer/MemoryCacheReader.h"

#include "runtime/transfer/MemoryCacheWriter.h"

#include <algorithm>
#include <cstring>

// Serves one byte array both as copied ranges and as direct pointers to its blocks, each clipped
// to the array's current size.
bool MemoryCacheReader::ReadAt(void* buffer, size_t position, size_t n)
{
    size_t size = m_Data.size();
    // Testing position first keeps the subtraction from wrapping: 300 bytes, position 290 and n 20
    // give 10.
    size_t available = position < size ? std::min(n, size - position) : 0;
    if (available > 0)
        memcpy(buffer, m_Data.data() + position, available);
    if (available < n)
        memset(static_cast<uint8_t*>(buffer) + available, 0, n - available);
    return available == n;
}

void MemoryCacheReader::AcquireBlock(size_t index, const uint8_t** begin, const uint8_t** end)
{
    // Counts missing blocks too, since ReleaseBlock always decrements.
    ++m_HeldBlocks;
    size_t size = m_Data.size();
    // Rounds up without overflow: 300 bytes make 2 blocks, the last 44 long.
    if (index >= size / kMemoryStreamBlockSize + (size % kMemoryStreamBlockSize != 0 ? 1 : 0))
    {
        *begin = *end = nullptr;
        return;
    }
    size_t start = kMemoryStreamBlockSize * index;
    *begin = m_Data.data() + start;
    *end = *begin + std::min(size - start, (size_t)kMemoryStreamBlockSize);
}

size_t MemoryCacheReader::BlockSize() const { return kMemoryStreamBlockSize; }
const char* MemoryCacheReader::PathName() const { return kMemoryStreamPathName; }
