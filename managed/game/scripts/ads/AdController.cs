// The game's one way to ads: interstitials, videos and rewarded videos side by
// side, each with its placement tag, timers and request flags, over one ad
// network at a time, drawn again by weight after every finished cycle. Times
// are real time since start-up; refusals are log lines.
using System;
using System.Collections;
using System.Collections.Generic;
using QortaEngine;

public class AdController : MonoBehaviour
{
    public const string InterstitialTag = "interstitial";
    public const string VideoTag = "video";
    public const string RewardedTag = "rewarded";
    const string kInitialize = "Initialize";
    const float kInitializeDelay = 10f;
    const int kMaximumWeight = 999;
    const string kCannotShow = "AdController: an ad cannot be shown now.";

    public AdNetworkAdapter network;
    public List<AdNetworkType> networks = new List<AdNetworkType>();
    public List<int> weights = new List<int>();
    public AdKindState interstitial = new AdKindState();
    public int watchdogCounter;
    public float watchdogDelay = 10f;
    public AdKindState video = new AdKindState();
    public AdKindState rewarded = new AdKindState();

    static AdController s_Instance;
    public static bool Initialized;

    public static event Action OnInterstitialAvailable, OnInterstitialFetchFailed, OnInterstitialShown, OnInterstitialShowFailed,
        OnInterstitialFetchStarted, OnInterstitialClicked, OnInterstitialHidden, OnInterstitialAudioStarted, OnInterstitialAudioFinished;
    public static event Action OnVideoAvailable, OnVideoFetchFailed, OnVideoShown, OnVideoShowFailed,
        OnVideoFetchStarted, OnVideoClicked, OnVideoHidden, OnVideoAudioStarted, OnVideoAudioFinished;
    public static event Action OnRewardedAvailable, OnRewardedFetchFailed, OnRewardedShown, OnRewardedShowFailed,
        OnRewardedFetchStarted, OnRewardedPreloadStarted, OnRewardedClicked, OnRewardedHidden, OnRewardedAudioStarted,
        OnRewardedAudioFinished, OnRewardedCompleted, OnRewardedIncomplete;
    public static event Action OnInitialized;

    static void Raise(Action handlers)
    {
        if (handlers != null)
            handlers();
    }

    public static AdController Instance()
    {
        if (s_Instance == null)
            Debug.LogLevel2("AdController: there is no ad controller.");
        return s_Instance;
    }

    static float Now { get { return Time.realtimeSinceStartup; } }

    void Awake()
    {
        if (SceneSingleton.IsSecond(this, "AdController: a second controller is removed."))
            return;
        s_Instance = this;
        DontDestroyOnLoad(gameObject);
        RemoteDataController.OnDataChecked += OnDataChecked;
        RemoteDataController.OnOffline += OnOffline;
        Invoke(kInitialize, kInitializeDelay);
    }

    void OnDestroy()
    {
        if (s_Instance != this)
            return;
        Detach();
        RemoteDataController.OnDataChecked -= OnDataChecked;
        RemoteDataController.OnOffline -= OnOffline;
        s_Instance = null;
    }

    void OnDataChecked(bool ok)
    {
        CancelInvoke(kInitialize);
        Initialize();
    }

    void OnOffline()
    {
        if (network != null)
            return;
        CancelInvoke(kInitialize);
        Initialize();
    }

    public void Initialize()
    {
        LoadAdSettings();
        RotateNetwork();
        Initialized = true;
        Raise(OnInitialized);
    }

    void LoadAdSettings()
    {
        AdSettings settings = GameDataHolder.Instance().GetAdSettings() ?? new AdSettings();
        if (settings.interstitialInterval >= 1)
            interstitial.fetchInterval = settings.interstitialInterval;
        if (settings.videoInterval >= 1)
            video.fetchInterval = settings.videoInterval;
        if (settings.rewardedInterval >= 1)
            rewarded.fetchInterval = settings.rewardedInterval;
        weights = new List<int>();
        networks = new List<AdNetworkType>();
        foreach (AdNetworkWeight entry in settings.networkWeights ?? new List<AdNetworkWeight>())
        {
            if (entry == null)
                continue;
            networks.Add(entry.network);
            weights.Add(Math.Max(0, Math.Min(kMaximumWeight, entry.weight)));
        }
    }

