// The ad banner and interstitial of the shell and the sixteen entry points
// that the scripts' ad views reach through the engine's ad slots.
#include "Classes/AdViews.h"

#include "Classes/QortaAppController.h"
#include "Classes/QortaViewControllers.h"
#include "Classes/ShellRegistrations.h"
#include "Classes/SystemVersionFlags.h"
#include "platform/ios/DeviceNotificationCenter.h"
#include "platform/ios/DeviceObject.h"
#include "platform/ios/DeviceRunLoop.h"
#include "platform/ios/DeviceScreen.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/ios/EngineEntryPoints.h"
#include "runtime/ios/EngineInputEntries.h"
#include "runtime/ios/EngineSettingsEntries.h"
#include "runtime/ios/IosRegistrations.h"

#include <algorithm>
#include <cstdio>

namespace
{
const unsigned kFlexibleSize = 18;
// LayoutX and LayoutY test for this value before they decode the layout bits. In LayoutY the early
// test decides the result: -1 & 1 is 1, so a standard banner would otherwise land at the bottom
// edge and not at the script's centre.
const int kManualLayout = -1;
const double kFirstRetryDelay = 1.0;
const double kLongestRetryDelay = 60.0;

// One state shared by all interstitials, not one per ad, because each live ad observes the same
// main view. It goes from 0 to 1 in Show and from 1 to 2 when the main view disappears. It returns
// to 0 when that view comes back, when presenting fails, or when UnloadAD drops an ad that is
// still on screen.
int s_PresentationState = 0;

void UpdateAppOrientation()
{
    if (QortaAppController* app = GetAppController())
        app->UpdateOrientationFromController(app->RootViewController());
}
} // namespace

int InterstitialPresentationState() { return s_PresentationState; }

// --- banner

QortaADBanner::QortaADBanner(DeviceView& parent, int layout, int type) : m_Parent(&parent), m_BannerLayout(layout)
{
    // Older systems make standard banners only.
    m_View = std::make_unique<DeviceAdBanner>(IsSystemVersionAtLeast(kSystemVersion6_0) ? type : 0);
    m_View->SetContentScaleFactor(DeviceScreen::Main().Scale());
    m_View->SetFrame(0, 0, parent.BoundsWidth(), parent.BoundsHeight());
    m_View->SetAutoresizingMask(kFlexibleSize);
    m_View->SetDelegate(this);
    m_View->SetSuperview(&parent);
    // m_ShowingBanner is still false here, so this first layout parks the new banner below the
    // parent. It stays there until the script calls ShowBanner.
    LayoutBannerImpl();
    // Both observers capture this, so they must be removed before the banner is freed. Hiding here
    // touches the view alone and leaves m_ShowingBanner as it was, which is how the second
    // observer knows whether to bring the banner back.
    m_WillRotateToken = DeviceNotificationCenter::AddObserver("kQortaViewWillRotate", [this](const DeviceNotification&) {
        m_View->SetHidden(true);
    });
    m_DidRotateToken = DeviceNotificationCenter::AddObserver("kQortaViewDidRotate", [this](const DeviceNotification&) {
        if (m_ShowingBanner)
            m_View->SetHidden(false);
        // The banner keeps no per-orientation state: placing it again is all.
        LayoutBannerImpl();
    });
    SetTouchViewModeEntry(m_View.get(), 1);
}

QortaADBanner::~QortaADBanner()
{
    // The rotation callbacks go first, since they use both this and m_View. The remaining steps
    // need the view alive, and it is: m_View is freed only after this body has run.
    DeviceNotificationCenter::RemoveObserver(m_WillRotateToken);
    DeviceNotificationCenter::RemoveObserver(m_DidRotateToken);
    ClearTouchViewModeEntry(m_View.get());
    m_View->SetDelegate(nullptr);
    m_View->SetSuperview(nullptr);
}

bool QortaADBanner::IsMediumRectangle() const { return IsSystemVersionAtLeast(kSystemVersion6_0) && m_View->AdType() == 1; }

