// Writing a download through to the bundle cache: files go straight from the
// decoded or received bytes into the download folder, the folder is moved
// into place once the container is whole, and the cache learns its size.
#include "runtime/serialize/FileStreamDiskCache.h"

#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/utility/PathUtility.h"
#include "runtime/device/ApplicationFolders.h"
#include "runtime/serialize/BundleCache.h"
#include "runtime/serialize/SharedBundleCache.h"
#include "runtime/serialize/UrlUserInfo.h"

#include <algorithm>
#include <set>

const char* const kCacheWriteError = "Couldn't write to cache file!";
const char* const kCacheNoSpaceError = "Not enough space in cache to write file.";
const char* const kCacheHeaderWriteError = "Couldn't write cache header file.";
const char* const kCacheRemoveError = "Couldn't remove existing cached file.";
const char* const kCacheMoveError = "Couldn't move cache data into place.";

namespace
{
// How much of the data area may wait for the directory: the decoder's and
// the stager's piece, which the directory always fits in.
constexpr size_t kDirectoryBytesLimit = 262144;
} // namespace

DiskCacheWriter::DiskCacheWriter(FileStream& owner, std::string_view url, int cacheVersion)
    : m_Owner(owner), m_Url(url), m_CacheVersion(cacheVersion)
{
    m_TemporaryFolder = BundleCache::NewTempFolder().c_str();
    // A failed open logs the path: the cache folder is not writable. The
    // lock keeps the folder from the cleaning of "Temp" (another process's,
    // or a set-up of the cache again) while the download runs.
    if (!m_TemporaryFolder.empty() &&
        m_LockFile.Open(JoinPath(m_TemporaryFolder, kBundleCacheLockName), kWritePermission, 0))
        m_LockFile.TryLockExclusive();
}

DiskCacheWriter::~DiskCacheWriter()
{
    ReleaseReservation();
    CloseFiles();
    if (!m_TemporaryFolder.empty() && IsExistingDirectory(m_TemporaryFolder))
        DeleteTreeAtPath(m_TemporaryFolder);
}

void DiskCacheWriter::CloseFiles()
{
    if (m_DataFile.IsOpen())
        m_DataFile.Close();
    if (m_LockFile.IsOpen())
        m_LockFile.Close();
    m_CurrentFileName.clear();
    m_CurrentEntry = -1;
}

bool DiskCacheWriter::Fail(const char* error)
{
    ReleaseReservation();
    m_Owner.SetError(error);
    return false;
}

void DiskCacheWriter::ReleaseReservation()
{
    if (m_Reserved == 0)
        return;
    // Never sets the cache up again: a cache set up anew since knows nothing
    // of this reservation.
    SharedBundleCache* shared = ExistingSharedBundleCache();
    if (shared != nullptr && shared->Current().Serial() == m_ReservedIn)
        shared->Current().ReleaseReservation(m_Reserved);
    m_Reserved = 0;
}

bool DiskCacheWriter::ReserveSpace()
{
    // Without a download folder a file name would be taken relative to the
    // working folder.
    if (m_TemporaryFolder.empty() || !m_LockFile.IsOpen())
        return Fail(kCacheWriteError);
    // Claimed before the first byte is written and kept until the entry is
    // registered: downloads running at once each count the others' room.
    BundleCache& cache = SharedBundleCacheInstance().Current();
    int64_t needed = int64_t(m_Owner.TotalSize());
    if (!cache.ReserveSpace(needed))
        return Fail(kCacheNoSpaceError);
    m_Reserved = needed;
    m_ReservedIn = cache.Serial();
    return true;
}

bool DiskCacheWriter::Consume(uint32_t position, const uint8_t* bytes, size_t length)
{
    if (!m_Owner.GetError().empty())
        return false;
    if (!m_SpaceReserved)
    {
        if (!ReserveSpace())
            return false;
        m_SpaceReserved = true;
    }
    if (!m_DirectoryRead)
        return ReadDirectory(bytes, length);
    return WriteThrough(position, bytes, length);
}

