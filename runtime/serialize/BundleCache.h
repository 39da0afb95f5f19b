// The disk cache of downloaded asset bundles: one folder of entry folders per
// cache under Library/"QortaCache", each entry the files of one downloaded
// container with an "__info" record of its last use. A cache keeps its
// entries' sizes in least-recently-used order, learnt by a scan thread at
// opening, and evicts the oldest unlocked entries when a download needs room.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/core/threads/Mutex.h"
#include "runtime/core/threads/Thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

extern const char* const kBundleCacheRootName;   // "QortaCache"
extern const char* const kSharedBundleCacheName; // "Shared"
extern const char* const kBundleCacheTempName;   // "Temp"
extern const char* const kBundleCacheInfoName;   // "__info"
extern const char* const kBundleCacheLockName;   // "__lock"

// 150 days: the default and the largest expiration delay.
const int kMaxBundleCacheExpirationDelay = 12960000;
const int kBundleCacheNeverExpires = 0x7FFFFFFF;
const int64_t kUnlimitedBundleCacheSpace = 0x7FFFFFFFFFFFFFFF;

// One cached bundle version. Entries with equal times keep their insertion order.
struct BundleCacheEntry
{
    EngineString path; // the entry folder, absolute
    uint32_t size = 0; // its files and "__info"
    int version = 0;
    int time = 0; // last use, seconds since 1970
};

struct BundleCacheEntryTimeOrder
{
    bool operator()(const BundleCacheEntry& a, const BundleCacheEntry& b) const { return a.time < b.time; }
};

class BundleCache
{
public:
    typedef std::multiset<BundleCacheEntry, BundleCacheEntryTimeOrder> EntrySet;

    BundleCache();
    // Stops the scan and forgets the entries; nothing on disk changes.
    ~BundleCache();
    BundleCache(const BundleCache&) = delete;
    BundleCache& operator=(const BundleCache&) = delete;

    // --- places on disk
    // Library/"QortaCache"; empty when the device has no Library folder.
    static EngineString RootFolder();
    // The name joined to the root; with create, the folders are made and an
    // empty path means they could not be.
    static EngineString PathInRoot(std::string_view name, bool create);
    // The name joined to this cache's folder, as PathInRoot.
    EngineString PathInCache(std::string_view name, bool create) const;
    // The SHA-1 (40 lower-case hex digits) of the URL's last path component
    // cut before its "?", with "@<version>" appended when the version is not 0.
    static EngineString EntryName(std::string_view url, int version);
    // A new download folder under "Temp", named by a new UUID (32 hex
    // digits); empty when it could not be created.
    static EngineString NewTempFolder();
    static EngineString CreateTempFolder() { return NewTempFolder(); }
    // Deletes every download folder that no writer holds any more.
    static void CleanTempFolder();

    // --- names that may become paths
    // Exactly 40 lower-case hexadecimal digits.
    static bool IsEntryFolderName(std::string_view name);
    // A file of an entry: the web container's name rule, and not one of the
    // cache's own files.
    static bool IsAcceptableEntryFileName(std::string_view name);
    // A cache folder that scripts may name: the container's name rule and not "Temp".
    static bool IsAcceptableCacheFolderName(std::string_view name);

    // --- the entry record ("__info" in an entry folder)
    // Valid when its text ends with its last line's "\n", its first line is
    // negative and all announced names are there, each acceptable as an
    // entry file name. When the names are asked for and the record lists the
    // files' sizes after them, every file must have its size: an entry that a
    // crash left with a short file is not valid. Any out may be null; sizes
    // is empty for a record without them.
    static bool ReadInfoFile(std::string_view entryFolder, int* time, std::vector<std::string>* names,
                             std::vector<uint32_t>* sizes = nullptr);
    // The record's length, or 0 when it could not be written. With one size
    // per name the sizes are recorded too. The record replaces the old one
    // whole (written beside it, synced and renamed over it).
    static size_t WriteInfoFile(std::string_view entryFolder, const std::vector<std::string>& names, int time,
                                const std::vector<uint32_t>& sizes = {});
    static size_t WriteInfoNow(std::string_view entryFolder, const std::vector<std::string>& names,
                               const std::vector<uint32_t>& sizes = {});
    static int Now();

