// The file streams of downloads that go through the bundle cache: instead of
// keeping the data area in memory they write each contained file into a
// download folder under the cache's "Temp", then record the folder's files in
// its "__info" and move it into place under the URL's entry name.
#pragma once

#include "runtime/core/files/File.h"
#include "runtime/serialize/CompressedFileStream.h"
#include "runtime/serialize/FileStream.h"

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

extern const char* const kCacheWriteError;       // "Couldn't write to cache file!"
extern const char* const kCacheNoSpaceError;     // "Not enough space in cache to write file."
extern const char* const kCacheHeaderWriteError; // "Couldn't write cache header file."
extern const char* const kCacheRemoveError;      // "Couldn't remove existing cached file."
extern const char* const kCacheMoveError;        // "Couldn't move cache data into place."

// The write-through that both kinds share. Every call comes from the web
// stream's worker; the owner's entries are written under its mutex.
class DiskCacheWriter
{
public:
    DiskCacheWriter(FileStream& owner, std::string_view url, int cacheVersion);
    // Deletes the download folder unless it was moved into the cache.
    ~DiskCacheWriter();
    DiskCacheWriter(const DiskCacheWriter&) = delete;
    DiskCacheWriter& operator=(const DiskCacheWriter&) = delete;

    // The data area's bytes [position, position + length), in order. False
    // (the owner's error text set) fails the stream.
    bool Consume(uint32_t position, const uint8_t* bytes, size_t length);
    // Moves the complete download into the cache; skipped after an error.
    void Commit();
    // Drops the cached copy of the same URL and version.
    void Abort();

    // The bytes of the files written so far, and "__info" once committed.
    uint32_t BytesWritten() const { return m_BytesWritten; }
    // Empty once moved into the cache, or when it could not be created.
    const std::string& TemporaryFolder() const { return m_TemporaryFolder; }

private:
    bool ReserveSpace();
    // The directory leads the data area: bytes arriving before it is whole
    // wait for it.
    bool ReadDirectory(const uint8_t* bytes, size_t length);
    // Every file once, in data order, named as nothing of the cache's own:
    // otherwise a file could be reopened and truncated.
    bool CheckEntries();
    bool WriteThrough(uint32_t position, const uint8_t* bytes, size_t length);
    // Sets the owner's error; the reserved room goes back.
    bool Fail(const char* error);
    void ReleaseReservation();
    std::string DestinationFolder() const;
    void CloseFiles();

    FileStream& m_Owner;
    File m_DataFile;
    File m_LockFile;
    std::string m_CurrentFileName;
    std::string m_TemporaryFolder;
    std::string m_Url;
    int m_CacheVersion;
    uint32_t m_BytesWritten = 0;

    bool m_SpaceReserved = false;
    bool m_DirectoryRead = false;
    std::string m_DirectoryBytes;
    // Per entry in directory order: the bytes written, and the one open.
    std::vector<uint32_t> m_EntryBytesWritten;
    int m_CurrentEntry = -1;
    // The room claimed in the cache of that serial, until the entry is registered.
    int64_t m_Reserved = 0;
    uint64_t m_ReservedIn = 0;
};

class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    CompressedFileStreamDiskCache(std::string_view url, int cacheVersion) : m_Writer(*this, url, cacheVersion) {}

    void AddFile(const std::string& name, uint32_t start, uint32_t end) override;
    void Finish() override;
    void Abort() override;
    int GetKind() const override { return kCompressedDiskCache; }
    const DiskCacheWriter& Writer() const { return m_Writer; }

protected:
    bool ConsumeDecompressed(const uint8_t* bytes, size_t length) override;

private:
    DiskCacheWriter m_Writer;
};

class UncompressedFileStreamDiskCache : public FileStream
{
public:
    UncompressedFileStreamDiskCache(std::string_view url, int cacheVersion, uint32_t totalSize)
        : m_Writer(*this, url, cacheVersion), m_TotalSize(totalSize)
    {
    }

    void AddFile(const std::string& name, uint32_t start, uint32_t end) override;
    void Finish() override;
    void Abort() override { m_Writer.Abort(); }
    void Feed(const uint8_t* data, size_t length) override;
    int GetKind() const override { return kUncompressedDiskCache; }
    uint32_t TotalSize() const override { return m_TotalSize; }
    uint32_t ProcessedSize() const override;
    const DiskCacheWriter& Writer() const { return m_Writer; }

private:
    DiskCacheWriter m_Writer;
    uint32_t m_TotalSize;
    std::atomic<uint64_t> m_ReceivedSize{0}; // wide: bytes past the total still count
};
