// Stand-in for the video ad network client: configure, video and rewarded
// availability by zone id, show and offer, and four callback lists (started,
// finished, reward result, availability change). Every call is recorded.
// Scripted (tests), the test answers and chooses what is available;
// otherwise (the player) every zone is available and a show tells started,
// then finished, logged as the stand-in's.
using System;
using System.Collections.Generic;
using QortaEngine;

namespace VideoAdKit
{
    public static class VideoAdClient
    {
        public static bool scripted;
        public static readonly List<string> calls = new List<string>();
        public static readonly HashSet<string> availableVideos = new HashSet<string>();
        public static readonly HashSet<string> availableRewarded = new HashSet<string>();

        static readonly List<Action> s_Started = new List<Action>();
        static readonly List<Action<bool>> s_Finished = new List<Action<bool>>();
        static readonly List<Action<bool, string, int>> s_Reward = new List<Action<bool, string, int>>();
        static readonly List<Action<bool, string>> s_Availability = new List<Action<bool, string>>();

        public static void Clear()
        {
            calls.Clear();
            availableVideos.Clear();
            availableRewarded.Clear();
        }

        public static void Configure(string appVersion, string appId, string[] zoneIds)
        {
            calls.Add("Configure " + appVersion + " " + appId + " " + string.Join(",", zoneIds ?? new string[0]));
        }

        public static bool IsVideoAvailable(string zoneId)
        {
            calls.Add("IsVideoAvailable " + zoneId);
            return !scripted || availableVideos.Contains(zoneId);
        }

        public static bool IsRewardedAvailable(string zoneId)
        {
            calls.Add("IsRewardedAvailable " + zoneId);
            return !scripted || availableRewarded.Contains(zoneId);
        }

        public static void ShowVideo(string zoneId, bool withPopups) { Show("ShowVideo", zoneId, withPopups); }
        public static void ShowRewarded(string zoneId, bool withPopups) { Show("ShowRewarded", zoneId, withPopups); }
        public static void OfferRewarded(string zoneId, bool withPopups) { Show("OfferRewarded", zoneId, withPopups); }

        static void Show(string call, string zoneId, bool withPopups)
        {
            calls.Add(call + " " + zoneId + " " + withPopups);
            if (scripted)
                return;
            Debug.LogMessage("Video ad stand-in: showing a video for " + zoneId);
            TellStarted();
            TellFinished(true);
        }

        public static void AddStartedListener(Action listener) { s_Started.Add(listener); }
        public static void RemoveStartedListener(Action listener) { s_Started.Remove(listener); }
        public static void AddFinishedListener(Action<bool> listener) { s_Finished.Add(listener); }
        public static void RemoveFinishedListener(Action<bool> listener) { s_Finished.Remove(listener); }
        public static void AddRewardListener(Action<bool, string, int> listener) { s_Reward.Add(listener); }
        public static void RemoveRewardListener(Action<bool, string, int> listener) { s_Reward.Remove(listener); }
        public static void AddAvailabilityListener(Action<bool, string> listener) { s_Availability.Add(listener); }
        public static void RemoveAvailabilityListener(Action<bool, string> listener) { s_Availability.Remove(listener); }

        // The callbacks, as the client tells them.
        public static void TellStarted() { foreach (Action a in s_Started.ToArray()) a(); }
        public static void TellFinished(bool shown) { foreach (Action<bool> a in s_Finished.ToArray()) a(shown); }
        public static void TellReward(bool success, string name, int amount)
        {
            foreach (Action<bool, string, int> a in s_Reward.ToArray())
                a(success, name, amount);
        }
        public static void TellAvailability(bool available, string zoneId)
        {
            foreach (Action<bool, string> a in s_Availability.ToArray())
                a(available, zoneId);
        }
    }
}
