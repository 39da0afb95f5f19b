// The game's one way to the analytics client: each call forwards as it is.
using System.Collections.Generic;
using AnalyticsKit;
using QortaEngine;

public class AnalyticsController : MonoBehaviour
{
    public static void StartSession(string apiKey) { AnalyticsAgent.StartSession(apiKey); }
    public static void LogEvent(string name) { AnalyticsAgent.LogEvent(name, null, false); }
    public static void LogEvent(string name, bool timed) { AnalyticsAgent.LogEvent(name, null, timed); }

    public static void LogEvent(string name, string key, string value)
    {
        Dictionary<string, string> parameters = new Dictionary<string, string>();
        parameters[key] = value;
        LogEvent(name, parameters, false);
    }

    public static void LogEvent(string name, Dictionary<string, string> parameters, bool timed)
    {
        AnalyticsAgent.LogEvent(name, parameters, timed);
    }

    public static void EndTimedEvent(string name) { AnalyticsAgent.EndTimedEvent(name, null); }
    public static void EndTimedEvent(string name, Dictionary<string, string> parameters) { AnalyticsAgent.EndTimedEvent(name, parameters); }
    public static void SetAge(int age) { AnalyticsAgent.SetAge(age); }
    public static void SetGender(string gender) { AnalyticsAgent.SetGender(gender); }
    public static void SetSessionReportsOnClose(bool on) { AnalyticsAgent.SetSessionReportsOnClose(on); }
    public static void SetSessionReportsOnPause(bool on) { AnalyticsAgent.SetSessionReportsOnPause(on); }
    public static void InitializeAds(bool flag) { AnalyticsAgent.InitializeAds(flag); }
    public static bool IsAdAvailable(string space, int size) { return AnalyticsAgent.IsAdAvailable(space, size); }
    public static void FetchAd(string space, int size) { AnalyticsAgent.FetchAd(space, size); }
    public static void DisplayAd(string space, int size) { AnalyticsAgent.DisplayAd(space, size); }
    public static void FetchAndDisplayAd(string space, int size) { AnalyticsAgent.FetchAndDisplayAd(space, size); }
}
