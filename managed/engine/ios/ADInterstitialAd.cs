// The platform's full-screen interstitial ad; the game pauses while it shows.
// The shell reports loaded ads through the static event, on the main thread.
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class ADInterstitialAd
    {
        static AdNotice s_InterstitialWasLoaded;

        IntPtr interstitialView;

        public ADInterstitialAd(bool autoReload)
        {
            interstitialView = Native_CreateInterstitial(autoReload);
        }

        public ADInterstitialAd() : this(false) {}

        ~ADInterstitialAd()
        {
            Native_DestroyInterstitial(interstitialView);
        }

        public static bool IsAvailable() { return Native_InterstitialAvailable(); }

        public bool loaded { get { return Native_InterstitialAdLoaded(interstitialView); } }

        public void Show()
        {
            if (loaded)
                Native_ShowInterstitial(interstitialView);
            else
                Debug.LogMessage("ADInterstitialAd is not loaded yet.");
        }

        public void Reload() { Native_ReloadInterstitial(interstitialView); }

        public static event AdNotice InterstitialLoaded
        {
            add { s_InterstitialWasLoaded = (AdNotice)Delegate.Combine(s_InterstitialWasLoaded, value); }
            remove { s_InterstitialWasLoaded = (AdNotice)Delegate.Remove(s_InterstitialWasLoaded, value); }
        }

        // Called by the engine by name.
        static void FireInterstitialWasLoaded()
        {
            if (s_InterstitialWasLoaded != null)
                s_InterstitialWasLoaded();
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern IntPtr Native_CreateInterstitial(bool autoReload);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Native_ShowInterstitial(IntPtr view);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Native_ReloadInterstitial(IntPtr view);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Native_InterstitialAdLoaded(IntPtr view);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Native_InterstitialAvailable();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Native_DestroyInterstitial(IntPtr view);
    }
}
