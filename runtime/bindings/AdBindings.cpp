// Internal calls of the managed ADBannerView and ADInterstitialAd: each
// forwards to the shell's ad banner and interstitial with the handle its
// create call gave. Without the shell's ad slots nothing is available and the
// handles stay null.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/scripting/ScriptingConversions.h"

namespace
{
// Looked up on each call and returned by reference, so slots registered after start-up are seen by
// the next call.
const ShellAdSlots& Ads() { return Registered<ShellAdSlots>(); }

void* ADBannerView_Native_CreateBanner(int type, int layout)
{
    // Type and layout go through unchecked. A null result means no banner was made, and later
    // calls pass that null on as their handle.
    return Ads().CreateBanner != nullptr ? Ads().CreateBanner(type, layout) : nullptr;
}
void ADBannerView_Native_ShowBanner(void* view, MonoBoolean show)
{
    // The managed boolean is an integer type, so comparing with 0 turns every non-zero value into
    // true.
    if (Ads().ShowBanner != nullptr)
        Ads().ShowBanner(view, show != 0);
}
void ADBannerView_INTERNAL_CALL_Native_MoveBanner(void* view, const Vector2f* position)
{
    // The vector arrives by address, so it is tested as well as the slot; without either, nothing
    // moves.
    if (Ads().MoveBanner != nullptr && position != nullptr)
        Ads().MoveBanner(view, position->x, position->y);
}
void ADBannerView_Native_LayoutBanner(void* view, int layout)
{
    if (Ads().LayoutBanner != nullptr)
        Ads().LayoutBanner(view, layout);
}
MonoBoolean ADBannerView_Native_BannerTypeAvailable(int type)
{
    // The shell is asked only about types 0 and 1. Type 2, for instance, answers false without a
    // call, because the tests run from left to right.
    return Ads().BannerTypeAvailable != nullptr && (type == 0 || type == 1) && Ads().BannerTypeAvailable(type);
}
void ADBannerView_Native_BannerPosition(void* view, Vector2f* position)
{
    *position = Vector2f(0, 0);
    // The shell writes straight into the caller's x and y. They were zeroed first, so without the
    // slot the script reads (0, 0) and not leftover memory.
    if (Ads().GetBannerPosition != nullptr)
        Ads().GetBannerPosition(view, &position->x, &position->y);
}
void ADBannerView_Native_BannerSize(void* view, Vector2f* size)
{
    *size = Vector2f(0, 0);
    // Zeroed first for the same reason as the position: a missing slot reads as an empty size.
    if (Ads().GetBannerSize != nullptr)
        Ads().GetBannerSize(view, &size->x, &size->y);
}
MonoBoolean ADBannerView_Native_BannerAdLoaded(void* view)
{
    // A missing slot stops the expression before the call and reads as not loaded.
    return Ads().BannerAdLoaded != nullptr && Ads().BannerAdLoaded(view);
}
MonoBoolean ADBannerView_Native_BannerAdVisible(void* view)
{
    return Ads().BannerAdVisible != nullptr && Ads().BannerAdVisible(view);
}
void ADBannerView_Native_DestroyBanner(void* view)
{
    // The handle arrives by value, so the caller's own copy still holds the old value afterwards.
    if (Ads().DestroyBanner != nullptr)
        Ads().DestroyBanner(view);
}

void* ADInterstitialAd_Native_CreateInterstitial(MonoBoolean autoReload)
{
    // As with banners, null stands for no interstitial.
    return Ads().CreateInterstitial != nullptr ? Ads().CreateInterstitial(autoReload != 0) : nullptr;
}
void ADInterstitialAd_Native_ShowInterstitial(void* view)
{
    if (Ads().ShowInterstitial != nullptr)
        Ads().ShowInterstitial(view);
}
void ADInterstitialAd_Native_ReloadInterstitial(void* view)
{
    if (Ads().ReloadInterstitial != nullptr)
        Ads().ReloadInterstitial(view);
}
MonoBoolean ADInterstitialAd_Native_InterstitialAdLoaded(void* view)
{
    return Ads().InterstitialAdLoaded != nullptr && Ads().InterstitialAdLoaded(view);
}
MonoBoolean ADInterstitialAd_Native_InterstitialAvailable()
{
    // Takes no handle, so it can be asked before an interstitial is created.
    return Ads().InterstitialAvailable != nullptr && Ads().InterstitialAvailable();
}
void ADInterstitialAd_Native_DestroyInterstitial(void* view)
{
    if (Ads().DestroyInterstitial != nullptr)
        Ads().DestroyInterstitial(view);
}

// Each row ties a managed method's full name to its native function. The text has to match the
// managed declaration, including the INTERNAL_CALL_ prefix of MoveBanner, and a function without a
// row cannot be reached by name from this table.
const InternalCallRow kAdRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.ADBannerView::Native_CreateBanner", &ADBannerView_Native_CreateBanner),
    INTERNAL_CALL_ROW("QortaEngine.ADBannerView::Native_ShowBanner", &ADBannerView_Native_ShowBanner),
    INTERNAL_CALL_ROW("QortaEngine.ADBannerView::INTERNAL_CALL_Native_MoveBanner", &ADBannerView_INTERNAL_CALL_Native_MoveBanner),
    INTERNAL_CALL_ROW("QortaEngine.ADBannerView::Native_LayoutBanner", &ADBannerView_Native_LayoutBanner),
    INTERNAL_CALL_ROW("QortaEngine.ADBannerView::Native_BannerTypeAvailable", &ADBannerView_Native_BannerTypeAvailable),
    INTERNAL_CALL_ROW("QortaEngine.ADBannerView::Native_BannerPosition", &ADBannerView_Native_BannerPosition),
    INTERNAL_CALL_ROW("QortaEngine.ADBannerView::Native_BannerSize", &ADBannerView_Native_BannerSize),
    INTERNAL_CALL_ROW("QortaEngine.ADBannerView::Native_BannerAdLoaded", &ADBannerView_Native_BannerAdLoaded),
    INTERNAL_CALL_ROW("QortaEngine.ADBannerView::Native_BannerAdVisible", &ADBannerView_Native_BannerAdVisible),
    INTERNAL_CALL_ROW("QortaEngine.ADBannerView::Native_DestroyBanner", &ADBannerView_Native_DestroyBanner),
    INTERNAL_CALL_ROW("QortaEngine.ADInterstitialAd::Native_CreateInterstitial", &ADInterstitialAd_Native_CreateInterstitial),
    INTERNAL_CALL_ROW("QortaEngine.ADInterstitialAd::Native_ShowInterstitial", &ADInterstitialAd_Native_ShowInterstitial),
    INTERNAL_CALL_ROW("QortaEngine.ADInterstitialAd::Native_ReloadInterstitial", &ADInterstitialAd_Native_ReloadInterstitial),
    INTERNAL_CALL_ROW("QortaEngine.ADInterstitialAd::Native_InterstitialAdLoaded", &ADInterstitialAd_Native_InterstitialAdLoaded),
    INTERNAL_CALL_ROW("QortaEngine.ADInterstitialAd::Native_InterstitialAvailable", &ADInterstitialAd_Native_InterstitialAvailable),
    INTERNAL_CALL_ROW("QortaEngine.ADInterstitialAd::Native_DestroyInterstitial", &ADInterstitialAd_Native_DestroyInterstitial),
};
} // namespace

// The one symbol visible outside; the functions and the table stay in the unnamed namespace.
InternalCallGroup AdBindingRows() { return MakeInternalCallGroup(kAdRows); }
