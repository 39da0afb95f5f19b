// The shell side of the scripts' ad banner and interstitial: a banner placed
// inside the engine view by a layout value or a script-given centre, slid off
// screen while hidden and kept placed across rotations; an interstitial
// presented from the root view controller that may reload itself. Both pause
// the game while an ad covers it and report ad events through the deferred
// script events. Main thread only.
#pragma once

#include "Classes/QortaView.h"
#include "platform/ios/DeviceAdViews.h"

#include <memory>

class QortaADBanner : public DeviceAdBannerDelegate
{
public:
    QortaADBanner(DeviceView& parent, int layout, int type);
    ~QortaADBanner() override;

    DeviceAdBanner& View() const { return *m_View; }
    bool AdVisible() const { return m_ShowingBanner; }
    void LayoutBanner(int layout);
    void PositionForUserLayout(float x, float y);
    void ShowBanner(bool show);

    bool BannerActionShouldBegin(DeviceAdBanner& banner, bool willLeaveApplication) override;
    void BannerActionDidFinish(DeviceAdBanner& banner) override;
    void BannerDidLoadAd(DeviceAdBanner& banner) override;
    void BannerDidFailToReceiveAd(DeviceAdBanner& banner, DeviceError& error) override;

private:
    float LayoutX() const;
    float LayoutY() const;
    void LayoutBannerImpl();
    bool IsMediumRectangle() const;

    std::unique_ptr<DeviceAdBanner> m_View;
    DeviceView* m_Parent;
    float m_UserLayoutCenterX = 0, m_UserLayoutCenterY = 0;
    int m_BannerLayout;
    bool m_ShowingBanner = false;
    int m_WillRotateToken = 0, m_DidRotateToken = 0;
};

class QortaInterstitialAd : public DeviceInterstitialDelegate, public MainViewObserver
{
public:
    QortaInterstitialAd(DeviceViewController* controller, bool autoReload);
    ~QortaInterstitialAd() override;

    DeviceInterstitialAd* View() const { return m_View.get(); }
    void Show();
    void UnloadAD();
    void ReloadAD();

    bool InterstitialActionShouldBegin(DeviceInterstitialAd& ad, bool willLeaveApplication) override;
    void InterstitialDidFail(DeviceInterstitialAd& ad, DeviceError& error) override;
    void InterstitialDidUnload(DeviceInterstitialAd& ad) override;
    void InterstitialActionDidFinish(DeviceInterstitialAd& ad) override;
    void InterstitialDidLoad(DeviceInterstitialAd& ad) override;

    bool Answers(const std::string& selector) const override;
    void ViewDidDisappear(const void* controller) override;
    void ViewWillAppear(const void* controller) override;

    // Seconds before the next reload after a failure: 1, doubling up to 60,
    // back to 1 once an ad loads.
    double RetryDelay() const { return m_RetryDelay; }

private:
    void AfterAdFinished();

    std::unique_ptr<DeviceInterstitialAd> m_View;
    DeviceViewController* m_PresentController;
    bool m_AutoReload;
    double m_RetryDelay = 1.0;
    // Counts the ads this object let go, so that a queued retry knows its ad.
    unsigned m_AdGeneration = 0;
    // Reloads queued for later answer to this object only while it lives.
    std::shared_ptr<QortaInterstitialAd*> m_Self;
};

// 0 none, 1 presented, 2 presented and the game paused behind it.
int InterstitialPresentationState();

extern "C"
{
    bool QortaAD_BannerTypeAvailable(int type);
    void* QortaAD_CreateBanner(int type, int layout);
    void QortaAD_DestroyBanner(void* banner);
    void QortaAD_ShowBanner(void* banner, bool show);
    void QortaAD_MoveBanner(void* banner, float x, float y);
    void QortaAD_GetBannerPosition(void* banner, float* x, float* y);
    void QortaAD_GetBannerSize(void* banner, float* width, float* height);
    void QortaAD_LayoutBanner(void* banner, int layout);
    bool QortaAD_BannerAdLoaded(void* banner);
    bool QortaAD_BannerAdVisible(void* banner);
    bool QortaAD_InterstitialAvailable();
    void* QortaAD_CreateInterstitial(bool autoReload);
    void QortaAD_DestroyInterstitial(void* interstitial);
    void QortaAD_ShowInterstitial(void* interstitial);
    void QortaAD_ReloadInterstitial(void* interstitial);
    bool QortaAD_InterstitialAdLoaded(void* interstitial);
}

// Fills the engine's ad slots with the entry points above.
void RegisterAdViews();
