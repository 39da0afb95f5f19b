// The run's cache, the calls scripts make on it, and the index of cache folders.
#include "runtime/serialize/SharedBundleCache.h"

#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/utility/PathUtility.h"
#include "runtime/device/ApplicationFolders.h"

#include <mutex>

namespace
{
std::mutex s_InstanceMutex;
SharedBundleCache* s_Instance = nullptr;

std::mutex s_IndexMutex;
CacheIndexList::List* s_IndexList = nullptr;
} // namespace

void SharedBundleCache::SetupSharedCache()
{
    DropCaches();
    OpenCache(kSharedBundleCacheName, kUnlimitedBundleCacheSpace);
    BundleCache::CleanTempFolder();
    m_Enabled = 1;
}

void SharedBundleCache::DropCaches()
{
    CacheIndexList::Clear();
    m_Current.reset();
}

BundleCache& SharedBundleCache::OpenCache(std::string_view name, int64_t maximumSpace)
{
    m_Current.reset(new BundleCache());
    BundleCache& cache = *m_Current;
    cache.SetMaximumSpace(maximumSpace);
    cache.Load(name, true);
    // Opening counts as use of the cache as a whole.
    cache.WriteCacheInfo(true);
    return cache;
}

EngineString SharedBundleCache::EntryFolder(std::string_view url, int version)
{
    return m_Current->PathInCache(BundleCache::EntryName(url, version), false);
}

bool SharedBundleCache::IsVersionCached(std::string_view url, int version)
{
    std::vector<std::string> names;
    return BundleCache::ReadInfoFile(EntryFolder(url, version), nullptr, &names);
}

bool SharedBundleCache::MarkAsUsed(std::string_view url, int version)
{
    std::vector<std::string> names;
    return MarkEntryUsed(EntryFolder(url, version), names);
}

bool SharedBundleCache::MarkEntryUsed(std::string_view folder, std::vector<std::string>& names)
{
    std::vector<uint32_t> sizes;
    if (!BundleCache::ReadInfoFile(folder, nullptr, &names, &sizes))
        return false;
    int now = BundleCache::Now();
    BundleCache::WriteInfoFile(folder, names, now, sizes);
    m_Current->UpdateEntryTime(folder, now);
    return true;
}

void SharedBundleCache::ForEachRecordedFile(std::string_view url, int version, void (*apply)(std::string_view path))
{
    EngineString folder = EntryFolder(url, version);
    std::vector<std::string> names;
    if (!BundleCache::ReadInfoFile(folder, nullptr, &names))
        return;
    for (const std::string& name : names)
        apply(JoinPath(folder, name));
}

void SharedBundleCache::SetNoBackupFlag(std::string_view url, int version)
{
    ForEachRecordedFile(url, version, [](std::string_view path) { ExcludePathFromBackup(path); });
}

void SharedBundleCache::ResetNoBackupFlag(std::string_view url, int version)
{
    ForEachRecordedFile(url, version, [](std::string_view path) { IncludePathInBackup(path); });
}

SharedBundleCache& SharedBundleCacheInstance()
{
    // Web stream workers and the loading thread reach the cache too.
    std::lock_guard<std::mutex> lock(s_InstanceMutex);
    if (s_Instance == nullptr)
    {
        s_Instance = new SharedBundleCache();
        s_Instance->SetupSharedCache();
    }
    return *s_Instance;
}

SharedBundleCache* ExistingSharedBundleCache()
{
    std::lock_guard<std::mutex> lock(s_InstanceMutex);
    return s_Instance;
}

void DestroySharedBundleCache()
{
    SharedBundleCache* instance = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_InstanceMutex);
        instance = s_Instance;
        s_Instance = nullptr;
    }
    if (instance != nullptr)
        instance->DropCaches();
    delete instance;
    CacheIndexList::Clear();
}

namespace
{
// Under s_IndexMutex.
CacheIndexList::List& BuiltIndexLocked()
{
    if (s_IndexList != nullptr)
        return *s_IndexList;
    s_IndexList = new CacheIndexList::List();
    EngineString root = BundleCache::RootFolder();
    EnginePathSet folders;
    if (!root.empty() && IsExistingDirectory(root))
        ListDirectoryEntries(root, folders);
    int now = BundleCache::Now();
    for (const EngineString& folder : folders)
    {
        EngineString name = LastPathComponent(folder);
        if (!IsExistingDirectory(folder) || !BundleCache::IsAcceptableCacheFolderName(name))
            continue;
        std::unique_ptr<BundleCache> cache(new BundleCache());
        cache->Load(name, true);
        if (cache->ExpirationTime() < now)
        {
            cache->StopAndClear();
            if (!IsPathLockedRecursive(folder))
                DeleteTreeAtPath(folder);
            continue;
        }
        s_IndexList->push_back(std::move(cache));
    }
    return *s_IndexList;
}
} // namespace

std::vector<CacheIndexRecord> CacheIndexList::Get()
{
    std::lock_guard<std::mutex> lock(s_IndexMutex);
    const List& caches = BuiltIndexLocked();
    std::vector<CacheIndexRecord> records(caches.size());
    for (size_t i = 0; i < caches.size(); ++i)
    {
        records[i].name = caches[i]->Name();
        records[i].bytesUsed = caches[i]->BytesUsed();
        records[i].expires = caches[i]->ExpirationTime();
    }
    return records;
}

void CacheIndexList::WaitForScans()
{
    std::lock_guard<std::mutex> lock(s_IndexMutex);
    if (s_IndexList == nullptr)
        return;
    for (const std::unique_ptr<BundleCache>& cache : *s_IndexList)
        cache->WaitForScan();
}

void CacheIndexList::Clear()
{
    List* list = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_IndexMutex);
        list = s_IndexList;
        s_IndexList = nullptr;
    }
    delete list;
}
