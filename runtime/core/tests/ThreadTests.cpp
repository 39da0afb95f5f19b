// Engine threads: start and join, the quit request, joining oneself, and the
// sleep and priority arithmetic.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/core/threads/Thread.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <string>

TEST(Thread, SleepDurationSplitsIntoWholeSecondsAndMicroseconds)
{
    // The expected pairs fix the rounding. In 1.0000005 the half microsecond is dropped. -0.5
    // becomes -1 s plus 500000000 ns, which keeps the nanosecond part non-negative as timespec
    // requires. NAN and 1.0e12 both give no sleep at all.
    struct Case { double seconds; long wholeSeconds; long nanoseconds; };
    const Case cases[] = {
        {0.2, 0, 200000000},
        {1.0000005, 1, 0},
        {0.0, 0, 0},
        {2.5, 2, 500000000},
        {-0.5, -1, 500000000},
        // Single precision rounds this up to 1001 s; the sleep still lasts 1000.99997 s.
        {1000.99997, 1000, 999970000},
        {100.999999, 101, 0},
        {NAN, 0, 0},
        {1.0e12, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        const timespec duration = Thread::SleepDuration(c.seconds);
        EXPECT_EQ(duration.tv_sec, c.wholeSeconds);
        EXPECT_EQ(duration.tv_nsec, c.nanoseconds);
    }
}

TEST(Thread, PriorityTargetWithinThePolicyRange)
{
    // Below normal lies halfway between minimum and default, as minimum + (default - minimum) / 2
    // in integers: 15 + 16 / 2 = 23, 15 + 15 / 2 = 22, and for default 0, 15 + (-15) / 2 = 15 - 7
    // = 8. Low gives the minimum, normal the default and high the maximum.
    struct Case { int priority; int defaultPriority; int minPriority; int maxPriority; int target; };
    const Case cases[] = {
        {Thread::kBelowNormalPriority, 31, 15, 47, 23},
        {Thread::kBelowNormalPriority, 30, 15, 47, 22},
        {Thread::kBelowNormalPriority, 0, 15, 47, 8}, // rounds toward zero below the minimum too
        {3, 31, 15, 47, 15},
        {Thread::kLowPriority, 31, 15, 47, 15},
        {Thread::kNormalPriority, 31, 15, 47, 31},
        {Thread::kHighPriority, 31, 15, 47, 47},
        {Thread::kBelowNormalPriority, 0, 0, 0, 0}, // SCHED_OTHER
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "priority " << c.priority << " default " << c.defaultPriority);
        EXPECT_EQ(Thread::PriorityTarget(c.priority, c.defaultPriority, c.minPriority, c.maxPriority), c.target);
    }
}

TEST(ThreadConcurrency, JoinRequestsQuitAndWaitsForTheEntryFunction)
{
    // Thread and flag sit together so that the single data pointer reaches both. The struct is on
    // the stack, so the thread must be joined before the test returns.
    struct Shared { Thread thread; std::atomic<bool> started{false}; };
    Shared shared;
    shared.thread.Start(
        [](void* data) {
            Shared* self = static_cast<Shared*>(data);
            self->started = true;
            // Only a quit request ends this loop, and the test makes none itself. If Join merely
            // waited, the test would hang here.
            while (!self->thread.IsQuitSignaled())
                Thread::SleepSeconds(0.001);
            return 7;
        },
        &shared);
    // Waits until the entry function is really running, so the checks below do not race with the
    // thread's start.
    while (!shared.started)
        Thread::SleepSeconds(0.001);
    EXPECT_TRUE(shared.thread.IsRunning());
    EXPECT_EQ(shared.thread.GetUserData(), &shared);
    shared.thread.Join(1);
    EXPECT_FALSE(shared.thread.IsRunning());
    EXPECT_TRUE(shared.thread.IsQuitSignaled());
}

TEST(ThreadConcurrency, PriorityChangesUnderTheDefaultPolicyLogNothing)
{
    // Created before the thread, so messages from setting the priority, starting and changing it
    // are all caught.
    LogCapture capture;
    Thread thread;
    thread.SetPriority(Thread::kLowPriority);
    std::atomic<bool> release{false};
    thread.Start(
        [](void* data) {
            while (!static_cast<std::atomic<bool>*>(data)->load())
                Thread::SleepSeconds(0.001);
            return 0;
        },
        &release);
    thread.ChangePriority(Thread::kHighPriority);
    EXPECT_EQ(thread.GetPriority(), Thread::kHighPriority);
    // Must come before the join: the entry function watches this flag and ignores the quit
    // request, so joining first would never return.
    release = true;
    thread.Join();
    EXPECT_TRUE(capture.Messages().empty());
}

TEST(ThreadConcurrency, ThreadJoiningItselfIsReportedAndClearsItsHandle)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer retires a thread on any join, even one that fails";
#endif
    struct Shared { Thread thread; pthread_t self; std::atomic<bool> started{false}; };
    Shared shared;
    shared.thread.SetName("Selfish");
    LogCapture capture;
    shared.thread.Start(
        [](void* data) {
            Shared* self = static_cast<Shared*>(data);
            // Keeps the raw handle, because the wrapper loses its own in the failed join and the
            // test still has to join the thread for real.
            self->self = pthread_self();
            // The handle is the owner's until Start has returned.
            while (!self->started)
                Thread::SleepSeconds(0.001);
            // Joining the calling thread fails with EDEADLK instead of blocking, which produces
            // the second of the expected messages.
            self->thread.Join(0);
            return 0;
        },
        &shared);
    shared.started = true;
    // The thread dropped its own handle, so the owner's join has nothing to
    // wait for; wait for the thread itself instead.
    while (shared.thread.IsRunning())
        Thread::SleepSeconds(0.001);
    // Joins through the saved handle, so the thread has fully ended and its resources are
    // reclaimed before the shared struct goes out of scope.
    pthread_join(shared.self, nullptr);
    shared.thread.Join();

    // Logged messages reach the entry handler with their (empty) stack trace.
    EXPECT_EQ(capture.Messages(),
              (std::vector<std::string>{"***Thread 'Selfish' tried to join itself!***\n",
                                        "Error joining threads: " + std::to_string(EDEADLK) + "\n"}));
}
