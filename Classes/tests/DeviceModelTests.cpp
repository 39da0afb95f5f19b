/*
 * Checks how a model string becomes a generation code, how that code gives a screen density, and
 * how the code, the target resolution setting and the screen size give a render resolution. The
 * first three tests pass their inputs straight to the lookup functions, table by table. The last
 * goes through the functions that ask the device, which keep the first known answer, and therefore
 * runs in a child process where nothing has been asked before.
 */
#include "Classes/DeviceIdentity.h"
#include "Classes/ShellRegistrations.h"
#include "platform/ios/DeviceSystem.h"
#include "testing/ChildTestProcess.h"

#include <gtest/gtest.h>

TEST(DeviceModel, ModelStringsMapToGenerationCodes)
{
    struct Case { const char* model; int generation; };
    // An unlisted model of a known family gets that family's own code: 10001 for iPhone, 10002 for
    // iPad and 10003 for iPod. Text of no known family gives 0, and case counts, so "iphone7,1"
    // gives 0 too. What a minor number of 0 means depends on the major: "iPad4,x" gives 19, but
    // "iPad5,x" gives 10002.
    const Case cases[] = {
        { "iPhone2,1", 3 },   { "iPhone2,2", 10001 }, { "iPhone3,3", 8 },   { "iPhone4,1", 11 },
        { "iPhone5,2", 13 },  { "iPhone5,3", 17 },    { "iPhone6,2", 18 },  { "iPhone7,2", 21 },
        { "iPhone7,1", 22 },  { "iPhone7,10", 22 },   { "iPhone1,2", 10001 },
        { "iPod1,1", 4 },     { "iPod2,1", 5 },       { "iPod3,1", 6 },     { "iPod4,1", 9 },
        { "iPod4,2", 10003 }, { "iPod5,1", 14 },
        { "iPad1,1", 7 },     { "iPad1,2", 10002 },   { "iPad2,4", 10 },    { "iPad2,5", 15 },
        { "iPad3,3", 12 },    { "iPad3,4", 16 },      { "iPad4,3", 19 },    { "iPad4,4", 20 },
        { "iPad4,6", 20 },    { "iPad4,7", 23 },      { "iPad5,3", 24 },    { "iPad5,1", 10002 },
        { "x86_64", 0 },      { "", 0 },              { "iphone7,1", 0 },
        // The minor number is read as atoi reads it: leading blanks and a
        // sign are taken, reading stops at the first other character, no
        // digits is 0.
        { "iPad4, 7", 23 },   { "iPad4,+7", 23 },     { "iPad4,7abc", 23 }, { "iPad4,x", 19 },
        { "iPad4,", 19 },     { "iPad4,-9", 19 },     { "iPad2,05", 15 },   { "iPhone5,3,1", 17 },
        { "iPad5,3.5", 24 },  { "iPad5,x", 10002 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceGenerationForModel(c.model), c.generation) << c.model;
    // Null answers like a model of no known family.
    EXPECT_EQ(DeviceGenerationForModel(nullptr), 0);
}

TEST(DeviceModel, DensityByGeneration)
{
    struct Case { int generation; float dpi; };
    // The codes for unlisted models have a density as well: 326 for 10001 and 10003, 264 for
    // 10002. Code 0 and codes past either range, such as 25 and 10004, answer -1.
    const Case cases[] = {
        { 1, 163 },   { 6, 163 },     { 15, 163 },    { 7, 132 },     { 10, 132 },  { 8, 326 },
        { 23, 326 },  { 10001, 326 }, { 10003, 326 }, { 12, 264 },    { 24, 264 },  { 10002, 264 },
        { 22, 401 },  { 0, -1 },      { 25, -1 },     { 10004, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceDPIForGeneration(c.generation), c.dpi) << c.generation;
}

TEST(DeviceModel, TargetRenderResolutionByPlayerSetting)
{
    const int screen[2] = { 1536, 2048 };
    // Odd sizes leave fractions after scaling, which tells truncating from rounding.
    const int odd[2] = { 1001, 999 };
    struct Case { int target; int generation; const int* screen; int width; int height; };
    // Targets 3 and 4 scale the screen by a factor that depends on the generation. For generation
    // 8 target 4 uses 0.8: 1536 gives 1228.8 and 2048 gives 1638.4, cut to 1228 and 1638. Targets
    // 5 to 7 are fixed sizes, and 0 and 8 keep the screen's own size.
    const Case cases[] = {
        { 3, 7, screen, 768, 1024 },   // half on the first iPad
        { 3, 8, screen, 921, 1228 },   // 0.6 on the iPhone 4, truncated
        { 3, 22, screen, 1152, 1536 },
        { 3, 22, odd, 750, 749 },      // 750.75 and 749.25 truncate
        { 4, 7, screen, 1152, 1536 },
        { 4, 8, screen, 1228, 1638 },
        { 4, 22, screen, 1536, 2048 },
        { 5, 22, screen, 320, 480 },
        { 6, 7, screen, 640, 960 },
        { 6, 7, nullptr, 640, 960 },   // whatever the screen
        { 7, 0, screen, 768, 1024 },
        { 0, 7, screen, 1536, 2048 },
        { 8, 7, screen, 1536, 2048 },
        { 0, 7, nullptr, 0, 0 },       // no main display
        { 3, 7, nullptr, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "target " << c.target << ", generation " << c.generation
                                        << (c.screen == odd ? ", odd screen" : c.screen ? "" : ", no display"));
        // Neither -1 is an expected result, so the rows that expect 0 by 0 also prove that both
        // outputs are written.
        int width = -1, height = -1;
        TargetRenderResolutionFor(c.target, c.generation, c.screen, &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST(DeviceModel, GenerationAndDensityAreCachedOnceKnown)
{
    // The test needs the very first lookup of the process, which tests run earlier in this one may
    // already have used up.
    ChildTestResult child = RunTestInChildProcess("DeviceModelChild.DISABLED_GenerationAndDensityAreCachedOnceKnown", {});
    EXPECT_TRUE(child.Passed()) << child.output;
}

// A fresh process: nothing is cached yet.
TEST(DeviceModelChild, DISABLED_GenerationAndDensityAreCachedOnceKnown)
{
    // This model belongs to no known family, so the generation is 0 and the density -1.
    DeviceSystem::SetMachineModel("x86_64");
    EXPECT_STREQ(DeviceModel(), "x86_64");
    EXPECT_EQ(DeviceGeneration(), 0);
    EXPECT_EQ(DeviceDPI(), -1.0f);

    // The unknown model and density were not cached: they are looked up again.
    DeviceSystem::SetMachineModel("iPad1,1");
    EXPECT_STREQ(DeviceModel(), "iPad1,1");
    EXPECT_EQ(DeviceGeneration(), 7);
    EXPECT_EQ(DeviceDPI(), 132.0f);

    // Slots still empty: no target resolution setting and no main display.
    int width = -1, height = -1;
    TargetRenderResolution(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);

    // Static, so that the lambdas below can read them without a capture and see the values each
    // row sets.
    static int s_Target;
    static bool s_HasDisplay;
    Registered<PlayerSettingsSlots>().GetTargetResolution = [] { return s_Target; };
    // The size is written even when the answer is false. The row without a display therefore shows
    // that the answer decides, not the numbers.
    Registered<DisplayManagerSlots>().GetMainDisplayScreenSize = [](int* w, int* h) {
        *w = 1024;
        *h = 768;
        return s_HasDisplay;
    };
    struct Case { int target; bool hasDisplay; int width; int height; };
    // The generation is still 7 from the lookup above, so target 3 halves 1024 by 768 to 512 by
    // 384 and target 4 takes three quarters, 768 by 576.
    const Case cases[] = {
        { 3, true, 512, 384 }, { 4, true, 768, 576 }, { 6, true, 640, 960 }, { 0, true, 1024, 768 }, { 3, false, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "target " << c.target << (c.hasDisplay ? "" : ", no display"));
        s_Target = c.target;
        s_HasDisplay = c.hasDisplay;
        TargetRenderResolution(&width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    // Empties the slots again, so nothing later in the process calls the lambdas of this test.
    Registered<PlayerSettingsSlots>() = {};
    Registered<DisplayManagerSlots>() = {};

    // Known values stay for the run.
    DeviceSystem::SetMachineModel("iPhone7,1");
    EXPECT_EQ(DeviceGeneration(), 7);
    EXPECT_EQ(DeviceDPI(), 132.0f);
}
