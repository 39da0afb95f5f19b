// A SemaphoreMutex whose semaphore is missing: uncontended locks still work,
// and the first lock that has to wait stops the program with one clear error
// instead of retrying (and reporting) forever.
#include "runtime/core/log/Log.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/core/threads/Semaphore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

namespace
{
// As if the system had refused to make the semaphore.
class SemaphoreMutexWithoutSemaphore : public SemaphoreMutex
{
public:
    SemaphoreMutexWithoutSemaphore() { m_Semaphore.Destroy(); }
    // Holders and waiters: 1 while the lock is held, 0 once it is free.
    int Holders() const { return m_Counter.load(); }
};

int CountedPrints = 0;

// Death tests read standard error; the count shows how often the log spoke.
int PrintToStandardError(int, const char* format, va_list arguments)
{
    ++CountedPrints;
    fprintf(stderr, "[print %d] ", CountedPrints);
    vfprintf(stderr, format, arguments);
    return 0;
}
} // namespace

TEST(SemaphoreMutex, WithoutItsSemaphoreAnUncontendedLockStillWorks)
{
    // Taken and released in turn by this thread and another: each lock is
    // granted at once, holds the mutex, frees it again and says nothing.
    SemaphoreMutexWithoutSemaphore mutex;
    LogCapture log;
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        mutex.Lock();
        EXPECT_EQ(1, mutex.Holders());
        mutex.Unlock();
        EXPECT_EQ(0, mutex.Holders());

        int heldOnOtherThread = -1;
        std::thread other([&] {
            mutex.Lock();
            heldOnOtherThread = mutex.Holders();
            mutex.Unlock();
        });
        other.join();
        EXPECT_EQ(1, heldOnOtherThread);
        EXPECT_EQ(0, mutex.Holders());
    }
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(log.Messages().empty());
}

TEST(SemaphoreMutex, TryLockTakesOnlyAFreeLock)
{
    // Without a semaphore, so that nothing in this test may wait.
    SemaphoreMutexWithoutSemaphore mutex;
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_EQ(1, mutex.Holders());
    bool takenElsewhere = true;
    std::thread([&] { takenElsewhere = mutex.TryLock(); }).join();
    EXPECT_FALSE(takenElsewhere) << "held";
    EXPECT_FALSE(mutex.TryLock()) << "not recursive";
    EXPECT_EQ(1, mutex.Holders()) << "a refused try leaves no waiter behind";
    mutex.Unlock();
    EXPECT_EQ(0, mutex.Holders());
    std::thread([&] {
        takenElsewhere = mutex.TryLock();
        mutex.Unlock();
    }).join();
    EXPECT_TRUE(takenElsewhere) << "free again";
    EXPECT_EQ(0, mutex.Holders());
}

TEST(SemaphoreMutex, AContendedLockWithoutItsSemaphoreStopsWithOneError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The second lock on the same thread has to wait (the lock is not recursive).
    EXPECT_DEATH(
        {
            SetConsolePrintHook(&PrintToStandardError);
            SemaphoreMutexWithoutSemaphore mutex;
            mutex.Lock();
            mutex.Lock();
        },
        "^\\[print 1\\] SemaphoreMutex: a thread must wait for the lock, but the lock's semaphore could not be "
        "created; stopping[^[]*$");
}
