// Reads a file through a few cached fixed-size blocks: blocks in use stay,
// and beyond the cache limit the least recently acquired idle block goes.
#pragma once

#include "runtime/core/files/File.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/transfer/CacheReaderBase.h"

#include <vector>

// The error a file that cannot be opened for reading gets, with its path.
extern const char kCouldNotOpenFileForReadMessage[];

class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(std::string_view path, size_t blockSize, size_t cacheLimit);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    bool ReadAt(void* buffer, size_t position, size_t n) override;
    void AcquireBlock(size_t index, const uint8_t** begin, const uint8_t** end) override;
    void ReleaseBlock(size_t index) override;
    size_t BlockSize() const override { return m_BlockSize; }
    const char* PathName() const override { return m_Path.c_str(); }
    size_t Length() const override { return m_FileSize; }

    // What the cache holds now (tests and diagnostics).
    size_t CachedBlockCount() const { return m_CachedBlocks.size(); }
    bool IsBlockCached(size_t index) const;

private:
    struct CachedBlock
    {
        uint8_t* data;
        size_t index;
        int useCount;
        uint64_t lastUse;
    };
    typedef std::vector<CachedBlock, StlAllocator<CachedBlock, kMemFile>> CachedBlocks;

    CachedBlock* FindBlock(size_t index);
    // Bytes of block index that lie inside the file.
    size_t ValidBytesOfBlock(size_t index) const;
    void EvictIdleBlock();
    // Reads from the file; bytes it could not give are zeroed.
    bool ReadFromFile(void* buffer, size_t position, size_t n);

    CachedBlocks m_CachedBlocks;
    size_t m_BlockSize;
    size_t m_CacheLimit;
    uint64_t m_UseCounter;
    size_t m_FileSize;
    EngineString m_Path;
    File m_File;
};
