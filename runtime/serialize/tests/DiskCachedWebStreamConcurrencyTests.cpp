// A download written through to the bundle cache across threads: the back
// end delivers random pieces on its own thread, the stream's worker writes
// the files, and the main thread updates the stream and reads its entries.
#include "platform/ios/DeviceContainer.h"
#include "runtime/serialize/SharedBundleCache.h"
#include "runtime/serialize/tests/WebStreamTestSupport.h"
#include "testing/FileTestSupport.h"
#include "testing/TestWWWBackend.h"

#include <gtest/gtest.h>

#include <thread>

TEST(DiskCacheConcurrency, PiecesWrittenThroughWhileTheMainThreadUpdates)
{
    TemporaryFolder root;
    DeviceContainer::SetRoot(root.Path());
    DestroySharedBundleCache();
    SharedBundleCacheInstance().Current().WaitForScan();
    const std::string url = "http://example.com/c.pack";
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        WebContainerWriter writer = TwoFileWriter(compressed, 500000, 300000);
        const std::string container = writer.Build();
        TestWWWBackend* download = new TestWWWBackend(url, true, 2);
        download->DeliverInPieces(container, RandomPieces(container.size(), 30000, compressed ? 3 : 4));
        while (!download->DownloadFinished())
        {
            UpdateAllWebStreams();
            if (WebStream* stream = download->GetWebStream())
            {
                stream->GetProgress();
                EntriesOf(*stream);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        download->WaitForCompletion();
        EXPECT_EQ(download->GetError(), nullptr);
        EXPECT_TRUE(download->IsCached());
        std::vector<std::string> names;
        EXPECT_TRUE(BundleCache::ReadInfoFile(SharedBundleCacheInstance().EntryFolder(url, 2), nullptr, &names));
        EXPECT_EQ(names, (std::vector<std::string>{"CAB-first", "CAB-second"}));
        download->DropReference();
    }
    DestroySharedBundleCache();
    DeviceContainer::SetRoot("");
}

// Several cached downloads decode at once into a cache with room for two of
// them: each claims its room before it writes, so the cache never holds more
// than its limit, and the downloads that found no room go on in memory.
TEST(DiskCacheConcurrency, DownloadsAtOnceReserveTheirRoomBeforeWriting)
{
    TemporaryFolder root;
    DeviceContainer::SetRoot(root.Path());
    DestroySharedBundleCache();
    BundleCache& cache = SharedBundleCacheInstance().Current();
    cache.WaitForScan();
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        cache.Clean(); // the first round finds no folder yet
        const std::string container = TwoFileWriter(compressed, 200000, 100000).Build();
        const int64_t areaSize = int64_t(TwoFileWriter(compressed, 200000, 100000).BuildDataArea().size());
        // Two data areas, and room for their records, but not a third.
        cache.SetMaximumSpace(2 * areaSize + 1000);
        const int kDownloads = 6;
        // One whole block: the worker takes only whole ones while the download runs.
        const size_t firstPart = 131072;
        ASSERT_GT(container.size(), firstPart);
        std::vector<HeldWebStream> streams;
        for (int i = 0; i < kDownloads; ++i)
        {
            std::string url = "http://example.com/bundle" + std::to_string(i) + ".pack";
            WebStream* stream = new WebStream(url.c_str(), 1, 0);
            stream->AddReference();
            streams.emplace_back(stream);
            stream->AddData(BytesOf(container), firstPart, 0);
        }
        // Every stream decides on its first bytes, before any has finished.
        for (HeldWebStream& stream : streams)
        {
            while (stream->PayloadBytesReceived() == 0 && !stream->HasError())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_GT(stream->PayloadBytesReceived(), 0);
        }
        std::vector<std::thread> finishers;
        for (HeldWebStream& stream : streams)
        {
            WebStream* held = stream.get();
            finishers.emplace_back([held, &container, firstPart] {
                held->AddData(BytesOf(container) + firstPart, container.size() - firstPart, 1);
                held->WaitAndUpdate();
            });
        }
        for (std::thread& finisher : finishers)
            finisher.join();
        int cached = 0;
        for (HeldWebStream& stream : streams)
        {
            EXPECT_FALSE(stream->HasError()) << stream->GetError();
            EXPECT_TRUE(stream->IsDone());
            cached += stream->IsDiskCached() ? 1 : 0;
        }
        EXPECT_EQ(cached, 2);
        EXPECT_EQ(cache.EntriesSnapshot().size(), 2u);
        EXPECT_LE(cache.BytesUsed(), cache.MaximumSpace());
        // Nothing stays claimed once the downloads are over.
        streams.clear();
        EXPECT_EQ(cache.SpaceFree(), cache.MaximumSpace() - cache.BytesUsed());
    }
    DestroySharedBundleCache();
    DeviceContainer::SetRoot("");
}
