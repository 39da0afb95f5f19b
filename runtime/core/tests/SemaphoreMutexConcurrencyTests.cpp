// Semaphores and the SemaphoreMutex while signal handlers interrupt their
// waits: an interrupted wait is no signal and never hands out the lock.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/core/threads/Semaphore.h"
#include "runtime/core/threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::atomic<int> gSignalsHandled{0};

void CountSignal(int)
{
    gSignalsHandled.fetch_add(1, std::memory_order_relaxed);
}

// A SIGUSR1 handler without SA_RESTART for the fixture's lifetime.
class SignalInterruptsWaits : public testing::Test
{
protected:
    void SetUp() override
    {
        struct sigaction action = {};
        action.sa_handler = &CountSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, &m_Previous);
    }
    void TearDown() override { sigaction(SIGUSR1, &m_Previous, nullptr); }

    // Interrupts the thread `count` times, each one handled before the next,
    // unless it gets past its wait (which fails the test) first.
    static void Interrupt(pthread_t thread, int count, const std::atomic<bool>& pastTheWait)
    {
        for (int i = 0; i < count && !pastTheWait; ++i)
        {
            // The thread sanitizer may hold back a signal that lands just
            // before the thread blocks, so an unhandled one is sent again.
            const int before = gSignalsHandled.load();
            while (gSignalsHandled.load() == before && !pastTheWait)
            {
                pthread_kill(thread, SIGUSR1);
                for (int spin = 0; spin < 1000 && gSignalsHandled.load() == before && !pastTheWait; ++spin)
                    sched_yield();
            }
        }
    }

private:
    struct sigaction m_Previous;
};

class SemaphoreConcurrency : public SignalInterruptsWaits {};
class SemaphoreMutexConcurrency : public SignalInterruptsWaits {};
} // namespace

TEST_F(SemaphoreConcurrency, InterruptedWaitGoesOnUntilSignalled)
{
    Semaphore semaphore;
    std::atomic<bool> returned{false};
    bool signalled = false;
    std::thread waiter([&] {
        signalled = semaphore.WaitForSignal();
        returned = true;
    });
    Interrupt(waiter.native_handle(), 50, returned);
    EXPECT_FALSE(returned);
    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(signalled);
}

TEST_F(SemaphoreMutexConcurrency, InterruptedWaiterDoesNotEnterBesideTheHolder)
{
    SemaphoreMutex mutex;
    std::atomic<bool> entered{false};
    mutex.Lock();
    std::thread contender([&] {
        mutex.Lock();
        entered = true;
        mutex.Unlock();
    });
    Interrupt(contender.native_handle(), 50, entered);
    EXPECT_FALSE(entered);
    mutex.Unlock();
    contender.join();
    EXPECT_TRUE(entered);
}

// Every thread locks plainly; or half of them poll TryLock first (as the job
// scheduler's workers do); or half only ever try until the lock is free. A try
// must never enter beside a holder, nor strand a waiter that the holder's
// unlock hands the lock to.
TEST_F(SemaphoreMutexConcurrency, ThreadsKeepExclusionWhileSignalsArrive)
{
    enum class Tries { None, PollFirst, Only };
    for (const Tries tries : {Tries::None, Tries::PollFirst, Tries::Only})
    {
        SCOPED_TRACE(tries == Tries::None ? "all lock" : tries == Tries::PollFirst ? "half poll TryLock first"
                                                                                  : "half only try");
        const int kThreads = 4;
        const int kIterations = 20000;
        // Workers go on past their iterations until this many signals have come.
        const int kSignals = 200;
        SemaphoreMutex mutex;
        std::atomic<int> inside{0};
        std::atomic<int> overlaps{0};
        std::atomic<int> finished{0};
        std::atomic<long> iterations{0};
        long counter = 0; // guarded by the mutex alone
        const int signalsBefore = gSignalsHandled.load();

        std::vector<std::thread> workers;
        for (int t = 0; t < kThreads; ++t)
            workers.emplace_back([&, t] {
                long done = 0;
                for (; done < kIterations || gSignalsHandled.load() - signalsBefore < kSignals; ++done)
                {
                    const bool trying = tries != Tries::None && t % 2 == 1;
                    bool taken = false;
                    for (int poll = 0; trying && (tries == Tries::Only || poll < 64) && !taken; ++poll)
                        taken = mutex.TryLock();
                    if (!taken)
                        mutex.Lock();
                    if (inside.fetch_add(1) != 0)
                        overlaps++;
                    counter++;
                    inside.fetch_sub(1);
                    mutex.Unlock();
                }
                iterations += done;
                finished++;
            });

        while (finished.load() < kThreads)
        {
            // Finished workers are not yet joined, so their handles stay valid.
            for (std::thread& worker : workers)
                pthread_kill(worker.native_handle(), SIGUSR1);
            sched_yield();
        }
        for (std::thread& worker : workers)
            worker.join();

        EXPECT_EQ(overlaps, 0);
        EXPECT_EQ(counter, iterations.load());
        EXPECT_GE(gSignalsHandled.load() - signalsBefore, kSignals);
    }
}

TEST(Semaphore, FailuresAreReportedAndAFailedWaitIsNoSignal)
{
    struct Case { const char* name; std::function<void(Semaphore&)> operation; const char* message; };
    const Case cases[] = {
        {"wait", [](Semaphore& s) { EXPECT_FALSE(s.WaitForSignal()); }, "Failed to wait on a semaphore (errno:22)\n\n"},
        {"signal", [](Semaphore& s) { s.Signal(); }, "Failed to post to a semaphore (errno:22)\n\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Semaphore semaphore;
        semaphore.Destroy();
        LogCapture capture;
        c.operation(semaphore);
        EXPECT_EQ(capture.Messages(), std::vector<std::string>{c.message});
    }
}