// Gives the centre of the banner, not its left edge, in the parent's coordinates. A standard
// banner is centred across whatever the layout says, so a column or a script-given x affects the
// medium rectangle only.
float QortaADBanner::LayoutX() const
{
    const float parentWidth = m_Parent->BoundsWidth(), width = m_View->BoundsWidth();
    if (!IsMediumRectangle())
        return parentWidth / 2;
    if (m_BannerLayout == kManualLayout)
        return m_UserLayoutCenterX;
    // Bits 2 and 3 of the layout choose the column; bits 0 and 1 choose the row in LayoutY. Layout
    // 5 (binary 0101) means column 1 and row 1: a 300 by 250 rectangle in a 768 by 1024 parent
    // gets its centre at 768 - 150 = 618 and 1024 - 125 = 899, the lower right corner. Column 3
    // falls through to the script's centre.
    switch ((m_BannerLayout >> 2) & 3)
    {
        case 0: return width / 2;
        case 1: return parentWidth - width / 2;
        case 2: return parentWidth / 2;
        default: return m_UserLayoutCenterX;
    }
}

// The hidden test comes before the layout tests, so it wins over a manual centre too. With a
// parent 480 high and a banner 50 high the hidden centre is 530, which puts the banner's top edge
// at 505, clear of the visible area.
float QortaADBanner::LayoutY() const
{
    const float parentHeight = m_Parent->BoundsHeight(), height = m_View->BoundsHeight();
    // Hidden: wholly below the visible area.
    if (!m_ShowingBanner)
        return parentHeight + height;
    if (m_BannerLayout == kManualLayout)
        return m_UserLayoutCenterY;
    // A standard banner has no centre: it counts as top.
    switch (m_BannerLayout & (IsMediumRectangle() ? 3 : 1))
    {
        case 0: return height / 2;
        case 1: return parentHeight - height / 2;
        case 2: return parentHeight / 2;
        default: return m_UserLayoutCenterY;
    }
}

// The size has to be settled before the centre, because LayoutX and LayoutY read the banner's
// bounds to keep its edges on the parent's. Each change of layout, centre, visibility or rotation
// ends here, so a new placement rule belongs in those two methods.
void QortaADBanner::LayoutBannerImpl()
{
    float width = 0, height = 0;
    m_View->SizeThatFits(m_Parent->BoundsWidth(), m_Parent->BoundsHeight(), width, height);
    m_View->SetBoundsSize(width, height);
    m_View->SetCenter(LayoutX(), LayoutY());
    m_Parent->LayoutSubviews();
}

void QortaADBanner::LayoutBanner(int layout)
{
    m_BannerLayout = layout;
    LayoutBannerImpl();
}

// Stores the centre in points but does not switch to the manual layout: the placement that follows
// still obeys the current m_BannerLayout. The caller has to set kManualLayout for the centre to
// count in general.
void QortaADBanner::PositionForUserLayout(float x, float y)
{
    m_UserLayoutCenterX = x;
    m_UserLayoutCenterY = y;
    LayoutBannerImpl();
}

// The hidden flag is cleared for showing and hiding alike, since a rotation leaves it set on a
// banner that was not showing. From then on only the position tells the two states apart.
void QortaADBanner::ShowBanner(bool show)
{
    // Hiding slides the banner away rather than hiding its view.
    m_View->SetHidden(false);
    m_ShowingBanner = show;
    LayoutBannerImpl();
}

bool QortaADBanner::BannerActionShouldBegin(DeviceAdBanner&, bool willLeaveApplication)
{
    // An action that stays inside the application covers the game, so the game pauses until
    // BannerActionDidFinish. One that leaves the application is not paused for here.
    if (!willLeaveApplication)
        EngineSetPaused(true);
    return true;
}

void QortaADBanner::BannerActionDidFinish(DeviceAdBanner&)
{
    // The orientation is brought up to date before the engine runs again, and the script hears of
    // the click only once the game has resumed.
    UpdateAppOrientation();
    EngineSetPaused(false);
    NotifyBannerClicked();
}

void QortaADBanner::BannerDidLoadAd(DeviceAdBanner&) { NotifyBannerLoaded(); }

// A failed load takes the banner off screen and clears the flag that AdVisible reports. A later
// successful load only notifies the script, so the banner stays away until ShowBanner(true) is
// called again.
void QortaADBanner::BannerDidFailToReceiveAd(DeviceAdBanner&, DeviceError& error)
{
    std::printf("ADBannerView error: %s\n", error.LocalizedDescription().c_str());
    m_ShowingBanner = false;
    LayoutBannerImpl();
}

