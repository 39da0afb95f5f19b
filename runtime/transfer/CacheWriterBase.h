// The block interface that the write cursor writes serialized data into;
// the memory writers implement it.
#pragma once

#include <cstddef>
#include <cstdint>

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() {}

    // Sets the final length once writing is done; returns success.
    virtual bool SetLength(size_t n) = 0;
    // Makes a block writable; begin is its first byte, end one past its last.
    virtual void AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) = 0;
    virtual void ReleaseBlock(size_t index) = 0;
    virtual size_t BlockSize() const = 0;
    // Names the target in messages.
    virtual const char* PathName() const = 0;
    // Bytes written so far.
    virtual size_t Length() const = 0;
    // The whole data as one memory block, where the writer has it.
    virtual uint8_t* GetAddressOfMemory() { return nullptr; }
};
