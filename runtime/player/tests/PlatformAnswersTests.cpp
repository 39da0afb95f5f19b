/*
 * Checks the platform answers of this build and that the memory label table is ready before the
 * tests.
 */
#include "runtime/core/memory/MemoryLabelConstants.h"
#include "runtime/player/PlatformAnswers.h"

#include <gtest/gtest.h>

TEST(PlatformAnswers, HandheldWithSensorsNoWebPlayer)
{
    EXPECT_EQ(CurrentRuntimePlatform(), 8);
    EXPECT_FALSE(IsWebPlayerPlatform(CurrentRuntimePlatform()));
    // The list leaves out 3 and 5, the two values that count as web players below.
    for (int platform : {0, 1, 2, 4, 6, 7, 8, 9})
        EXPECT_FALSE(IsWebPlayerPlatform(platform)) << platform;
    EXPECT_TRUE(IsWebPlayerPlatform(3));
    EXPECT_TRUE(IsWebPlayerPlatform(5));
    EXPECT_EQ(SystemInfoSupportsAccelerometer(), 1);
    EXPECT_EQ(SystemInfoSupportsLocationService(), 1);
    EXPECT_EQ(SystemInfoDeviceType(), 1);
}

// The process start built the allocator router, which fills the table first.
TEST(MemoryLabelConstants, FilledBeforeAnyTestRuns)
{
    // The table is an identity map: each label's entry equals the label.
    for (MemoryLabel label = 0; label < kMemLabelCount; ++label)
        ASSERT_EQ(gMemoryLabelConstants[label], label);
}
