// Managed coroutine handles are finalized on the runtime's own thread while
// the main thread runs delayed-call passes: the releases they queue all reach
// the main thread's drain, each once.
#include "runtime/scripting/Coroutine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
const int kThreads = 4;
const int kReleasesPerThread = 500;
} // namespace

// Records still counted as running: a drained release only clears the
// script's ownership, leaving deletion to the last count (the test's).
TEST(CoroutineReleaseConcurrency, ReleasesQueuedFromManyThreadsAreEachDrainedOnce)
{
    std::vector<Coroutine> records(kThreads * kReleasesPerThread);
    for (Coroutine& record : records)
    {
        record = Coroutine{};
        record.refCount = 1;
        MarkCoroutineHeldByScript(&record);
    }
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
        threads.emplace_back([&, thread] {
            for (int index = 0; index < kReleasesPerThread; ++index)
                QueueCoroutineReleaseFromScript(&records[thread * kReleasesPerThread + index]);
            finished.fetch_add(1);
        });
    while (finished.load() < kThreads)
        DrainCoroutineReleases();
    for (std::thread& thread : threads)
        thread.join();
    DrainCoroutineReleases();

    EXPECT_EQ(PendingCoroutineReleaseCount(), 0);
    int stillOwned = 0;
    for (const Coroutine& record : records)
        stillOwned += record.ownedByScript;
    EXPECT_EQ(stillOwned, 0);
}