// --- interstitial

QortaInterstitialAd::QortaInterstitialAd(DeviceViewController* controller, bool autoReload)
    : m_PresentController(controller), m_AutoReload(autoReload), m_Self(std::make_shared<QortaInterstitialAd*>(this))
{
    RegisterMainViewObserver(this);
    m_View = std::make_unique<DeviceInterstitialAd>();
    m_View->SetDelegate(this);
}

// UnloadAD may have to resume the game, so it runs before anything else is taken down. m_Self dies
// with the object, and a retry still in the run loop then finds its weak pointer empty and does
// nothing.
QortaInterstitialAd::~QortaInterstitialAd()
{
    UnloadAD();
    UnregisterMainViewObserver(this);
}

void QortaInterstitialAd::Show()
{
    // Once on screen the ad is left alone: starting over would forget that
    // the game is paused behind it, and nothing would resume it.
    if (m_View != nullptr && m_View->IsPresented())
        return;
    // Set before presenting, so that a viewDidDisappear arriving during the call already finds
    // state 1 and pauses the game. A missing ad, a missing controller or a refused presentation
    // puts it back to 0, and a later, unrelated disappearance then pauses nothing.
    s_PresentationState = 1;
    if (m_View == nullptr || m_PresentController == nullptr || !m_View->PresentFromViewController(*m_PresentController))
        s_PresentationState = 0;
}

void QortaInterstitialAd::UnloadAD()
{
    // A retry that a failure queued is for the ad that failed only.
    ++m_AdGeneration;
    if (m_View == nullptr)
        return;
    // Cut off first, so that nothing the view reports while it is being released reaches this
    // object.
    m_View->SetDelegate(nullptr);
    // Released while on screen (the script reloads it or lets it go): the
    // main view never reports its return to this ad, so the game resumes now.
    if (m_View->IsPresented() && s_PresentationState != 0)
    {
        // Only state 2 means that this code paused the engine. In state 1 the main view has not
        // disappeared yet, so there is no pause to undo.
        if (s_PresentationState == 2)
            EngineSetPaused(false);
        s_PresentationState = 0;
    }
    m_View.reset();
}

// Going through UnloadAD also advances m_AdGeneration. If two retries were queued for the same ad,
// the first one to run makes the second stale.
void QortaInterstitialAd::ReloadAD()
{
    UnloadAD();
    m_View = std::make_unique<DeviceInterstitialAd>();
    m_View->SetDelegate(this);
}

bool QortaInterstitialAd::InterstitialActionShouldBegin(DeviceInterstitialAd&, bool) { return true; }

void QortaInterstitialAd::InterstitialDidFail(DeviceInterstitialAd&, DeviceError& error)
{
    std::printf("ADInterstitialAd error: %s\n", error.LocalizedDescription().c_str());
    // Reloading at once would ask the network in a tight loop while it has
    // nothing to give (offline, say): wait, longer after each failure.
    const double delay = m_RetryDelay;
    // The wait for this failure was read before the doubling, so successive failures wait 1, 2, 4,
    // 8, 16, 32 and then 60 seconds, as 64 is cut to the limit.
    m_RetryDelay = std::min(m_RetryDelay * 2, kLongestRetryDelay);
    // The retry needs two guards. The weak pointer covers an ad object deleted during the wait;
    // the generation covers one that lives but has since reloaded or unloaded, whose new ad must
    // not be thrown away.
    std::weak_ptr<QortaInterstitialAd*> self = m_Self;
    const unsigned generation = m_AdGeneration;
    DeviceRunLoop::PerformAfterDelay(delay, [self, generation] {
        std::shared_ptr<QortaInterstitialAd*> alive = self.lock();
        if (alive != nullptr && (*alive)->m_AdGeneration == generation)
            (*alive)->ReloadAD();
    });
}

// An ad that has already left the screen is dropped here without resuming the game: ViewWillAppear
// does that when the main view returns. If the ad still counts as presented, UnloadAD resumes at
// once.
void QortaInterstitialAd::AfterAdFinished()
{
    UpdateAppOrientation();
    // Either call releases the ad that is calling: nothing of it is touched after.
    if (m_AutoReload)
        ReloadAD();
    else
        UnloadAD();
}

