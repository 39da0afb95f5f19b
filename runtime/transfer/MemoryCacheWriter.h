// The writers that put serialized data into memory: MemoryCacheWriter into
// one growable byte array (for copies of one object), BlockMemoryCacheWriter
// into 256-byte blocks that never move (for the cloner, which writes many
// objects one after another and reads each back through its block addresses).
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/memory/LabeledArray.h"
#include "runtime/transfer/CacheWriterBase.h"

#include <cstddef>
#include <cstdint>

enum : size_t
{
    kMemoryStreamBlockSize = 256,
};
extern const char kMemoryStreamPathName[]; // "MemoryStream"

class MemoryCacheWriter : public CacheWriterBase
{
public:
    // The array is not owned; the writer fills it from index 0.
    explicit MemoryCacheWriter(DynamicArray<UInt8>& data) : m_Data(data), m_HeldBlocks(0) {}

    // The array ends at n, trimmed to exactly n bytes when it owns its storage.
    bool SetLength(size_t n) override;
    void AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) override;
    void ReleaseBlock(size_t) override { --m_HeldBlocks; }
    size_t BlockSize() const override { return kMemoryStreamBlockSize; }
    const char* PathName() const override { return kMemoryStreamPathName; }
    size_t Length() const override { return m_Data.size(); }
    uint8_t* GetAddressOfMemory() override;

    int HeldBlocks() const { return m_HeldBlocks; }

private:
    DynamicArray<UInt8>& m_Data;
    int m_HeldBlocks;
};

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    explicit BlockMemoryCacheWriter(MemoryLabel label);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Keeps n / 256 + 1 blocks: the ones beyond are freed, missing ones made.
    bool SetLength(size_t n) override;
    void AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) override;
    void ReleaseBlock(size_t) override { --m_HeldBlocks; }
    size_t BlockSize() const override { return kMemoryStreamBlockSize; }
    const char* PathName() const override { return kMemoryStreamPathName; }
    size_t Length() const override { return m_Length; }
    uint8_t* GetAddressOfMemory() override;

    // For MemoryCacherReadBlocks over what was written.
    uint8_t* const* BlockAddresses() const { return m_Blocks.data(); }
    size_t BlockCount() const { return m_Blocks.size(); }
    int HeldBlocks() const { return m_HeldBlocks; }

private:
    // False when a block could not be allocated.
    bool ResizeBlocks(size_t count);

    size_t m_Length;
    int m_HeldBlocks;
    MemoryLabel m_Label;
    DynamicArray<uint8_t*> m_Blocks;
};
