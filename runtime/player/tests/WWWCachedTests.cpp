// Cache-or-download bundle requests: the loading thread is stepped as the
// player loop steps it, and every request that reaches the (test) network
// back end is counted.
#include "platform/ios/DeviceContainer.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/threads/Thread.h"
#include "runtime/player/AssetBundleLoading.h"
#include "runtime/player/AssetBundleUnload.h"
#include "runtime/player/AsyncCachedQortaWebStream.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/player/WWWCached.h"
#include "runtime/player/tests/AssetBundleTestSupport.h"
#include "runtime/player/tests/BundleCacheTestSupport.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/SharedBundleCache.h"
#include "runtime/serialize/WebStream.h"
#include "testing/TestWWWBackend.h"

#include <chrono>
#include <future>

namespace
{
const char kUrl[] = "http://user:secret@host/bundles/hero.pack?token=1";
const int kVersion = 3;

// What the back end serves, and what it was asked.
std::string gServed;
int gRequests = 0;
bool gLastWriteThrough = false;

WWW* CountingBackend(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached,
                     int cacheVersion, uint32_t expectedCrc)
{
    ++gRequests;
    gLastWriteThrough = cached;
    TestWWWBackend* download = static_cast<TestWWWBackend*>(
        TestWWWBackend::Create(url, postData, postLength, headers, cached, cacheVersion, expectedCrc));
    download->DeliverNow(gServed, 1);
    return download;
}

struct WWWCachedReleaser
{
    void operator()(WWWCached* download) const { download->DropReference(); }
};
typedef std::unique_ptr<WWWCached, WWWCachedReleaser> HeldWWWCached;

bool IsCacheFileOpen(const std::string& name)
{
    return PersistentManagerInstance().IsStreamLoaded(name);
}
} // namespace

class WWWCachedTest : public SharedCacheBundleTest
{
protected:
    void SetUp() override
    {
        SharedCacheBundleTest::SetUp();
        SetWWWBackendFactory(CountingBackend);
        gServed = Container({{"CAB-hero", BundleFile()}}, true);
        gRequests = 0;
        gLastWriteThrough = false;
    }
    void TearDown() override
    {
        SetWWWBackendFactory(nullptr);
        SharedCacheBundleTest::TearDown();
    }

    static HeldWWWCached NewDownload() { return HeldWWWCached(new WWWCached(kUrl, kVersion, 0)); }

    // Frames of the player loop until the download is finished; false when
    // it never is.
    static bool StepUntilFinished(WWWCached& download)
    {
        for (int frame = 0; frame < 5000; ++frame)
        {
            UpdateAllWebStreams();
            PreloadManagerInstance().PlayerLoopStep();
            if (download.DownloadFinished())
                return true;
            Thread::SleepSeconds(0.002);
        }
        return false;
    }
};

TEST_F(WWWCachedTest, ADownloadIsWrittenThroughThenLoadsFromTheCacheWithoutARequest)
{
    std::string console;
    {
        ConsoleCapture capture;
        HeldWWWCached first = NewDownload();
        ASSERT_TRUE(StepUntilFinished(*first));
        console = capture.Finish();
        EXPECT_EQ(gRequests, 1);
        EXPECT_TRUE(gLastWriteThrough);
        EXPECT_EQ(first->GetError(), nullptr);
        EXPECT_FLOAT_EQ(first->GetProgress(), 1.0f);
        AssetBundle* bundle = AssetBundleFromDownload(*first);
        ASSERT_NE(bundle, nullptr);
        ASSERT_NE(bundle->GetCachedFiles(), nullptr);
        EXPECT_TRUE(bundle->Contains("assets/hero.object"));
        // A second take answers the same bundle.
        EXPECT_EQ(first->CachedAssetBundle(), bundle);
        UnloadAssetBundle(*bundle, true);
    }
    EXPECT_TRUE(SharedBundleCacheInstance().IsVersionCached(kUrl, kVersion));
    // The download's lines name scheme, host and path: the query may carry a token.
    for (const char* line : {"starting www download: http://host/bundles/hero.pack\n",
                             "http://host/bundles/hero.pack cached to ",
                             "loading from cache: http://host/bundles/hero.pack\n"})
        EXPECT_NE(console.find(line), std::string::npos) << line << " in " << console;
    EXPECT_EQ(console.find("secret"), std::string::npos) << console;
    EXPECT_EQ(console.find("token"), std::string::npos) << console;

    // The next request is served by the cache alone.
    HeldWWWCached second = NewDownload();
    EXPECT_EQ(second->InnerDownload(), nullptr);
    ASSERT_TRUE(StepUntilFinished(*second));
    EXPECT_EQ(gRequests, 1);
    EXPECT_FLOAT_EQ(second->GetProgress(), 1.0f);
    EXPECT_EQ(second->GetETA(), 0.0);
    AssetBundle* cached = second->CachedAssetBundle();
    ASSERT_NE(cached, nullptr);
    ASSERT_NE(cached->GetCachedFiles(), nullptr);
    EXPECT_EQ(cached->GetCachedFiles()->cacheVersion, kVersion);
    EXPECT_TRUE(IsCacheFileOpen("CAB-hero"));
    UnloadAssetBundle(*cached, true);
    EXPECT_FALSE(IsCacheFileOpen("CAB-hero"));
}

