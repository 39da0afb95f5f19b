// The shell's ad banner and interstitial: placement by layout and by script
// position, hiding, failures, the interstitial's presentation that pauses the
// game, its reloads and their back-off.
#include "Classes/AdViews.h"
#include "Classes/QortaViewControllers.h"
#include "Classes/SystemVersionFlags.h"
#include "Classes/tests/PauseStateFixture.h"
#include "platform/ios/DeviceRunLoop.h"
#include "platform/ios/DeviceScreen.h"
#include "platform/ios/DeviceSystem.h"
#include "runtime/ios/EngineEntryPoints.h"
#include "runtime/scripting/PendingScriptEvents.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Time for the run loop, moved by hand so that retry delays pass without waiting. It is not set
// back between tests, so they only add to it and rely on no absolute value.
double s_Now = 100.0;
double TestClock() { return s_Now; }

class AdViewsTest : public PauseStateTest
{
protected:
    void SetUp() override
    {
        PauseStateTest::SetUp();
        DeviceAdNetwork::Reset();
        // With automatic filling off, an ad loads or fails only when a test calls Deliver or Fail,
        // which makes the state before loading testable.
        DeviceAdNetwork::SetFillsAutomatically(false);
        DeviceRunLoop::Reset();
        DeviceRunLoop::SetClockForTests(TestClock);
        UseSystemVersion("8.1");
    }
    // The clock, ad network, interface and system version are shared by the process, so each
    // change is undone here. Events still pending are delivered now instead of waiting into the
    // next test, and the base fixture goes last, as it came first in SetUp.
    void TearDown() override
    {
        DeviceRunLoop::Reset();
        DeviceRunLoop::SetClockForTests(nullptr);
        DeviceAdNetwork::Reset();
        DeviceInterface::Reset();
        DeliverPendingScriptEvents();
        UseSystemVersion("");
        PauseStateTest::TearDown();
    }
    // Both calls are needed: the flags are set from the version, so changing the version alone
    // would leave them at the earlier one.
    static void UseSystemVersion(const char* version)
    {
        DeviceSystem::SetSystemVersion(version);
        SetSystemVersionFlags();
    }

    // The expected positions and fractions below all come from this 320 by 480 size.
    DeviceView m_Parent{0, 0, 320, 480};
};
} // namespace

TEST_F(AdViewsTest, BannersFollowTheirLayout)
{
    struct Case
    {
        const char* name;
        int type, layout;
        float centerX, centerY;
    };
    // A standard banner is 50 high, so its centre is 25 from the top edge or 480 - 25 = 455 at the
    // bottom. The medium rectangle is 300 by 250: at the bottom right its centre is 320 - 150 =
    // 170 and 480 - 125 = 355, at the top left 150 and 125.
    const Case cases[] = {
        {"standard, centre: top", 0, 2, 160, 25},
        {"standard, bottom right: bottom, across the middle", 0, 5, 160, 455},
        {"medium rectangle, centre", 1, 10, 160, 240},
        {"medium rectangle, bottom right", 1, 5, 170, 355},
        {"medium rectangle, top left", 1, 0, 150, 125},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The constructor takes the layout before the type, the reverse of the order in the table.
        QortaADBanner banner(m_Parent, c.layout, c.type);
        EXPECT_FALSE(banner.AdVisible());
        EXPECT_GT(banner.View().CenterY(), 480.0f) << "starts below the view";
        banner.ShowBanner(true);
        EXPECT_FLOAT_EQ(banner.View().CenterX(), c.centerX);
        EXPECT_FLOAT_EQ(banner.View().CenterY(), c.centerY);
    }
}

// The script functions speak in fractions of the parent, measured to the banner's top left corner,
// while the view reports its centre in points. A y of 0.5 puts the top at 240 and so the centre at
// 240 + 25 = 265.
TEST_F(AdViewsTest, HiddenAndMovedBannersReportTheirPlace)
{
    auto* banner = new QortaADBanner(m_Parent, 0, 0);
    float x = 0, y = 0;
    QortaAD_GetBannerPosition(banner, &x, &y);
    // A y of 1 is the parent's bottom edge, so anything greater is out of sight.
    EXPECT_GT(y, 1.0f) << "hidden: below its parent";

    QortaAD_ShowBanner(banner, true);
    EXPECT_TRUE(QortaAD_BannerAdVisible(banner));
    QortaAD_MoveBanner(banner, 0.9f, 0.5f);
    EXPECT_FLOAT_EQ(banner->View().CenterX(), 160.0f) << "x is not used";
    EXPECT_FLOAT_EQ(banner->View().CenterY(), 25.0f + 240.0f);
    QortaAD_GetBannerPosition(banner, &x, &y);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 0.5f);
    float width = 0, height = 0;
    QortaAD_GetBannerSize(banner, &width, &height);
    EXPECT_FLOAT_EQ(width, 1.0f);
    EXPECT_FLOAT_EQ(height, 50.0f / 480.0f);

    // A failed ad slides the banner away.
    banner->View().Fail(3, "No inventory");
    EXPECT_FALSE(QortaAD_BannerAdVisible(banner));
    QortaAD_GetBannerPosition(banner, &x, &y);
    EXPECT_GT(y, 1.0f);
    // Destroying frees the banner made with new above, so the pointer must not be used after this.
    QortaAD_DestroyBanner(banner);
    EXPECT_TRUE(DeviceAdBanner::Banners().empty());
}

