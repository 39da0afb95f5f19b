/*
 * Checks the device identity functions against a device whose name, system version, bundle values
 * and advertising framework the tests set themselves. The answers are process-wide and some are
 * held once read, so the tests that depend on a first read are marked DISABLED_ and run by a
 * parent test in a child process of their own. The vendor identifier comes back from such a child
 * as a marked line of its output. The other tests share one process and put the URL and bundle
 * settings they change back afterwards.
 */
#include "Classes/DeviceIdentity.h"
#include "platform/ios/DeviceAdSupport.h"
#include "platform/ios/DeviceApplication.h"
#include "platform/ios/DeviceBundle.h"
#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceSystem.h"
#include "testing/ChildTestProcess.h"
#include "testing/FileTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
    // Marks the identifier in the child's output. The child prints it and the parent searches for
    // it, so both must use this one constant.
    const char kVendorLine[] = "vendor identifier: ";

    // Cuts out the text between the marker and the end of its line. A missing marker gives an
    // empty string, which the parent's length check then reports.
    std::string VendorIdentifierPrintedBy(const ChildTestResult& child)
    {
        size_t start = child.output.find(kVendorLine);
        if (start == std::string::npos)
            return std::string();
        start += strlen(kVendorLine);
        return child.output.substr(start, child.output.find('\n', start) - start);
    }
}

// Two runs of one install see one vendor identifier; within a run the
// device identifier does not follow a vendor identifier that changes.
TEST(DeviceIdentity, IdentifiersAreFixedForTheRunAndTheVendorIdentifierAcrossRuns)
{
    // Both children get this folder as their device root, which makes them two runs of one
    // install. With a folder each, the two identifiers would have no reason to match.
    TemporaryFolder install;
    std::string printed[2];
    for (std::string& identifier : printed)
    {
        ChildTestResult child = RunTestInChildProcess("DeviceIdentityChild.DISABLED_IdentifiersAndNamesAreHeldForTheRun",
                                                      { { DeviceContainer::kRootEnvironmentVariable, install.Path() } });
        EXPECT_TRUE(child.Passed()) << child.output;
        identifier = VendorIdentifierPrintedBy(child);
    }
    // A UUID in text form has 36 characters, 32 hex digits and four hyphens. Without this check
    // two empty strings, from children that printed nothing, would pass the comparison below.
    EXPECT_EQ(printed[0].size(), 36u) << printed[0];
    EXPECT_EQ(printed[0], printed[1]);
}

TEST(DeviceIdentityChild, DISABLED_IdentifiersAndNamesAreHeldForTheRun)
{
    // These values must be in place before the first read, because the end of the test expects the
    // first name read to stay.
    DeviceSystem::SetName("Ada's phone");
    DeviceSystem::SetSystemName("iOS");
    DeviceSystem::SetSystemVersion("8.1");

    std::string device = DeviceIdentifier();
    ASSERT_NE(VendorIdentifier(), nullptr);
    // Copied into a string, so the later comparisons do not depend on what the returned pointer
    // refers to by then.
    std::string vendor = VendorIdentifier();
    EXPECT_EQ(device, vendor) << "the vendor identifier on every system version";
    // The parent reads this line, and the newline marks where the identifier ends.
    printf("%s%s\n", kVendorLine, vendor.c_str());

    // Another install's identifier appears on the device; this run keeps its own.
    TemporaryFolder other;
    DeviceContainer::SetRoot(other.Path());
    // Shows that the device really answers something else now. Otherwise the two checks below
    // would pass without proving that the run holds its own values.
    EXPECT_NE(DeviceSystem::IdentifierForVendor(), vendor);
    EXPECT_EQ(DeviceIdentifier(), device);
    EXPECT_EQ(VendorIdentifier(), vendor);

    EXPECT_STREQ(DeviceName(), "Ada's phone");
    EXPECT_STREQ(SystemName(), "iOS");
    EXPECT_STREQ(SystemVersion(), "8.1");
    DeviceSystem::SetName("Other");
    EXPECT_STREQ(DeviceName(), "Ada's phone");
}

