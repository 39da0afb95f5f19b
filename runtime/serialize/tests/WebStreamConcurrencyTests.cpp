// Web streams across threads: a producer delivering random pieces while the
// main thread updates every stream, and shut-down of the list with streams
// still running.
#include "runtime/serialize/tests/WebStreamTestSupport.h"
#include "testing/ChildTestProcess.h"
#include "testing/TestWWWBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(WebStreamConcurrency, ProducerFeedsWhileTheMainThreadUpdates)
{
    for (bool compressed : {true, false})
    {
        WebContainerWriter writer = TwoFileWriter(compressed, 500000, 300000);
        std::string area = writer.BuildDataArea();
        writer.levels = {{1000, 200000}, {2000, uint32_t(area.size())}};
        std::string container = writer.Build();
        TestWWWBackend* download = new TestWWWBackend("http://example.com/c");
        download->DeliverInPieces(container, RandomPieces(container.size(), 30000, compressed ? 1 : 2));
        while (!download->DownloadFinished())
        {
            UpdateAllWebStreams();
            if (WebStream* stream = download->GetWebStream())
                stream->GetProgress();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        download->WaitForCompletion();
        WebStream* stream = download->GetWebStream();
        ASSERT_NE(stream, nullptr);
        EXPECT_FALSE(stream->HasError()) << stream->GetError();
        EXPECT_TRUE(DataAreaOf(*stream) == area);
        EXPECT_EQ(stream->LevelsComplete(), 2);
        download->DropReference();
    }
}

TEST(WebStreamConcurrency, StoppingAStreamMidDownloadEndsItsWorker)
{
    WebContainerWriter writer = TwoFileWriter(true, 600000, 100000);
    std::string container = writer.Build();
    int listedBefore = ListedWebStreamCount();
    HeldWebStream running = NewHeldWebStream();
    HeldWebStream waiting = NewHeldWebStream();
    running->AddData(BytesOf(container), container.size() / 2, 0);
    waiting->AddData(BytesOf(container), 100, 0);
    EXPECT_EQ(ListedWebStreamCount(), listedBefore + 2);
    for (WebStream* stream : {running.get(), waiting.get()})
        stream->WaitAndUpdate();
    EXPECT_FALSE(running->IsDone());
    EXPECT_FALSE(running->GetThread().IsRunning());
    running.reset();
    waiting.reset();
    EXPECT_EQ(ListedWebStreamCount(), listedBefore);
}

// A holder may drop the last reference on its own thread (a download freed by
// its back end) while the main thread updates every listed stream: the stream
// must leave the list before its file stream goes. The level never completes,
// so each stream stays listed and every update reaches its file stream.
TEST(WebStreamConcurrency, ReleasedOffTheMainThreadWhileUpdating)
{
    WebContainerWriter writer = TwoFileWriter(false, 2000, 1000);
    writer.levels = {{100, 0xFFFFFFF0u}};
    std::string container = writer.Build();
    std::atomic<bool> producing{true};
    std::thread holder([&] {
        for (int i = 0; i < 300; ++i)
        {
            WebStream* stream = new WebStream(nullptr, 0, 0);
            stream->AddReference();
            stream->AddData(BytesOf(container), container.size(), 1);
            while (!stream->IsProcessingFinished())
                std::this_thread::yield();
            stream->Release();
        }
        producing = false;
    });
    while (producing)
    {
        UpdateAllWebStreams();
        std::this_thread::yield();
    }
    holder.join();
}

// Leaves streams running: one decoding a download that has not completed,
// with blocks still queued, and one that has had only a few bytes. The
// process's shut-down must stop and join their workers, and the block pool
// and the shared dictionary buffer go after them.
TEST(WebStreamConcurrency, DISABLED_LiveStreamsAtShutDown)
{
    static std::string container = TwoFileWriter(true, 2000000, 10).Build();
    WebStream* decoding = new WebStream(nullptr, 0, 0);
    decoding->AddReference();
    decoding->AddData(BytesOf(container), container.size() - 1, 0);
    WebStream* idle = new WebStream(nullptr, 0, 0);
    idle->AddReference();
    idle->AddData(BytesOf(container), 1000, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST(WebStreamConcurrency, LiveStreamsAtShutDownAreStopped)
{
    // The child's holders never release their streams: that leak is the test's own.
    ChildTestResult result = RunTestInChildProcess("WebStreamConcurrency.DISABLED_LiveStreamsAtShutDown",
                                                   {{"ASAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_TRUE(result.Passed()) << result.output;
}
