// Device and system information: the clock, processors, memory (with the
// page-statistics fallback), the language and reachability tables, the idle
// timer and vibration.
#include "runtime/device/DeviceInfo.h"

#include "platform/ios/DeviceApplication.h"
#include "platform/ios/DeviceHardware.h"
#include "platform/ios/DeviceReachability.h"
#include "platform/ios/DeviceSystemSound.h"
#include "platform/ios/DeviceUserDefaults.h"
#include "testing/ChildTestProcess.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <chrono>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// Checks the clock and processor answers against the machine the test runs on, and the language,
// reachability and page-count answers against tables of inputs and expected results. Answers
// planted in the Device classes hold for the whole process, so a test that needs the host's own
// memory figures resets them first. The language and the memory size are cached after the first
// useful query, so their caching is tested in child processes where that query is the test's own.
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

// A span measured with interval stamps is the monotonic clock's: no shorter
// than a span of the clock it encloses, no longer than one enclosing it (a
// thousandth is left for the stamps' measured rate), and 0 when reversed.
TEST(DeviceInfo, IntervalStampsMeasureSpansOfTheMonotonicClock)
{
    // The six readings nest as outer, stamp, inner, then inner, stamp, outer. The thread may be
    // held up between any two of them, so the bounds below hold only in this order.
    const uint64_t outerStart = MonotonicTicks();
    const uint64_t stampStart = IntervalStamp();
    const uint64_t innerStart = MonotonicTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t innerEnd = MonotonicTicks();
    const uint64_t stampEnd = IntervalStamp();
    const uint64_t outerEnd = MonotonicTicks();
    const uint64_t span = IntervalTicks(stampStart, stampEnd);
    // Multiplies before dividing, because 999 / 1000 is 0 in integers: an inner span of 20000000
    // gives a lower bound of 19980000.
    EXPECT_GE(span, (innerEnd - innerStart) * 999 / 1000);
    EXPECT_LE(span, (outerEnd - outerStart) * 1001 / 1000);
    // The ticks are nanoseconds: sleep_for waits at least the 20 ms asked for, which is 20000000
    // of them.
    EXPECT_GE(innerEnd - innerStart, 20000000u);
    // A plain unsigned subtraction would wrap to a huge span here.
    EXPECT_EQ(0u, IntervalTicks(stampEnd, stampStart));
}

TEST(DeviceInfo, ProcessorCountIsPositive)
{
    EXPECT_GE(ProcessorCount(), 1);
}

TEST(DeviceInfo, ProcessorCountIsWhatTheProcessMayRunOn)
{
    cpu_set_t before;
    if (sched_getaffinity(0, sizeof(before), &before) != 0)
    {
        // A kernel that numbers more processors than a cpu_set_t holds
        // refuses the set: the count is then the processors online.
        ASSERT_EQ(errno, EINVAL);
        EXPECT_EQ(ProcessorCount(), (int)sysconf(_SC_NPROCESSORS_ONLN));
        return;
    }
    EXPECT_EQ(ProcessorCount(), CPU_COUNT(&before));
    // Looks for a processor the thread may already use, since processor 0 need not be in the set.
    // The loop ends because a running thread has at least one.
    int first = 0;
    while (!CPU_ISSET(first, &before))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    // Kept in a local so that the old set is restored before the result is checked; a failure then
    // cannot leave later tests pinned to one processor. The count must follow the new set, so it
    // cannot be a cached one.
    const int pinned = ProcessorCount();
    ASSERT_EQ(sched_setaffinity(0, sizeof(before), &before), 0);
    EXPECT_EQ(pinned, 1);
}

TEST(DeviceInfo, ProcessorTypeIsNamed)
{
    EXPECT_FALSE(ProcessorTypeString().empty());
}

