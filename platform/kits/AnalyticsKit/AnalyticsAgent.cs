// Stand-in for the analytics client: sessions, events with text parameters and
// timed events, recorded for tests to read. Its ad part has no ads.
using System.Collections.Generic;
using QortaEngine;

namespace AnalyticsKit
{
    public class AnalyticsEvent
    {
        public string name;
        public Dictionary<string, string> parameters;
        public bool timed;
        public bool ended;
    }

    public static class AnalyticsAgent
    {
        public static readonly List<string> calls = new List<string>();
        public static readonly List<AnalyticsEvent> events = new List<AnalyticsEvent>();
        public static string sessionKey;

        public static void Clear()
        {
            calls.Clear();
            events.Clear();
            sessionKey = null;
        }

        static void Record(string call) { calls.Add(call); }

        // The key is a secret of the build: it is kept, never logged.
        public static void StartSession(string apiKey)
        {
            sessionKey = apiKey;
            Record("StartSession");
            Debug.LogMessage("Analytics stand-in: session started");
        }

        public static void LogEvent(string name, Dictionary<string, string> parameters, bool timed)
        {
            events.Add(new AnalyticsEvent { name = name, parameters = parameters, timed = timed });
            Record("LogEvent " + name);
        }

        public static void EndTimedEvent(string name, Dictionary<string, string> parameters)
        {
            events.Add(new AnalyticsEvent { name = name, parameters = parameters, ended = true });
            Record("EndTimedEvent " + name);
        }

        public static void SetAge(int age) { Record("SetAge " + age); }
        public static void SetGender(string gender) { Record("SetGender " + gender); }
        public static void SetSessionReportsOnClose(bool on) { Record("SetSessionReportsOnClose " + on); }
        public static void SetSessionReportsOnPause(bool on) { Record("SetSessionReportsOnPause " + on); }
        public static void InitializeAds(bool flag) { Record("InitializeAds " + flag); }
        public static bool IsAdAvailable(string space, int size) { Record("IsAdAvailable " + space); return false; }
        public static void FetchAd(string space, int size) { Record("FetchAd " + space); }
        public static void DisplayAd(string space, int size) { Record("DisplayAd " + space); }
        public static void FetchAndDisplayAd(string space, int size) { Record("FetchAndDisplayAd " + space); }
    }
}