void QortaInterstitialAd::InterstitialDidUnload(DeviceInterstitialAd&) { AfterAdFinished(); }

void QortaInterstitialAd::InterstitialActionDidFinish(DeviceInterstitialAd&) { AfterAdFinished(); }

void QortaInterstitialAd::InterstitialDidLoad(DeviceInterstitialAd&)
{
    m_RetryDelay = kFirstRetryDelay;
    NotifyInterstitialLoaded();
}

// These names must stay in step with the two handlers below, which carry the pause and the resume.
bool QortaInterstitialAd::Answers(const std::string& selector) const
{
    return selector == "viewDidDisappear:" || selector == "viewWillAppear:";
}

// Acts in state 1 only, so the main view disappearing for another reason does not pause the game.
// With several ads alive, the first to be told moves the state to 2 and the others then do
// nothing, so the engine is paused once.
void QortaInterstitialAd::ViewDidDisappear(const void*)
{
    if (s_PresentationState == 1)
    {
        EngineSetPaused(true);
        s_PresentationState = 2;
    }
}

void QortaInterstitialAd::ViewWillAppear(const void*)
{
    if (s_PresentationState == 2)
    {
        EngineSetPaused(false);
        s_PresentationState = 0;
    }
}

// --- entry points

extern "C" bool QortaAD_BannerTypeAvailable(int type)
{
    return type == 0 || (type == 1 && IsSystemVersionAtLeast(kSystemVersion6_0));
}

// The caller owns the returned banner and gives it back through QortaAD_DestroyBanner. Null means
// there was no engine view to put it in, and the other banner entries accept that null.
extern "C" void* QortaAD_CreateBanner(int type, int layout)
{
    QortaAppController* app = GetAppController();
    DeviceView* parent = app != nullptr ? app->QortaView() : nullptr;
    return parent != nullptr ? new QortaADBanner(*parent, layout, type) : nullptr;
}

extern "C" void QortaAD_DestroyBanner(void* banner)
{
    // Scripts' finalizers release their views on the runtime's finalizer
    // thread; the views belong to the main thread.
    if (banner != nullptr && !CurrentThreadIsMainThread())
        return DeviceRunLoop::PerformOnMainThread([banner] { delete static_cast<QortaADBanner*>(banner); });
    delete static_cast<QortaADBanner*>(banner);
}

extern "C" void QortaAD_ShowBanner(void* banner, bool show)
{
    if (banner != nullptr)
        static_cast<QortaADBanner*>(banner)->ShowBanner(show);
}

// Takes y as the fraction of the parent's height at which the banner's top edge goes. For y = 0.5,
// a parent 480 high and a banner 50 high, the centre is 25 + 240 = 265. The centre is stored
// before the layout turns manual, so the manual layout never uses an old one.
extern "C" void QortaAD_MoveBanner(void* banner, float x, float y)
{
    (void)x; // a banner always spans the middle
    auto* ad = static_cast<QortaADBanner*>(banner);
    if (ad == nullptr)
        return;
    const DeviceAdBanner& view = ad->View();
    const auto* parent = static_cast<const DeviceView*>(view.Superview());
    if (parent == nullptr)
        return;
    ad->PositionForUserLayout(parent->BoundsWidth() / 2, view.BoundsHeight() / 2 + y * parent->BoundsHeight());
    ad->LayoutBanner(kManualLayout);
}

// The inverse of QortaAD_MoveBanner: a centre of 265 gives (265 - 25) / 480 = 0.5 again. It
// reports the real position, so a hidden banner of that size answers (530 - 25) / 480, about 1.05.
// The zero checks keep the divisions valid.
extern "C" void QortaAD_GetBannerPosition(void* banner, float* x, float* y)
{
    auto* ad = static_cast<QortaADBanner*>(banner);
    const auto* parent = ad != nullptr ? static_cast<const DeviceView*>(ad->View().Superview()) : nullptr;
    if (parent == nullptr || parent->BoundsWidth() == 0 || parent->BoundsHeight() == 0)
    {
        *x = *y = 0;
        return;
    }
    const DeviceAdBanner& view = ad->View();
    *x = (view.CenterX() - view.BoundsWidth() / 2) / parent->BoundsWidth();
    *y = (view.CenterY() - view.BoundsHeight() / 2) / parent->BoundsHeight();
}