TEST(DeviceInfo, LanguageCodesMapToTheScriptLanguages)
{
    struct Case { const char* code; int language; };
    // 40 is the answer for whatever is not recognised: an unknown code, a single letter, an empty
    // string, capitals or null. Region and script tails change nothing for pt, zh and en, with a
    // hyphen or an underscore, and the two codes "iw" and "he" share one language.
    const Case cases[] = {
        {"pt-BR", 28}, {"zh-Hans", 6}, {"iw", 17}, {"he", 17}, {"xx", 40}, {"en", 10}, {"en-GB", 10},
        {"hr", 31},    {"sr-Latn", 31}, {"nb", 26}, {"in", 20}, {"vi", 39}, {"af", 0},  {"p", 40},
        {"", 40},      {"EN", 40},      // codes are lower case, as the system writes them
        {"zh", 6},     {"zh-Hant-TW", 6}, {"pt_BR", 28}, {"z", 40},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemLanguageFromCode(c.code), c.language) << '"' << c.code << '"';
    EXPECT_EQ(SystemLanguageFromCode(nullptr), 40);
}

TEST(DeviceInfo, FirstPreferredLanguageDecides)
{
    struct Case { std::vector<std::string> languages; int language; };
    // Only the first entry counts: {"xx", "en"} answers 40 and does not move on to "en", which
    // would be 10.
    const Case cases[] = {
        {{}, 40}, {{"de-CH", "en"}, 15}, {{"xx", "en"}, 40}, {{"ja"}, 22},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemLanguageFromPreferredLanguages(c.languages), c.language) << testing::PrintToString(c.languages);
}

TEST(DeviceInfo, SystemLanguageReadsTheGlobalDefaultsOnce)
{
    ChildTestResult child = RunTestInChildProcess("DeviceInfoChild.DISABLED_SystemLanguageReadsTheGlobalDefaultsOnce", {});
    EXPECT_TRUE(child.Passed()) << child.output;
}

TEST(DeviceInfoChild, DISABLED_SystemLanguageReadsTheGlobalDefaultsOnce)
{
    DeviceUserDefaults::SetLanguages({"pt-BR", "en"});
    EXPECT_EQ(SystemLanguage(), 28);
    DeviceUserDefaults::SetLanguages({"fr"});
    EXPECT_EQ(SystemLanguage(), 28) << "computed once";
}

TEST(DeviceInfo, ReachabilityFollowsTheFlags)
{
    const uint32_t reachable = DeviceReachability::kReachable;
    const uint32_t required = DeviceReachability::kConnectionRequired;
    const uint32_t carrier = DeviceReachability::kIsWWAN;
    struct Case { const char* what; bool readable; uint32_t flags; int reachability; };
    // A required connection turns plain reachable from 2 into 0, but over the carrier the answer
    // stays 1. The carrier flag alone, without reachable, counts as no connection.
    const Case cases[] = {
        {"reachable", true, reachable, 2},
        {"reachable, connection required", true, reachable | required, 0},
        {"reachable over the carrier", true, reachable | carrier, 1},
        {"carrier connection required", true, reachable | required | carrier, 1},
        {"not reachable", true, 0, 0},
        {"carrier without reachable", true, carrier, 0},
        {"unreadable", false, reachable, 0},
    };
    for (const Case& c : cases)
    {
        DeviceReachability::SetFlags(c.flags);
        // The flags stay set to reachable in this case, so the 0 can only come from the failed
        // read.
        if (!c.readable)
            DeviceReachability::SetUnreadable();
        EXPECT_EQ(InternetReachability(), c.reachability) << c.what;
    }
    DeviceReachability::SetFlags(reachable);
}

