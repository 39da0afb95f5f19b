// The cache in use for the run ("Shared" unless scripts chose otherwise), the
// switch that turns caching off, and the list of every cache folder that the
// scripts' index shows.
#pragma once

#include "runtime/serialize/BundleCache.h"

#include <memory>
#include <string_view>
#include <vector>

class SharedBundleCache
{
public:
    SharedBundleCache() = default;
    SharedBundleCache(const SharedBundleCache&) = delete;
    SharedBundleCache& operator=(const SharedBundleCache&) = delete;

    // Opens "Shared" without a space limit, cleans "Temp" and enables caching.
    void SetupSharedCache();
    void DropCaches();
    BundleCache& OpenCache(std::string_view name, int64_t maximumSpace);
    BundleCache& Current() { return *m_Current; }
    // False until a cache was opened (and after DropCaches).
    bool HasCurrent() const { return m_Current != nullptr; }

    // The entry folder of a URL and version in the current cache.
    EngineString EntryFolder(std::string_view url, int version);
    bool IsVersionCached(std::string_view url, int version);
    // Refreshes the entry's time on disk and in the eviction order.
    bool MarkAsUsed(std::string_view url, int version);
    // The same for an entry folder of the current cache, handing back the
    // names its record lists; false when the record is unreadable.
    bool MarkEntryUsed(std::string_view folder, std::vector<std::string>& names);
    void SetNoBackupFlag(std::string_view url, int version);
    void ResetNoBackupFlag(std::string_view url, int version);

    int64_t SpaceOccupied() { return m_Current->BytesUsed(); }
    int64_t SpaceFree() { return m_Current->SpaceFree(); }
    int64_t MaximumAvailableDiskSpace() { return m_Current->MaximumSpace(); }
    void SetMaximumAvailableDiskSpace(int64_t bytes) { m_Current->SetMaximumSpace(bytes); }
    int ExpirationDelay() { return m_Current->ExpirationDelay(); }
    bool IsEnabled() const { return m_Enabled != 0; }
    void SetEnabled(bool enabled) { m_Enabled = enabled ? 1 : 0; }
    bool IsReady() { return m_Current->IsReady(); }

private:
    // Each file a valid entry record names, inside its entry folder.
    void ForEachRecordedFile(std::string_view url, int version, void (*apply)(std::string_view path));

    std::unique_ptr<BundleCache> m_Current;
    int m_Enabled = 1;
};

// Set up on first use; lives for the run.
SharedBundleCache& SharedBundleCacheInstance();
// The shared cache when it is set up, else null; never sets it up.
SharedBundleCache* ExistingSharedBundleCache();
// Drops the shared cache so that the next use sets it up again (a test's own
// Library folder).
void DestroySharedBundleCache();

// One cache folder as the scripts' index shows it.
struct CacheIndexRecord
{
    EngineString name;
    int64_t bytesUsed = 0;
    int expires = 0;
};

// Every cache folder under the root but "Temp", each scanning itself; built on
// the first Get, dropped whenever a cache folder is deleted or the shared
// cache is set up again. Expired caches are deleted while it is built.
class CacheIndexList
{
public:
    typedef std::vector<std::unique_ptr<BundleCache>> List;
    // Copied under the list's lock: a cache folder deleted on another thread
    // drops the list and frees its caches while a caller would still read them.
    static std::vector<CacheIndexRecord> Get();
    // Blocks until every listed cache has finished its scan (tests).
    static void WaitForScans();
    static void Clear();
};
