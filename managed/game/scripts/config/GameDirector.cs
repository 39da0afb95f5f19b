// The play scene's director: the balance values, the player's stage progress
// and its events, the creatures earned while away, the first and later ad
// timers with their notices and muting, the welcome alert and the rating
// prompt. It holds no loop of its own: pops, ad events, the bonus mode and the
// application's pause and resume drive it.
using System;
using QortaEngine;
using UtilityKit;

public class GameDirector : MonoBehaviour
{
    public const string BonusDurationSetting = "BonusDuration";
    public const string BonusPointsNeededSetting = "BonusPointsNeeded";
    public const string WelcomePreference = "WelcomeShown";
    public const string RateTitleKey = "RateTitle";
    public const string RateMessageKey = "RateMessage";
    public const string RateButtonKey = "RateButton";
    public const string LaterButtonKey = "RateLater";
    public const string QuitButtonKey = "END";
    public const string WelcomeTitleKey = "WelcomeTitle";
    public const string WelcomeMessageKey = "WelcomeMessage";
    public const string WelcomeButton = "OK";
    public const string StoreReviewPrefix = "itms-apps://itunes.apple.com/app/id";
    public const string StageEvent = "Stage reached";
    public const string StageParameter = "stage";
    public const string RateEvent = "Rating accepted";
    public const string LaterEvent = "Rating postponed";
    public const string TimeAwayEvent = "Time away";
    public const string TimeAwayParameter = "duration";
    public const int MaxOfflineSpawns = 10;
    public const float DebugFirstAdDelay = 15f;
    public const int DebugThreshold = 5;
    public const float RatingPromptDelay = 2.5f;
    const string kShowRatingPrompt = "ShowRatingPrompt";
    const string kDuplicate = "GameDirector: a second director is removed.";

    // Upper bounds in seconds (the seventh inclusive) and the report's names.
    static readonly double[] kTimeAwayBounds = { 150, 300, 600, 1200, 1800, 2700, 3600 };
    static readonly string[] kTimeAwayBuckets = { "under 2.5 min", "2.5 to 5 min", "5 to 10 min", "10 to 20 min",
                                                  "20 to 30 min", "30 to 45 min", "45 to 60 min", "over 60 min" };

    public int[] stageThresholds = { 0, 10, 20, 30 };
    public int pointsPerPop = 1;
    public float bonusSpawnInterval = 1f;
    public float normalSpawnInterval = 15f;
    public int bonusDuration = 20;
    public int bonusPointsNeeded = 2;
    public float firstRunAdDelay = 180f;
    public float interstitialPushBack = 10f;
    public float videoPushBack = 20f;
    public DateTime timeAwayStart;
    public bool ratingPromptPending;
    public bool adsStoppedForBonus;

    static GameDirector s_Instance;
    public static GameDirector Instance { get { return s_Instance; } }

    public static event Action<int> StageChanged;
    public static event Action<int, int> ProgressChanged;
    public static event Action MaxStageReached;

    static PlayerSaveData data { get { return SaveDataController.Instance.data; } }

    // Engine messages.
    void Awake()
    {
        if (SceneSingleton.IsSecond(this, kDuplicate))
            return;
        s_Instance = this;
        StartAnalyticsSession();
        ApplyDebugThresholds();
        SaveDataController.Instance.Load();
        KeepStageInRange();
        LogProgress();
    }

    void Start()
    {
        SpawnOfflineCreatures();
        ScheduleFirstAd();
        ReadBonusSettings();
    }

    void OnDestroy()
    {
        if (s_Instance == this)
            s_Instance = null;
    }