TEST_F(AdViewsTest, BannerTypesFollowTheSystem)
{
    EXPECT_TRUE(QortaAD_BannerTypeAvailable(0));
    EXPECT_TRUE(QortaAD_BannerTypeAvailable(1));
    EXPECT_FALSE(QortaAD_BannerTypeAvailable(2));
    UseSystemVersion("5.1");
    EXPECT_TRUE(QortaAD_BannerTypeAvailable(0));
    EXPECT_FALSE(QortaAD_BannerTypeAvailable(1));
    // The constructor does not refuse a type the system lacks: asked for type 1 on 5.1, it makes
    // type 0.
    QortaADBanner banner(m_Parent, 10, 1);
    EXPECT_EQ(banner.View().AdType(), 0) << "older systems make standard banners only";
}

TEST_F(AdViewsTest, ABannerTapPausesUntilTheActionEnds)
{
    QortaADBanner banner(m_Parent, 0, 0);
    banner.View().Deliver();
    EXPECT_TRUE(GetPendingScriptEvents().bannerLoaded);
    // An assertion that ends the test, since neither the pause nor the finished action means
    // anything if the tap is refused.
    ASSERT_TRUE(banner.View().Tap(false));
    EXPECT_TRUE(EngineIsPaused());
    banner.View().FinishAction();
    EXPECT_FALSE(EngineIsPaused());
    EXPECT_TRUE(GetPendingScriptEvents().bannerClicked);
}

