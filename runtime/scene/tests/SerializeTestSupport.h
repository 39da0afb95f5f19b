// Test support for stored data: a block writer over memory blocks of any
// size (small blocks make every block crossing easy to reach), a reader over
// what it wrote, and write / read helpers that run one transfer body.
#pragma once

#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/CacheWriterBase.h"
#include "runtime/transfer/MemoryCacherReadBlocks.h"
#include "testing/FileTestSupport.h"

#include <memory>
#include <string>
#include <vector>

class TestBlockWriter : public CacheWriterBase
{
public:
    explicit TestBlockWriter(size_t blockSize) : m_BlockSize(blockSize) {}

    bool SetLength(size_t n) override
    {
        m_Length = n;
        return true;
    }
    void AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) override
    {
        while (m_Blocks.size() <= index)
        {
            m_Blocks.emplace_back(new uint8_t[m_BlockSize]);
            memset(m_Blocks.back().get(), 0xCD, m_BlockSize);
        }
        *begin = m_Blocks[index].get();
        *end = *begin + m_BlockSize;
        ++m_HeldBlocks;
    }
    void ReleaseBlock(size_t) override { --m_HeldBlocks; }
    size_t BlockSize() const override { return m_BlockSize; }
    const char* PathName() const override { return "test blocks"; }
    size_t Length() const override { return m_Length; }

    std::vector<uint8_t*> BlockAddresses() const
    {
        std::vector<uint8_t*> addresses;
        for (const std::unique_ptr<uint8_t[]>& block : m_Blocks)
            addresses.push_back(block.get());
        return addresses;
    }
    std::string Bytes() const
    {
        std::string bytes;
        for (size_t i = 0; i < m_Length; ++i)
            bytes += (char)m_Blocks[i / m_BlockSize][i % m_BlockSize];
        return bytes;
    }
    int HeldBlocks() const { return m_HeldBlocks; }

private:
    size_t m_BlockSize;
    size_t m_Length = 0;
    int m_HeldBlocks = 0;
    std::vector<std::unique_ptr<uint8_t[]>> m_Blocks;
};

// A byte string split into memory blocks of the given size.
class TestMemoryBlocks
{
public:
    TestMemoryBlocks(const std::string& bytes, size_t blockSize) : m_Length(bytes.size())
    {
        for (size_t start = 0; start < bytes.size() || start == 0; start += blockSize)
        {
            m_Storage.emplace_back(bytes.substr(start, blockSize));
            m_Storage.back().resize(blockSize);
        }
        for (std::string& block : m_Storage)
            m_Addresses.push_back(reinterpret_cast<uint8_t*>(block.data()));
        m_Reader.reset(new MemoryCacherReadBlocks(m_Addresses.data(), m_Length, blockSize));
    }
    MemoryCacherReadBlocks& Reader() { return *m_Reader; }
    uint8_t* const* BlockAddresses() const { return m_Addresses.data(); }
    size_t Length() const { return m_Length; }

private:
    size_t m_Length;
    std::vector<std::string> m_Storage;
    std::vector<uint8_t*> m_Addresses;
    std::unique_ptr<MemoryCacherReadBlocks> m_Reader;
};

// Runs a body under the write pass and returns the stored bytes.
template<class T>
std::string WriteWithBody(T& data, uint32_t flags = 0, size_t blockSize = 16)
{
    TestBlockWriter writer(blockSize);
    BinaryWriteTransfer transfer(flags);
    transfer.GetCursor().Begin(writer);
    data.Transfer(transfer);
    EXPECT_TRUE(transfer.GetCursor().Finish());
    EXPECT_EQ(writer.HeldBlocks(), 0);
    return writer.Bytes();
}

// Runs a body under the read pass over bytes; returns the bytes consumed.
template<class T>
size_t ReadWithBody(T& data, const std::string& bytes, uint32_t flags = 0, size_t blockSize = 16)
{
    TestMemoryBlocks blocks(bytes, blockSize);
    BinaryReadTransfer transfer(flags);
    transfer.GetCursor().Begin(blocks.Reader(), 0, bytes.size());
    data.Transfer(transfer);
    return transfer.GetCursor().EndReading();
}

// Little-endian bytes of 32-bit words, for expected stored data.
inline std::string Words(std::initializer_list<int32_t> words)
{
    std::string bytes;
    for (int32_t word : words)
        bytes.append(reinterpret_cast<const char*>(&word), 4);
    return bytes;
}
