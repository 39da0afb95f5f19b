// The run loop's turns and the display links attached to it: what runs on
// which turn, which refresh fires a link, and links that change while firing.
#include "platform/ios/DeviceDisplayLink.h"
#include "platform/ios/DeviceRunLoop.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// RunOneTurn returns how many pieces of work it ran. Work queued by running work is left for the
// following turn, so work that requeues itself cannot keep one turn going: here the turns return
// 2, 1 and 0.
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

// The link runs its callback once per full interval, so five refreshes at interval 2 give two runs
// and seven at interval 3 also give two. Intervals below 1 count as 1: both 0 and -4 fire on each
// refresh.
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
        // This refresh must not count towards the interval either. With interval 2 it would make
        // six refreshes out of five, and three runs where two are expected.
        EXPECT_FALSE(link.Refresh()) << "not attached: no refresh reaches it";
        link.AddToRunLoop();
        for (int refresh = 0; refresh < c.refreshes; ++refresh)
            link.Refresh();
        EXPECT_EQ(fires, c.expectedFires);
    }
    EXPECT_EQ(DeviceDisplayLink::AttachedCount(), 0u) << "destroyed links detach";
}

// Invalidating is final. Attaching again has no effect, and neither a direct Fire nor the calls
// that go through the attached links run the callback.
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
    // Both pointers are declared before `first` because its callback refers to them; locals are
    // destroyed in reverse order, so they outlive it.
    std::unique_ptr<DeviceDisplayLink> second;
    std::unique_ptr<DeviceDisplayLink> added;
    DeviceDisplayLink first([&] {
        ran.push_back("first");
        second.reset(); // destroyed before its turn in this tick
        // The callback runs on both ticks, so this check keeps the second tick from replacing the
        // link that the first one added.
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
        // `i` is copied because the work runs after the loop has ended. `ran` needs no lock: the
        // poster only queues the work, and the strings are pushed during RunOneTurn on the test's
        // own thread.
        for (int i = 0; i < 3; ++i)
            DeviceRunLoop::PerformOnMainThread([&ran, i] { ran.push_back("posted " + std::to_string(i)); });
    });
    EXPECT_TRUE(DeviceRunLoop::WaitForWork(10));
    // The wait may end after the first post, so the thread must be joined before the count of 4
    // (three posted, one own) is certain. The turn then runs its own thread's work ahead of the
    // posted work, although that was queued earlier.
    poster.join();
    DeviceRunLoop::PerformOnNextTurn([&] { ran.push_back("own"); });
    EXPECT_EQ(DeviceRunLoop::PendingCount(), 4u);
    EXPECT_EQ(DeviceRunLoop::RunOneTurn(), 4u);
    EXPECT_EQ(ran, (std::vector<std::string>{ "own", "posted 0", "posted 1", "posted 2" }));

    DeviceRunLoop::PerformOnMainThread([&] { ran.push_back("dropped"); });
    DeviceRunLoop::PerformOnNextTurn([&] { ran.push_back("dropped"); });
    // With work already queued, a wait of 0 still reports it. Reset then drops both kinds of
    // queued work without running them, so `ran` keeps its four entries.
    EXPECT_TRUE(DeviceRunLoop::WaitForWork(0));
    DeviceRunLoop::Reset();
    EXPECT_EQ(DeviceRunLoop::PendingCount(), 0u);
    EXPECT_EQ(DeviceRunLoop::RunOneTurn(), 0u);
    EXPECT_EQ(ran.size(), 4u);
}

namespace
{
// The run loop's clock for the delayed-work test: stands still at `s_Clock`
// until `s_ClockJumpAfter` readings, then reads `s_ClockLater`.
double s_Clock = 0, s_ClockLater = 0;
int s_ClockReadings = 0, s_ClockJumpAfter = 1 << 30;
// The reading is counted before it is compared: with `s_ClockJumpAfter` at 1, the first reading
// gives `s_Clock` and the second gives `s_ClockLater`.
double SteppedClock() { return ++s_ClockReadings > s_ClockJumpAfter ? s_ClockLater : s_Clock; }
} // namespace

TEST(DeviceRunLoop, DelayedWorkRunsOnTheFirstTurnItIsDue)
{
    DeviceRunLoop::Reset();
    DeviceRunLoop::SetClockForTests(SteppedClock);
    s_Clock = 100, s_ClockReadings = 0, s_ClockJumpAfter = 1 << 30;
    std::vector<std::string> ran;
    DeviceRunLoop::PerformAfterDelay(2, [&] { ran.push_back("two"); });
    DeviceRunLoop::PerformAfterDelay(1, [&] {
        ran.push_back("one");
        DeviceRunLoop::PerformAfterDelay(0, [&] { ran.push_back("queued by one"); });
    });
    // A negative delay is already due, so it runs on the first turn, after the work queued for the
    // next turn.
    DeviceRunLoop::PerformAfterDelay(-5, [&] { ran.push_back("at once"); });
    DeviceRunLoop::PerformOnNextTurn([&] { ran.push_back("next turn"); });

    EXPECT_EQ(DeviceRunLoop::RunOneTurn(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"next turn", "at once"}));
    // The delays were counted from 100, so the work falls due at 102 and 101. Queue order decides,
    // not due time: "two" runs before "one".
    s_Clock = 102;
    EXPECT_EQ(DeviceRunLoop::RunOneTurn(), 2u) << "both due, in the order queued";
    EXPECT_EQ(ran, (std::vector<std::string>{"next turn", "at once", "two", "one"}));
    EXPECT_EQ(DeviceRunLoop::RunOneTurn(), 1u) << "work queued by delayed work waits for the next turn";
    EXPECT_EQ(ran.back(), "queued by one");

    // The wait for work ends with the delayed work due, and says so.
    DeviceRunLoop::PerformAfterDelay(0.01, [&] { ran.push_back("after the wait"); });
    // The work was queued at 102 and is due at 102.01. Starting the count again only now lets the
    // wait's first reading still see 102, with the work not yet due, and later readings see 200.
    s_ClockReadings = 0, s_ClockJumpAfter = 1, s_ClockLater = 200;
    EXPECT_TRUE(DeviceRunLoop::WaitForWork(5));
    EXPECT_EQ(DeviceRunLoop::RunOneTurn(), 1u);
    DeviceRunLoop::SetClockForTests(nullptr);
    DeviceRunLoop::Reset();
}
