// Default operations of the block reader interface and the copy through blocks.
#include "runtime/transfer/CacheReaderBase.h"

#include "runtime/core/log/Log.h"

#include <algorithm>
#include <cstring>

// Gives readers without one memory block a default that logs an error and returns null, and a copy
// that needs only a reader's block calls. The copy takes from each block the part that overlaps
// the request and zeroes the rest.
const uint8_t* CacheReaderBase::GetAddressOfMemory()
{
    LogString(kLogModeError, "GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

bool CacheReaderBase::ReadThroughBlocks(CacheReaderBase& reader, void* buffer, size_t position, size_t n)
{
    uint8_t* target = static_cast<uint8_t*>(buffer);
    size_t blockSize = reader.BlockSize();
    if (n == 0)
        return true;
    if (blockSize == 0)
    {
        memset(target, 0, n);
        return false;
    }

    bool complete = true;
    size_t end = position + n;
    // Using end - 1 leaves out a block that the range only touches: with blocks of 16, position 10
    // and n 22 give end 32 and visit blocks 0 and 1.
    for (size_t index = position / blockSize; index <= (end - 1) / blockSize; ++index)
    {
        const uint8_t* begin = nullptr;
        const uint8_t* blockEnd = nullptr;
        reader.AcquireBlock(index, &begin, &blockEnd);
        size_t blockStart = index * blockSize;
        size_t from = std::max(position, blockStart);
        size_t to = std::min(end, blockStart + blockSize);
        size_t valid = begin != nullptr && blockEnd > begin ? (size_t)(blockEnd - begin) : 0;
        size_t validTo = std::min(to, blockStart + valid);
        if (validTo > from)
            memcpy(target + (from - position), begin + (from - blockStart), validTo - from);
        // A block shorter than the request must not leave stale bytes behind.
        if (validTo < to)
        {
            // If the block's valid bytes stop before the range starts, validTo is below from, and
            // starting there would write ahead of the buffer.
            size_t gapFrom = std::max(from, validTo);
            memset(target + (gapFrom - position), 0, to - gapFrom);
            complete = false;
        }
        reader.ReleaseBlock(index);
    }
    return complete;
}
