// Growth, trimming and block handling of the memory writers.
#include "runtime/transfer/MemoryCacheWriter.h"

#include "runtime/core/log/Log.h"

#include <algorithm>

const char kMemoryStreamPathName[] = "MemoryStream";

static uint8_t* ReportNoAddressOfMemory()
{
    LogString(kLogModeError, "GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

bool MemoryCacheWriter::SetLength(size_t n)
{
    LabeledArray<UInt8>::Reserve(m_Data, n);
    // Without the memory the array keeps what it holds; the caller compares
    // the length with what it wrote.
    if (m_Data.capacity() < n)
        return true;
    m_Data.resize(n);
    LabeledArray<UInt8>::ShrinkToFit(m_Data);
    return true;
}

void MemoryCacheWriter::AcquireBlock(size_t index, uint8_t** begin, uint8_t** end)
{
    ++m_HeldBlocks;
    size_t needed = std::max(m_Data.size(), kMemoryStreamBlockSize * (index + 1));
    if (m_Data.capacity() < needed || !m_Data.owns_data())
        LabeledArray<UInt8>::Reserve(m_Data, std::max(needed, m_Data.capacity() * 2));
    if (m_Data.capacity() < needed || !m_Data.owns_data())
    {
        // Out of memory: a block with no room, which ends the writing.
        *begin = *end = nullptr;
        return;
    }
    m_Data.resize(needed);
    *begin = m_Data.data() + kMemoryStreamBlockSize * index;
    *end = *begin + kMemoryStreamBlockSize;
}

uint8_t* MemoryCacheWriter::GetAddressOfMemory() { return ReportNoAddressOfMemory(); }

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemoryLabel label)
    : m_Length(0), m_HeldBlocks(0), m_Label(label), m_Blocks(kMemFile)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    for (uint8_t* block : m_Blocks)
        LabelFree(block, m_Label);
}

bool BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_Blocks.size() > count)
    {
        LabelFree(m_Blocks.back(), m_Label);
        m_Blocks.pop_back();
    }
    while (m_Blocks.size() < count)
    {
        if (m_Blocks.size() == m_Blocks.capacity())
            m_Blocks.reserve(std::max<size_t>(m_Blocks.capacity() * 2, 1));
        if (m_Blocks.size() == m_Blocks.capacity())
            return false;
        void* block = LabelAlloc(kMemoryStreamBlockSize, m_Label, 16, __FILE__, __LINE__);
        if (block == nullptr)
            return false;
        m_Blocks.push_back(static_cast<uint8_t*>(block));
    }
    return true;
}

bool BlockMemoryCacheWriter::SetLength(size_t n)
{
    bool complete = ResizeBlocks(n / kMemoryStreamBlockSize + 1);
    // The length never claims bytes of blocks that could not be made, so a
    // reader over the block addresses stays inside them.
    m_Length = std::min(n, m_Blocks.size() * kMemoryStreamBlockSize);
    return complete;
}

void BlockMemoryCacheWriter::AcquireBlock(size_t index, uint8_t** begin, uint8_t** end)
{
    ++m_HeldBlocks;
    if (!ResizeBlocks(std::max(m_Blocks.size(), index + 1)))
    {
        *begin = *end = nullptr;
        return;
    }
    *begin = m_Blocks[index];
    *end = *begin + kMemoryStreamBlockSize;
}

uint8_t* BlockMemoryCacheWriter::GetAddressOfMemory() { return ReportNoAddressOfMemory(); }