    void OnEnable()
    {
        CrossPromoController.Closing += ScheduleFirstAd;
        CrossPromoController.Hidden += ScheduleFirstAd;
        CrossPromoController.Collapsed += ScheduleFirstAd;
        CrossPromoController.Expanded += StopAdTimer;
        UtilityKitBinding.alertButtonPressed += OnAlertButtonPressed;
        AdController.OnInterstitialFetchStarted += ShowAdNotice;
        AdController.OnVideoFetchStarted += ShowAdNotice;
        AdController.OnRewardedFetchStarted += ShowAdNotice;
        AdController.OnInterstitialShown += HideAdNotice;
        AdController.OnVideoShown += HideAdNotice;
        AdController.OnRewardedShown += HideAdNotice;
        AdController.OnInterstitialHidden += OnAdHidden;
        AdController.OnVideoHidden += OnAdHidden;
        AdController.OnRewardedHidden += OnRewardedHidden;
        AdController.OnInterstitialShowFailed += OnAdFailed;
        AdController.OnInterstitialFetchFailed += OnAdFailed;
        AdController.OnVideoShowFailed += OnAdFailed;
        AdController.OnVideoFetchFailed += OnAdFailed;
        AdController.OnRewardedShowFailed += OnAdFailed;
        AdController.OnRewardedFetchFailed += OnAdFailed;
        AdController.OnInterstitialAudioStarted += MuteForAd;
        AdController.OnVideoAudioStarted += MuteForAd;
        AdController.OnRewardedAudioStarted += MuteForAd;
        AdController.OnInterstitialAudioFinished += UnmuteAfterAd;
        AdController.OnVideoAudioFinished += UnmuteAfterAd;
        AdController.OnRewardedAudioFinished += UnmuteAfterAd;
        AdController.OnRewardedCompleted += OnRewardedCompleted;
        BonusModeController.BonusStarted += OnBonusStarted;
        BonusModeController.BonusEnded += OnBonusEnded;
        CreaturesResponseController.Released += OnCreatureReleased;
    }

    void OnDisable()
    {
        CrossPromoController.Closing -= ScheduleFirstAd;
        CrossPromoController.Hidden -= ScheduleFirstAd;
        CrossPromoController.Collapsed -= ScheduleFirstAd;
        CrossPromoController.Expanded -= StopAdTimer;
        UtilityKitBinding.alertButtonPressed -= OnAlertButtonPressed;
        AdController.OnInterstitialFetchStarted -= ShowAdNotice;
        AdController.OnVideoFetchStarted -= ShowAdNotice;
        AdController.OnRewardedFetchStarted -= ShowAdNotice;
        AdController.OnInterstitialShown -= HideAdNotice;
        AdController.OnVideoShown -= HideAdNotice;
        AdController.OnRewardedShown -= HideAdNotice;
        AdController.OnInterstitialHidden -= OnAdHidden;
        AdController.OnVideoHidden -= OnAdHidden;
        AdController.OnRewardedHidden -= OnRewardedHidden;
        AdController.OnInterstitialShowFailed -= OnAdFailed;
        AdController.OnInterstitialFetchFailed -= OnAdFailed;
        AdController.OnVideoShowFailed -= OnAdFailed;
        AdController.OnVideoFetchFailed -= OnAdFailed;
        AdController.OnRewardedShowFailed -= OnAdFailed;
        AdController.OnRewardedFetchFailed -= OnAdFailed;
        AdController.OnInterstitialAudioStarted -= MuteForAd;
        AdController.OnVideoAudioStarted -= MuteForAd;
        AdController.OnRewardedAudioStarted -= MuteForAd;
        AdController.OnInterstitialAudioFinished -= UnmuteAfterAd;
        AdController.OnVideoAudioFinished -= UnmuteAfterAd;
        AdController.OnRewardedAudioFinished -= UnmuteAfterAd;
        AdController.OnRewardedCompleted -= OnRewardedCompleted;
        BonusModeController.BonusStarted -= OnBonusStarted;
        BonusModeController.BonusEnded -= OnBonusEnded;
        CreaturesResponseController.Released -= OnCreatureReleased;
    }

    void OnApplicationPause(bool paused)
    {
        if (paused)
        {
            StampPauseTime();
            return;
        }
        SpawnOfflineCreatures();
        ReportTimeAway();
    }

    void OnApplicationQuit() { StampPauseTime(); }

    // Progress.
    public void AddPoints()
    {
        data.points = (int)Math.Min((long)data.points + pointsPerPop, PointsNeeded());
        CheckStageUp();
        Action<int, int> changed = ProgressChanged;
        if (changed != null)
            changed(data.points, PointsNeeded());
        SaveDataController.Instance.Save();
        LogProgress();
    }