TEST_F(WWWCachedTest, WithoutTheCacheOrWhileItScansThereIsOnePlainDownload)
{
    for (bool scanning : {false, true})
    {
        SCOPED_TRACE(scanning ? "cache scanning" : "caching off");
        BundleCache& cache = SharedBundleCacheInstance().Current();
        // A scan held on the cache's lock at its first entry is not finished.
        Mutex::AutoLock hold(cache.GetMutex());
        if (scanning)
        {
            CreateDirectoryRecursive(cache.PathInCache(std::string(40, 'a'), false).c_str());
            cache.Load(kSharedBundleCacheName, true);
            ASSERT_FALSE(cache.IsReady());
        }
        else
            SharedBundleCacheInstance().SetEnabled(false);
        gRequests = 0;

        HeldWWWCached download = NewDownload();
        EXPECT_EQ(download->CacheLoad() != nullptr, scanning);
        ASSERT_TRUE(StepUntilFinished(*download));
        EXPECT_EQ(gRequests, 1);
        EXPECT_FALSE(gLastWriteThrough);
        EXPECT_EQ(download->GetError(), nullptr);
        ASSERT_NE(download->InnerDownload(), nullptr);
        EXPECT_FALSE(download->InnerDownload()->IsCached());
        // The bundle comes from the downloaded data.
        AssetBundle* bundle = AssetBundleFromDownload(*download);
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->GetCachedFiles(), nullptr);
        EXPECT_NE(bundle->GetWebStream(), nullptr);
        UnloadAssetBundle(*bundle, true);
        EXPECT_FALSE(SharedBundleCacheInstance().IsVersionCached(kUrl, kVersion));
        // Raw data is refused all the same.
        std::string logged = LoggedDuring([&] { EXPECT_EQ(download->GetData(), nullptr); });
        EXPECT_NE(logged.find(kWWWCachedDataAccessError), std::string::npos) << logged;
        SharedBundleCacheInstance().SetEnabled(true);
    }
}

TEST_F(WWWCachedTest, CancellingBeforeTakingTheBundleUnloadsIt)
{
    {
        HeldWWWCached first = NewDownload();
        AssetBundle* bundle = first->CachedAssetBundle();
        ASSERT_NE(bundle, nullptr);
        UnloadAssetBundle(*bundle, true);
    }
    ASSERT_EQ(gRequests, 1);

    HeldWWWCached second = NewDownload();
    ASSERT_NE(second->CacheLoad(), nullptr);
    second->Cancel();
    EXPECT_TRUE(second->DownloadFinished());
    EXPECT_EQ(gRequests, 1);
    ASSERT_NE(second->CacheLoad()->BundleInstanceID(), 0);
    // The bundle and what was loaded from it are gone, its files closed.
    EXPECT_EQ(Object::InstanceIDToObjectLocked(second->CacheLoad()->BundleInstanceID()), nullptr);
    EXPECT_FALSE(IsCacheFileOpen("CAB-hero"));
    EXPECT_EQ(second->CachedAssetBundle(), nullptr);
}

TEST_F(WWWCachedTest, AFailedWriteThroughIsDownloadedOncePlainly)
{
    // Cut short: the stream fails after its first bytes went to the cache.
    gServed.resize(gServed.size() - 100);
    HeldWWWCached download = NewDownload();
    ASSERT_TRUE(StepUntilFinished(*download));
    EXPECT_EQ(gRequests, 2);
    EXPECT_FALSE(gLastWriteThrough);
    ASSERT_NE(download->GetError(), nullptr);
    EXPECT_EQ(std::string(download->GetError()), "Bad file length. URL: http://host/bundles/hero.pack?token=1");
    EXPECT_EQ(download->CachedAssetBundle(), nullptr);
    EXPECT_FALSE(SharedBundleCacheInstance().IsVersionCached(kUrl, kVersion));
    EXPECT_TRUE(std::string(LoggedDuring([&] { EXPECT_FALSE(download->IsDone()); })).find("Bad file length.") !=
                std::string::npos);
}

