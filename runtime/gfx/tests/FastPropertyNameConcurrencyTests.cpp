// Property names registered from several threads at once (the loading thread
// reads stored materials while the main thread parses shaders and runs
// scripts): each name gets one value, and run-time indices never repeat.
#include "runtime/gfx/FastPropertyName.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
TEST(FastPropertyNameConcurrency, EachNameGetsOneValueAcrossThreads)
{
    FastPropertyName::CleanupNameTable();
    const int kThreads = 4;
    const int kNames = 1500;
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i)
        names.push_back("_Shared" + std::to_string(i));
    // Every thread registers every name, each starting at a different place,
    // and reads names back while the others insert.
    std::vector<std::vector<int32_t>> values(kThreads, std::vector<int32_t>(kNames, -1));
    std::vector<int> wrongNames(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int step = 0; step < kNames; ++step)
            {
                const int i = (step + t * kNames / kThreads) % kNames;
                const FastPropertyName name(names[i].c_str());
                values[t][i] = name.index;
                if (names[i] != name.GetName())
                    ++wrongNames[t];
                FastPropertyName builtin("glstate_light1_position");
                if (builtin.index != int32_t(0x40000009))
                    ++wrongNames[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    std::vector<int32_t> distinct = values[0];
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(wrongNames[t], 0) << "thread " << t;
        EXPECT_EQ(values[t], values[0]) << "thread " << t;
    }
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(distinct.front(), 0);
    EXPECT_EQ(distinct.back(), kNames - 1);
    EXPECT_EQ(std::adjacent_find(distinct.begin(), distinct.end()), distinct.end());
    FastPropertyName::CleanupNameTable();
}
} // namespace
