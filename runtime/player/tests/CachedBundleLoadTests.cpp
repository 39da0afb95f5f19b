// Loading a cached bundle on the loading thread: the entry is touched, its
// CRC checked when one is given, its files opened (and closed again when the
// attempt fails), and the bundle handed out on the main thread.
#include "runtime/player/tests/BundleCacheTestSupport.h"

#include "runtime/player/AssetBundleUnload.h"
#include "runtime/player/AsyncCachedQortaWebStream.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/player/tests/AssetBundleTestSupport.h"
#include "runtime/serialize/PersistentManager.h"

#include <ctime>
#include <sys/stat.h>
#include <zlib.h>

namespace
{
const char kUrl[] = "http://user:secret@host/bundles/hero.pack?token=1";
const int kVersion = 4;

bool IsOpen(const std::string& name)
{
    return PersistentManagerInstance().IsStreamLoaded(name);
}

struct LoadResult
{
    AssetBundle* bundle = nullptr;
    std::string error;
    bool fileLoadedElsewhere = false;
};
} // namespace

class CachedBundleLoadTest : public SharedCacheBundleTest
{
protected:
    // Files as the write-through leaves them, registered with the cache, last
    // used a minute ago.
    std::string CacheEntry(const std::vector<std::pair<std::string, std::string>>& files)
    {
        std::string folder(SharedBundleCacheInstance().EntryFolder(kUrl, kVersion));
        CreateDirectoryRecursive(folder);
        std::vector<std::string> names;
        for (const auto& [name, bytes] : files)
        {
            names.push_back(name);
            BundleCacheFolderTest_WriteText(folder + "/" + name, bytes);
        }
        BundleCache::WriteInfoFile(folder, names, int(time(nullptr)) - 60);
        SharedBundleCacheInstance().Current().AddEntry(folder, 1000);
        return folder;
    }

    static void BundleCacheFolderTest_WriteText(const std::string& path, const std::string& bytes)
    {
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }

    LoadResult Load(uint32_t crc = 0)
    {
        AsyncCachedQortaWebStream* operation = AsyncCachedQortaWebStream::Create(kUrl, kVersion, crc);
        PreloadManagerInstance().WaitUntilIdle();
        LoadResult result;
        EXPECT_TRUE(operation->QueryIsDone());
        EXPECT_FLOAT_EQ(operation->QueryProgress(), 1.0f);
        result.error = operation->Error();
        result.fileLoadedElsewhere = operation->FileLoadedElsewhere();
        Object* object = Object::InstanceIDToObjectLocked(operation->BundleInstanceID());
        result.bundle = static_cast<AssetBundle*>(object);
        operation->DropReference();
        return result;
    }
};