    // With no network configured the controller stays without one.
    public void RotateNetwork()
    {
        if (networks.Count == 0)
        {
            Debug.LogLevel1("AdController: no ad network is configured; no ads will be shown.");
            return;
        }
        SetNetwork(networks[PickWeightedIndex(weights)]);
    }

    public static int PickWeightedIndex(List<int> weights)
    {
        int total = 0;
        foreach (int weight in weights)
            total += weight;
        int r = total > 0 ? DrawBelow(total) : 0;
        for (int i = 0; i < weights.Count; ++i)
        {
            r -= weights[i];
            if (r < 0)
                return i;
        }
        Debug.LogMessage("AdController: no network has a weight; the first is used.");
        return 0;
    }

    static int DrawBelow(int total) { return QortaEngine.Random.IntInRange(0, total); }

    public void SetNetwork(AdNetworkType type)
    {
        if (!IsIdle())
        {
            Debug.LogLevel2("AdController: the network cannot change while an ad is busy.");
            return;
        }
        Debug.LogMessage("AdController: network " + type);
        if (network != null && network.GetNetworkType() == type)
        {
            Debug.LogMessage("AdController: the network stays the same.");
            return;
        }
        AdNetworkAdapter next = network;
        if (type == AdNetworkType.InterstitialNetwork)
            next = InterstitialNetworkAdapter.Instance();
        else if (type == AdNetworkType.MediationNetwork)
            next = MediationNetworkAdapter.Instance();
        Detach();
        network = next;
        Attach();
    }

    public bool IsIdle()
    {
        foreach (AdKindState kind in Kinds)
        {
            if (kind.fetchPending || kind.onScreen || kind.showRequested)
                return false;
        }
        return true;
    }

    public bool IsShowingAny() { return interstitial.onScreen || video.onScreen || rewarded.onScreen; }

    AdKindState[] Kinds { get { return new[] { interstitial, video, rewarded }; } }

    static bool Online { get { return Application.internetReachability != 0; } }

    public bool CanShow()
    {
        if (!Online || network == null)
            return false;
        foreach (AdKindState kind in Kinds)
        {
            if (kind.onScreen || kind.showRequested)
                return false;
        }
        return true;
    }

    bool CanFetchKind(AdKindState kind) { return Online && !kind.fetchPending && network != null; }
    public bool CanFetchInterstitial() { return CanFetchKind(interstitial); }
    public bool CanFetchVideo() { return CanFetchKind(video); }
    public bool CanFetchRewarded() { return CanFetchKind(rewarded); }
    public bool CanFetch() { return CanFetchRewarded() && CanFetchVideo() && CanFetchInterstitial() && CanShow(); }

    public bool IsInterstitialAvailable() { return network != null && network.IsInterstitialAvailable(InterstitialTag); }
    public bool IsVideoAvailable() { return network != null && network.IsVideoAvailable(VideoTag); }
    public bool IsRewardedAvailable() { return network != null && network.IsRewardedAvailable(RewardedTag); }

    // Showing.
    bool BeginShow(AdKindState kind, string what)
    {
        if (network == null)
        {
            Debug.LogLevel2("AdController: no network to show " + what);
            return false;
        }
        if (!CanShow())
        {
            Debug.LogMessage(kCannotShow);
            return false;
        }
        Debug.LogMessage("AdController: showing " + what);
        kind.showRequested = true;
        return true;
    }

    public void ShowInterstitial(string tag) { if (BeginShow(interstitial, "an interstitial")) network.ShowInterstitial(tag); }
    public void ShowVideo(string tag) { if (BeginShow(video, "a video")) network.ShowVideo(tag); }
    public void ShowRewarded(string tag) { if (BeginShow(rewarded, "a rewarded video")) network.ShowRewarded(tag); }

    // Fetching.
    public void FetchInterstitialAfter(float delay, bool timeoutEnabled)
    {
        if (!CanFetch())
            return;
        Debug.LogMessage("AdController: fetching an interstitial");
        RunCoroutine(FetchRoutine(interstitial, delay, timeoutEnabled, true, OnInterstitialFetchStarted, () => network.FetchInterstitial(InterstitialTag)));
    }