bool DiskCacheWriter::ReadDirectory(const uint8_t* bytes, size_t length)
{
    m_DirectoryBytes.append(reinterpret_cast<const char*>(bytes), length);
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(m_DirectoryBytes.data());
    if (!m_Owner.ReadDirectory(begin, m_DirectoryBytes.size()))
    {
        // Not whole yet: wait for more, as long as more can come.
        if (m_DirectoryBytes.size() < kDirectoryBytesLimit && m_DirectoryBytes.size() < m_Owner.TotalSize())
        {
            m_Owner.SetError(std::string());
            return true;
        }
        ReleaseReservation();
        return false;
    }
    if (!CheckEntries())
        return false;
    m_DirectoryRead = true;
    std::string waiting;
    waiting.swap(m_DirectoryBytes);
    return WriteThrough(0, reinterpret_cast<const uint8_t*>(waiting.data()), waiting.size());
}

bool DiskCacheWriter::CheckEntries()
{
    Mutex::AutoLock lock(m_Owner.EntriesMutex());
    const std::vector<FileStreamEntry>& entries = m_Owner.Entries();
    std::set<std::string> names;
    uint32_t previousEnd = 0;
    for (const FileStreamEntry& entry : entries)
    {
        if (!BundleCache::IsAcceptableEntryFileName(entry.name) || !names.insert(entry.name).second ||
            entry.start < previousEnd)
            return Fail(kCacheWriteError);
        previousEnd = entry.end;
    }
    m_EntryBytesWritten.assign(entries.size(), 0);
    return true;
}

bool DiskCacheWriter::WriteThrough(uint32_t position, const uint8_t* bytes, size_t length)
{
    // Read without the entries' lock: only this thread changes them.
    const std::vector<FileStreamEntry>& entries = m_Owner.Entries();
    const uint64_t pieceEnd = uint64_t(position) + length;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const FileStreamEntry& entry = entries[i];
        const uint64_t from = std::max<uint64_t>(entry.start, position);
        const uint64_t to = std::min<uint64_t>(entry.end, pieceEnd);
        if (from >= to)
            continue;
        if (m_CurrentEntry != int(i))
        {
            // Files lie in data order: the one before has been closed.
            if (m_CurrentEntry >= 0 || m_EntryBytesWritten[i] != 0)
                return Fail(kCacheWriteError);
            if (!m_DataFile.Open(JoinPath(m_TemporaryFolder, entry.name), kWritePermission, kSilentReturnOnOpenFail))
                return Fail(kCacheWriteError);
            m_CurrentEntry = int(i);
            m_CurrentFileName = entry.name;
        }
        const uint32_t count = uint32_t(to - from);
        if (!m_DataFile.WriteAt(int32_t(from - entry.start), bytes + (from - position), count))
            return Fail(kCacheWriteError);
        m_EntryBytesWritten[i] += count;
        m_BytesWritten += count;
        if (to == entry.end)
        {
            m_CurrentFileName.clear();
            m_CurrentEntry = -1;
            // On the device before the folder is moved into place: a crash
            // must not leave an entry whose file is short.
            bool synced = m_DataFile.Sync();
            if (!m_DataFile.Close() || !synced)
                return Fail(kCacheWriteError);
        }
    }
    return true;
}

std::string DiskCacheWriter::DestinationFolder() const
{
    BundleCache& cache = SharedBundleCacheInstance().Current();
    return cache.PathInCache(BundleCache::EntryName(m_Url, m_CacheVersion), false).c_str();
}

