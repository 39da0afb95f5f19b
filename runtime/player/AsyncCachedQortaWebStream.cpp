// A cached bundle loaded on the loading thread.
#include "runtime/player/AsyncCachedQortaWebStream.h"

#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/files/File.h"
#include "runtime/core/utility/PathUtility.h"
#include "runtime/player/AssetBundleLoading.h"
#include "runtime/player/PreloadData.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/serialize/AssetBundle.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/SharedBundleCache.h"
#include "runtime/serialize/StreamHashes.h"

#include <memory>
#include <vector>

// Opens the files of one cached bundle as streams and produces the bundle object that stands for
// them. Create queues the operation; LoadFromCache, on the loading thread, leaves either the
// bundle in m_Bundle or a message in m_Error. FinishOnMainThread then integrates the loaded
// objects and turns m_Bundle into the instance ID callers read. After a failure m_Bundle is null,
// so the ID stays 0 while the operation still ends as done.
const char* const kCacheInfoUnreadableError = "Could not read __info file.";
const char* const kCachedBundleCannotLoadError = "Cannot load cached AssetBundle.";
const char* const kCachedBundleFileConflictError =
    "Cannot load cached AssetBundle. A file of the same name is already loaded from another AssetBundle.";

namespace
{
const size_t kCrcBlockSize = 65536;

// One CRC runs on through all the files, so the result depends on their order in names as well as
// on their bytes. When no byte is read at all the result is ~0xFFFFFFFF, which is 0.
uint32_t CrcOfFiles(std::string_view folder, const std::vector<std::string>& names)
{
    uint32_t crc = 0xFFFFFFFFu;
    std::vector<uint8_t> block(kCrcBlockSize);
    for (const std::string& name : names)
    {
        // Opening a pipe put in a file's place would block the loading thread.
        EngineString path = JoinPath(folder, name);
        File file;
        if (!IsExistingFile(path) || !file.Open(path, kReadPermission, kSilentReturnOnOpenFail))
            continue;
        int read = 0;
        while ((read = file.ReadNext(block.data(), block.size())) > 0)
            crc = Crc32Update(crc, block.data(), size_t(read));
        file.Close();
    }
    return ~crc;
}
} // namespace

AsyncCachedQortaWebStream* AsyncCachedQortaWebStream::Create(std::string_view url, int version, uint32_t crc)
{
    AsyncCachedQortaWebStream* operation = new AsyncCachedQortaWebStream();
    operation->m_Url = std::string(url);
    operation->m_Version = version;
    operation->m_Crc = crc;
    // The loading thread may pick the operation up as soon as it is queued, so the fields it reads
    // are set before this.
    PreloadManagerInstance().Enqueue(operation);
    return operation;
}

void AsyncCachedQortaWebStream::RunOnLoadingThread()
{
    LoadFromCache();
    SetProgress(1.0f);
}

void AsyncCachedQortaWebStream::LoadFromCache()
{
    SharedBundleCache& shared = SharedBundleCacheInstance();
    BundleCache& cache = shared.Current();
    EngineString folder = shared.EntryFolder(m_Url, m_Version);
    std::vector<std::string> names;
    // Loading counts as use: the entry moves to the newest end of the eviction order.
    if (!shared.MarkEntryUsed(folder, names))
    {
        m_Error = kCacheInfoUnreadableError;
        return;
    }

    if (m_Crc != 0)
    {
        uint32_t computed = CrcOfFiles(folder, names);
        if (computed != m_Crc)
        {
            cache.DeleteEntry(folder);
            char message[160];
            snprintf(message, sizeof(message),
                     "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load cached AssetBundle",
                     m_Crc, computed);
            m_Error = message;
            return;
        }
    }

    // The names become stream names: none may stand in for a built-in or a
    // player file.
    if (names.empty() || !AreBundleFileNamesAcceptable(names))
    {
        m_Error = kCachedBundleCannotLoadError;
        return;
    }

    PersistentManager& manager = PersistentManagerInstance();
    manager.EnterLock();
    for (const std::string& name : names)
    {
        // Every name is tested before a stream is opened, under the same lock that covers the
        // opening, so a conflict found here leaves nothing to close.
        if (manager.IsStreamLoaded(name))
        {
            manager.LeaveLock();
            m_Error = kCachedBundleFileConflictError;
            m_FileLoadedElsewhere = true;
            return;
        }
    }
    // If the third of four files fails, i is 2 and streams 0, 1 and 2 are closed again, the
    // failing one included.
    for (size_t i = 0; i < names.size(); ++i)
    {
        EngineString path = JoinPath(folder, names[i]);
        if (IsExistingFile(path) && manager.LoadStreamFromFile(names[i], path))
            continue;
        // Streams left open would make every later try of this bundle a conflict.
        for (size_t opened = 0; opened <= i; ++opened)
            manager.CloseStream(names[opened]);
        manager.LeaveLock();
        m_Error = kCachedBundleCannotLoadError;
        return;
    }
    manager.LeaveLock();

    const std::string& firstFile = names.front();
    // When object 1 of the first file is preload data, the bundle is looked for at 2; otherwise at
    // 1.
    int bundleLocalID = manager.ClassIdOfFileObject(firstFile, 1) == kClassPreloadData ? 2 : 1;
    AssetBundle* bundle = nullptr;
    if (manager.ClassIdOfFileObject(firstFile, bundleLocalID) == kClassAssetBundle)
    {
        Object* object = InstanceIDToObjectAnyThread(manager.InstanceIdFor(firstFile, bundleLocalID));
        if (object != nullptr && Object::IsDerivedFromClassID(object->DynamicClassID(), kClassAssetBundle))
            bundle = static_cast<AssetBundle*>(object);
    }
    if (bundle == nullptr)
    {
        // A scene bundle has no bundle object: a new one still closes its files.
        bundle = static_cast<AssetBundle*>(AssetBundle::Produce(kMemBaseObject, kCreateObjectFromNonMainThread));
        bundle->ResetToDefaults();
        bundle->AwakeOnLoadingThread();
    }
    // UnloadAssetBundle reads the file names from this record to close the streams; a bundle with
    // no record of its files counts there as already unloaded.
    std::unique_ptr<AssetBundleCachedFiles> cached(new AssetBundleCachedFiles());
    cached->cacheVersion = m_Version;
    cached->fileNames = names;
    bundle->SetCachedFiles(std::move(cached));
    m_Bundle = bundle;
}

void AsyncCachedQortaWebStream::FinishOnMainThread()
{
    PersistentManagerInstance().IntegrateAllThreadedObjects();
    if (m_Bundle != nullptr)
    {
        // A bundle made by Produce above still has ID 0 and gets its registration here, on the
        // main thread; one found in the file was resolved through its ID.
        if (m_Bundle->GetInstanceID() == 0)
        {
            Object::RegisterNewObject(m_Bundle);
            m_Bundle->AwakeAfterLoad(2);
        }
        // Pairs with the acquire load in BundleInstanceID: a thread that sees the ID also sees the
        // writes made before it.
        m_BundleInstanceID.store(m_Bundle->GetInstanceID(), std::memory_order_release);
        m_Bundle = nullptr;
    }
    MarkDone(1.0f);
}
