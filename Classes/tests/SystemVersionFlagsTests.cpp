// The system version flags over version texts, compared part by part as numbers.
#include "Classes/SystemVersionFlags.h"
#include "platform/ios/DeviceSystem.h"

#include <gtest/gtest.h>

TEST(SystemVersionFlags, EachFlagIsSetFromItsReleaseOn)
{
    // Expected flags in order 4.2, 4.3, 5.0, 6.0, 7.0, 8.0, 8.1, 8.2.
    struct Case
    {
        const char* version;
        const char* expected;
    };
    const Case cases[] = {
        {"7.1", "11111000"},
        {"7.0", "11111000"},
        {"6.1.3", "11110000"},
        {"8.0.2", "11111100"},
        {"8.1", "11111110"},
        {"8.2", "11111111"},
        {"10.3", "11111111"}, // a text comparison would put it before "4.2"
        {"4.2", "10000000"},
        {"4.1", "00000000"},
        {"8", "11111100"},    // a missing part counts as 0
        {"8.10", "11111111"}, // 10 > 2, not "1" followed by "0"
        {"9.0 beta", "11111111"},
        {"garbage", "00000000"},
        {"v8.0", "00000000"},
        {".8", "00000000"},
        {"99999999999999999999.0", "11111111"},
        {"", "11111111"}, // none chosen: the host's kernel release is no device release
    };
    for (const Case& c : cases)
    {
        DeviceSystem::SetSystemVersion(c.version);
        SetSystemVersionFlags();
        std::string flags;
        for (int flag = kSystemVersion4_2; flag <= kSystemVersion8_2; ++flag)
            flags += IsSystemVersionAtLeast((SystemVersionFlag)flag) ? '1' : '0';
        EXPECT_EQ(flags, c.expected) << c.version;
    }
}