void DiskCacheWriter::Commit()
{
    // Every way out short of the move gives the reserved room back now: a
    // failed stream may be held long after.
    if (!m_Owner.GetError().empty())
    {
        ReleaseReservation();
        return;
    }
    if (!m_DirectoryRead)
    {
        // Sets the owner's error: the directory never came whole.
        m_Owner.ReadDirectory(nullptr, 0);
        ReleaseReservation();
        return;
    }
    std::vector<std::string> names;
    std::vector<uint32_t> sizes;
    {
        Mutex::AutoLock lock(m_Owner.EntriesMutex());
        const std::vector<FileStreamEntry>& entries = m_Owner.Entries();
        for (size_t i = 0; i < entries.size(); ++i)
        {
            // An empty file has no byte that would have made it.
            if (entries[i].start == entries[i].end)
            {
                File empty;
                if (!empty.Open(JoinPath(m_TemporaryFolder, entries[i].name), kWritePermission,
                                kSilentReturnOnOpenFail) ||
                    !empty.Close())
                {
                    Fail(kCacheWriteError);
                    return;
                }
            }
            else if (m_EntryBytesWritten[i] != entries[i].end - entries[i].start)
            {
                Fail(kCacheWriteError);
                return;
            }
            names.push_back(entries[i].name);
            sizes.push_back(entries[i].end - entries[i].start);
        }
    }

    BundleCache& cache = SharedBundleCacheInstance().Current();
    if (cache.PathInCache("", true).empty())
    {
        Fail(kCacheMoveError);
        return;
    }
    // The record lists each file's size, so that a file found shorter later
    // makes the entry invalid; writing it syncs the folder's names.
    size_t infoLength = BundleCache::WriteInfoNow(m_TemporaryFolder, names, sizes);
    if (infoLength == 0)
    {
        Fail(kCacheHeaderWriteError);
        return;
    }
    m_BytesWritten += uint32_t(infoLength);

    const std::string destination = DestinationFolder();
    if (IsExistingDirectory(destination) && DeleteTreeAtPath(destination) != 0)
    {
        Fail(kCacheRemoveError);
        return;
    }
    m_LockFile.Close();
    DeleteTreeAtPath(JoinPath(m_TemporaryFolder, kBundleCacheLockName));
    if (!RenamePath(m_TemporaryFolder, destination))
    {
        Fail(kCacheMoveError);
        return;
    }
    // The move (and the lock's removal) is durable once the entry folder and
    // both parents are synced.
    SyncDirectory(destination);
    SyncDirectory(cache.PathInCache("", false));
    SyncDirectory(PathWithoutLastComponent(m_TemporaryFolder));
    m_TemporaryFolder.clear();
    for (const std::string& name : names)
        ExcludePathFromBackup(JoinPath(destination, name));
    PrintConsole("%s cached to %s\n", UrlForLog(m_Url).c_str(), destination.c_str());
    // The room reserved goes back as the entry takes its place.
    int64_t reserved = cache.Serial() == m_ReservedIn ? m_Reserved : 0;
    m_Reserved = 0;
    cache.AddEntry(destination, m_BytesWritten, reserved);
}

void DiskCacheWriter::Abort()
{
    ReleaseReservation();
    CloseFiles();
    const std::string destination = DestinationFolder();
    if (IsExistingDirectory(destination) && DeleteTreeAtPath(destination) != 0)
        m_Owner.SetError(kCacheRemoveError);
}

void CompressedFileStreamDiskCache::AddFile(const std::string& name, uint32_t start, uint32_t end)
{
    m_Entries.push_back(FileStreamEntry{name, end, nullptr, start});
}

bool CompressedFileStreamDiskCache::ConsumeDecompressed(const uint8_t* bytes, size_t length)
{
    return length == 0 || m_Writer.Consume(ProcessedSize(), bytes, length);
}

void CompressedFileStreamDiskCache::Finish()
{
    if (EndedBeforeLzmaHeader())
        return;
    m_Writer.Commit();
    ReleaseDecoder();
}

void CompressedFileStreamDiskCache::Abort()
{
    m_Writer.Abort();
    ReleaseDecoder();
}

void UncompressedFileStreamDiskCache::AddFile(const std::string& name, uint32_t start, uint32_t end)
{
    m_Entries.push_back(FileStreamEntry{name, end, nullptr, start});
}

uint32_t UncompressedFileStreamDiskCache::ProcessedSize() const
{
    uint64_t received = m_ReceivedSize.load(std::memory_order_acquire);
    return received > UINT32_MAX ? UINT32_MAX : uint32_t(received);
}

void UncompressedFileStreamDiskCache::Feed(const uint8_t* data, size_t length)
{
    if (!m_Error.empty() || length == 0)
        return;
    uint64_t oldReceived = m_ReceivedSize.load(std::memory_order_relaxed);
    uint64_t received = oldReceived + length;
    if (received > m_TotalSize)
    {
        m_ReceivedSize.store(received, std::memory_order_release);
        LogStringFormat(kLogModeError, 0, "Processing more than expected, %d < %d", int(received), int(m_TotalSize));
        return;
    }
    if (m_Writer.Consume(uint32_t(oldReceived), data, length))
        m_ReceivedSize.store(received, std::memory_order_release);
}

void UncompressedFileStreamDiskCache::Finish()
{
    m_Writer.Commit();
}