    // The progress as loaded and after every pop, for whoever reads the log.
    void LogProgress()
    {
        Debug.LogMessage("GameDirector: stage " + data.stage + ", " + data.points + " of " + PointsNeeded() + " points");
    }

    public void CheckStageUp()
    {
        if (data.points < PointsNeeded())
            return;
        if (stageThresholds.Length - 1 < data.stage + 1)
        {
            Action reached = MaxStageReached;
            if (reached != null)
                reached();
            return;
        }
        data.stage += 1;
        data.points = 0;
        AnalyticsController.LogEvent(StageEvent, StageParameter, data.stage.ToString());
        RaiseStageChanged(data.stage);
    }

    static void RaiseStageChanged(int stage)
    {
        Action<int> changed = StageChanged;
        if (changed != null)
            changed(stage);
    }

    public int PointsNeeded() { return stageThresholds[data.stage]; }

    public void ResetProgress()
    {
        data.points = 0;
        data.stage = 1;
        RaiseStageChanged(1);
    }

    public int GetStage() { return data.stage; }
    public int GetPoints() { return data.points; }

    // A record saved under other thresholds (or altered) may hold a stage they
    // lack, or points outside its stage; they are brought within them rather
    // than failing every pop (or, below zero, leaving the stage out of reach).
    void KeepStageInRange()
    {
        int last = stageThresholds.Length - 1;
        if (data.stage < 1 || data.stage > last)
        {
            Debug.LogLevel1("GameDirector: the saved stage " + data.stage + " is outside stages 1 to " + last);
            data.stage = Mathf.ClampInt(data.stage, 1, last);
        }
        int kept = Mathf.ClampInt(data.points, 0, stageThresholds[data.stage]);
        if (kept == data.points)
            return;
        Debug.LogLevel1("GameDirector: the saved points " + data.points + " are outside 0 to " + stageThresholds[data.stage]);
        data.points = kept;
    }

    // Ads.
    static int AdKind() { return GameDataHolder.Instance().GetAdKind(); }

    static bool DebugOnly()
    {
        AppConfigHolder holder = AppConfigHolder.Instance();
        return holder != null && holder.debugOnly;
    }

    public void ScheduleAd(float delay)
    {
        AdController ads = AdController.Instance();
        if (ads == null)
            return;
        switch (AdKind())
        {
            case 0: ads.EnableInterstitialAutoFetch(delay, true); break;
            case 1: ads.EnableVideoAutoFetch(delay, true); break;
            case 2: ads.EnableRewardedAutoFetch(delay, true); break;
        }
    }

    public void StopAdTimer()
    {
        AdController ads = AdController.Instance();
        if (ads == null)
            return;
        switch (AdKind())
        {
            case 0: ads.DisableInterstitialAutoFetch(); break;
            case 1: ads.DisableVideoAutoFetch(); break;
            case 2: ads.DisableRewardedAutoFetch(); break;
        }
    }

    public void PushBackAd(float seconds)
    {
        Debug.LogMessage("GameDirector: the next ad is pushed back by " + seconds + " s");
        AdController ads = AdController.Instance();
        if (ads == null)
            return;
        switch (AdKind())
        {
            case 0: ads.PostponeInterstitialFetch(seconds); break;
            case 1: ads.PostponeVideoFetch(seconds); break;
            case 2: ads.PostponeRewardedFetch(seconds); break;
        }
    }

    // The first ad waits for the introduction story while it has not been seen.
    public void ScheduleFirstAd()
    {
        bool hasStory = FindFirstOfType(typeof(StoryController)) != null;
        if (!hasStory || PlayerPrefs.GetInt(StoryController.SeenKeyPrefix + 1, 0) == 1)
        {
            Debug.LogMessage("GameDirector: ads start now");
            ScheduleAd(0f);
            return;
        }
        float delay = DebugOnly() ? DebugFirstAdDelay : firstRunAdDelay;
        Debug.LogMessage("GameDirector: the first ad waits " + delay + " s for the introduction");
        ScheduleAd(delay);
    }

