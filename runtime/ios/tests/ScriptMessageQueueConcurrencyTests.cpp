// The queue across threads. Delivery is observed through the console lines it
// prints for objects that do not exist: those need no scene and no managed
// runtime, and the print runs on the main thread inside the pass.
#include "runtime/ios/tests/ScriptDeliveryTestSupport.h"
#include "runtime/scripting/ScriptMessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace
{
std::string NotFound(const std::string& name) { return "SendMessage: object " + name + " not found!\n"; }

// A post from another thread while the pass runs waits for the pass to end and
// is delivered by the next one.
TEST(ScriptMessageQueueConcurrency, OtherThreadPostDuringDeliveryGoesToTheNextPass)
{
    ScriptMessageQueueInstance().DeliverAll();
    ConsoleLineRecorder console;
    std::atomic<bool> started{false}, posted{false};
    std::thread poster;
    std::atomic<bool> blockedWhileDelivering{false};
    ConsoleLineRecorder::SetOnPrint([&](const std::string& line) {
        if (line != NotFound("First"))
            return;
        poster = std::thread([&] {
            started = true;
            PostScriptMessage("FromThread", "OnAd", "x");
            posted = true;
        });
        while (!started)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        blockedWhileDelivering = !posted;
    });
    PostScriptMessage("First", "OnAd", "x");
    ScriptMessageQueueInstance().DeliverAll();
    poster.join();
    EXPECT_TRUE(blockedWhileDelivering) << "the post finished while the pass held the queue";
    EXPECT_EQ(console.Text(), NotFound("First"));

    ConsoleLineRecorder::SetOnPrint(nullptr);
    ScriptMessageQueueInstance().DeliverAll();
    EXPECT_EQ(console.Text(), NotFound("First") + NotFound("FromThread"));
}

// Several threads post while the main thread runs frames: every message is
// delivered exactly once.
TEST(ScriptMessageQueueConcurrency, PostsFromManyThreadsAreDeliveredOnce)
{
    ScriptMessageQueueInstance().DeliverAll();
    ConsoleLineRecorder console;
    const int kThreads = 4, kPostsPerThread = 200;
    std::atomic<int> finished{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([t, &finished] {
            for (int i = 0; i < kPostsPerThread; ++i)
                PostScriptMessage(("T" + std::to_string(t) + "_" + std::to_string(i)).c_str(), "OnAd", "x");
            ++finished;
        });
    while (finished < kThreads)
        ScriptMessageQueueInstance().DeliverAll();
    for (std::thread& poster : posters)
        poster.join();
    ScriptMessageQueueInstance().DeliverAll();

    std::multiset<std::string> lines;
    const std::string text = console.Text();
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.insert(text.substr(start, end + 1 - start));
    ASSERT_EQ(lines.size(), size_t(kThreads * kPostsPerThread));
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kPostsPerThread; ++i)
            EXPECT_EQ(lines.count(NotFound("T" + std::to_string(t) + "_" + std::to_string(i))), 1u);
}
} // namespace
