// The streams that turn a container's payload into its data area (a directory
// followed by the contained files) and keep track of the files in it. The
// in-memory kinds keep the data area in 100 KB blocks, so no single
// allocation of the whole area is needed.
#pragma once

#include "runtime/core/threads/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The data area's block size: the persistent manager reads files in place
// from blocks of this size.
constexpr uint32_t kFileStreamBlockSize = 102400;

struct FileStreamEntry
{
    std::string name;
    uint32_t end = 0;
    uint8_t* const* blocks = nullptr; // null for disk-cached kinds
    uint32_t start = 0;
};

// The data area of an in-memory stream. Blocks are allocated when first
// written: writes are in order, so every block below the written size exists.
class FileStreamBlocks
{
public:
    FileStreamBlocks() = default;
    ~FileStreamBlocks();
    FileStreamBlocks(const FileStreamBlocks&) = delete;
    FileStreamBlocks& operator=(const FileStreamBlocks&) = delete;

    // Room for a data area of the given size; false when the table cannot be had.
    bool Allocate(uint32_t totalSize);
    // False (nothing written past the failing block) when a block cannot be had.
    bool Write(uint32_t offset, const uint8_t* data, size_t length);
    bool IsAllocated() const { return m_Table.load(std::memory_order_acquire) != nullptr; }
    uint8_t* const* Table() const { return m_Table.load(std::memory_order_acquire); }
    // Calls visit(bytes, length) for each run of [start, end).
    template<class Visit>
    void ForEachRun(uint32_t start, uint32_t end, Visit&& visit) const
    {
        while (start < end)
        {
            uint32_t inBlock = start % kFileStreamBlockSize;
            uint32_t run = kFileStreamBlockSize - inBlock;
            if (run > end - start)
                run = end - start;
            visit(Table()[start / kFileStreamBlockSize] + inBlock, run);
            start += run;
        }
    }

private:
    // Published by the decoding thread; readers reach only blocks below the
    // processed size, which is stored after their bytes.
    std::atomic<uint8_t**> m_Table{nullptr};
    uint32_t m_Count = 0;
};

// Tests replace the block allocation to make it fail; null restores it.
typedef void* (*FileStreamBlockAllocator)(size_t size);
void SetFileStreamBlockAllocator(FileStreamBlockAllocator allocator);

extern const char* const kFileStreamBlockAllocationError;

class FileStream
{
public:
    enum Kind
    {
        kCompressedMemory = 0,
        kCompressedDiskCache = 1,
        kUncompressedMemory = 2,
        kUncompressedDiskCache = 3,
    };

    FileStream() = default;
    virtual ~FileStream() = default;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    virtual void AddFile(const std::string& name, uint32_t start, uint32_t end) = 0;
    // The whole payload has been fed.
    virtual void Finish() = 0;
    virtual void Abort() = 0;
    // Payload bytes in arrival order.
    virtual void Feed(const uint8_t* data, size_t length) = 0;
    virtual int GetKind() const = 0;
    virtual uint32_t TotalSize() const = 0;
    virtual uint32_t ProcessedSize() const = 0;

    // Parses the directory from the first bytes of the data area and offers
    // each entry to AddFile; on failure the error text says so.
    bool ReadDirectory(const uint8_t* begin, size_t length);
    // A progress pass leaves a directory not yet complete unreported (it
    // runs on the main thread and leaves the error text alone).
    bool ReadDirectoryFromBlocks(bool progressPass);
    void VerifyCrc();

    Mutex& EntriesMutex() { return m_Mutex; }
    // Read under EntriesMutex.
    const std::vector<FileStreamEntry>& Entries() const { return m_Entries; }
    const std::string& GetError() const { return m_Error; }
    void SetError(const std::string& error) { m_Error = error; }
    uint32_t ExpectedCrc() const { return m_ExpectedCrc; }
    void SetExpectedCrc(uint32_t crc) { m_ExpectedCrc = crc; }
    // The data area of the in-memory kinds (empty for the others).
    const FileStreamBlocks& Blocks() const { return m_Blocks; }

protected:
    bool ReadDirectoryEntries(const uint8_t* begin, size_t length);
    // The in-memory kinds record an entry only once its last byte is there.
    void AddFileIfComplete(const std::string& name, uint32_t start, uint32_t end);
    // Writes at the given offset; a block that cannot be had fails the stream.
    bool WriteBlocks(uint32_t offset, const uint8_t* data, size_t length);

    std::vector<FileStreamEntry> m_Entries;
    Mutex m_Mutex;
    std::string m_Error;
    uint32_t m_ExpectedCrc = 0;
    FileStreamBlocks m_Blocks;
};

// The stored payload: the data area itself.
class UncompressedFileStream : public FileStream
{
public:
    explicit UncompressedFileStream(uint32_t totalSize) : m_TotalSize(totalSize) {}

    void AddFile(const std::string& name, uint32_t start, uint32_t end) override { AddFileIfComplete(name, start, end); }
    void Finish() override;
    void Abort() override {}
    void Feed(const uint8_t* data, size_t length) override;
    int GetKind() const override { return kUncompressedMemory; }
    uint32_t TotalSize() const override { return m_TotalSize; }
    uint32_t ProcessedSize() const override;

private:
    uint32_t m_TotalSize;
    std::atomic<uint64_t> m_ReceivedSize{0}; // wide: bytes past the total still count
};
