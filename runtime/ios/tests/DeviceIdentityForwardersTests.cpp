// The engine's forwarders to the shell's identity answers, and what the
// engine derives from them.
#include "runtime/device/DeviceIdentityForwarders.h"
#include "runtime/device/DeviceRegistrations.h"
#include "testing/ChildTestProcess.h"

#include <gtest/gtest.h>

namespace
{
// Fills the shell's identity slots with lambdas and checks what the engine returns from them, from
// the plain strings to the joined system string, the version range and the iPhone decision. The
// lambdas read these variables when called, so a test can change the device between two queries
// without registering again. Slots and variables are shared by the whole process; the tests of an
// ordinary run leave the slots empty and the variables at their starting values.
const char* s_Model = "iPhone7,2";
const char* s_SystemName = "iPhone OS";
const char* s_SystemVersion = "7.1.2";
int s_Generation = 21;

ShellDeviceIdentitySlots RecordingIdentity()
{
    ShellDeviceIdentitySlots identity{};
    identity.DeviceIdentifier = [] { return "DEVICE-ID"; };
    identity.DeviceName = [] { return "Kim's phone"; };
    identity.SystemName = [] { return s_SystemName; };
    identity.SystemVersion = [] { return s_SystemVersion; };
    identity.DeviceModel = [] { return s_Model; };
    identity.DeviceGeneration = [] { return s_Generation; };
    return identity;
}
} // namespace

TEST(DeviceIdentityForwarders, EmptySlotsAnswerNothing)
{
    Registered<ShellDeviceIdentitySlots>() = {};
    EXPECT_EQ(DeviceIdentifierEntry(), nullptr);
    EXPECT_EQ(DeviceNameEntry(), nullptr);
    EXPECT_EQ(SystemNameEntry(), nullptr);
    EXPECT_EQ(SystemVersionEntry(), nullptr);
    EXPECT_EQ(DeviceModelString(), nullptr);
    EXPECT_EQ(DeviceGenerationQuery(), 0) << "the loading thread sees an unknown device";
    // The system string is joined even when both parts are missing, which leaves just the space
    // between them.
    EXPECT_STREQ(OperatingSystemString(), " ");
}

TEST(DeviceIdentityForwarders, RegisteredAnswersReachTheEngineAndTheLoadingThread)
{
    Registered<ShellDeviceIdentitySlots>() = RecordingIdentity();
    EXPECT_STREQ(DeviceIdentifierEntry(), "DEVICE-ID");
    EXPECT_STREQ(DeviceNameEntry(), "Kim's phone");
    EXPECT_STREQ(SystemNameEntry(), "iPhone OS");
    EXPECT_STREQ(SystemVersionEntry(), "7.1.2");
    EXPECT_STREQ(DeviceModelString(), "iPhone7,2");
    EXPECT_STREQ(OperatingSystemString(), "iPhone OS 7.1.2");

    // The value changes with no new registration, so the query has to ask the slot each time and
    // may not keep an earlier answer.
    for (int generation : {21, 8, 0})
    {
        s_Generation = generation;
        EXPECT_EQ(DeviceGenerationQuery(), generation);
    }
    // Set back before the slots are emptied: a query that still reached the old lambda would then
    // answer 21 and fail the check for 0.
    s_Generation = 21;

    Registered<ShellDeviceIdentitySlots>() = {};
    EXPECT_EQ(DeviceGenerationQuery(), 0);
}

TEST(DeviceIdentityForwarders, VersionsCompareNumberByNumber)
{
    struct Case { const char* a; const char* b; int order; };
    // Parts compare as numbers: "7.10" is above "7.9" because 10 > 9, though as text it would sort
    // below. Missing parts count as 0, so "8" equals "8.0.0" while "7.0" is below "7.0.1".
    const Case cases[] = {
        {"7.1.2", "7.0", 1}, {"8.0", "8.0", 0}, {"8", "8.0.0", 0}, {"10.0", "9.3", 1}, {"7.0", "7.0.1", -1},
        {"6.1.6", "7.0", -1}, {"", "0", 0}, {nullptr, "1", -1}, {"7.10", "7.9", 1},
        // odd text: what is not a number counts 0, and the comparison always ends
        {"7.1beta", "7.1", 0}, {"abc", "0", 0}, {"7..1", "7.0.1", 0}, {"8.0 (12A365)", "8", 0},
        {"99999999999999999999", "1", 1}, {".", "", 0},
    };
    for (const Case& c : cases)
    {
        const int order = CompareVersionNumbers(c.a, c.b);
        // Reduces the result to its sign, so the comparison may return any positive or negative
        // number.
        EXPECT_EQ((order > 0) - (order < 0), c.order) << (c.a ? c.a : "null") << " vs " << c.b;
    }
}

TEST(DeviceIdentityForwarders, SystemVersionRangeIncludesLowAndExcludesHigh)
{
    struct Case { const char* version; const char* low; const char* high; bool inRange; };
    // The last row needs the numeric comparison: as text, "10.2" would sort below "9.0" and fall
    // out of the range.
    const Case cases[] = {
        {"7.1.2", "7.0", "8.0", true}, {"8.0", "7.0", "8.0", false}, {"7.0", "7.0", "8.0", true},
        {"6.1.6", "7.0", "8.0", false}, {"8.1", "7.0", "8.0", false}, {"10.2", "9.0", "11.0", true},
    };
    Registered<ShellDeviceIdentitySlots>() = RecordingIdentity();
    for (const Case& c : cases)
    {
        s_SystemVersion = c.version;
        EXPECT_EQ(IsSystemVersionInRange(c.low, c.high), c.inRange) << c.version << " in [" << c.low << ", " << c.high << ")";
    }
    s_SystemVersion = "7.1.2";
    Registered<ShellDeviceIdentitySlots>() = {};
}

TEST(DeviceIdentityForwarders, IsIPhoneIsDecidedOnce)
{
    // The decision is kept for the life of the process, so the child makes sure that its own query
    // is the first.
    ChildTestResult child = RunTestInChildProcess("DeviceIdentityForwardersChild.DISABLED_IsIPhoneIsDecidedOnce", {});
    EXPECT_TRUE(child.Passed()) << child.output;
}

TEST(DeviceIdentityForwardersChild, DISABLED_IsIPhoneIsDecidedOnce)
{
    Registered<ShellDeviceIdentitySlots>() = RecordingIdentity();
    s_Model = "iPhone5,3";
    EXPECT_TRUE(IsIPhone());
    s_Model = "iPad4,7";
    EXPECT_TRUE(IsIPhone()) << "kept for the run";
}
