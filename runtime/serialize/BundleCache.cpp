// The bundle cache's folders, records, scan and eviction.
#include "runtime/serialize/BundleCache.h"

#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/files/File.h"
#include "runtime/core/files/WholeFile.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/utility/Guid.h"
#include "runtime/core/utility/PathUtility.h"
#include "runtime/device/ApplicationFolders.h"
#include "runtime/serialize/SharedBundleCache.h"
#include "runtime/serialize/StreamHashes.h"
#include "runtime/serialize/WebStreamHeader.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

const char* const kBundleCacheRootName = "QortaCache";
const char* const kSharedBundleCacheName = "Shared";
const char* const kBundleCacheTempName = "Temp";
const char* const kBundleCacheInfoName = "__info";
const char* const kBundleCacheLockName = "__lock";

namespace
{
const size_t kEntryNameLength = 40;
std::atomic<uint64_t> s_NextCacheSerial{1};
// Far above any record the cache writes (a line per contained file).
const off_t kMaxRecordBytes = 4 << 20;

// Records are split at "\n" into their non-empty lines. Every line the cache
// writes ends with its "\n": a record whose text does not was cut short (by
// a crash while an older build rewrote it in place) and reads as no lines.
std::vector<std::string> ReadRecordLines(std::string_view folder)
{
    std::vector<std::string> lines;
    if (folder.empty())
        return lines;
    // Only a plain file of a record's size is read: opening a pipe put in its
    // place would block the scan or the loading thread for good.
    EngineString path = JoinPath(folder, kBundleCacheInfoName);
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kMaxRecordBytes)
        return lines;
    EngineString contents;
    if (!ReadWholeFileToString(path, contents) || contents.empty() || contents.back() != '\n')
        return lines;
    size_t start = 0;
    while (start < contents.size())
    {
        size_t end = contents.find('\n', start);
        if (end == EngineString::npos)
            end = contents.size();
        if (end > start)
            lines.emplace_back(contents.data() + start, end - start);
        start = end + 1;
    }
    return lines;
}

// Decimal as the records store it; text after the digits is ignored.
long long ParseRecordNumber(const std::string& line)
{
    return strtoll(line.c_str(), nullptr, 10);
}

int ClampToInt(long long value)
{
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
}

// A file's recorded size: decimal digits only, within 32 bits.
bool ParseRecordedSize(const std::string& line, uint32_t& size)
{
    if (line.empty() || line.size() > 10 || line.find_first_not_of("0123456789") != std::string::npos)
        return false;
    unsigned long long value = strtoull(line.c_str(), nullptr, 10);
    if (value > UINT32_MAX)
        return false;
    size = uint32_t(value);
    return true;
}

bool HasRecordedSize(std::string_view folder, const std::string& name, uint32_t size)
{
    struct stat status;
    EngineString path = JoinPath(folder, name);
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && uint64_t(status.st_size) == size;
}

// A record is never rewritten in place: the new text goes to a temporary of
// its own beside it (two writers may touch one entry at once), is synced,
// and is renamed over the old record, and the folder is synced. A crash
// leaves the old record or the new one, never a short one; a temporary it
// leaves behind is a ".tmp" name that nothing reads.
bool WriteRecord(std::string_view folder, const std::string& text)
{
    EngineString path = JoinPath(folder, kBundleCacheInfoName);
    EngineString temporary = path;
    temporary += ".";
    temporary += GuidToString(CreateGuid());
    temporary += ".tmp";
    File file;
    if (!file.Open(temporary, kWritePermission, kSilentReturnOnOpenFail | kRetryOnOpenFail))
        return false;
    bool written = file.Write(text.data(), text.size()) && file.Sync();
    if (!file.Close() || !written || !RenamePath(temporary, path))
    {
        DeleteTreeAtPath(temporary);
        return false;
    }
    ExcludePathFromBackup(path);
    SyncDirectory(folder);
    return true;
}

