// The file-stream base: the directory, the CRC check, the block store, and
// the stored (uncompressed) in-memory kind.
#include "runtime/serialize/FileStream.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/serialize/StreamHashes.h"
#include "runtime/serialize/WebStreamHeader.h"

#include <algorithm>
#include <cstring>

// Decoded or stored bytes enter through WriteBlocks, which cuts them across fixed-size blocks, and
// the directory parsed from the first block then yields entries pointing into the same block
// table. UncompressedFileStream::Feed advances its received count only after the copy succeeds,
// and readers go by that count, so the order matters. Failures are kept as text in m_Error, which
// makes later Feed calls return at once. Finish reads the directory before the CRC check because
// the check walks the entries.
const char* const kFileStreamBlockAllocationError = "Could not allocate memory for the downloaded data.";

namespace
{
const char kDirectoryError[] = "Invalid Qorta Web File (Can't read Directory).";

void* AllocateBlockMemory(size_t size)
{
    // Running out of memory comes back as null here, which Write turns into a failed stream.
    return LabelAllocAligned(size, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

FileStreamBlockAllocator gBlockAllocator = AllocateBlockMemory;
} // namespace

void SetFileStreamBlockAllocator(FileStreamBlockAllocator allocator)
{
    gBlockAllocator = allocator != nullptr ? allocator : AllocateBlockMemory;
}

FileStreamBlocks::~FileStreamBlocks()
{
    uint8_t** table = m_Table.load();
    if (table == nullptr)
        return;
    for (uint32_t i = 0; i < m_Count; ++i)
    {
        if (table[i] != nullptr)
            QORTA_FREE(kMemFile, table[i]);
    }
    QORTA_FREE(kMemFile, table);
}

bool FileStreamBlocks::Allocate(uint32_t totalSize)
{
    // One slot more than the full blocks, for the remainder: 250000 bytes give 2 + 1 = 3 slots. An
    // exact multiple such as 204800 also gives 3, the last staying null, and a size of 0 still
    // gets one.
    uint32_t count = totalSize / kFileStreamBlockSize + 1;
    uint8_t** table = static_cast<uint8_t**>(LabelAllocAligned(
        count * sizeof(uint8_t*), 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (table == nullptr)
        return false;
    // Null marks a block not yet allocated, for both Write and the destructor, so the table must
    // be cleared before it is published.
    memset(table, 0, count * sizeof(uint8_t*));
    m_Count = count;
    m_Table.store(table, std::memory_order_release);
    return true;
}

bool FileStreamBlocks::Write(uint32_t offset, const uint8_t* data, size_t length)
{
    uint8_t** table = m_Table.load(std::memory_order_relaxed);
    while (length > 0)
    {
        uint32_t index = offset / kFileStreamBlockSize;
        uint32_t inBlock = offset % kFileStreamBlockSize;
        if (index >= m_Count)
            return false;
        if (table[index] == nullptr)
        {
            table[index] = static_cast<uint8_t*>(gBlockAllocator(kFileStreamBlockSize));
            if (table[index] == nullptr)
            {
                PrintConsole("Could not allocate small decompress buffer block (size %d)\n", int(kFileStreamBlockSize));
                return false;
            }
        }
        // A piece may straddle blocks: 1000 bytes at offset 102000 put 400 at the end of block 0,
        // then 600 at the start of block 1.
        size_t run = std::min<size_t>(kFileStreamBlockSize - inBlock, length);
        memcpy(table[index] + inBlock, data, run);
        data += run;
        offset += uint32_t(run);
        length -= run;
    }
    return true;
}

bool FileStream::WriteBlocks(uint32_t offset, const uint8_t* data, size_t length)
{
    // The first piece creates the table, sized for the whole data area; later pieces only add
    // blocks to it.
    if (!m_Blocks.IsAllocated() && !m_Blocks.Allocate(TotalSize()))
    {
        m_Error = kFileStreamBlockAllocationError;
        return false;
    }
    if (!m_Blocks.Write(offset, data, length))
    {
        m_Error = kFileStreamBlockAllocationError;
        return false;
    }
    return true;
}

bool FileStream::ReadDirectory(const uint8_t* begin, size_t length)
{
    bool ok = ReadDirectoryEntries(begin, length);
    if (!ok)
        m_Error = kDirectoryError;
    return ok;
}

bool FileStream::ReadDirectoryEntries(const uint8_t* begin, size_t length)
{
    // Held for the whole parse, so AddFile appends under it without locking. Clearing first lets
    // the directory be parsed repeatedly without duplicate entries.
    Mutex::AutoLock lock(m_Mutex);
    m_Entries.clear();
    uint64_t dataAreaSize = TotalSize();
    return ReadContainerDirectory(begin, length, [&](std::string&& name, uint32_t offset, uint32_t size) {
        // A file must lie inside the data area: offset + size would wrap
        // 32 bits, and past the end no byte of it will ever arrive.
        if (!IsAcceptableContainedName(name) || uint64_t(offset) + size > dataAreaSize)
            return false;
        // The sum cannot wrap after the check above. AddFile may leave out a file that has not
        // fully arrived, and that does not fail the parse.
        AddFile(name, offset, offset + size);
        return true;
    });
}

bool FileStream::ReadDirectoryFromBlocks(bool progressPass)
{
    uint32_t processed = ProcessedSize();
    if (processed == 0 || !m_Blocks.IsAllocated())
        return true;
    const uint8_t* first = m_Blocks.Table()[0];
    // Blocks are separate allocations, so only bytes within the first one can be parsed as a
    // single range: with 250000 processed, 102400 are passed.
    uint32_t length = std::min(processed, kFileStreamBlockSize);
    return progressPass ? ReadDirectoryEntries(first, length) : ReadDirectory(first, length);
}

void FileStream::AddFileIfComplete(const std::string& name, uint32_t start, uint32_t end)
{
    // A file ending at 5000 is left out at 4999 processed bytes and recorded at 5000; a later
    // parse picks it up.
    if (ProcessedSize() < end)
        return;
    FileStreamEntry entry;
    entry.name = name;
    entry.end = end;
    // The entry borrows the table, which m_Blocks frees, so it must not be used after the stream
    // is gone.
    entry.blocks = m_Blocks.Table();
    entry.start = start;
    m_Entries.push_back(std::move(entry));
}

void FileStream::VerifyCrc()
{
    // Zero means that no checksum was given.
    if (m_ExpectedCrc == 0)
        return;
    uint32_t crc = 0xFFFFFFFFu;
    {
        Mutex::AutoLock lock(m_Mutex);
        for (const FileStreamEntry& entry : m_Entries)
        {
            if (entry.blocks == nullptr)
                continue;
            // The sum runs over the files' contents in entry order, carried from one run to the
            // next; directory bytes are not included.
            m_Blocks.ForEachRun(entry.start, entry.end,
                                [&](const uint8_t* bytes, uint32_t length) { crc = Crc32Update(crc, bytes, length); });
        }
    }
    crc = ~crc;
    if (crc != m_ExpectedCrc)
    {
        char text[256];
        snprintf(text, sizeof(text),
                 "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                 m_ExpectedCrc, crc);
        m_Error = text;
    }
}

uint32_t UncompressedFileStream::ProcessedSize() const
{
    uint64_t received = m_ReceivedSize.load(std::memory_order_acquire);
    // Clamped, since a plain cast would wrap a count past 32 bits to a small number.
    return received > UINT32_MAX ? UINT32_MAX : uint32_t(received);
}

void UncompressedFileStream::Feed(const uint8_t* data, size_t length)
{
    if (!m_Error.empty())
        return;
    uint64_t oldReceived = m_ReceivedSize.load(std::memory_order_relaxed);
    uint64_t received = oldReceived + length;
    // An overrunning piece is dropped whole but still counted: with a total of 1000, 900 received
    // and 200 more, the count becomes 1100, and later pieces end up here too.
    if (received > m_TotalSize)
    {
        m_ReceivedSize.store(received, std::memory_order_release);
        LogStringFormat(kLogModeError, 0, "Processing more than expected, %d < %d", int(received), int(m_TotalSize));
        return;
    }
    // The bytes are in place before the size that makes them readable.
    if (WriteBlocks(uint32_t(oldReceived), data, length))
        m_ReceivedSize.store(received, std::memory_order_release);
}

void UncompressedFileStream::Finish()
{
    ReadDirectoryFromBlocks(false);
    VerifyCrc();
}