// Two conditions must hold together: the pad idiom and a recent enough system. The phone case also
// checks the printed line and the null result, and 4.2 shows that a pad alone is not enough.
TEST_F(AdViewsTest, InterstitialsExistOnlyOnPads)
{
    testing::internal::CaptureStdout();
    EXPECT_FALSE(QortaAD_InterstitialAvailable());
    EXPECT_EQ(QortaAD_CreateInterstitial(true), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ADInterstitialAd is not available.\n");
    DeviceInterface::SetInterfaceIdiom(true, kDeviceIdiomPad);
    EXPECT_TRUE(QortaAD_InterstitialAvailable());
    UseSystemVersion("4.2");
    EXPECT_FALSE(QortaAD_InterstitialAvailable());
    // Every entry point takes the null handle.
    QortaAD_ShowInterstitial(nullptr);
    QortaAD_ReloadInterstitial(nullptr);
    QortaAD_DestroyInterstitial(nullptr);
    EXPECT_FALSE(QortaAD_InterstitialAdLoaded(nullptr));
}

// Follows one ad without auto-reload through its life: showing it before it loads does nothing,
// showing it loaded moves the state from 0 to 2 and pauses, and closing it undoes both and drops
// the ad. A reload by script then makes a new one.
TEST_F(AdViewsTest, APresentedInterstitialPausesTheGameUntilItCloses)
{
    QortaDefaultViewController controller;
    auto ad = std::make_unique<QortaInterstitialAd>(&controller, false);
    ad->Show();
    EXPECT_EQ(InterstitialPresentationState(), 0) << "nothing loaded: nothing presented";

    ad->View()->Deliver();
    EXPECT_TRUE(GetPendingScriptEvents().interstitialLoaded);
    EXPECT_TRUE(QortaAD_InterstitialAdLoaded(ad.get()));
    ad->Show();
    EXPECT_EQ(InterstitialPresentationState(), 2);
    EXPECT_TRUE(EngineIsPaused());
    ad->View()->Close();
    EXPECT_EQ(InterstitialPresentationState(), 0);
    EXPECT_FALSE(EngineIsPaused());
    EXPECT_EQ(ad->View(), nullptr) << "without auto-reload no ad is left";
    EXPECT_FALSE(QortaAD_InterstitialAdLoaded(ad.get()));
    QortaAD_ReloadInterstitial(ad.get());
    EXPECT_NE(ad->View(), nullptr);
}

// The delay before a retry doubles with each failure, returns to 1 second after a load, and stops
// growing at 60.
TEST_F(AdViewsTest, FailedInterstitialsRetryLaterEachTime)
{
    QortaDefaultViewController controller;
    QortaInterstitialAd ad(&controller, true);
    testing::internal::CaptureStdout();
    for (double delay : {1.0, 2.0, 4.0})
    {
        SCOPED_TRACE(delay);
        const DeviceInterstitialAd* failed = ad.View();
        ad.View()->Fail(3, "No inventory");
        // Stops just short of the delay and then goes just past it: for 2 seconds, nothing may
        // happen at 1.98 and the retry must have run by 2.02. Until then View still returns the
        // failed ad.
        s_Now += delay * 0.99;
        DeviceRunLoop::RunOneTurn();
        EXPECT_EQ(ad.View(), failed) << "no reload before the delay";
        s_Now += delay * 0.02;
        DeviceRunLoop::RunOneTurn();
        EXPECT_NE(ad.View(), nullptr);
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ADInterstitialAd error: No inventory\n"), std::string::npos);
    ad.View()->Deliver();
    EXPECT_EQ(ad.RetryDelay(), 1.0) << "a load starts the back-off again";
    // Doubling from 1 would reach 64 at the sixth failure, so ten failures run well into the
    // limit. Each step of 100 seconds is longer than the longest delay, so the retry is always
    // due.
    for (int i = 0; i < 10; ++i)
    {
        testing::internal::CaptureStdout();
        ad.View()->Fail(3, "No inventory");
        s_Now += 100;
        DeviceRunLoop::RunOneTurn();
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(ad.RetryDelay(), 60.0) << "never longer than a minute";
}

TEST_F(AdViewsTest, AnInterstitialLeavingTheScreenEarlyResumesTheGame)
{
    // Showing again while on screen, reloading and destroying it by script:
    // none of these may leave the game paused after the ad is gone.
    struct Case
    {
        const char* name;
        // The pointer is passed by reference so that the destroying case can set it to null for
        // the loop.
        void (*act)(QortaInterstitialAd*& ad);
    };
    const Case cases[] = {
        {"shown twice, then closed", [](QortaInterstitialAd*& ad) {
             QortaAD_ShowInterstitial(ad);
             ad->View()->Close();
         }},
        {"reloaded while on screen", [](QortaInterstitialAd*& ad) { QortaAD_ReloadInterstitial(ad); }},
        {"destroyed while on screen", [](QortaInterstitialAd*& ad) {
             QortaAD_DestroyInterstitial(ad);
             ad = nullptr;
         }},
    };
    QortaDefaultViewController controller;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Allocated with new because QortaAD_DestroyInterstitial frees it, in the case itself or
        // at the end of the loop.
        auto* ad = new QortaInterstitialAd(&controller, true);
        ad->View()->Deliver();
        QortaAD_ShowInterstitial(ad);
        ASSERT_TRUE(EngineIsPaused());
        c.act(ad);
        EXPECT_EQ(InterstitialPresentationState(), 0);
        EXPECT_FALSE(EngineIsPaused());
        // After the destroying case the pointer is null, which this call accepts; in the other
        // cases it frees the ad.
        QortaAD_DestroyInterstitial(ad);
        // Clears the run loop so that nothing queued by this ad runs during the next case.
        DeviceRunLoop::Reset();
    }
}

// Both ads fail and so have a retry waiting, but each moves on before it is due: one holds a newer
// loaded ad, the other none at all. A late retry must change neither.
TEST_F(AdViewsTest, ARetryAfterAFailureLeavesANewerAdAlone)
{
    QortaDefaultViewController controller;
    QortaInterstitialAd reloading(&controller, true), closing(&controller, false);
    testing::internal::CaptureStdout();
    reloading.View()->Fail(3, "No inventory");
    closing.View()->Fail(3, "No inventory");
    testing::internal::GetCapturedStdout();

    // The script asks for a new ad before the retry is due, and it loads.
    QortaAD_ReloadInterstitial(&reloading);
    reloading.View()->Deliver();
    const DeviceInterstitialAd* loaded = reloading.View();
    // The other one is shown and closed meanwhile: without auto-reload it keeps no ad.
    QortaAD_ReloadInterstitial(&closing);
    closing.View()->Deliver();
    closing.Show();
    closing.View()->Close();
    ASSERT_EQ(closing.View(), nullptr);

    // Ten seconds is well past the first retry delay of 1 second, so both retries are due in this
    // turn.
    s_Now += 10;
    DeviceRunLoop::RunOneTurn();
    EXPECT_EQ(reloading.View(), loaded);
    EXPECT_TRUE(QortaAD_InterstitialAdLoaded(&reloading));
    EXPECT_EQ(closing.View(), nullptr) << "no ad comes back after the user closed it";
}