// The bytes of every file below the folder, clipped to the 32 bits an entry
// keeps. Hidden and ".tmp" names count: a container may name its files so,
// and the write-through counted them.
uint32_t FolderSizeRecursive(std::string_view path)
{
    EnginePathSet entries;
    ListAllDirectoryEntries(path, entries);
    uint64_t total = 0;
    for (const EngineString& entry : entries)
    {
        struct stat status;
        if (lstat(entry.c_str(), &status) != 0)
            continue;
        if (S_ISDIR(status.st_mode))
            total += FolderSizeRecursive(entry);
        else if (S_ISREG(status.st_mode))
            total += uint64_t(status.st_size);
    }
    return total > UINT32_MAX ? UINT32_MAX : uint32_t(total);
}

int VersionOfEntryFolder(std::string_view folder)
{
    EngineString name = LastPathComponent(folder);
    size_t at = name.rfind('@');
    return at == EngineString::npos ? 0 : atoi(name.c_str() + at + 1);
}
} // namespace

BundleCache::BundleCache() : m_Serial(s_NextCacheSerial.fetch_add(1, std::memory_order_relaxed)) {}

BundleCache::~BundleCache()
{
    StopAndClear();
}

EngineString BundleCache::RootFolder()
{
    EngineString library = LibraryFolderPath();
    if (library.empty())
        return library;
    return JoinPath(library, kBundleCacheRootName);
}

EngineString BundleCache::PathInRoot(std::string_view name, bool create)
{
    EngineString root = RootFolder();
    // Without a Library folder nothing is cached: a bare name would land in
    // the working directory.
    if (root.empty())
        return root;
    EngineString path = JoinPath(root, name);
    if (create && !CreateDirectoryRecursive(path))
        return EngineString();
    return path;
}

EngineString BundleCache::PathInCache(std::string_view name, bool create) const
{
    return PathInRoot(JoinPath(m_Name, name), create);
}

EngineString BundleCache::EntryName(std::string_view url, int version)
{
    size_t slash = url.rfind('/');
    std::string_view file = slash == std::string_view::npos ? url : url.substr(slash + 1);
    file = file.substr(0, file.find('?'));
    std::string text(file);
    if (version != 0)
        text += "@" + std::to_string(version);
    return EngineString(Sha1Hex(text.data(), text.size()));
}

EngineString BundleCache::NewTempFolder()
{
    QortaGUID guid = CreateGuid();
    char name[33];
    snprintf(name, sizeof(name), "%08" PRIx32 "%08" PRIx32 "%08" PRIx32 "%08" PRIx32, guid.data[0], guid.data[1],
             guid.data[2], guid.data[3]);
    return PathInRoot(JoinPath(kBundleCacheTempName, name), true);
}

void BundleCache::CleanTempFolder()
{
    EngineString temp = PathInRoot(kBundleCacheTempName, false);
    if (temp.empty() || !IsExistingDirectory(temp))
        return;
    EnginePathSet downloads;
    ListDirectoryEntries(temp, downloads);
    for (const EngineString& download : downloads)
    {
        if (!IsExistingDirectory(download))
            continue;
        EngineString lock = JoinPath(download, kBundleCacheLockName);
        if (!IsExistingFile(lock) || !IsPathLockedRecursive(download))
            DeleteTreeAtPath(download);
    }
}