    // Other operations.
    public void StartAnalyticsSession() { AnalyticsController.StartSession(AppConfigHolder.ActiveConfig().analyticsKey); }

    public void ApplyDebugThresholds()
    {
        if (!DebugOnly() || !Debug.isDebugBuild)
            return;
        for (int i = 0; i < stageThresholds.Length; ++i)
            stageThresholds[i] = DebugThreshold;
    }

    public void StampPauseTime()
    {
        data.lastPauseTime = DateTime.Now;
        SaveDataController.Instance.Save();
    }

    // Spawns the creatures the spawner's timer would have made while away.
    public void SpawnOfflineCreatures()
    {
        CreatureSpawnController spawner = CreatureSpawnController.Instance;
        if (spawner == null)
            return;
        int count = OfflineSpawnCount((float)(DateTime.Now - data.lastPauseTime).TotalSeconds, spawner.spawnInterval);
        Debug.LogMessage("GameDirector: " + count + " creatures arrived while away");
        for (int i = 0; i < count; ++i)
            spawner.SpawnOne();
    }

    // Whole intervals in the time away, 0 to 10; a clock set back gives none.
    public static int OfflineSpawnCount(float seconds, float interval)
    {
        double intervals = Math.Floor(seconds / interval);
        if (double.IsNaN(intervals) || intervals <= 0)
            return 0;
        return intervals >= MaxOfflineSpawns ? MaxOfflineSpawns : (int)intervals;
    }

    // Missing or unusable settings keep the scene's values: the gauge divides
    // by the points needed, and a bonus of no length would never run.
    public void ReadBonusSettings()
    {
        bonusDuration = ReadPositiveSetting(BonusDurationSetting, bonusDuration);
        bonusPointsNeeded = ReadPositiveSetting(BonusPointsNeededSetting, bonusPointsNeeded);
    }

    static int ReadPositiveSetting(string settingName, int current)
    {
        GameDataHolder holder = GameDataHolder.Instance();
        GameData gameData = holder.GetData();
        if (gameData.settings == null || !gameData.settings.Exists(s => s != null && s.name == settingName))
        {
            Debug.LogLevel1("GameDirector: no setting " + settingName + "; it stays " + current);
            return current;
        }
        int value;
        try
        {
            value = holder.GetSetting<int>(settingName);
        }
        catch (Exception)
        {
            value = 0;
        }
        if (value < 1)
        {
            Debug.LogLevel1("GameDirector: the setting " + settingName + " is not a positive number; it stays " + current);
            return current;
        }
        return value;
    }

    static bool BonusActive()
    {
        BonusModeController bonus = BonusModeController.Instance;
        return bonus != null && bonus.isActive;
    }

    static bool AdsCanFetch()
    {
        AdController ads = AdController.Instance();
        return ads != null && ads.CanFetch();
    }

    public void ShowRatingPrompt()
    {
        if (!BonusActive() && AdsCanFetch())
        {
            if (data.ratedVersions.Contains(AppConfigHolder.ActiveConfig().version))
            {
                Debug.LogMessage("GameDirector: this version is rated already");
                return;
            }
            UtilityPlugin.ShowAlert(TextTable.TextLookupByKey(RateTitleKey), TextTable.TextLookupByKey(RateMessageKey),
                new[] { TextTable.TextLookupByKey(RateButtonKey), TextTable.TextLookupByKey(LaterButtonKey) });
            return;
        }
        ratingPromptPending = true;
    }

    // Cleared before the prompt runs, so a prompt that must wait again stays pending.
    public void ShowPendingRatingPrompt()
    {
        if (!ratingPromptPending)
            return;
        ratingPromptPending = false;
        ShowRatingPrompt();
    }

    void OnAlertButtonPressed(int index, string title) { OnAlertButton(title); }