TEST_F(CachedBundleLoadTest, ACachedBundleLoadsAndUnloadsItsFiles)
{
    struct Case { const char* what; bool withBundle; bool preloadDataFirst; bool findsAssets; };
    const Case cases[] = {
        { "bundle at 1", true, false, true },
        { "preload data at 1, bundle at 2", true, true, true },
        { "scene bundle without a bundle object", false, false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BundleFileSpec spec;
        spec.withBundle = c.withBundle;
        spec.preloadDataFirst = c.preloadDataFirst;
        std::string folder = CacheEntry({ { "CAB-hero", BundleFile(spec) }, { "CAB-hero.extra", BundleFile() } });
        LoadResult result = Load();
        EXPECT_EQ(result.error, "");
        ASSERT_NE(result.bundle, nullptr);
        EXPECT_EQ(result.bundle->Contains("assets/hero.object"), c.findsAssets);
        ASSERT_NE(result.bundle->GetCachedFiles(), nullptr);
        EXPECT_EQ(result.bundle->GetCachedFiles()->cacheVersion, kVersion);
        EXPECT_EQ(result.bundle->GetCachedFiles()->fileNames,
                  (std::vector<std::string>{ "CAB-hero", "CAB-hero.extra" }));
        EXPECT_TRUE(IsOpen("CAB-hero"));
        EXPECT_TRUE(IsOpen("CAB-hero.extra"));
        UnloadAssetBundle(*result.bundle, true);
        EXPECT_FALSE(IsOpen("CAB-hero"));
        EXPECT_FALSE(IsOpen("CAB-hero.extra"));
        DeleteTreeAtPath(folder);
    }
}

TEST_F(CachedBundleLoadTest, ALoadRefreshesTheEntryTime)
{
    int before = int(time(nullptr));
    std::string folder = CacheEntry({ { "CAB-hero", BundleFile() } });
    std::string other = folder.substr(0, folder.rfind('/') + 1) + Sha1Sum("other");
    CreateDirectoryRecursive(other);
    BundleCache::WriteInfoFile(other, { "CAB-other" }, before);
    SharedBundleCacheInstance().Current().AddEntry(other, 10);

    LoadResult result = Load();
    ASSERT_NE(result.bundle, nullptr);
    int stored = 0;
    ASSERT_TRUE(BundleCache::ReadInfoFile(folder, &stored, nullptr));
    EXPECT_GE(stored, before);
    std::vector<BundleCacheEntry> entries = SharedBundleCacheInstance().Current().EntriesSnapshot();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(std::string(entries.back().path), folder);
    EXPECT_EQ(entries.back().time, stored);
    UnloadAssetBundle(*result.bundle, true);
}

TEST_F(CachedBundleLoadTest, TheCrcDecidesWhetherTheEntryIsKept)
{
    std::string bytes = BundleFile();
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
    std::string folder = CacheEntry({ { "CAB-hero", bytes } });
    LoadResult matching = Load(crc);
    EXPECT_EQ(matching.error, "");
    ASSERT_NE(matching.bundle, nullptr);
    UnloadAssetBundle(*matching.bundle, true);

    LoadResult wrong = Load(crc ^ 1);
    char expected[200];
    snprintf(expected, sizeof(expected),
             "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load cached AssetBundle",
             crc ^ 1, crc);
    EXPECT_EQ(wrong.error, expected);
    EXPECT_EQ(wrong.bundle, nullptr);
    EXPECT_FALSE(IsOpen("CAB-hero"));
    EXPECT_FALSE(IsExistingDirectory(folder));
    EXPECT_FALSE(SharedBundleCacheInstance().IsVersionCached(kUrl, kVersion));
    EXPECT_TRUE(SharedBundleCacheInstance().Current().EntriesSnapshot().empty());
    EXPECT_EQ(SharedBundleCacheInstance().SpaceOccupied(), 0);
}

TEST_F(CachedBundleLoadTest, RefusedEntriesLoadNothing)
{
    struct Case { const char* what; std::vector<std::pair<std::string, std::string>> files; std::string info;
                  const char* error; };
    std::string bundle = BundleFile();
    const Case cases[] = {
        { "no entry", {}, "", kCacheInfoUnreadableError },
        { "record names __info", { { "CAB-hero", bundle } }, "-1\n1\n1\n__info\n", kCacheInfoUnreadableError },
        { "record names a path", { { "CAB-hero", bundle } }, "-1\n1\n1\n../CAB-hero\n", kCacheInfoUnreadableError },
        // Built-in resource names hold a folder: the record itself is refused.
        { "a built-in resource name", { { "CAB-hero", bundle } }, "-1\n1\n1\nLibrary/qorta default resources\n",
          kCacheInfoUnreadableError },
        { "a player file's name", { { "mainData", bundle } }, "", kCachedBundleCannotLoadError },
        { "same name ignoring case", { { "MAINDATA", bundle } }, "", kCachedBundleCannotLoadError },
        { "no files", { { "CAB-hero", bundle } }, "-1\n1\n0\nCAB-hero\n", kCachedBundleCannotLoadError },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string folder(SharedBundleCacheInstance().EntryFolder(kUrl, kVersion));
        DeleteTreeAtPath(folder);
        if (!c.files.empty())
        {
            folder = CacheEntry(c.files);
            if (!c.info.empty())
                BundleCacheFolderTest_WriteText(folder + "/__info", c.info);
        }
        LoadResult result = Load();
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.bundle, nullptr);
        for (const auto& file : c.files)
            EXPECT_FALSE(IsOpen(file.first));
    }
}

TEST_F(CachedBundleLoadTest, AFileThatIsNotPlainIsNeverOpened)
{
    // A pipe would block whoever opened it: with a CRC to check, and without.
    for (uint32_t crc : {0u, 1u})
    {
        SCOPED_TRACE(crc);
        std::string folder = CacheEntry({ { "CAB-hero", BundleFile() }, { "CAB-hero.extra", "" } });
        DeleteTreeAtPath(folder + "/CAB-hero.extra");
        ASSERT_EQ(mkfifo((folder + "/CAB-hero.extra").c_str(), 0600), 0);
        LoadResult result = Load(crc);
        EXPECT_EQ(result.bundle, nullptr);
        EXPECT_NE(result.error, "");
        EXPECT_FALSE(IsOpen("CAB-hero"));
        DeleteTreeAtPath(folder);
    }
}

TEST_F(CachedBundleLoadTest, AFailedAttemptClosesWhatItOpened)
{
    std::string folder = CacheEntry({ { "CAB-hero", BundleFile() }, { "CAB-hero.extra", BundleFile() } });
    DeleteTreeAtPath(folder + "/CAB-hero.extra");
    LoadResult failed = Load();
    EXPECT_EQ(failed.error, kCachedBundleCannotLoadError);
    EXPECT_EQ(failed.bundle, nullptr);
    EXPECT_FALSE(IsOpen("CAB-hero"));
    // Once the file is back the same entry loads: nothing of the failed try is in the way.
    BundleCacheFolderTest_WriteText(folder + "/CAB-hero.extra", BundleFile());
    LoadResult loaded = Load();
    EXPECT_EQ(loaded.error, "");
    ASSERT_NE(loaded.bundle, nullptr);
    UnloadAssetBundle(*loaded.bundle, true);
}

TEST_F(CachedBundleLoadTest, AFileLoadedByAnotherBundleIsAConflict)
{
    CacheEntry({ { "CAB-hero", BundleFile() } });
    LoadResult first = Load();
    ASSERT_NE(first.bundle, nullptr);
    LoadResult second = Load();
    EXPECT_EQ(second.error, kCachedBundleFileConflictError);
    EXPECT_TRUE(second.fileLoadedElsewhere);
    EXPECT_EQ(second.bundle, nullptr);
    EXPECT_TRUE(IsOpen("CAB-hero")) << "the first bundle keeps its file";
    UnloadAssetBundle(*first.bundle, true);
    LoadResult third = Load();
    ASSERT_NE(third.bundle, nullptr);
    UnloadAssetBundle(*third.bundle, true);
}