extern "C" void QortaAD_GetBannerSize(void* banner, float* width, float* height)
{
    auto* ad = static_cast<QortaADBanner*>(banner);
    const auto* parent = ad != nullptr ? static_cast<const DeviceView*>(ad->View().Superview()) : nullptr;
    if (parent == nullptr || parent->BoundsWidth() == 0 || parent->BoundsHeight() == 0)
    {
        *width = *height = 0;
        return;
    }
    *width = ad->View().BoundsWidth() / parent->BoundsWidth();
    *height = ad->View().BoundsHeight() / parent->BoundsHeight();
}

extern "C" void QortaAD_LayoutBanner(void* banner, int layout)
{
    if (banner != nullptr)
        static_cast<QortaADBanner*>(banner)->LayoutBanner(layout);
}

extern "C" bool QortaAD_BannerAdLoaded(void* banner)
{
    return banner != nullptr && static_cast<QortaADBanner*>(banner)->View().IsBannerLoaded();
}

// Tells what was last asked for, not whether an ad has loaded: it is true after ShowBanner(true)
// until a hide or a failed load.
extern "C" bool QortaAD_BannerAdVisible(void* banner)
{
    return banner != nullptr && static_cast<QortaADBanner*>(banner)->AdVisible();
}

extern "C" bool QortaAD_InterstitialAvailable()
{
    return IsSystemVersionAtLeast(kSystemVersion4_3) && DeviceInterface::ReportsIdiom() &&
           DeviceInterface::InterfaceIdiom() == kDeviceIdiomPad;
}

// Without an app controller the ad is still created and can load, but its Show has nothing to
// present from and leaves the state at 0.
extern "C" void* QortaAD_CreateInterstitial(bool autoReload)
{
    if (!QortaAD_InterstitialAvailable())
    {
        std::printf("ADInterstitialAd is not available.\n");
        return nullptr;
    }
    QortaAppController* app = GetAppController();
    return new QortaInterstitialAd(app != nullptr ? app->RootViewController() : nullptr, autoReload);
}

extern "C" void QortaAD_DestroyInterstitial(void* interstitial)
{
    if (interstitial != nullptr && !CurrentThreadIsMainThread())
        return DeviceRunLoop::PerformOnMainThread([interstitial] { delete static_cast<QortaInterstitialAd*>(interstitial); });
    delete static_cast<QortaInterstitialAd*>(interstitial);
}

extern "C" void QortaAD_ShowInterstitial(void* interstitial)
{
    if (interstitial != nullptr)
        static_cast<QortaInterstitialAd*>(interstitial)->Show();
}

extern "C" void QortaAD_ReloadInterstitial(void* interstitial)
{
    if (interstitial != nullptr)
        static_cast<QortaInterstitialAd*>(interstitial)->ReloadAD();
}

extern "C" bool QortaAD_InterstitialAdLoaded(void* interstitial)
{
    auto* ad = static_cast<QortaInterstitialAd*>(interstitial);
    return ad != nullptr && ad->View() != nullptr && ad->View()->IsLoaded();
}

void RegisterAdViews()
{
    // The list is matched to the fields of ShellAdSlots by position. Entries of the same type,
    // such as the show and reload of the interstitial, could be swapped without any complaint from
    // the compiler.
    Registered<ShellAdSlots>() = {QortaAD_BannerTypeAvailable, QortaAD_CreateBanner,      QortaAD_DestroyBanner,
                                  QortaAD_ShowBanner,          QortaAD_MoveBanner,        QortaAD_GetBannerPosition,
                                  QortaAD_GetBannerSize,       QortaAD_LayoutBanner,      QortaAD_BannerAdLoaded,
                                  QortaAD_BannerAdVisible,     QortaAD_InterstitialAvailable, QortaAD_CreateInterstitial,
                                  QortaAD_DestroyInterstitial, QortaAD_ShowInterstitial,  QortaAD_ReloadInterstitial,
                                  QortaAD_InterstitialAdLoaded};
}
