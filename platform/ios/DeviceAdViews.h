// The advertising views of the headless device: a banner view inside the
// application's views and a full-screen interstitial presented from a view
// controller, with their delegates. The device's ad network fills every new
// banner and interstitial on the run loop's next turn while it is online, and
// refuses with an error while offline; the simulated user closes a presented
// interstitial on the turn after it appears. Tests drive both by hand.
// Main thread only.
#pragma once

#include "platform/ios/DeviceTouch.h"

#include <string>
#include <vector>

class DeviceAdBanner;
class DeviceError;
class DeviceInterstitialAd;
class DeviceViewController;

class DeviceAdNetwork
{
public:
    // Online and filling by itself by default.
    static bool IsOnline();
    static void SetOnline(bool online);
    // While off, ads arrive only by Deliver / Fail.
    static bool FillsAutomatically();
    static void SetFillsAutomatically(bool fills);
    static void Reset();
};

struct DeviceAdBannerDelegate
{
    virtual ~DeviceAdBannerDelegate() = default;
    virtual bool BannerActionShouldBegin(DeviceAdBanner& banner, bool willLeaveApplication) = 0;
    virtual void BannerActionDidFinish(DeviceAdBanner& banner) = 0;
    virtual void BannerDidLoadAd(DeviceAdBanner& banner) = 0;
    virtual void BannerDidFailToReceiveAd(DeviceAdBanner& banner, DeviceError& error) = 0;
};

class DeviceAdBanner : public DeviceView
{
public:
    // 0 standard banner, 1 medium rectangle.
    explicit DeviceAdBanner(int adType = 0);
    ~DeviceAdBanner() override;
    static const std::vector<DeviceAdBanner*>& Banners();

    int AdType() const { return m_AdType; }
    // A standard banner spans the width, 50 points high in portrait and 32
    // in landscape; a medium rectangle is 300 x 250.
    void SizeThatFits(float width, float height, float& fitWidth, float& fitHeight) const;
    float CenterX() const { return OriginX() + BoundsWidth() / 2; }
    float CenterY() const { return OriginY() + BoundsHeight() / 2; }
    void SetCenter(float x, float y);
    void SetBoundsSize(float width, float height);
    bool IsHidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    bool IsBannerLoaded() const { return m_Loaded; }
    void SetDelegate(DeviceAdBannerDelegate* delegate) { m_Delegate = delegate; }
    DeviceAdBannerDelegate* Delegate() const { return m_Delegate; }

    // The network and the user.
    void Deliver();
    void Fail(int code, const std::string& description);
    // The user taps the ad; false when the delegate refuses the action.
    bool Tap(bool leavesApplication);
    void FinishAction();

private:
    int m_AdType;
    bool m_Hidden = false;
    bool m_Loaded = false;
    DeviceAdBannerDelegate* m_Delegate = nullptr;
};

struct DeviceInterstitialDelegate
{
    virtual ~DeviceInterstitialDelegate() = default;
    virtual bool InterstitialActionShouldBegin(DeviceInterstitialAd& ad, bool willLeaveApplication) = 0;
    virtual void InterstitialDidFail(DeviceInterstitialAd& ad, DeviceError& error) = 0;
    virtual void InterstitialDidUnload(DeviceInterstitialAd& ad) = 0;
    virtual void InterstitialActionDidFinish(DeviceInterstitialAd& ad) = 0;
    virtual void InterstitialDidLoad(DeviceInterstitialAd& ad) = 0;
};

class DeviceInterstitialAd
{
public:
    DeviceInterstitialAd();
    ~DeviceInterstitialAd();
    DeviceInterstitialAd(const DeviceInterstitialAd&) = delete;
    DeviceInterstitialAd& operator=(const DeviceInterstitialAd&) = delete;
    static const std::vector<DeviceInterstitialAd*>& Ads();

    bool IsLoaded() const { return m_Loaded; }
    bool IsPresented() const { return m_Presenter != nullptr; }
    void SetDelegate(DeviceInterstitialDelegate* delegate) { m_Delegate = delegate; }
    // Covers the controller's view: it disappears until the ad closes. False
    // when no ad is loaded or one is on screen.
    bool PresentFromViewController(DeviceViewController& controller);

    // The network and the user.
    void Deliver();
    void Fail(int code, const std::string& description);
    // The user closes the ad: the controller's view appears again.
    void Close();
    // The ad expires.
    void Unload();

private:
    bool m_Loaded = false;
    DeviceViewController* m_Presenter = nullptr;
    DeviceInterstitialDelegate* m_Delegate = nullptr;
};
