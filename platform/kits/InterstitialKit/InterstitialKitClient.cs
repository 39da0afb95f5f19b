// Stand-in for the interstitial ad network client: settings, locations by
// name, caching and showing interstitials and rewarded videos, the more-apps
// page, and its 24 callbacks. Every call is recorded. Scripted (tests), a
// call only records and the test answers; otherwise (the player) a cache
// answers on the next frame and a show is followed by its dismissal.
using System;
using System.Collections.Generic;
using QortaEngine;

namespace InterstitialKit
{
    public class InterstitialLocation
    {
        static readonly Dictionary<string, InterstitialLocation> s_ByName = new Dictionary<string, InterstitialLocation>();
        public readonly string name;

        InterstitialLocation(string name) { this.name = name; }

        // A name not known yet gets a new location.
        public static InterstitialLocation LocationFromName(string name)
        {
            InterstitialLocation location;
            if (!s_ByName.TryGetValue(name ?? "", out location))
            {
                location = new InterstitialLocation(name ?? "");
                s_ByName.Add(location.name, location);
            }
            return location;
        }

        public override string ToString() { return name; }
    }

    public class InterstitialKitSettings
    {
        static InterstitialKitSettings s_Settings;
        public string appId = "";
        public string appSignature = "";

        public static InterstitialKitSettings GetSettings()
        {
            if (s_Settings == null)
                s_Settings = new InterstitialKitSettings();
            return s_Settings;
        }
    }

    public static class InterstitialKitClient
    {
        public static bool scripted;
        public static bool autoCacheAds = true;
        public static bool loadingViewForMoreApps;
        public static readonly List<string> calls = new List<string>();
        static readonly HashSet<string> s_CachedInterstitials = new HashSet<string>();
        static readonly HashSet<string> s_CachedRewarded = new HashSet<string>();

        // Interstitials.
        public static event Action<InterstitialLocation> didDisplayInterstitial;
        public static event Action<InterstitialLocation> didDismissInterstitial;
        public static event Action<InterstitialLocation> didClickInterstitial;
        public static event Action<InterstitialLocation> didCacheInterstitial;
        public static event Action<InterstitialLocation, int> didFailToLoadInterstitial;
        public static event Action<InterstitialLocation> didCloseInterstitial;
        // Rewarded videos.
        public static event Action<InterstitialLocation> didDisplayRewardedVideo;
        public static event Action<InterstitialLocation> didDismissRewardedVideo;
        public static event Action<InterstitialLocation> didClickRewardedVideo;
        public static event Action<InterstitialLocation> didCacheRewardedVideo;
        public static event Action<InterstitialLocation, int> didFailToLoadRewardedVideo;
        public static event Action<InterstitialLocation, int> didCompleteRewardedVideo;
        public static event Action<InterstitialLocation> didCloseRewardedVideo;
        // The more-apps page.
        public static event Action<InterstitialLocation> didDisplayMoreApps;
        public static event Action<InterstitialLocation> didDismissMoreApps;
        public static event Action<InterstitialLocation> didClickMoreApps;
        public static event Action<InterstitialLocation> didCacheMoreApps;
        public static event Action<InterstitialLocation> didCloseMoreApps;
        public static event Action<InterstitialLocation, int> didFailToLoadMoreApps;
        // The rest.
        public static event Action<InterstitialLocation> willDisplayVideo;
        public static event Action<InterstitialLocation, int> didFailToRecordClick;
        public static event Action<InterstitialLocation, int> didFailToLoadInPlay;
        public static event Action didCompleteAppStoreSheetFlow;
        public static event Action didPauseClickForConfirmation;

        public static readonly string[] CallbackNames = {
            "didDisplayInterstitial", "didDismissInterstitial", "didClickInterstitial", "didCacheInterstitial",
            "didFailToLoadInterstitial", "didCloseInterstitial",
            "didDisplayRewardedVideo", "didDismissRewardedVideo", "didClickRewardedVideo", "didCacheRewardedVideo",
            "didFailToLoadRewardedVideo", "didCompleteRewardedVideo", "didCloseRewardedVideo",
            "didDisplayMoreApps", "didDismissMoreApps", "didClickMoreApps", "didCacheMoreApps", "didCloseMoreApps",
            "didFailToLoadMoreApps", "willDisplayVideo", "didFailToRecordClick", "didFailToLoadInPlay",
            "didCompleteAppStoreSheetFlow", "didPauseClickForConfirmation" };

        public static void Clear()
        {
            calls.Clear();
            s_CachedInterstitials.Clear();
            s_CachedRewarded.Clear();
        }

        public static int SubscribedCallbacks()
        {
            Delegate[] all = { didDisplayInterstitial, didDismissInterstitial, didClickInterstitial, didCacheInterstitial,
                didFailToLoadInterstitial, didCloseInterstitial, didDisplayRewardedVideo, didDismissRewardedVideo,
                didClickRewardedVideo, didCacheRewardedVideo, didFailToLoadRewardedVideo, didCompleteRewardedVideo,
                didCloseRewardedVideo, didDisplayMoreApps, didDismissMoreApps, didClickMoreApps, didCacheMoreApps,
                didCloseMoreApps, didFailToLoadMoreApps, willDisplayVideo, didFailToRecordClick, didFailToLoadInPlay,
                didCompleteAppStoreSheetFlow, didPauseClickForConfirmation };
            int count = 0;
            foreach (Delegate d in all)
                count += d != null ? d.GetInvocationList().Length : 0;
            return count;
        }