    public void OnAlertButton(string title)
    {
        if (title == TextTable.TextLookupByKey(RateButtonKey))
        {
            AnalyticsController.LogEvent(RateEvent);
            Application.OpenURL(StoreReviewPrefix + AppConfigHolder.ActiveConfig().storeAppId);
            MarkVersionRated();
        }
        else if (title == TextTable.TextLookupByKey(LaterButtonKey))
        {
            AnalyticsController.LogEvent(LaterEvent);
        }
        else if (title == TextTable.TextLookupByKey(QuitButtonKey))
        {
            Debug.LogMessage("GameDirector: the player quits");
            Application.Quit();
        }
    }

    public void MarkVersionRated() { SaveDataController.Instance.AddRatedVersion(AppConfigHolder.ActiveConfig().version); }

    public void RateFromButton()
    {
        AnalyticsController.LogEvent(RateEvent);
        MarkVersionRated();
    }

    public void ShowWelcomeOnce()
    {
        if (PlayerPrefs.GetInt(WelcomePreference, 0) != 0)
            return;
        ShowWelcome();
        PlayerPrefs.SetIntOrThrow(WelcomePreference, 1);
    }

    public void ShowWelcome()
    {
        string title = TextTable.TextLookupByKey(WelcomeTitleKey), message = TextTable.TextLookupByKey(WelcomeMessageKey);
        if (!string.IsNullOrEmpty(title) && !string.IsNullOrEmpty(message))
            UtilityPlugin.ShowAlert(title, message, WelcomeButton);
    }

    // Measured from the time stamped at the pause, which the catch-up uses too.
    public void ReportTimeAway()
    {
        timeAwayStart = data.lastPauseTime;
        string bucket = TimeAwayBucket((float)(DateTime.Now - timeAwayStart).TotalSeconds);
        AnalyticsController.LogEvent(TimeAwayEvent, TimeAwayParameter, bucket);
    }

    public static string TimeAwayBucket(float seconds)
    {
        for (int i = 0; i < kTimeAwayBounds.Length; ++i)
        {
            bool last = i == kTimeAwayBounds.Length - 1;
            if (seconds < kTimeAwayBounds[i] || (last && seconds == kTimeAwayBounds[i]))
                return kTimeAwayBuckets[i];
        }
        return kTimeAwayBuckets[kTimeAwayBuckets.Length - 1];
    }

    public void ShowAdNotice()
    {
        AdNoticeOverlay overlay = AdNoticeOverlay.Instance;
        if (overlay != null)
            overlay.ShowLoading();
    }

    public void HideAdNotice()
    {
        AdNoticeOverlay overlay = AdNoticeOverlay.Instance;
        if (overlay != null)
            overlay.SetLoadingVisible(false);
    }

    public void ShowAdFailedNotice()
    {
        AdNoticeOverlay overlay = AdNoticeOverlay.Instance;
        if (overlay == null)
            return;
        overlay.ShowFailed();
        overlay.SetLoadingVisible(false);
    }

    public void MuteForAd() { ClipLibrary.MuteForAd(); }
    public void UnmuteAfterAd() { ClipLibrary.UnmuteAfterAd(); }

    // Handlers of the other parts' events.
    void OnAdHidden()
    {
        HideAdNotice();
        ShowPendingRatingPrompt();
    }

    void OnRewardedHidden()
    {
        HideAdNotice();
        int kind = AdKind();
        if (kind == 0)
            PushBackAd(interstitialPushBack);
        else if (kind == 1)
            PushBackAd(videoPushBack);
        ShowPendingRatingPrompt();
    }

    void OnAdFailed()
    {
        ShowAdFailedNotice();
        ShowPendingRatingPrompt();
    }

    void OnRewardedCompleted() { BonusModeController.AddOne(); }

    public void OnBonusStarted()
    {
        adsStoppedForBonus = true;
        StopAdTimer();
    }

    public void OnBonusEnded()
    {
        if (AdsCanFetch() && ratingPromptPending)
        {
            ShowRatingPrompt();
            ratingPromptPending = false;
        }
        if (adsStoppedForBonus)
        {
            adsStoppedForBonus = false;
            ScheduleAd(0f);
        }
    }

    public void OnCreatureReleased()
    {
        if (data.stage >= 3)
            Invoke(kShowRatingPrompt, RatingPromptDelay);
    }
}