    public void FetchVideoAfter(float delay, bool timeoutEnabled)
    {
        if (!CanFetch())
            return;
        Debug.LogMessage("AdController: fetching a video");
        RunCoroutine(FetchRoutine(video, delay, timeoutEnabled, true, OnVideoFetchStarted, () => network.FetchVideo(VideoTag)));
    }

    public void FetchRewardedAfter(float delay, bool timeoutEnabled)
    {
        if (!CanFetch())
            return;
        Debug.LogMessage("AdController: fetching a rewarded video");
        RunCoroutine(FetchRoutine(rewarded, delay, timeoutEnabled, true, OnRewardedFetchStarted, () => network.FetchRewarded(RewardedTag)));
    }

    public void PreloadRewardedAfter(float delay, bool timeoutEnabled)
    {
        if (!CanFetchRewarded())
            return;
        Debug.LogMessage("AdController: preloading a rewarded video");
        RunCoroutine(FetchRoutine(rewarded, delay, timeoutEnabled, false, OnRewardedPreloadStarted, () => network.FetchRewarded(RewardedTag)));
    }

    IEnumerator FetchRoutine(AdKindState kind, float delay, bool timeoutEnabled, bool showWhenReady, Action started, Action fetch)
    {
        Debug.LogMessage("AdController: fetch in " + delay + " s");
        kind.fetchPending = true;
        if (showWhenReady)
            kind.showWhenReady = true;
        SetTimeoutEnabled(kind, timeoutEnabled);
        StartTimeout(kind, delay);
        Raise(started);
        yield return new WaitForSeconds(delay);
        if (network != null)
            fetch();
    }

    // Automatic fetches.
    void EnableAutoFetch(AdKindState kind, float delay, bool timeoutEnabled)
    {
        Debug.LogMessage("AdController: automatic fetches after " + delay + " s");
        SetTimeoutEnabled(kind, timeoutEnabled);
        kind.autoFetch = true;
        Postpone(kind, delay);
    }

    void DisableAutoFetch(AdKindState kind)
    {
        Debug.LogMessage("AdController: automatic fetches off");
        SetTimeoutEnabled(kind, false);
        kind.autoFetch = false;
    }

    static void Postpone(AdKindState kind, float delay)
    {
        float now = Now;
        if (delay > 0f && kind.nextFetchTime - now < delay)
        {
            kind.nextFetchTime = now + delay;
            Debug.LogMessage("AdController: next fetch at " + kind.nextFetchTime);
        }
    }

    static void ResetTimer(AdKindState kind)
    {
        float old = kind.nextFetchTime;
        kind.nextFetchTime = Now + kind.fetchInterval;
        Debug.LogMessage("AdController: next fetch moved from " + old + " to " + kind.nextFetchTime);
    }

    static void SetTimeoutEnabled(AdKindState kind, bool on)
    {
        Debug.LogMessage("AdController: fetch time-outs " + (on ? "on" : "off"));
        kind.timeoutEnabled = on;
        if (!on)
            kind.fetchDeadline = float.PositiveInfinity;
    }

    static void StartTimeout(AdKindState kind, float extra)
    {
        if (!kind.timeoutEnabled)
            return;
        float old = kind.fetchDeadline;
        kind.fetchDeadline = Now + kind.fetchTimeout + extra;
        Debug.LogMessage("AdController: fetch deadline moved from " + old + " to " + kind.fetchDeadline);
    }