        static void Record(string call) { calls.Add(call); }

        public static void SetAutoCacheAds(bool on) { autoCacheAds = on; Record("SetAutoCacheAds " + on); }
        public static void SetShouldDisplayLoadingViewForMoreApps(bool on) { loadingViewForMoreApps = on; Record("SetShouldDisplayLoadingViewForMoreApps " + on); }

        public static bool HasInterstitial(InterstitialLocation location) { return s_CachedInterstitials.Contains(location.name); }
        public static bool HasRewardedVideo(InterstitialLocation location) { return s_CachedRewarded.Contains(location.name); }

        public static void CacheInterstitial(InterstitialLocation location)
        {
            Record("CacheInterstitial " + location);
            if (!scripted)
                KitFrames.Next(() => AnswerCache(false, location.name, true));
        }

        public static void CacheRewardedVideo(InterstitialLocation location)
        {
            Record("CacheRewardedVideo " + location);
            if (!scripted)
                KitFrames.Next(() => AnswerCache(true, location.name, true));
        }

        public static void ShowInterstitial(InterstitialLocation location)
        {
            Record("ShowInterstitial " + location);
            if (!scripted)
                Play(false, location);
        }

        public static void ShowRewardedVideo(InterstitialLocation location)
        {
            Record("ShowRewardedVideo " + location);
            if (!scripted)
                Play(true, location);
        }

        public static void ShowMoreApps(InterstitialLocation location) { Record("ShowMoreApps " + location); }

        static void Play(bool rewarded, InterstitialLocation location)
        {
            Debug.LogMessage("Interstitial stand-in: showing an ad at " + location);
            (rewarded ? s_CachedRewarded : s_CachedInterstitials).Remove(location.name);
            Fire(rewarded ? "didDisplayRewardedVideo" : "didDisplayInterstitial", location.name, 0);
            KitFrames.Next(() => {
                if (rewarded)
                    Fire("didCompleteRewardedVideo", location.name, 1);
                Fire(rewarded ? "didDismissRewardedVideo" : "didDismissInterstitial", location.name, 0);
            });
        }

        // A test's (or the player's) answer to a cache request.
        public static void AnswerCache(bool rewarded, string location, bool ok)
        {
            if (ok)
            {
                (rewarded ? s_CachedRewarded : s_CachedInterstitials).Add(location);
                Fire(rewarded ? "didCacheRewardedVideo" : "didCacheInterstitial", location, 0);
            }
            else
            {
                Fire(rewarded ? "didFailToLoadRewardedVideo" : "didFailToLoadInterstitial", location, 3);
            }
        }

        // Raises the named callback for the location, with value as its error
        // code or reward where it has one.
        public static void Fire(string callback, string locationName, int value)
        {
            InterstitialLocation l = InterstitialLocation.LocationFromName(locationName);
            switch (callback)
            {
                case "didDisplayInterstitial": Raise(didDisplayInterstitial, l); break;
                case "didDismissInterstitial": Raise(didDismissInterstitial, l); break;
                case "didClickInterstitial": Raise(didClickInterstitial, l); break;
                case "didCacheInterstitial": Raise(didCacheInterstitial, l); break;
                case "didFailToLoadInterstitial": Raise(didFailToLoadInterstitial, l, value); break;
                case "didCloseInterstitial": Raise(didCloseInterstitial, l); break;
                case "didDisplayRewardedVideo": Raise(didDisplayRewardedVideo, l); break;
                case "didDismissRewardedVideo": Raise(didDismissRewardedVideo, l); break;
                case "didClickRewardedVideo": Raise(didClickRewardedVideo, l); break;
                case "didCacheRewardedVideo": Raise(didCacheRewardedVideo, l); break;
                case "didFailToLoadRewardedVideo": Raise(didFailToLoadRewardedVideo, l, value); break;
                case "didCompleteRewardedVideo": Raise(didCompleteRewardedVideo, l, value); break;
                case "didCloseRewardedVideo": Raise(didCloseRewardedVideo, l); break;
                case "didDisplayMoreApps": Raise(didDisplayMoreApps, l); break;
                case "didDismissMoreApps": Raise(didDismissMoreApps, l); break;
                case "didClickMoreApps": Raise(didClickMoreApps, l); break;
                case "didCacheMoreApps": Raise(didCacheMoreApps, l); break;
                case "didCloseMoreApps": Raise(didCloseMoreApps, l); break;
                case "didFailToLoadMoreApps": Raise(didFailToLoadMoreApps, l, value); break;
                case "willDisplayVideo": Raise(willDisplayVideo, l); break;
                case "didFailToRecordClick": Raise(didFailToRecordClick, l, value); break;
                case "didFailToLoadInPlay": Raise(didFailToLoadInPlay, l, value); break;
                case "didCompleteAppStoreSheetFlow": if (didCompleteAppStoreSheetFlow != null) didCompleteAppStoreSheetFlow(); break;
                case "didPauseClickForConfirmation": if (didPauseClickForConfirmation != null) didPauseClickForConfirmation(); break;
                default: throw new ArgumentException("no such callback: " + callback);
            }
        }

        static void Raise(Action<InterstitialLocation> callback, InterstitialLocation l) { if (callback != null) callback(l); }
        static void Raise(Action<InterstitialLocation, int> callback, InterstitialLocation l, int v) { if (callback != null) callback(l, v); }
    }
}
