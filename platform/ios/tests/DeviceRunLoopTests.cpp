// The run loop's turns and the display links attached to it: what runs on
// which turn, which refresh fires a link, and links that change while firing.
#include "platform/ios/DeviceDisplayLink.h"
#include "platform/ios/DeviceRunLoop.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

TEST(DeviceRunLoop, WorkQueuedDuringATurnWaitsForTheNextOne)
{
    DeviceRunLoop::Reset();
    std::vector<std::string> ran;
    DeviceRunLoop::PerformOnNextTurn([&] {
        ran.push_back("first");
        DeviceRunLoop::PerformOnNextTurn([&] { ran.push_back("queued by first"); });
    });
    DeviceRunLoop::PerformOnNextTurn([&] { ran.push_back("second"); });

    EXPECT_EQ(DeviceRunLoop::RunOneTurn(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(DeviceRunLoop::PendingCount(), 1u);
    EXPECT_EQ(DeviceRunLoop::RunOneTurn(), 1u);
    EXPECT_EQ(ran.back(), "queued by first");
    EXPECT_EQ(DeviceRunLoop::RunOneTurn(), 0u);
}

TEST(DeviceDisplayLink, FiresEveryIntervalRefreshesWhileAttached)
{
    struct Case
    {
        int interval;
        int expectedInterval;
        int refreshes;
        int expectedFires;
    };
    const Case cases[] = {
        {1, 1, 5, 5}, {2, 2, 5, 2}, {3, 3, 7, 2}, {0, 1, 3, 3}, {-4, 1, 3, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.interval);
        int fires = 0;
        DeviceDisplayLink link([&] { ++fires; });
        link.SetFrameInterval(c.interval);
        EXPECT_EQ(link.FrameInterval(), c.expectedInterval);
        EXPECT_FALSE(link.Refresh()) << "not attached: no refresh reaches it";
        link.AddToRunLoop();
        for (int refresh = 0; refresh < c.refreshes; ++refresh)
            link.Refresh();
        EXPECT_EQ(fires, c.expectedFires);
    }
    EXPECT_EQ(DeviceDisplayLink::AttachedCount(), 0u) << "destroyed links detach";
}

TEST(DeviceDisplayLink, AnInvalidatedLinkNeverRunsAgain)
{
    int fires = 0;
    DeviceDisplayLink link([&] { ++fires; });
    link.AddToRunLoop();
    link.Invalidate();
    link.AddToRunLoop();
    link.Fire();
    DeviceDisplayLink::FireAll();
    DeviceDisplayLink::RefreshAll();
    EXPECT_EQ(fires, 0);
    EXPECT_FALSE(link.IsAttached());
}

TEST(DeviceDisplayLink, LinksChangedWhileFiringAreSkippedOrWaitForTheNextTick)
{
    std::vector<std::string> ran;
    std::unique_ptr<DeviceDisplayLink> second;
    std::unique_ptr<DeviceDisplayLink> added;
    DeviceDisplayLink first([&] {
        ran.push_back("first");
        second.reset(); // destroyed before its turn in this tick
        if (!added)
        {
            added = std::make_unique<DeviceDisplayLink>([&] { ran.push_back("added"); });
            added->AddToRunLoop();
        }
    });
    second = std::make_unique<DeviceDisplayLink>([&] { ran.push_back("second"); });
    first.AddToRunLoop();
    second->AddToRunLoop();

    DeviceDisplayLink::FireAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    DeviceDisplayLink::FireAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "first", "added"}));
    added.reset();
}

TEST(DeviceRunLoopConcurrency, WorkFromOtherThreadsWakesTheWaitAndRunsOnTheNextTurn)
{
    DeviceRunLoop::Reset();
    EXPECT_FALSE(DeviceRunLoop::WaitForWork(0.01)) << "nothing queued: the wait times out";

    std::vector<std::string> ran;
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i)
            DeviceRunLoop::PerformOnMainThread([&ran, i] { ran.push_back("posted " + std::to_string(i)); });
    });
    EXPECT_TRUE(DeviceRunLoop::WaitForWork(10));
    poster.join();
    DeviceRunLoop::PerformOnNextTurn([&] { ran.push_back("own"); });
    EXPECT_EQ(DeviceRunLoop::PendingCount(), 4u);
    EXPECT_EQ(DeviceRunLoop::RunOneTurn(), 4u);
    EXPECT_EQ(ran, (std::vector<std::string>{ "own", "posted 0", "posted 1", "posted 2" }));

    DeviceRunLoop::PerformOnMainThread([&] { ran.push_back("dropped"); });
    DeviceRunLoop::PerformOnNextTurn([&] { ran.push_back("dropped"); });
    EXPECT_TRUE(DeviceRunLoop::WaitForWork(0));
    DeviceRunLoop::Reset();
    EXPECT_EQ(DeviceRunLoop::PendingCount(), 0u);
    EXPECT_EQ(DeviceRunLoop::RunOneTurn(), 0u);
    EXPECT_EQ(ran.size(), 4u);
}