    public void EnableInterstitialAutoFetch(float delay, bool timeoutEnabled) { EnableAutoFetch(interstitial, delay, timeoutEnabled); }
    public void EnableVideoAutoFetch(float delay, bool timeoutEnabled) { EnableAutoFetch(video, delay, timeoutEnabled); }
    public void EnableRewardedAutoFetch(float delay, bool timeoutEnabled) { EnableAutoFetch(rewarded, delay, timeoutEnabled); }
    public void DisableInterstitialAutoFetch() { DisableAutoFetch(interstitial); }
    public void DisableVideoAutoFetch() { DisableAutoFetch(video); }
    public void DisableRewardedAutoFetch() { DisableAutoFetch(rewarded); }
    public void PostponeInterstitialFetch(float delay) { Postpone(interstitial, delay); }
    public void PostponeVideoFetch(float delay) { Postpone(video, delay); }
    public void PostponeRewardedFetch(float delay) { Postpone(rewarded, delay); }
    public void ResetInterstitialFetchTimer() { ResetTimer(interstitial); }
    public void ResetVideoFetchTimer() { ResetTimer(video); }
    public void ResetRewardedFetchTimer() { ResetTimer(rewarded); }
    public void SetInterstitialTimeoutEnabled(bool on) { SetTimeoutEnabled(interstitial, on); }
    public void SetVideoTimeoutEnabled(bool on) { SetTimeoutEnabled(video, on); }
    public void SetRewardedTimeoutEnabled(bool on) { SetTimeoutEnabled(rewarded, on); }
    public void StartInterstitialTimeout(float extra) { StartTimeout(interstitial, extra); }
    public void StartVideoTimeout(float extra) { StartTimeout(video, extra); }
    public void StartRewardedTimeout(float extra) { StartTimeout(rewarded, extra); }

    void Update()
    {
        float now = Now;
        foreach (AdKindState kind in Kinds)
        {
            if (!(kind.timeoutEnabled && kind.fetchPending && now >= kind.fetchDeadline))
                continue;
            if (kind.showWhenReady || kind != rewarded)
            {
                Debug.LogMessage("AdController: a fetch timed out");
                kind.fetchPending = false;
            }
            else
            {
                Debug.LogMessage("AdController: a rewarded preload timed out; preloading again");
                kind.fetchPending = false;
                PreloadRewardedAfter(0f, true);
            }
        }
        if (network == null)
            return;
        if (interstitial.autoFetch && now >= interstitial.nextFetchTime)
            FetchInterstitialAfter(interstitial.fetchDelay, interstitial.timeoutEnabled);
        if (video.autoFetch && now >= video.nextFetchTime)
            FetchVideoAfter(video.fetchDelay, true);
        if (rewarded.autoFetch && now >= rewarded.nextFetchTime)
            FetchRewardedAfter(rewarded.fetchDelay, rewarded.timeoutEnabled);
    }

    // The watchdog: an interstitial still on screen after the delay is taken
    // as hidden (the client may never report it). Started at each interstitial shown.
    public void StartShowWatchdog()
    {
        ++watchdogCounter;
        RunCoroutine(WatchdogRoutine(watchdogCounter));
    }

    IEnumerator WatchdogRoutine(int started)
    {
        yield return new WaitForSeconds(watchdogDelay);
        if (interstitial.onScreen && watchdogCounter == started)
        {
            Debug.LogMessage("AdController: watchdog " + started + " hides the interstitial");
            HandleHidden(interstitial, OnInterstitialHidden);
        }
    }

    // The network's events.
    void Attach()
    {
        if (network == null)
            return;
        network.InterstitialShown += OnNetInterstitialShown;
        network.InterstitialHidden += OnNetInterstitialHidden;
        network.InterstitialClicked += OnNetInterstitialClicked;
        network.InterstitialShowFailed += OnNetInterstitialShowFailed;
        network.InterstitialAvailable += OnNetInterstitialAvailable;
        network.InterstitialFetchFailed += OnNetInterstitialFetchFailed;
        network.InterstitialAudioStarted += OnNetInterstitialAudioStarted;
        network.InterstitialAudioFinished += OnNetInterstitialAudioFinished;
        network.VideoShown += OnNetVideoShown;
        network.VideoHidden += OnNetVideoHidden;
        network.VideoClicked += OnNetVideoClicked;
        network.VideoShowFailed += OnNetVideoShowFailed;
        network.VideoAvailable += OnNetVideoAvailable;
        network.VideoFetchFailed += OnNetVideoFetchFailed;
        network.VideoAudioStarted += OnNetVideoAudioStarted;
        network.VideoAudioFinished += OnNetVideoAudioFinished;
        network.RewardedShown += OnNetRewardedShown;
        network.RewardedHidden += OnNetRewardedHidden;
        network.RewardedClicked += OnNetRewardedClicked;
        network.RewardedShowFailed += OnNetRewardedShowFailed;
        network.RewardedAvailable += OnNetRewardedAvailable;
        network.RewardedFetchFailed += OnNetRewardedFetchFailed;
        network.RewardedCompleted += OnNetRewardedCompleted;
        network.RewardedIncomplete += OnNetRewardedIncomplete;
        network.RewardedAudioStarted += OnNetRewardedAudioStarted;
        network.RewardedAudioFinished += OnNetRewardedAudioFinished;
    }