TEST_F(WWWCachedTest, AContainerWhoseLevelsEndPastItsDataEndsWithAnError)
{
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "QortaWeb" : "QortaRaw");
        WebContainerWriter writer;
        writer.compressed = compressed;
        writer.AddFile("CAB-hero", BundleFile());
        AlignContainedFiles(writer);
        writer.levels = {{10, uint32_t(writer.BuildDataArea().size()) + 1}};
        gServed = writer.Build();
        gRequests = 0;
        HeldWWWCached download = NewDownload();
        ASSERT_TRUE(StepUntilFinished(*download));
        // Written through first, then once plainly: both streams fail.
        EXPECT_EQ(gRequests, 2);
        ASSERT_NE(download->GetError(), nullptr);
        EXPECT_EQ(std::string(download->GetError()).find("Invalid Qorta Web File (Can't parse header)."), 0u)
            << download->GetError();
        // The wait of the bundle getter returns too.
        EXPECT_EQ(download->CachedAssetBundle(), nullptr);
        EXPECT_FALSE(SharedBundleCacheInstance().IsVersionCached(kUrl, kVersion));
    }
}

TEST_F(WWWCachedTest, ACachedBundleThatFailsItsCheckEndsTheDownloadWithTheError)
{
    BundleFileSpec spec;
    spec.fill = [](AssetBundle& bundle, Qorta::GameObject& hero, Qorta::GameObject&) {
        bundle.m_Container.insert({"assets/hero.object", AssetInfo{0, 0, PPtr<Object>(&hero)}});
        bundle.m_RuntimeCompatibility = 0;
    };
    gServed = Container({{"CAB-old", BundleFile(spec)}}, true);
    HeldWWWCached download = NewDownload();
    ASSERT_TRUE(StepUntilFinished(*download));
    EXPECT_EQ(gRequests, 1);
    ASSERT_NE(download->GetError(), nullptr);
    const std::string error = download->GetError();
    EXPECT_EQ(error.find("The asset bundle 'http://host/bundles/hero.pack?token=1'"), 0u) << error;
    // The bundle stays loaded for the scripts to see; they unload it.
    AssetBundle* bundle = download->CachedAssetBundle();
    ASSERT_NE(bundle, nullptr);
    UnloadAssetBundle(*bundle, true);
}

namespace
{
// A back end whose bytes arrive only when the test hands them over, and whose
// wait returns at once: the device's reports come on the main run loop, so a
// wait there cannot move the transfer.
TestWWWBackend* gStalled = nullptr;

WWW* StalledBackend(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached,
                    int cacheVersion, uint32_t expectedCrc)
{
    ++gRequests;
    gStalled = static_cast<TestWWWBackend*>(
        TestWWWBackend::Create(url, postData, postLength, headers, cached, cacheVersion, expectedCrc));
    return gStalled;
}
} // namespace

TEST_F(WWWCachedTest, TheBundleOfAnUnfinishedDownloadIsNullWithoutWaitingOrLogging)
{
    for (bool caching : {false, true})
    {
        SCOPED_TRACE(caching ? "caching on" : "caching off");
        SharedBundleCacheInstance().SetEnabled(caching);
        SetWWWBackendFactory(StalledBackend);
        gStalled = nullptr;
        HeldWWWCached download = NewDownload();
        // A cache miss is found on the loading thread before the download starts.
        while (download->InnerDownload() == nullptr)
        {
            PreloadManagerInstance().PlayerLoopStep();
            download->DownloadFinished();
            Thread::SleepSeconds(0.002);
        }
        ASSERT_NE(gStalled, nullptr);

        std::future<AssetBundle*> taken;
        bool answered = false;
        std::string logged = LoggedDuring([&] {
            taken = std::async(std::launch::async, [&] { return AssetBundleFromDownload(*download); });
            answered = taken.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        });
        EXPECT_TRUE(answered) << "the getter waited for a transfer that only the main loop moves";
        // Ends a wait that did not return, so the thread can be joined.
        gStalled->DeliverNow(gServed, 1);
        AssetBundle* early = taken.get();
        EXPECT_EQ(early, nullptr);
        if (early != nullptr)
            UnloadAssetBundle(*early, true);
        EXPECT_EQ(logged, "");

        ASSERT_TRUE(StepUntilFinished(*download));
        AssetBundle* bundle = AssetBundleFromDownload(*download);
        ASSERT_NE(bundle, nullptr);
        EXPECT_TRUE(bundle->Contains("assets/hero.object"));
        UnloadAssetBundle(*bundle, true);
        download.reset();
        SharedBundleCacheInstance().SetEnabled(true);
    }
}