bool BundleCache::IsEntryFolderName(std::string_view name)
{
    if (name.size() != kEntryNameLength)
        return false;
    for (char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool BundleCache::IsAcceptableEntryFileName(std::string_view name)
{
    return IsAcceptableContainedName(name) && name != kBundleCacheInfoName && name != kBundleCacheLockName;
}

bool BundleCache::IsAcceptableCacheFolderName(std::string_view name)
{
    return IsAcceptableContainedName(name) && name != kBundleCacheTempName;
}

bool BundleCache::ReadInfoFile(std::string_view entryFolder, int* time, std::vector<std::string>* names,
                               std::vector<uint32_t>* sizes)
{
    if (sizes != nullptr)
        sizes->clear();
    std::vector<std::string> lines = ReadRecordLines(entryFolder);
    // A negative first line tells an entry record from a cache record.
    if (lines.empty() || ParseRecordNumber(lines[0]) >= 0 || lines.size() < 2)
        return false;
    if (time != nullptr)
        *time = ClampToInt(ParseRecordNumber(lines[1]));
    if (lines.size() < 3)
        return false;
    if (names == nullptr)
        return true;
    long long count = ParseRecordNumber(lines[2]);
    names->clear();
    if (lines.size() < 4)
        return false;
    if (count < 1)
        return true;
    if (uint64_t(count) > lines.size() - 3)
        return false;
    for (long long i = 0; i < count; ++i)
    {
        // The names become paths inside the entry folder and stream names.
        if (!IsAcceptableEntryFileName(lines[3 + i]))
        {
            names->clear();
            return false;
        }
        names->push_back(lines[3 + i]);
    }
    // The files' sizes follow the names in records written since they were
    // kept; older records end with the names and are read as before.
    const size_t sizesStart = size_t(3 + count);
    if (lines.size() == sizesStart)
        return true;
    std::vector<uint32_t> recorded(size_t(count), 0);
    bool whole = lines.size() == sizesStart + size_t(count);
    for (size_t i = 0; whole && i < recorded.size(); ++i)
        whole = ParseRecordedSize(lines[sizesStart + i], recorded[i]) &&
                HasRecordedSize(entryFolder, (*names)[i], recorded[i]);
    if (!whole)
    {
        names->clear();
        return false;
    }
    if (sizes != nullptr)
        sizes->swap(recorded);
    return true;
}

size_t BundleCache::WriteInfoFile(std::string_view entryFolder, const std::vector<std::string>& names, int time,
                                  const std::vector<uint32_t>& sizes)
{
    std::string text = "-1\n" + std::to_string(time) + "\n" + std::to_string(names.size()) + "\n";
    for (const std::string& name : names)
        text += name + "\n";
    if (!names.empty() && sizes.size() == names.size())
        for (uint32_t size : sizes)
            text += std::to_string(size) + "\n";
    if (entryFolder.empty() || !WriteRecord(entryFolder, text))
        return 0;
    return text.size();
}

size_t BundleCache::WriteInfoNow(std::string_view entryFolder, const std::vector<std::string>& names,
                                 const std::vector<uint32_t>& sizes)
{
    return WriteInfoFile(entryFolder, names, Now(), sizes);
}

int BundleCache::Now()
{
    return ClampToInt((long long)time(nullptr));
}

void BundleCache::Load(std::string_view name, bool startScan)
{
    StopAndClear();
    m_Name = EngineString(name);
    int stored = 0;
    bool readable = ReadCacheInfo(stored);
    {
        Mutex::AutoLock lock(m_Mutex);
        m_ExpirationTime = readable ? stored : ClampToInt((long long)Now() + ExpirationDelay());
        m_BytesUsed = 0;
        ClearEntriesLocked();
    }
    if (!startScan)
    {
        m_Ready.store(1, std::memory_order_release);
        return;
    }
    m_Ready.store(0, std::memory_order_release);
    m_ScanThread.SetName("QortaCacheScan");
    m_ScanThread.Start(ScanThreadMain, this);
}

int BundleCache::ScanThreadMain(void* cache)
{
    static_cast<BundleCache*>(cache)->ScanEntries();
    return 0;
}

void BundleCache::ScanEntries()
{
    EnginePathSet folders;
    EngineString cacheFolder = PathInCache("", false);
    if (!cacheFolder.empty() && IsExistingDirectory(cacheFolder))
        ListDirectoryEntries(cacheFolder, folders);
    for (const EngineString& folder : folders)
    {
        if (IsReady() || m_ScanThread.IsQuitSignaled())
            break;
        // Entry folders are named by their hash only; anything else was not
        // written by the cache and is neither counted nor evicted.
        if (!IsEntryFolderName(LastPathComponent(folder)) || !IsExistingDirectory(folder))
            continue;
        AddEntry(folder, FolderSizeRecursive(folder));
    }
    WriteCacheInfo(false);
    Mutex::AutoLock lock(m_Mutex);
    m_Ready.store(1, std::memory_order_release);
}

void BundleCache::AddEntry(std::string_view entryFolder, uint32_t size, int64_t reserved)
{
    int time = 0;
    ReadInfoFile(entryFolder, &time, nullptr);
    if (time > 0 && (long long)time < (long long)Now() - ExpirationDelay())
    {
        DeleteTreeAtPath(entryFolder);
        ReleaseReservation(reserved);
        return;
    }
    // Made before the lock: the scan holds it per entry only for the account.
    BundleCacheEntry entry;
    entry.path = EngineString(entryFolder);
    entry.size = size;
    entry.version = VersionOfEntryFolder(entryFolder);
    entry.time = time;
    Mutex::AutoLock lock(m_Mutex);
    m_BytesReserved -= std::min(reserved, m_BytesReserved);
    // A download that replaced an entry registers the same folder again: the
    // old record must go, or its bytes would count twice and evicting it
    // would delete the new files.
    ForgetEntryLocked(entryFolder);
    // The record makes an entry a little larger than the room its download
    // reserved: older entries make way for the difference where they can.
    if (reserved > 0)
        MakeRoomLocked(size);
    m_BytesUsed += size;
    InsertEntryLocked(entry);
}

void BundleCache::UpdateEntryTime(std::string_view entryFolder, int time)
{
    const EngineString path(entryFolder);
    Mutex::AutoLock lock(m_Mutex);
    auto found = m_EntryByPath.find(path);
    if (found == m_EntryByPath.end())
        return;
    BundleCacheEntry entry = *found->second;
    EraseEntryLocked(found->second);
    entry.time = time;
    InsertEntryLocked(entry);
}

void BundleCache::InsertEntryLocked(const BundleCacheEntry& entry)
{
    // A multiset inserts after the entries of an equal time.
    EntrySet::iterator inserted = m_Entries.insert(entry);
    m_EntryByPath[inserted->path] = inserted;
}

BundleCache::EntrySet::iterator BundleCache::EraseEntryLocked(EntrySet::iterator entry)
{
    m_EntryByPath.erase(entry->path);
    return m_Entries.erase(entry);
}

void BundleCache::ClearEntriesLocked()
{
    m_Entries.clear();
    m_EntryByPath.clear();
}

bool BundleCache::DeleteEntry(std::string_view entryFolder)
{
    Mutex::AutoLock lock(m_Mutex);
    if (IsExistingDirectory(entryFolder) && (IsPathLockedRecursive(entryFolder) || DeleteTreeAtPath(entryFolder) != 0))
        return false;
    ForgetEntryLocked(entryFolder);
    return true;
}

bool BundleCache::MakeRoom(int64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    return MakeRoomLocked(bytes);
}

bool BundleCache::ReserveSpace(int64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!MakeRoomLocked(bytes))
        return false;
    m_BytesReserved += bytes > 0 ? bytes : 0;
    return true;
}

void BundleCache::ReleaseReservation(int64_t bytes)
{
    if (bytes <= 0)
        return;
    Mutex::AutoLock lock(m_Mutex);
    m_BytesReserved -= std::min(bytes, m_BytesReserved);
}

int64_t BundleCache::BytesReserved()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_BytesReserved;
}

