// Reads from blocks that already lie in memory (a downloaded container, or
// objects written block by block for cloning), without copying them.
#pragma once

#include "runtime/transfer/CacheReaderBase.h"

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    // The block addresses are not owned; their owner keeps them alive.
    MemoryCacherReadBlocks(uint8_t* const* blockAddresses, size_t length, size_t blockSize);

    bool ReadAt(void* buffer, size_t position, size_t n) override;
    void AcquireBlock(size_t index, const uint8_t** begin, const uint8_t** end) override;
    void ReleaseBlock(size_t) override {}
    size_t BlockSize() const override { return m_BlockSize; }
    const char* PathName() const override { return "none"; }
    size_t Length() const override { return m_Length; }
    const uint8_t* GetAddressOfMemory() override;

private:
    uint8_t* const* m_BlockAddresses;
    size_t m_Length;
    size_t m_BlockSize;
};
