// Stand-in for the mediation ad network client: start, fetch, availability and
// show of interstitials, videos and incentivized ads by tag, and one display
// listener per ad kind told (state, tag). Every call is recorded. Scripted
// (tests), the test answers; otherwise (the player) a fetch answers on the
// next frame and a show is followed by its hiding.
using System.Collections.Generic;
using QortaEngine;

namespace MediationKit
{
    public enum MediationAdKind
    {
        Interstitial = 0,
        Video = 1,
        Incentivized = 2
    }

    // The ten states a display listener is told.
    public static class MediationStates
    {
        public const string Shown = "show";
        public const string Hidden = "hide";
        public const string Clicked = "click";
        public const string ShowFailed = "show_failure";
        public const string Available = "fetch";
        public const string FetchFailed = "fetch_failure";
        public const string AudioStarted = "audio_starting";
        public const string AudioFinished = "audio_finished";
        public const string IncentiveCompleted = "incentive_result_complete";
        public const string IncentiveNotCompleted = "incentive_result_incomplete";

        public static readonly string[] All = { Shown, Hidden, Clicked, ShowFailed, Available, FetchFailed,
                                                AudioStarted, AudioFinished, IncentiveCompleted, IncentiveNotCompleted };
    }

    public abstract class MediationDisplayListener
    {
        public abstract void OnDisplayEvent(string state, string tag);
    }

    public static class MediationClient
    {
        public const int StartNoOptions = 0;

        public static bool scripted;
        public static string publisherId;
        public static int starts;
        public static readonly List<string> calls = new List<string>();
        static readonly MediationDisplayListener[] s_Listeners = new MediationDisplayListener[3];
        static readonly HashSet<string>[] s_Available = { new HashSet<string>(), new HashSet<string>(), new HashSet<string>() };

        public static void Clear()
        {
            calls.Clear();
            foreach (HashSet<string> set in s_Available)
                set.Clear();
        }

        public static void Start(string publisher, int flags)
        {
            publisherId = publisher;
            ++starts;
            calls.Add("Start " + flags);
        }

        public static MediationDisplayListener Listener(MediationAdKind kind) { return s_Listeners[(int)kind]; }
        public static void SetInterstitialListener(MediationDisplayListener listener) { s_Listeners[0] = listener; }
        public static void SetVideoListener(MediationDisplayListener listener) { s_Listeners[1] = listener; }
        public static void SetIncentivizedListener(MediationDisplayListener listener) { s_Listeners[2] = listener; }

        public static void FetchInterstitial(string tag) { Fetch(MediationAdKind.Interstitial, tag); }
        public static void FetchVideo(string tag) { Fetch(MediationAdKind.Video, tag); }
        public static void FetchIncentivized(string tag) { Fetch(MediationAdKind.Incentivized, tag); }
        public static bool IsInterstitialAvailable(string tag) { return s_Available[0].Contains(tag); }
        public static bool IsVideoAvailable(string tag) { return s_Available[1].Contains(tag); }
        public static bool IsIncentivizedAvailable(string tag) { return s_Available[2].Contains(tag); }
        public static void ShowInterstitial(string tag) { Show(MediationAdKind.Interstitial, tag); }
        public static void ShowVideo(string tag) { Show(MediationAdKind.Video, tag); }
        public static void ShowIncentivized(string tag) { Show(MediationAdKind.Incentivized, tag); }
        public static void ShowMediationTestSuite() { calls.Add("ShowMediationTestSuite"); }

        static void Fetch(MediationAdKind kind, string tag)
        {
            calls.Add("Fetch" + kind + " " + tag);
            if (!scripted)
                KitFrames.Next(() => AnswerFetch(kind, tag, true));
        }

        static void Show(MediationAdKind kind, string tag)
        {
            calls.Add("Show" + kind + " " + tag);
            if (scripted)
                return;
            Debug.LogMessage("Mediation stand-in: showing an ad for " + tag);
            s_Available[(int)kind].Remove(tag);
            Tell(kind, MediationStates.Shown, tag);
            KitFrames.Next(() => {
                if (kind == MediationAdKind.Incentivized)
                    Tell(kind, MediationStates.IncentiveCompleted, tag);
                Tell(kind, MediationStates.Hidden, tag);
            });
        }

        public static void AnswerFetch(MediationAdKind kind, string tag, bool ok)
        {
            if (ok)
                s_Available[(int)kind].Add(tag);
            Tell(kind, ok ? MediationStates.Available : MediationStates.FetchFailed, tag);
        }

        // Tells the kind's listener the state, as the client does.
        public static void Tell(MediationAdKind kind, string state, string tag)
        {
            MediationDisplayListener listener = s_Listeners[(int)kind];
            if (listener != null)
                listener.OnDisplayEvent(state, tag);
        }
    }
}
