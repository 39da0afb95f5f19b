// The settings entry points over player and quality settings, and the
// notification, ad, identity and activity-indicator entries over their slots.
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/ios/EngineSettingsEntries.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/scripting/PendingScriptEvents.h"
#include "runtime/serialize/tests/SettingsTestSupport.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Creates both settings objects but leaves them out of the global manager slots; a test publishes
// the one it needs, and so can first check what the entries answer while no settings exist.
class EngineSettingsEntriesTest : public testing::Test, protected SettingsRegistryTest
{
protected:
    void SetUp() override
    {
        // Creation by class ID needs the classes registered, so the registry comes first here and
        // goes last in TearDown.
        SetUpRegistry({PlayerSettings::RegisterClass, QualitySettings::RegisterClass});
        m_Player = static_cast<PlayerSettings*>(
            Object::CreateByClassID(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault));
        m_Quality = static_cast<QualitySettings*>(
            Object::CreateByClassID(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
        m_Quality->ResetToDefaults();
    }
    void TearDown() override
    {
        // Unpublished before they are destroyed, so that the slots do not point at dead objects.
        SetGlobalManagerSlot(kPlayerSettingsSlot, nullptr);
        SetGlobalManagerSlot(kQualitySettingsSlot, nullptr);
        DestroyObjectNoChecks(m_Player);
        DestroyObjectNoChecks(m_Quality);
        TearDownRegistry();
        // Held outside the settings objects, so it needs its own reset; the frame rate test
        // expects to start with no target.
        SetTargetFrameRate(-1);
    }

    PlayerSettings* m_Player = nullptr;
    QualitySettings* m_Quality = nullptr;
};

TEST_F(EngineSettingsEntriesTest, RenderingApiIsAllowedUpToTheTargetGraphics)
{
    struct Case { int target; int api; bool allowed; };
    // A target is the highest API allowed: 3 admits 2 and 3 but not 4. The -1 rows show that it
    // means no limit, since a plain comparison would refuse 4 there.
    const Case cases[] = {
        {3, 4, false}, {-1, 4, true}, {4, 4, true}, {3, 3, true}, {3, 2, true}, {2, 3, false}, {-1, 2, true},
    };
    EXPECT_TRUE(EngineAllowsRenderingApi(4)) << "before the player settings exist";
    SetGlobalManagerSlot(kPlayerSettingsSlot, m_Player);
    for (const Case& c : cases)
    {
        m_Player->m_TargetIOSGraphics = c.target;
        EXPECT_EQ(EngineAllowsRenderingApi(c.api), c.allowed) << "target " << c.target << ", api " << c.api;
    }
}

TEST_F(EngineSettingsEntriesTest, PlayerSettingsFieldsReachTheShell)
{
    EXPECT_FALSE(GetUse32BitDisplayBuffer());
    EXPECT_FALSE(GetUse24BitDepthBuffer());
    EXPECT_FALSE(GetUseOSAutorotation());
    EXPECT_EQ(GetTargetResolution(), 0);
    EXPECT_EQ(GetAccelerometerFrequency(), 0);
    EXPECT_EQ(GetActivityIndicatorStyle(), 0);

    SetGlobalManagerSlot(kPlayerSettingsSlot, m_Player);
    // The depth flag is set opposite to the other two and all three are flipped below, so an entry
    // that mixed it up with either, or answered a constant, would fail. The numbers differ from
    // each other for the same reason.
    m_Player->m_Use32BitDisplayBuffer = true;
    m_Player->m_Use24BitDepthBuffer = false;
    m_Player->m_UseOSAutorotation = true;
    m_Player->m_TargetResolution = 6;
    m_Player->m_AccelerometerFrequency = 100;
    m_Player->m_IOSShowActivityIndicatorOnLoading = 2;
    EXPECT_TRUE(GetUse32BitDisplayBuffer());
    EXPECT_FALSE(GetUse24BitDepthBuffer());
    EXPECT_TRUE(GetUseOSAutorotation());
    EXPECT_EQ(GetTargetResolution(), 6);
    EXPECT_EQ(GetAccelerometerFrequency(), 100);
    EXPECT_EQ(GetActivityIndicatorStyle(), 2);

    m_Player->m_Use32BitDisplayBuffer = false;
    m_Player->m_Use24BitDepthBuffer = true;
    m_Player->m_UseOSAutorotation = false;
    EXPECT_FALSE(GetUse32BitDisplayBuffer());
    EXPECT_TRUE(GetUse24BitDepthBuffer());
    EXPECT_FALSE(GetUseOSAutorotation());
}

TEST_F(EngineSettingsEntriesTest, AntiAliasingSamplesAreClampedToFour)
{
    struct Case { bool hasQuality; int stored; int defaultSamples; int samples; };
    // With quality settings the stored level wins over the default: 2 against 4 gives 2. Without
    // them the default is used. Either value is then held between 0 and 4, so 8 gives 4, and -2 or
    // -1 gives 0.
    const Case cases[] = {
        {true, 8, 0, 4},  {true, 2, 4, 2},  {true, 0, 4, 0},  {true, 4, 0, 4}, {true, -2, 4, 0},
        {false, 0, 8, 4}, {false, 0, 2, 2}, {false, 4, -1, 0}, {false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SetGlobalManagerSlot(kQualitySettingsSlot, c.hasQuality ? m_Quality : nullptr);
        // Written even when the object is not published: in the row storing 4 with default -1, an
        // entry still reading the object would answer 4 instead of 0.
        m_Quality->m_QualitySettings[(size_t)m_Quality->GetCurrentIndex()].antiAliasing = c.stored;
        EXPECT_EQ(GetAntiAliasingSamples(c.defaultSamples), c.samples)
            << (c.hasQuality ? "level " : "no quality settings, stored ") << c.stored << ", default " << c.defaultSamples;
    }
}

TEST_F(EngineSettingsEntriesTest, DisplayLinkRunsTheTargetFrameRateBetween30And60)
{
    struct Case { int target; int rate; };
    // 30 stands in for a target of zero or below and is not a lower bound, as 1 stays 1; at the
    // top the rate stops at 60, so 61 gives 60.
    const Case cases[] = {{-1, 30}, {0, 30}, {-100, 30}, {1, 1}, {45, 45}, {60, 60}, {61, 60}, {120, 60}};
    EXPECT_EQ(GetDisplayLinkFrameRate(), 30) << "no target set";
    for (const Case& c : cases)
    {
        SetTargetFrameRate(c.target);
        EXPECT_EQ(GetDisplayLinkFrameRate(), c.rate) << "target " << c.target;
    }
}
} // namespace

// The slots of services that join later: an empty one answers no or nothing,
// a filled one gets the call with its argument.
TEST(EngineEntrySlots, EntriesForwardToTheirOwnersSlots)
{
    // Static, so that the lambdas below can use it without a capture; cleared because it keeps its
    // contents if the test runs again in the same process.
    static std::vector<std::string> s_Calls;
    s_Calls.clear();
    static const int kHandle = 7;
    const void* handle = &kHandle;

    EXPECT_FALSE(HasGLExtension("GL_OES_depth24"));
    EXPECT_EQ(GetSelectedRenderingApi(), 0);
    NotifyLocalNotificationReceived(handle);
    NotifyRemoteNotificationReceived(handle);
    NotifyRemoteNotificationsRegistered(handle);
    NotifyRemoteNotificationsFailed(handle);
    StartActivityIndicatorEntry();
    StopActivityIndicatorEntry();

    // Building a std::string from null is undefined, so the null query below passes only if the
    // entry answers it before reaching this slot.
    Registered<GLExtensionSlots>().HasGLExtensionString = [](const char* name) { return std::string(name) == "GL_OES_depth24"; };
    Registered<ShellInterfaceSlots>() = {[] { return 4; }, [] { s_Calls.push_back("start indicator"); },
                                [] { s_Calls.push_back("stop indicator"); }};
    // Filled by position: the four share one signature, so a swapped pair would still compile, and
    // the distinct texts are what reveals it. Comparing the address shows that the handle came
    // through unchanged.
    Registered<NotificationServicesSlots>() = {
        [](const void* h) { s_Calls.push_back(h == &kHandle ? "local handle" : "local other"); },
        [](const void* h) { s_Calls.push_back(h == &kHandle ? "remote handle" : "remote other"); },
        [](const void* h) { s_Calls.push_back(h == &kHandle ? "registered handle" : "registered other"); },
        [](const void* h) { s_Calls.push_back(h == &kHandle ? "failed handle" : "failed other"); }};

    EXPECT_TRUE(HasGLExtension("GL_OES_depth24"));
    EXPECT_FALSE(HasGLExtension("GL_EXT_sRGB"));
    EXPECT_FALSE(HasGLExtension(nullptr));
    EXPECT_EQ(GetSelectedRenderingApi(), 4);
    NotifyLocalNotificationReceived(handle);
    NotifyRemoteNotificationReceived(handle);
    NotifyRemoteNotificationsRegistered(handle);
    NotifyRemoteNotificationsFailed(handle);
    StartActivityIndicatorEntry();
    StopActivityIndicatorEntry();
    const std::vector<std::string> expected = {"local handle",      "remote handle",   "registered handle",
                                               "failed handle",     "start indicator", "stop indicator"};
    EXPECT_EQ(s_Calls, expected);

    Registered<GLExtensionSlots>() = {};
    Registered<ShellInterfaceSlots>() = {};
    Registered<NotificationServicesSlots>() = {};
}

TEST(EngineEntrySlots, IdentityEntriesAnswerTheShells)
{
    // Without an identity provider the strings are null rather than empty, so a caller has to
    // check before using them.
    EXPECT_EQ(GetVendorIdentifierEntry(), nullptr);
    EXPECT_EQ(GetAdvertisingIdentifierEntry(), nullptr);
    EXPECT_FALSE(GetAdvertisingTrackingEnabledEntry());

    ShellDeviceIdentitySlots identity{};
    identity.VendorIdentifier = [] { return "VENDOR"; };
    identity.AdvertisingIdentifier = [] { return "ADVERTISING"; };
    identity.AdvertisingTrackingEnabled = [] { return true; };
    Registered<ShellDeviceIdentitySlots>() = identity;
    EXPECT_STREQ(GetVendorIdentifierEntry(), "VENDOR");
    EXPECT_STREQ(GetAdvertisingIdentifierEntry(), "ADVERTISING");
    EXPECT_TRUE(GetAdvertisingTrackingEnabledEntry());
    Registered<ShellDeviceIdentitySlots>() = {};
}

TEST(EngineEntrySlots, AdEventsWaitForTheNextFrame)
{
    DeliverPendingScriptEvents(); // nothing left raised by earlier tests
    struct Case { const char* what; void (*notify)(); uint8_t PendingScriptEvents::*flag; };
    const Case cases[] = {
        {"banner clicked", NotifyBannerClicked, &PendingScriptEvents::bannerClicked},
        {"banner loaded", NotifyBannerLoaded, &PendingScriptEvents::bannerLoaded},
        {"interstitial loaded", NotifyInterstitialLoaded, &PendingScriptEvents::interstitialLoaded},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Raised twice before a delivery, it still reads 1: the event is a flag, not a count, so
        // repeats merge into one.
        c.notify();
        c.notify();
        const PendingScriptEvents& events = GetPendingScriptEvents();
        EXPECT_EQ(events.*c.flag, 1);
        // The three ad flags and two others are added up: a sum of 1 with the row's own flag at 1
        // leaves the rest at 0.
        EXPECT_EQ(events.bannerClicked + events.bannerLoaded + events.interstitialLoaded + events.displaysUpdated +
                      events.authorizationFinished,
                  1)
            << "only its own flag";
        // Without this the flag would stay up and the second row's sum would be 2.
        DeliverPendingScriptEvents(); // no scripting here: dropped and cleared
    }
}
