/*
 * Keeps the live banners and interstitials in two lists and plays both the ad network and the user
 * for them. Each constructor adds its object to a list and queues a fill; on the next run-loop
 * turn the fill looks the object up again and calls Deliver or Fail, which update it and tell its
 * delegate. Each destructor takes the object off its list, and that is what turns work still
 * queued for it into nothing. The lists and the two network switches are shared without a lock, so
 * everything here belongs on one thread.
 */
#include "platform/ios/DeviceAdViews.h"

#include "platform/ios/DeviceObject.h"
#include "platform/ios/DeviceRunLoop.h"
#include "platform/ios/DeviceScreen.h"

#include <algorithm>

namespace
{
const int kNoFillCode = 3;
const char kNoFillText[] = "The operation couldn't be completed. Ad inventory unavailable";

bool s_Online = true;
bool s_FillsAutomatically = true;
std::vector<DeviceAdBanner*> s_Banners;
std::vector<DeviceInterstitialAd*> s_Ads;

template<class T>
bool IsLive(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The two switches are read at different times: automatic filling when the fill is queued, online
// when it runs. A banner created online therefore still fails if SetOnline(false) comes before the
// next turn. The list can be captured by reference because both lists live as long as the program.
template<class T>
void FillOnNextTurn(const std::vector<T*>& list, T* item)
{
    if (!s_FillsAutomatically)
        return;
    DeviceRunLoop::PerformOnNextTurn([&list, item] {
        // The view may be gone before the network answers.
        if (!IsLive(list, item))
            return;
        if (s_Online)
            item->Deliver();
        else
            item->Fail(kNoFillCode, kNoFillText);
    });
}
} // namespace

bool DeviceAdNetwork::IsOnline() { return s_Online; }
void DeviceAdNetwork::SetOnline(bool online) { s_Online = online; }
bool DeviceAdNetwork::FillsAutomatically() { return s_FillsAutomatically; }
void DeviceAdNetwork::SetFillsAutomatically(bool fills) { s_FillsAutomatically = fills; }
// Touches only the switches: live ads stay listed and fills already queued still run.
void DeviceAdNetwork::Reset()
{
    s_Online = true;
    s_FillsAutomatically = true;
}

// Any type other than 1 becomes 0. The frame starts empty and is then sized from the main screen:
// 320 x 480 gives a standard banner of 320 x 50, 480 x 320 gives 480 x 32.
DeviceAdBanner::DeviceAdBanner(int adType) : DeviceView(0, 0, 0, 0), m_AdType(adType == 1 ? 1 : 0)
{
    float width = 0, height = 0;
    SizeThatFits(DeviceScreen::Main().Width(), DeviceScreen::Main().Height(), width, height);
    SetFrame(0, 0, width, height);
    s_Banners.push_back(this);
    FillOnNextTurn(s_Banners, this);
}

DeviceAdBanner::~DeviceAdBanner() { s_Banners.erase(std::remove(s_Banners.begin(), s_Banners.end(), this), s_Banners.end()); }

const std::vector<DeviceAdBanner*>& DeviceAdBanner::Banners() { return s_Banners; }

void DeviceAdBanner::SizeThatFits(float width, float height, float& fitWidth, float& fitHeight) const
{
    if (m_AdType == 1)
    {
        fitWidth = 300;
        fitHeight = 250;
        return;
    }
    fitWidth = width;
    // A square area counts as portrait and gets 50.
    fitHeight = width > height ? 32 : 50;
}

void DeviceAdBanner::SetCenter(float x, float y) { SetFrame(x - BoundsWidth() / 2, y - BoundsHeight() / 2, BoundsWidth(), BoundsHeight()); }

void DeviceAdBanner::SetBoundsSize(float width, float height)
{
    // The centre is derived from the frame, so it is read before SetFrame changes it. A 320 x 50
    // banner at the origin has its centre at (160, 25); resized to 480 x 32 its origin moves to
    // (-80, 9).
    const float x = CenterX(), y = CenterY();
    SetFrame(x - width / 2, y - height / 2, width, height);
}

void DeviceAdBanner::Deliver()
{
    m_Loaded = true;
    if (m_Delegate != nullptr)
        m_Delegate->BannerDidLoadAd(*this);
}

// Leaves m_Loaded alone, unlike the interstitial's Fail: a banner that already had an ad stays
// loaded and can still be tapped.
void DeviceAdBanner::Fail(int code, const std::string& description)
{
    auto* error = new DeviceError(code, description, "");
    if (m_Delegate != nullptr)
        m_Delegate->BannerDidFailToReceiveAd(*this, *error);
    error->Release();
}

bool DeviceAdBanner::Tap(bool leavesApplication)
{
    // The delegate is asked only once an ad has loaded, so false also means no ad or no delegate.
    return m_Loaded && m_Delegate != nullptr && m_Delegate->BannerActionShouldBegin(*this, leavesApplication);
}

void DeviceAdBanner::FinishAction()
{
    if (m_Delegate != nullptr)
        m_Delegate->BannerActionDidFinish(*this);
}

DeviceInterstitialAd::DeviceInterstitialAd()
{
    s_Ads.push_back(this);
    FillOnNextTurn(s_Ads, this);
}

DeviceInterstitialAd::~DeviceInterstitialAd() { s_Ads.erase(std::remove(s_Ads.begin(), s_Ads.end(), this), s_Ads.end()); }

const std::vector<DeviceInterstitialAd*>& DeviceInterstitialAd::Ads() { return s_Ads; }

bool DeviceInterstitialAd::PresentFromViewController(DeviceViewController& controller)
{
    if (!m_Loaded || m_Presenter != nullptr)
        return false;
    // Set before the controller's callbacks, so a second attempt to present from inside them is
    // refused.
    m_Presenter = &controller;
    controller.ViewWillDisappear(true);
    controller.ViewDidDisappear(true);
    // With automatic filling off, the ad stays up until Close is called by hand.
    if (s_FillsAutomatically)
        DeviceRunLoop::PerformOnNextTurn([this] {
            // By that turn the ad may have been destroyed or closed by hand; the list is searched
            // first because m_Presenter can be read only on a live object.
            if (IsLive(s_Ads, this) && m_Presenter != nullptr)
                Close();
        });
    return true;
}

void DeviceInterstitialAd::Deliver()
{
    m_Loaded = true;
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialDidLoad(*this);
}

void DeviceInterstitialAd::Fail(int code, const std::string& description)
{
    m_Loaded = false;
    auto* error = new DeviceError(code, description, "");
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialDidFail(*this, *error);
    error->Release();
}

void DeviceInterstitialAd::Close()
{
    DeviceViewController* presenter = m_Presenter;
    if (presenter == nullptr)
        return;
    // State is cleared before the callbacks, so a nested Close returns at once. The ad is also
    // used up: it needs another Deliver before it can be presented again.
    m_Presenter = nullptr;
    m_Loaded = false;
    presenter->ViewWillAppear(true);
    presenter->ViewDidAppear(true);
    // The delegate may release this ad.
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialActionDidFinish(*this);
}

void DeviceInterstitialAd::Unload()
{
    // The presenter is kept, so an ad that expires on screen can still be closed.
    m_Loaded = false;
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialDidUnload(*this);
}
