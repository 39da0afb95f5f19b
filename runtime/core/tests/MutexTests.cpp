// The recursive mutex as seen from its holder and from other threads.
#include "runtime/core/threads/Mutex.h"

#include <gtest/gtest.h>
#include <thread>

TEST(MutexConcurrency, IsLockedIsFalseForTheHolderAndTrueForOthers)
{
    Mutex mutex;
    EXPECT_FALSE(mutex.IsLocked());
    mutex.Lock();
    EXPECT_FALSE(mutex.IsLocked()) << "recursive: the holder can lock again";
    bool lockedElsewhere = false;
    std::thread other([&] { lockedElsewhere = mutex.IsLocked(); });
    other.join();
    EXPECT_TRUE(lockedElsewhere);
    mutex.Unlock();
}
