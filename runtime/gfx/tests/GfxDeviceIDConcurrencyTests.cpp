// Texture and compute-buffer IDs handed out from several threads at once never repeat.
#include "runtime/gfx/tests/RecordingGfxDevice.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace
{
TEST(GfxDeviceIDConcurrency, IDsFromManyThreadsAreDistinct)
{
    RecordingGfxDevice device;
    const int kThreads = 4;
    const int kPerThread = 2000;
    // The outer vectors get their full size before any thread starts, and each thread appends only
    // to its own inner vector. The device's ID counters are thus the only thing the threads share.
    std::vector<std::vector<int>> textureIDs(kThreads), bufferIDs(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
            {
                textureIDs[t].push_back(device.MakeTextureID());
                bufferIDs[t].push_back(device.MakeComputeBufferID());
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::vector<std::vector<int>>* perThread : {&textureIDs, &bufferIDs})
    {
        std::vector<int> all;
        for (const std::vector<int>& ids : *perThread)
        {
            // IDs seen by one thread must also come in rising order, which a check for duplicates
            // alone would not show.
            EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
            all.insert(all.end(), ids.begin(), ids.end());
        }
        // adjacent_find sees only neighbours, so equal IDs from different threads must first be
        // sorted next to each other.
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all.end(), std::adjacent_find(all.begin(), all.end()));
        EXPECT_EQ((size_t)kThreads * kPerThread, all.size());
    }
}
} // namespace
