// Reads serialized data from one byte array in 256-byte blocks. Every access
// stays inside the array: bytes asked for beyond its size are zeroed.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/memory/LabeledArray.h"
#include "runtime/transfer/CacheReaderBase.h"

class MemoryCacheReader : public CacheReaderBase
{
public:
    // The array is not owned and must outlive the reader.
    explicit MemoryCacheReader(const DynamicArray<UInt8>& data) : m_Data(data), m_HeldBlocks(0) {}

    bool ReadAt(void* buffer, size_t position, size_t n) override;
    void AcquireBlock(size_t index, const uint8_t** begin, const uint8_t** end) override;
    void ReleaseBlock(size_t) override { --m_HeldBlocks; }
    size_t BlockSize() const override;
    const char* PathName() const override;
    size_t Length() const override { return m_Data.size(); }
    const uint8_t* GetAddressOfMemory() override { return m_Data.data(); }

    int HeldBlocks() const { return m_HeldBlocks; }

private:
    const DynamicArray<UInt8>& m_Data;
    int m_HeldBlocks;
};
