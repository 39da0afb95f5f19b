// Block cache over a file on disk.
#include "runtime/transfer/FileCacherRead.h"

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/files/WholeFile.h"
#include "runtime/core/log/Log.h"

#include <algorithm>
#include <climits>
#include <cstring>

// Serves a file either as cached blocks or by direct reads that bypass the cache, both ending in
// ReadFromFile. Acquiring finds or loads a block, counts its user and stamps it from a rising
// counter; releasing lowers the count, and eviction takes the idle block with the lowest stamp.
// The file size is measured once, at construction, and later range checks rely on it.
const char kCouldNotOpenFileForReadMessage[] = "Could not open file %s for read";

FileCacherRead::FileCacherRead(std::string_view path, size_t blockSize, size_t cacheLimit)
    : m_BlockSize(blockSize), m_CacheLimit(cacheLimit), m_UseCounter(0), m_FileSize(0)
{
    m_Path = MakeAbsolutePath(path);
    // A negative size becomes 0, which makes every block empty.
    m_FileSize = (size_t)std::max(FileSizeOfPath(m_Path), 0);
    if (!m_File.Open(m_Path, kReadPermission, kSilentReturnOnOpenFail))
        LogStringFormat(kLogModeError, 0, kCouldNotOpenFileForReadMessage, m_Path.c_str());
}

FileCacherRead::~FileCacherRead()
{
    // Blocks are freed whatever their use count, so pointers from AcquireBlock end with the
    // reader.
    for (CachedBlock& block : m_CachedBlocks)
        QORTA_FREE(kMemFile, block.data);
    m_File.Close();
}

bool FileCacherRead::ReadFromFile(void* buffer, size_t position, size_t n)
{
    int count = 0;
    // File offsets are 32-bit; a position beyond them cannot be in the file.
    if (position <= (size_t)INT32_MAX)
        count = m_File.Read((int32_t)position, buffer, n);
    // A negative count is taken as no bytes, so the whole buffer is zeroed.
    size_t got = (size_t)std::max(count, 0);
    if (got < n)
        memset(static_cast<uint8_t*>(buffer) + got, 0, n - got);
    return got == n;
}

bool FileCacherRead::ReadAt(void* buffer, size_t position, size_t n)
{
    // Subtracting avoids the overflow that position + n could have. For a size of 100, position 90
    // passes with n 10 and not with 11.
    if (position > m_FileSize || m_FileSize - position < n)
        LogString(kLogModeFatal, "m_FileSize - position < size");
    return ReadFromFile(buffer, position, n);
}

FileCacherRead::CachedBlock* FileCacherRead::FindBlock(size_t index)
{
    for (CachedBlock& block : m_CachedBlocks)
        if (block.index == index)
            return &block;
    return nullptr;
}

bool FileCacherRead::IsBlockCached(size_t index) const
{
    return const_cast<FileCacherRead*>(this)->FindBlock(index) != nullptr;
}

size_t FileCacherRead::ValidBytesOfBlock(size_t index) const
{
    // Rounds up to whole blocks: 100 bytes in blocks of 32 make 4, and block 3 holds 100 - 96 = 4
    // bytes. An index past them must stop here, or the subtraction below would wrap.
    if (m_BlockSize == 0 || index >= (m_FileSize + m_BlockSize - 1) / m_BlockSize)
        return 0;
    return std::min(m_BlockSize, m_FileSize - index * m_BlockSize);
}

void FileCacherRead::AcquireBlock(size_t index, const uint8_t** begin, const uint8_t** end)
{
    CachedBlock* block = FindBlock(index);
    if (block == nullptr)
    {
        // Evicting before the new block is added keeps that block, whose use count is still 0,
        // from being chosen.
        if (m_CachedBlocks.size() >= m_CacheLimit)
            EvictIdleBlock();
        uint8_t* data = (uint8_t*)QORTA_MALLOC_ALIGNED(kMemFile, std::max<size_t>(m_BlockSize, 1), 16);
        size_t valid = ValidBytesOfBlock(index);
        // A failed read leaves zeros, never the previous owner's bytes.
        if (valid > 0)
            ReadFromFile(data, index * m_BlockSize, valid);
        m_CachedBlocks.push_back(CachedBlock{ data, index, 0, 0 });
        // Taken after push_back, which may move the entries. The bytes are allocated apart from
        // them, so pointers already given out stay valid.
        block = &m_CachedBlocks.back();
    }
    block->lastUse = ++m_UseCounter;
    ++block->useCount;
    *begin = block->data;
    *end = block->data + ValidBytesOfBlock(index);
}

void FileCacherRead::ReleaseBlock(size_t index)
{
    CachedBlock* block = FindBlock(index);
    if (block == nullptr || block->useCount <= 0)
        return;
    // An idle block normally stays for reuse. Only a cache that outgrew its limit shrinks here, by
    // one block, which may be the one just released.
    if (--block->useCount == 0 && m_CachedBlocks.size() > m_CacheLimit)
        EvictIdleBlock();
}

void FileCacherRead::EvictIdleBlock()
{
    CachedBlocks::iterator oldest = m_CachedBlocks.end();
    for (CachedBlocks::iterator it = m_CachedBlocks.begin(); it != m_CachedBlocks.end(); ++it)
        if (it->useCount == 0 && (oldest == m_CachedBlocks.end() || it->lastUse < oldest->lastUse))
            oldest = it;
    // With every block in use the cache grows past its limit for a while.
    if (oldest == m_CachedBlocks.end())
        return;
    QORTA_FREE(kMemFile, oldest->data);
    m_CachedBlocks.erase(oldest);
}
