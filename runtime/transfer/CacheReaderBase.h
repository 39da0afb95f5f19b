// The block interface that serialized data is read through: a file on disk,
// memory blocks of a downloaded container or a byte array all serve their
// bytes as numbered blocks of one fixed size.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <cstddef>
#include <cstdint>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() {}

    // Copies n bytes at an absolute position straight into the buffer. Bytes
    // the source could not give are zeroed and the call fails.
    virtual bool ReadAt(void* buffer, size_t position, size_t n) = 0;
    // Makes a block readable: begin is its first byte, end the end of its
    // valid bytes (equal to begin for a block past the end of the source).
    // A block acquired n times must be released n times.
    virtual void AcquireBlock(size_t index, const uint8_t** begin, const uint8_t** end) = 0;
    virtual void ReleaseBlock(size_t index) = 0;
    virtual size_t BlockSize() const = 0;
    // Names the source in messages.
    virtual const char* PathName() const = 0;
    virtual size_t Length() const = 0;
    // The whole data as one memory block, where the reader has it.
    virtual const uint8_t* GetAddressOfMemory();

    // The generic copy for readers without a direct read: block by block
    // through acquire and release. Fails (zeroing what is missing) when the
    // blocks hold fewer bytes than asked for.
    static bool ReadThroughBlocks(CacheReaderBase& reader, void* buffer, size_t position, size_t n);
};
