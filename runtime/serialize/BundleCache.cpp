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
// Far above any record the cache writes (a line per contained file).
const off_t kMaxRecordBytes = 4 << 20;

// Records are split at "\n" into their non-empty lines.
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
    if (!ReadWholeFileToString(path, contents))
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

bool WriteRecord(std::string_view folder, const std::string& text)
{
    EngineString path = JoinPath(folder, kBundleCacheInfoName);
    File file;
    if (!file.Open(path, kWritePermission, kSilentReturnOnOpenFail | kRetryOnOpenFail))
        return false;
    ExcludePathFromBackup(path);
    bool written = file.Write(text.data(), text.size());
    return file.Close() && written;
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

bool BundleCache::ReadInfoFile(std::string_view entryFolder, int* time, std::vector<std::string>* names)
{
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
    return true;
}

size_t BundleCache::WriteInfoFile(std::string_view entryFolder, const std::vector<std::string>& names, int time)
{
    std::string text = "-1\n" + std::to_string(time) + "\n" + std::to_string(names.size()) + "\n";
    for (const std::string& name : names)
        text += name + "\n";
    if (entryFolder.empty() || !WriteRecord(entryFolder, text))
        return 0;
    return text.size();
}

size_t BundleCache::WriteInfoNow(std::string_view entryFolder, const std::vector<std::string>& names)
{
    return WriteInfoFile(entryFolder, names, Now());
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
        m_Entries.clear();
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
    Mutex::AutoLock lock(m_Mutex);
    WriteCacheInfo(false);
    m_Ready.store(1, std::memory_order_release);
}

void BundleCache::AddEntry(std::string_view entryFolder, uint32_t size)
{
    int time = 0;
    ReadInfoFile(entryFolder, &time, nullptr);
    if (time > 0 && (long long)time < (long long)Now() - ExpirationDelay())
    {
        DeleteTreeAtPath(entryFolder);
        return;
    }
    Mutex::AutoLock lock(m_Mutex);
    // A download that replaced an entry registers the same folder again: the
    // old record must go, or its bytes would count twice and evicting it
    // would delete the new files.
    ForgetEntryLocked(entryFolder);
    m_BytesUsed += size;
    BundleCacheEntry entry;
    entry.path = EngineString(entryFolder);
    entry.size = size;
    entry.version = VersionOfEntryFolder(entryFolder);
    entry.time = time;
    m_Entries.insert(entry);
}

void BundleCache::UpdateEntryTime(std::string_view entryFolder, int time)
{
    Mutex::AutoLock lock(m_Mutex);
    for (EntrySet::iterator it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        if (it->path != entryFolder)
            continue;
        BundleCacheEntry entry = *it;
        m_Entries.erase(it);
        entry.time = time;
        m_Entries.insert(entry);
        return;
    }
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
        it = m_Entries.erase(it);
    }
    return FreeBytesLocked() >= bytes;
}

void BundleCache::ForgetEntryLocked(std::string_view entryFolder)
{
    for (EntrySet::iterator it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        if (it->path == entryFolder)
        {
            m_BytesUsed -= it->size;
            m_Entries.erase(it);
            return;
        }
    }
}

int64_t BundleCache::FreeBytesLocked() const
{
    // Scripts may set any limit: the lowest one must not wrap into room.
    int64_t free = 0;
    if (__builtin_sub_overflow(m_MaximumSpace, m_BytesUsed, &free))
        return m_MaximumSpace < 0 ? INT64_MIN : INT64_MAX;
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
    m_Entries.clear();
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
    Mutex::AutoLock lock(m_Mutex);
    if (refreshExpiration)
        m_ExpirationTime = ClampToInt((long long)Now() + ExpirationDelay());
    unsigned long long oldest = m_Entries.empty() ? 0 : (unsigned long long)(uint32_t)m_Entries.begin()->time;
    char text[80];
    snprintf(text, sizeof(text), "%llu\n%d\n%llu\n", (unsigned long long)(uint32_t)m_ExpirationTime, 1, oldest);
    WriteRecord(folder, text);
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
    m_Entries.clear();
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
