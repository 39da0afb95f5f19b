// A SemaphoreMutex whose semaphore is missing: uncontended locks still work,
// and the first lock that has to wait stops the program with one clear error
// instead of retrying (and reporting) forever.
#include "runtime/core/log/Log.h"
#include "runtime/core/threads/Semaphore.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
// As if the system had refused to make the semaphore.
class SemaphoreMutexWithoutSemaphore : public SemaphoreMutex
{
public:
    SemaphoreMutexWithoutSemaphore() { m_Semaphore.Destroy(); }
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
    SemaphoreMutexWithoutSemaphore mutex;
    for (int i = 0; i < 3; ++i)
    {
        mutex.Lock();
        mutex.Unlock();
    }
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
