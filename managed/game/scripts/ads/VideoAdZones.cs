// The game's wrapper around the video ad network client: a table of named
// zones (plain or rewarded video), the client configured once with the
// account's identifiers and every zone id, its four callbacks heard, and the
// rewards granted counted. A singleton that survives scene loads and makes
// itself on first use. The account's application id and zone ids are
// deployment data: they come from the active configuration (empty by default).
using System.Collections.Generic;
using System.Globalization;
using QortaEngine;
using VideoAdKit;

public enum VideoAdZoneKind
{
    Video = 1,
    Rewarded = 2,
}

public class VideoAdZone
{
    public string zoneId;
    public int kind;

    public VideoAdZone(string zoneId, int kind)
    {
        this.zoneId = zoneId;
        this.kind = kind;
    }
}

public class VideoAdZones : MonoBehaviour
{
    public const string FirstVideoKey = "videozone1";
    public const string SecondVideoKey = "videozone2";
    public const string RewardedKey = "rewardzon";
    const string ObjectName = "VideoAdZones";

    public string appVersion = "1.0";
    public string appId = "";
    public Dictionary<string, VideoAdZone> zones = new Dictionary<string, VideoAdZone>();
    public int rewardTotal;

    static VideoAdZones s_Instance;

    public static VideoAdZones Instance
    {
        get
        {
            if (s_Instance == null)
                s_Instance = FindFirstOfType(typeof(VideoAdZones)) as VideoAdZones;
            if (s_Instance == null)
                s_Instance = new GameObject(ObjectName).AddComponent<VideoAdZones>();
            return s_Instance;
        }
    }

    // Keys are matched without regard to case in every locale: the current
    // culture's lower-casing turns "I" into a dotless i under a Turkish one.
    static string Key(string key) { return key == null ? "" : key.ToLower(CultureInfo.InvariantCulture); }

    void Awake()
    {
        // A scene that holds one, loaded again while the kept one lives,
        // would configure the client twice and count every reward twice.
        if (s_Instance != null && s_Instance != this)
        {
            DestroyNoDelay(this);
            return;
        }
        s_Instance = this;
        Configure();
        VideoAdClient.AddStartedListener(OnVideoStarted);
        VideoAdClient.AddFinishedListener(OnVideoFinished);
        VideoAdClient.AddRewardListener(OnRewardResult);
        VideoAdClient.AddAvailabilityListener(OnAvailabilityChanged);
        DontDestroyOnLoad(gameObject);
    }

    void OnDestroy()
    {
        VideoAdClient.RemoveStartedListener(OnVideoStarted);
        VideoAdClient.RemoveFinishedListener(OnVideoFinished);
        VideoAdClient.RemoveRewardListener(OnRewardResult);
        VideoAdClient.RemoveAvailabilityListener(OnAvailabilityChanged);
        if (s_Instance == this)
            s_Instance = null;
    }

    public void Configure()
    {
        RegisterZones();
        VideoAdClient.Configure(appVersion, appId, GetZoneIds());
    }

    public void RegisterZones()
    {
        AppConfig config = AppConfigHolder.ActiveConfig();
        appId = config != null && config.videoAdAppId != null ? config.videoAdAppId : "";
        string videoZone = config != null && config.videoAdVideoZone != null ? config.videoAdVideoZone : "";
        string rewardedZone = config != null && config.videoAdRewardedZone != null ? config.videoAdRewardedZone : "";
        AddZone(FirstVideoKey, videoZone, (int)VideoAdZoneKind.Video);
        AddZone(SecondVideoKey, videoZone, (int)VideoAdZoneKind.Video);
        AddZone(RewardedKey, rewardedZone, (int)VideoAdZoneKind.Rewarded);
    }

    public void AddZone(string key, string zoneId, int kind)
    {
        string k = Key(key);
        VideoAdZone existing;
        if (zones.TryGetValue(k, out existing))
        {
            Debug.LogLevel1("VideoAdZones: the zone " + existing.zoneId + " is already registered under " + key +
                             "; not adding " + zoneId);
            return;
        }
        Debug.LogLevel1("VideoAdZones: registering " + key + " for the zone " + zoneId);
        zones[k] = new VideoAdZone(zoneId, kind);
    }

    public bool HasZone(string key) { return zones.ContainsKey(Key(key)); }

    public VideoAdZone GetZone(string key)
    {
        VideoAdZone zone;
        return zones.TryGetValue(Key(key), out zone) ? zone : null;
    }

    public string GetZoneId(string key)
    {
        VideoAdZone zone = GetZone(key);
        return zone != null ? zone.zoneId : "";
    }

    public void RemoveZone(string key) { zones.Remove(Key(key)); }

    public static void ClearZones() { Instance.zones.Clear(); }

    public static string[] GetZoneIds()
    {
        List<string> ids = new List<string>();
        foreach (VideoAdZone zone in Instance.zones.Values)
            ids.Add(zone.zoneId);
        return ids.ToArray();
    }

    public bool IsAvailable(string key)
    {
        VideoAdZone zone = GetZone(key);
        if (zone == null)
            return false;
        if (zone.kind == (int)VideoAdZoneKind.Video)
            return VideoAdClient.IsVideoAvailable(zone.zoneId);
        if (zone.kind == (int)VideoAdZoneKind.Rewarded)
            return VideoAdClient.IsRewardedAvailable(zone.zoneId);
        return false;
    }

    public void Show(string key, bool offer, bool withPopups)
    {
        bool available = IsAvailable(key);
        if (available)
        {
            VideoAdZone zone = GetZone(key);
            if (zone.kind == (int)VideoAdZoneKind.Video)
                VideoAdClient.ShowVideo(zone.zoneId, withPopups);
            else if (offer)
                VideoAdClient.OfferRewarded(zone.zoneId, withPopups);
            else
                VideoAdClient.ShowRewarded(zone.zoneId, withPopups);
        }
        Debug.LogMessage("Show zone " + GetZoneId(key) +
                  (available ? ": the zone was available" : ": the zone was not available, so no video was asked for"));
    }

    public static void AddReward(int amount) { Instance.rewardTotal += amount; }

    public static int GetRewardTotal() { return Instance.rewardTotal; }

    void OnVideoStarted() { Debug.LogMessage("A video started."); }

    void OnVideoFinished(bool shown) { Debug.LogMessage("A video finished; it was shown fully: " + shown); }

    void OnRewardResult(bool success, string rewardName, int amount)
    {
        if (!success)
        {
            Debug.LogLevel1("No reward.");
            return;
        }
        Debug.LogMessage("Reward granted: " + rewardName + ", amount " + amount);
        AddReward(amount);
    }

    void OnAvailabilityChanged(bool available, string zoneId)
    {
        Debug.LogMessage("Video availability now " + available + " for the zone " + zoneId);
    }
}
