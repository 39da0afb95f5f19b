#include "runtime/ios/DeviceInfo.h"

#include <gtest/gtest.h>

TEST(DeviceInfo, MonotonicSecondsNeverGoBack)
{
    double previous = MonotonicSeconds();
    EXPECT_GE(previous, 0.0);
    for (int i = 0; i < 1000; ++i)
    {
        double now = MonotonicSeconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(DeviceInfo, ProcessorCountIsPositive)
{
    EXPECT_GE(ProcessorCount(), 1);
}