TEST(DeviceInfo, MemoryFromPagesDoesNotWrapAtFourGigabytes)
{
    struct Case { uint32_t free, active, inactive, wired, pageSize; int megabytes; };
    // The sum is taken in pages and rounded down to whole megabytes. 255 pages of 4096 bytes are
    // 1044480 bytes, just under 1048576, so 0. In the last row 2 x 4294967295 = 8589934590 pages,
    // at 256 pages to the megabyte, give 33554431.
    const Case cases[] = {
        {256, 256, 256, 256, 4096, 4},
        {1u << 18, 1u << 18, 1u << 18, 1u << 18, 4096, 4096}, // exactly 4 GB: 0 in 32 bits
        {393216, 393216, 393216, 393216, 4096, 6144},
        {98304, 98304, 98304, 98304, 16384, 6144},           // 16 KB pages
        {100, 50, 50, 55, 4096, 0},                           // below a megabyte
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 4096, 33554431},     // the counts' sum passes 32 bits too
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemoryMBFromPages(c.free, c.active, c.inactive, c.wired, c.pageSize), c.megabytes)
            << c.free << "+" << c.active << "+" << c.inactive << "+" << c.wired << " pages of " << c.pageSize;
}

TEST(DeviceInfo, SystemMemoryIsCachedOnceKnown)
{
    ChildTestResult child = RunTestInChildProcess("DeviceInfoChild.DISABLED_SystemMemoryIsCachedOnceKnown", {});
    EXPECT_TRUE(child.Passed()) << child.output;
}

TEST(DeviceInfoChild, DISABLED_SystemMemoryIsCachedOnceKnown)
{
    const DeviceHardware::PageStatistics sixGigabytes = {393216, 393216, 393216, 393216};
    // Half a megabyte rounds down to 0, and 0 counts as not yet known, so the next query asks the
    // device again.
    DeviceHardware::SetMemoryAnswers({true, 512 * 1024, sixGigabytes, 4096});
    EXPECT_EQ(SystemMemoryMB(), 0) << "below a megabyte";
    // The direct answer now fails, which leaves the page statistics: 4 x 393216 = 1572864 pages of
    // 4096 bytes are 6144 MB. That value is cached, and the 1024 MB planted next no longer
    // matters.
    DeviceHardware::SetMemoryAnswers({false, 0, sixGigabytes, 4096});
    EXPECT_EQ(SystemMemoryMB(), 6144) << "asked again, through the page statistics";
    DeviceHardware::SetMemoryAnswers({true, 1024ull << 20, sixGigabytes, 4096});
    EXPECT_EQ(SystemMemoryMB(), 6144) << "kept once known";
}

TEST(DeviceInfo, HostMemoryIsReported)
{
    // Drops planted answers so that the figures below come from the host.
    DeviceHardware::ResetMemoryAnswers();
    uint64_t bytes = 0;
    ASSERT_TRUE(DeviceHardware::PhysicalMemory(bytes));
    DeviceHardware::PageStatistics pages{};
    ASSERT_TRUE(DeviceHardware::GetPageStatistics(pages));
    // The page statistics add up to the whole memory, as they do on a device.
    const int fromPages = MemoryMBFromPages(pages.freeCount, pages.activeCount, pages.inactiveCount, pages.wireCount,
                                            DeviceHardware::PageSize());
    // Allows 5 percent either way, about 819 MB on a host with 16384 MB.
    EXPECT_NEAR(fromPages, (double)(bytes >> 20), (double)(bytes >> 20) * 0.05);
    // Checked only as positive, because the value may have been cached by an earlier query in this
    // process.
    EXPECT_GT(SystemMemoryMB(), 0);
}

TEST(DeviceInfo, IdleTimerAndVibration)
{
    // Holds only while nothing earlier in the process has turned the idle timer off; the test
    // turns it on again below for the same reason.
    EXPECT_TRUE(ScreenCanDarken()) << "the idle timer runs at launch";
    SetScreenCanDarken(false);
    EXPECT_FALSE(ScreenCanDarken());
    EXPECT_TRUE(DeviceApplication::IsIdleTimerDisabled());
    SetScreenCanDarken(true);
    EXPECT_TRUE(ScreenCanDarken());
    EXPECT_FALSE(DeviceApplication::IsIdleTimerDisabled());

    // The play count adds up over the process, so it is cleared before counting. Each Vibrate call
    // must play the sound once, with no merging of two calls in a row.
    DeviceSystemSound::ResetCounts();
    Vibrate();
    Vibrate();
    EXPECT_EQ(DeviceSystemSound::PlayCount(4095), 2);
}
