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
        for (int i = 0; i < 20000 && !download->DownloadFinished(); ++i)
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