    void Detach()
    {
        if (network == null)
            return;
        network.InterstitialShown -= OnNetInterstitialShown;
        network.InterstitialHidden -= OnNetInterstitialHidden;
        network.InterstitialClicked -= OnNetInterstitialClicked;
        network.InterstitialShowFailed -= OnNetInterstitialShowFailed;
        network.InterstitialAvailable -= OnNetInterstitialAvailable;
        network.InterstitialFetchFailed -= OnNetInterstitialFetchFailed;
        network.InterstitialAudioStarted -= OnNetInterstitialAudioStarted;
        network.InterstitialAudioFinished -= OnNetInterstitialAudioFinished;
        network.VideoShown -= OnNetVideoShown;
        network.VideoHidden -= OnNetVideoHidden;
        network.VideoClicked -= OnNetVideoClicked;
        network.VideoShowFailed -= OnNetVideoShowFailed;
        network.VideoAvailable -= OnNetVideoAvailable;
        network.VideoFetchFailed -= OnNetVideoFetchFailed;
        network.VideoAudioStarted -= OnNetVideoAudioStarted;
        network.VideoAudioFinished -= OnNetVideoAudioFinished;
        network.RewardedShown -= OnNetRewardedShown;
        network.RewardedHidden -= OnNetRewardedHidden;
        network.RewardedClicked -= OnNetRewardedClicked;
        network.RewardedShowFailed -= OnNetRewardedShowFailed;
        network.RewardedAvailable -= OnNetRewardedAvailable;
        network.RewardedFetchFailed -= OnNetRewardedFetchFailed;
        network.RewardedCompleted -= OnNetRewardedCompleted;
        network.RewardedIncomplete -= OnNetRewardedIncomplete;
        network.RewardedAudioStarted -= OnNetRewardedAudioStarted;
        network.RewardedAudioFinished -= OnNetRewardedAudioFinished;
    }

    void HandleShown(AdKindState kind, Action shown)
    {
        kind.showRequested = false;
        kind.onScreen = true;
        ResetTimer(kind);
        Raise(shown);
    }

    void HandleShowFailed(AdKindState kind, Action failed)
    {
        kind.showRequested = false;
        ResetTimer(kind);
        Raise(failed);
        RotateNetwork();
    }

    void HandleHidden(AdKindState kind, Action hidden)
    {
        kind.onScreen = false;
        Raise(hidden);
        RotateNetwork();
    }

    void HandleAvailable(AdKindState kind, string kindTag, string tag, Action available, Action<string> show)
    {
        if (tag != kindTag)
        {
            Debug.LogMessage("AdController: an ad for another placement is ready: " + tag);
            return;
        }
        if (!kind.fetchPending)
            Debug.LogLevel1("AdController: an ad is ready that was not asked for");
        kind.fetchPending = false;
        Raise(available);
        if (kind.showWhenReady)
        {
            kind.showWhenReady = false;
            show(tag);
        }
    }

    void HandleFetchFailed(AdKindState kind, Action failed)
    {
        kind.fetchPending = false;
        if (kind.autoFetch)
            ResetTimer(kind);
        Raise(failed);
        RotateNetwork();
    }