TEST(DeviceIdentity, OnlyWebAndStoreURLsOpen)
{
    // The field logged is the reason expected after "Open URL refused: ". Null means that only the
    // "Open URL---" line is printed, which covers opened URLs and also allowed schemes whose text
    // is malformed.
    struct Case { const char* url; bool opened; const char* logged; };
    const Case cases[] = {
        { "http://example.com/", true, nullptr },
        { "https://example.com/a%20b?q=1#top", true, nullptr },
        { "HTTPS://EXAMPLE.COM", true, nullptr },
        { "itms-apps://itunes.apple.com/app/id123", true, nullptr },
        { "file:///etc/passwd", false, "the scheme \"file\"" },
        { "tel:5551234", false, "the scheme \"tel\"" },
        { "javascript:alert(1)", false, "the scheme \"javascript\"" },
        { "itms-services://?action=download-manifest", false, "the scheme \"itms-services\"" },
        { "mygame://level/2", false, "the scheme \"mygame\"" },
        { "example.com", false, "the text has no URL scheme" },
        { "", false, "the text has no URL scheme" },
        { nullptr, false, "the text has no URL scheme" },
        { "secret token: http://x", false, "the text has no URL scheme" }, // nothing of the text is logged
        { " http://example.com/", false, "the text has no URL scheme" },  // no trimming before the check
        { "\thttps://example.com/", false, "the text has no URL scheme" },
        { "JavaScript:alert(1)", false, "the scheme \"javascript\"" },
        { "javascript:alert(1)\0http://example.com/", false, "the scheme \"javascript\"" }, // the text ends at the NUL
        { "javascript://example.com/%0Aalert(1)", false, "the scheme \"javascript\"" },
        { "http:example.com", true, nullptr }, // a web URL without slashes is still a web URL
        // Allowed schemes whose text is no URL: the device opens nothing.
        { "http://exa mple.com", false, nullptr },
        { "https://example.com/%zz", false, nullptr },
        { "https://example.com/%2", false, nullptr },
        { "https://example.com/caf\xc3\xa9", false, nullptr },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url ? c.url : "(null)");
        // The list of opened URLs outlives a row, so it is emptied first and the check at the end
        // sees this row's URL alone.
        DeviceApplication::ClearOpenedURLs();
        ConsoleCapture console;
        bool opened = OpenURL(c.url);
        std::string output = console.Finish();
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(output.find("Open URL---\n"), 0u) << output;
        if (c.logged)
        {
            EXPECT_NE(output.find(std::string("Open URL refused: ") + c.logged), std::string::npos) << output;
            // An empty text is found at position 0 of whatever was printed, so the check below
            // would fail for it, and a null text cannot be searched for.
            if (c.url && *c.url)
            {
                EXPECT_EQ(output.find(c.url), std::string::npos) << "the URL itself is not logged";
            }
        }
        else
            EXPECT_EQ(output, "Open URL---\n");
        // The string is built from the URL only in rows that open, and the null row is not one of
        // them.
        EXPECT_EQ(DeviceApplication::OpenedURLs(),
                  c.opened ? std::vector<std::string>{ c.url } : std::vector<std::string>{});
    }

    // A URL no application handles answers false.
    DeviceApplication::SetOpensURLs(false);
    // Keeps the printed lines out of the test's own output; the captured text is dropped.
    ConsoleCapture console;
    EXPECT_FALSE(OpenURL("https://example.com/"));
    console.Finish();
    // The setting belongs to the process, so it is put back for the tests that follow.
    DeviceApplication::SetOpensURLs(true);
    DeviceApplication::ClearOpenedURLs();
}

TEST(DeviceIdentity, BundleIdentifierIsACopyForTheCaller)
{
    DeviceBundle::SetInfoValue("CFBundleIdentifier", "com.example.game");
    // Both copies are alive when their addresses are compared. If the first were freed before the
    // second call, the allocator could hand out the same address again.
    char* first = _GetCFBundleID();
    char* second = _GetCFBundleID();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "com.example.game");
    EXPECT_NE(first, second);
    free(first);
    free(second);

    DeviceBundle::RemoveInfoValue("CFBundleIdentifier");
    EXPECT_EQ(_GetCFBundleID(), nullptr);
}

TEST(DeviceIdentity, AdvertisingAnswersFollowTheFramework)
{
    // The last advertising answers outlive the framework, so the test needs a process in which
    // nothing has been asked yet.
    ChildTestResult child = RunTestInChildProcess("DeviceIdentityChild.DISABLED_AdvertisingAnswersFollowTheFramework", {});
    EXPECT_TRUE(child.Passed()) << child.output;
}

TEST(DeviceIdentityChild, DISABLED_AdvertisingAnswersFollowTheFramework)
{
    const char kIdentifier[] = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
    // Without the framework (the default): no identifier, no tracking.
    EXPECT_EQ(AdvertisingIdentifier(), nullptr);
    EXPECT_FALSE(AdvertisingTrackingEnabled());
    EXPECT_TRUE(_GetNoTrackFlag());

    // With the framework present but no advertising values set, an identifier is answered instead
    // of null, while the flag still says no tracking.
    DeviceAdSupport::SetPresent(true);
    EXPECT_STREQ(AdvertisingIdentifier(), "00000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(_GetNoTrackFlag());
    DeviceAdSupport::SetAdvertising(kIdentifier, true);
    EXPECT_STREQ(AdvertisingIdentifier(), kIdentifier);
    EXPECT_TRUE(AdvertisingTrackingEnabled());
    EXPECT_FALSE(_GetNoTrackFlag());
    DeviceAdSupport::SetAdvertising(kIdentifier, false);
    EXPECT_TRUE(_GetNoTrackFlag());
    EXPECT_FALSE(AdvertisingTrackingEnabled());

    // Once the framework is gone the last answers stay; the flag says no tracking.
    DeviceAdSupport::SetAdvertising(kIdentifier, true);
    // This read makes true the last answer given. The one before it was false, so the check after
    // the framework goes would have nothing to hold on to.
    EXPECT_TRUE(AdvertisingTrackingEnabled());
    DeviceAdSupport::SetPresent(false);
    EXPECT_STREQ(AdvertisingIdentifier(), kIdentifier);
    EXPECT_TRUE(AdvertisingTrackingEnabled());
    // Here the two answers differ: the held one still says tracking is enabled, while the flag
    // follows the absent framework.
    EXPECT_TRUE(_GetNoTrackFlag());
}