bool BundleCache::MakeRoomLocked(int64_t bytes)
{
    EntrySet::iterator it = m_Entries.begin();
    while (FreeBytesLocked() < bytes && it != m_Entries.end())
    {
        bool gone = !IsExistingDirectory(it->path) ||
                    (!IsPathLockedRecursive(it->path) && DeleteTreeAtPath(it->path) == 0);
        if (!gone)
        {
            ++it;
            continue;
        }
        m_BytesUsed -= it->size;
        it = EraseEntryLocked(it);
    }
    return FreeBytesLocked() >= bytes;
}

void BundleCache::ForgetEntryLocked(std::string_view entryFolder)
{
    auto found = m_EntryByPath.find(EngineString(entryFolder));
    if (found == m_EntryByPath.end())
        return;
    m_BytesUsed -= found->second->size;
    EraseEntryLocked(found->second);
}

int64_t BundleCache::FreeBytesLocked() const
{
    // Scripts may set any limit: the lowest one must not wrap into room.
    int64_t free = 0;
    if (__builtin_sub_overflow(m_MaximumSpace, m_BytesUsed, &free))
        free = m_MaximumSpace < 0 ? INT64_MIN : INT64_MAX;
    // What is reserved is never negative: only the low end can be passed.
    if (__builtin_sub_overflow(free, m_BytesReserved, &free))
        free = INT64_MIN;
    return free;
}