    void OnNetInterstitialShown(string tag) { Debug.LogMessage("AdController: interstitial shown"); HandleShown(interstitial, OnInterstitialShown); StartShowWatchdog(); }
    void OnNetInterstitialHidden(string tag) { Debug.LogMessage("AdController: interstitial hidden"); HandleHidden(interstitial, OnInterstitialHidden); }
    void OnNetInterstitialClicked(string tag) { Debug.LogMessage("AdController: interstitial clicked"); Raise(OnInterstitialClicked); }
    void OnNetInterstitialShowFailed(string tag) { Debug.LogMessage("AdController: interstitial show failed"); HandleShowFailed(interstitial, OnInterstitialShowFailed); }
    void OnNetInterstitialAvailable(string tag) { Debug.LogMessage("AdController: interstitial available"); HandleAvailable(interstitial, InterstitialTag, tag, OnInterstitialAvailable, ShowInterstitial); }
    void OnNetInterstitialFetchFailed(string tag) { Debug.LogMessage("AdController: interstitial fetch failed"); HandleFetchFailed(interstitial, OnInterstitialFetchFailed); }
    void OnNetInterstitialAudioStarted(string tag) { Debug.LogMessage("AdController: interstitial audio started"); Raise(OnInterstitialAudioStarted); }
    void OnNetInterstitialAudioFinished(string tag) { Debug.LogMessage("AdController: interstitial audio finished"); Raise(OnInterstitialAudioFinished); }
    void OnNetVideoShown(string tag) { Debug.LogMessage("AdController: video shown"); HandleShown(video, OnVideoShown); }
    void OnNetVideoHidden(string tag) { Debug.LogMessage("AdController: video hidden"); HandleHidden(video, OnVideoHidden); }
    void OnNetVideoClicked(string tag) { Debug.LogMessage("AdController: video clicked"); Raise(OnVideoClicked); }
    void OnNetVideoShowFailed(string tag) { Debug.LogMessage("AdController: video show failed"); HandleShowFailed(video, OnVideoShowFailed); }
    void OnNetVideoAvailable(string tag) { Debug.LogMessage("AdController: video available"); HandleAvailable(video, VideoTag, tag, OnVideoAvailable, ShowVideo); }
    void OnNetVideoFetchFailed(string tag) { Debug.LogMessage("AdController: video fetch failed"); HandleFetchFailed(video, OnVideoFetchFailed); }
    void OnNetVideoAudioStarted(string tag) { Debug.LogMessage("AdController: video audio started"); Raise(OnVideoAudioStarted); }
    void OnNetVideoAudioFinished(string tag) { Debug.LogMessage("AdController: video audio finished"); Raise(OnVideoAudioFinished); }
    void OnNetRewardedShown(string tag) { Debug.LogMessage("AdController: rewarded video shown"); HandleShown(rewarded, OnRewardedShown); }
    void OnNetRewardedHidden(string tag) { Debug.LogMessage("AdController: rewarded video hidden"); HandleHidden(rewarded, OnRewardedHidden); }
    void OnNetRewardedClicked(string tag) { Debug.LogMessage("AdController: rewarded video clicked"); Raise(OnRewardedClicked); }
    void OnNetRewardedShowFailed(string tag) { Debug.LogMessage("AdController: rewarded video show failed"); HandleShowFailed(rewarded, OnRewardedShowFailed); }
    void OnNetRewardedAvailable(string tag) { Debug.LogMessage("AdController: rewarded video available"); HandleAvailable(rewarded, RewardedTag, tag, OnRewardedAvailable, ShowRewarded); }
    void OnNetRewardedFetchFailed(string tag) { Debug.LogMessage("AdController: rewarded video fetch failed"); HandleFetchFailed(rewarded, OnRewardedFetchFailed); }
    void OnNetRewardedCompleted(string tag) { Debug.LogMessage("AdController: rewarded video completed"); Raise(OnRewardedCompleted); }
    void OnNetRewardedIncomplete(string tag) { Debug.LogMessage("AdController: rewarded video not completed"); Raise(OnRewardedIncomplete); }
    void OnNetRewardedAudioStarted(string tag) { Debug.LogMessage("AdController: rewarded audio started"); Raise(OnRewardedAudioStarted); }
    void OnNetRewardedAudioFinished(string tag) { Debug.LogMessage("AdController: rewarded audio finished"); Raise(OnRewardedAudioFinished); }
}