    // --- the cache
    // Reads the cache record; with startScan the entries are learnt by a
    // scan thread, else the cache is ready at once and empty.
    void Load(std::string_view name, bool startScan);
    // Registers an entry folder of the given size (files and "__info"), or
    // deletes it when its record says it has expired. A download hands back
    // the room it reserved in the same step.
    void AddEntry(std::string_view entryFolder, uint32_t size, int64_t reserved = 0);
    void UpdateEntryTime(std::string_view entryFolder, int time);
    // Deletes the entry folder (unless something in it is locked) and its
    // bytes from the account; true when it is gone.
    bool DeleteEntry(std::string_view entryFolder);
    // Evicts the least recently used entries that nothing holds locked until
    // the bytes fit; true when they do.
    bool MakeRoom(int64_t bytes);
    bool FreeSpace(int64_t bytes) { return MakeRoom(bytes); }
    // MakeRoom, and when the bytes fit they stay claimed (counted against the
    // free space, not as used) until ReleaseReservation or AddEntry hands
    // them back: downloads written at the same time cannot together pass
    // the limit.
    bool ReserveSpace(int64_t bytes);
    void ReleaseReservation(int64_t bytes);
    int64_t BytesReserved();
    // Tells this cache from one set up again in its place.
    uint64_t Serial() const { return m_Serial; }
    // Stops the scan and deletes the cache folder unless something in it is locked.
    bool Clean();
    // A cache folder under the root, unless something in it is locked or the
    // name is not acceptable. The index list is dropped first.
    static bool DeleteCacheFolder(std::string_view name);

    void WriteCacheInfo(bool refreshExpiration);
    // Reads line 1 (the expiration) into the out; false for a record that
    // is missing or malformed.
    bool ReadCacheInfo(int& expiration) const;
    void SetExpirationDelay(int seconds);
    void StopAndClear();
    // Blocks until the scan has finished (tests and shut-down).
    void WaitForScan();

    const EngineString& Name() const { return m_Name; }
    int ExpirationTime();
    int ExpirationDelay() const { return m_ExpirationDelay.load(std::memory_order_relaxed); }
    int64_t BytesUsed();
    int64_t MaximumSpace();
    void SetMaximumSpace(int64_t bytes);
    // Signed: below 0 when the limit was lowered under the bytes used. The
    // room downloads have reserved is not free.
    int64_t SpaceFree();
    bool IsReady() const { return m_Ready.load(std::memory_order_acquire) != 0; }
    // A copy, oldest first.
    std::vector<BundleCacheEntry> EntriesSnapshot();
    Mutex& GetMutex() { return m_Mutex; }

private:
    // The limit less the bytes used and reserved, held at the ends of the
    // range; under the mutex.
    int64_t FreeBytesLocked() const;
    bool MakeRoomLocked(int64_t bytes);
    void InsertEntryLocked(const BundleCacheEntry& entry);
    EntrySet::iterator EraseEntryLocked(EntrySet::iterator entry);
    void ClearEntriesLocked();
    // Drops the entry recorded for the folder, if any, and its bytes.
    void ForgetEntryLocked(std::string_view entryFolder);
    static int ScanThreadMain(void* cache);
    void ScanEntries();

    EngineString m_Name;
    int m_ExpirationTime = kBundleCacheNeverExpires;
    int64_t m_BytesUsed = 0;
    int64_t m_MaximumSpace = 0;
    // Read by the scan thread without the mutex.
    std::atomic<int> m_ExpirationDelay{kMaxBundleCacheExpirationDelay};
    Thread m_ScanThread;
    // Held around every join of the scan thread; the scan never takes it.
    Mutex m_ScanJoinMutex;
    Mutex m_Mutex;
    std::atomic<uint8_t> m_Ready{0};
    EntrySet m_Entries;
    // Each entry by its folder: registering, touching and forgetting one
    // does not walk the others (the scan registers every entry).
    struct PathHash
    {
        size_t operator()(const EngineString& path) const
        {
            return std::hash<std::string_view>()(std::string_view(path.data(), path.size()));
        }
    };
    std::unordered_map<EngineString, EntrySet::iterator, PathHash> m_EntryByPath;
    int64_t m_BytesReserved = 0;
    uint64_t m_Serial;
    // Cache records: counted as made under m_Mutex, written one at a time.
    uint64_t m_RecordsMade = 0;
    Mutex m_RecordWriteMutex;
    uint64_t m_RecordWritten = 0;
};