bool BundleCache::Clean()
{
    if (!IsReady())
    {
        // Scripts may clean from several threads: one of them joins the scan.
        Mutex::AutoLock join(m_ScanJoinMutex);
        m_ScanThread.SignalQuit();
        m_ScanThread.Join();
    }
    Mutex::AutoLock lock(m_Mutex);
    if (!DeleteCacheFolder(m_Name))
        return false;
    m_BytesUsed = 0;
    ClearEntriesLocked();
    return true;
}

bool BundleCache::DeleteCacheFolder(std::string_view name)
{
    if (!IsAcceptableCacheFolderName(name))
        return false;
    EngineString folder = PathInRoot(name, false);
    if (folder.empty())
        return false;
    CacheIndexList::Clear();
    if (IsPathLockedRecursive(folder))
        return false;
    return DeleteTreeAtPath(folder) == 0;
}

void BundleCache::WriteCacheInfo(bool refreshExpiration)
{
    EngineString folder = PathInCache("", false);
    if (folder.empty() || !IsExistingDirectory(folder))
        return;
    char text[80];
    uint64_t sequence = 0;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (refreshExpiration)
            m_ExpirationTime = ClampToInt((long long)Now() + ExpirationDelay());
        unsigned long long oldest = m_Entries.empty() ? 0 : (unsigned long long)(uint32_t)m_Entries.begin()->time;
        snprintf(text, sizeof(text), "%llu\n%d\n%llu\n", (unsigned long long)(uint32_t)m_ExpirationTime, 1, oldest);
        sequence = ++m_RecordsMade;
    }
    // Written without the account's lock, which the write's sync would hold
    // for as long as the disk takes; a text made earlier never replaces one
    // made later.
    Mutex::AutoLock writing(m_RecordWriteMutex);
    if (sequence < m_RecordWritten)
        return;
    if (WriteRecord(folder, text))
        m_RecordWritten = sequence;
}

bool BundleCache::ReadCacheInfo(int& expiration) const
{
    std::vector<std::string> lines = ReadRecordLines(PathInCache("", false));
    if (lines.empty())
        return false;
    if (lines.size() >= 2 && (ParseRecordNumber(lines[1]) <= 0 || lines.size() < 3))
        return false;
    expiration = ClampToInt(ParseRecordNumber(lines[0]));
    return true;
}

void BundleCache::SetExpirationDelay(int seconds)
{
    if (seconds > kMaxBundleCacheExpirationDelay)
    {
        LogStringFormat(kLogModeError, 0, "Cache expiration may not be higher then %d", kMaxBundleCacheExpirationDelay);
        seconds = kMaxBundleCacheExpirationDelay;
    }
    m_ExpirationDelay.store(seconds, std::memory_order_relaxed);
    WriteCacheInfo(true);
}

void BundleCache::StopAndClear()
{
    m_Ready.store(1, std::memory_order_release);
    {
        Mutex::AutoLock join(m_ScanJoinMutex);
        m_ScanThread.SignalQuit();
        m_ScanThread.Join();
    }
    Mutex::AutoLock lock(m_Mutex);
    ClearEntriesLocked();
}

void BundleCache::WaitForScan()
{
    Mutex::AutoLock join(m_ScanJoinMutex);
    m_ScanThread.Join(0);
}

int BundleCache::ExpirationTime()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ExpirationTime;
}

int64_t BundleCache::MaximumSpace()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_MaximumSpace;
}

void BundleCache::SetMaximumSpace(int64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    m_MaximumSpace = bytes;
}

int64_t BundleCache::BytesUsed()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_BytesUsed;
}

int64_t BundleCache::SpaceFree()
{
    Mutex::AutoLock lock(m_Mutex);
    return FreeBytesLocked();
}

std::vector<BundleCacheEntry> BundleCache::EntriesSnapshot()
{
    Mutex::AutoLock lock(m_Mutex);
    return std::vector<BundleCacheEntry>(m_Entries.begin(), m_Entries.end());
}
