// The button that starts the bonus mode. Its bar shows the charged bonus
// points against the points needed and glides to every new fill, with
// sparkles and a glow while it grows and a pulse while it is full; a tap on a
// full gauge starts the mode and drains the bar over its duration, a tap on
// any other asks for a rewarded video. The feature stays locked (and the
// button idle) until the player first clears the field, which unlocks it and
// fills the gauge for free.
using QortaEngine;

public class BonusGaugeButton : MonoBehaviour
{
    public const string UnlockedKey = "bonus_is_unlocked";
    public const string StartedEvent = "Bonus Started";
    public const string VideoRequestedEvent = "Bonus Video Requested";
    public const float SparklesPerSecond = 20f;
    const string kRefresh = "Refresh";
    const float kRefreshDelay = 0.5f;
    const string kDuplicate = "BonusGaugeButton: a second gauge in the scene is removed.";
    const string kTapped = "BonusGaugeButton: tapped";
    const string kLocked = "BonusGaugeButton: the bonus is still locked";
    const string kFilling = "BonusGaugeButton: the bar glides to ";
    const string kStarting = "BonusGaugeButton: starting the bonus mode";
    const string kAsking = "BonusGaugeButton: asking for a rewarded video";
    const string kActive = "BonusGaugeButton: the bonus mode runs";
    const string kInactive = "BonusGaugeButton: the bonus mode is over";

    public ValueBar bar;
    public UIWidget tint;
    public UITweenBase pulseTween;
    public UIPositionTween fillTween;
    public GameObject hint;
    public UITweenBase glowTween;
    public GameObject bonusActiveMarker;
    public Component[] particles;
    public float fillDuration = 0.5f;
    public Color readyColor;
    public Color idleColor;
    public bool adsReady;
    public bool animating;
    public float targetFill;

    static BonusGaugeButton s_Instance;
    public static BonusGaugeButton Instance { get { return s_Instance; } }

    static bool Unlocked { get { return PlayerPrefs.GetInt(UnlockedKey, 0) != 0; } }

    static int PointsNeeded { get { return GameDirector.Instance.bonusPointsNeeded; } }

    static int BonusPoints { get { return SaveDataController.Instance.data.bonusPoints; } }

    // Only one gauge is expected in a scene, and others find it through
    // Instance: a second one takes no part (no registration, no handlers, no
    // reset of the flag) and goes at the end of the frame.
    void Awake()
    {
        if (FindObjectsOfType(typeof(BonusGaugeButton)).Length > 1)
        {
            Debug.LogLevel1(kDuplicate);
            DestroyNoDelay(this);
            return;
        }
        s_Instance = this;
        // The fill's end runs the full gauge's effects: the gauge wires it
        // itself (the kit keeps one copy when the scene wired it too).
        if (fillTween != null)
            fillTween.AddFinishedCallback(OnFillFinished);
        // The ad controller outlives scenes: it may have started before this one.
        adsReady = AdController.Initialized;
        SetReadyTint(false);
        Subscribe(true);
        AppConfigHolder holder = AppConfigHolder.Instance();
        if (holder != null && holder.debugOnly && Debug.isDebugBuild)
        {
            PlayerPrefs.SetIntOrThrow(UnlockedKey, 0);
            PlayerPrefs.Save();
        }
    }

    bool Registered { get { return ReferenceEquals(s_Instance, this); } }

    void Start()
    {
        if (Registered)
            Refresh();
    }

    void OnDestroy()
    {
        if (!Registered)
            return;
        Subscribe(false);
        s_Instance = null;
    }

    void Subscribe(bool on)
    {
        if (on)
        {
            BonusModeController.CounterChanged += OnCounterChanged;
            BonusModeController.BonusStarted += OnBonusStarted;
            BonusModeController.BonusEnded += OnBonusEnded;
            AdController.OnInterstitialFetchStarted += OnAdLoading;
            AdController.OnRewardedFetchStarted += OnAdLoading;
            AdController.OnVideoFetchStarted += OnAdLoading;
            AdController.OnInterstitialShown += OnAdSettled;
            AdController.OnInterstitialShowFailed += OnAdSettled;
            AdController.OnInterstitialFetchFailed += OnAdSettled;
            AdController.OnRewardedShown += OnAdSettled;
            AdController.OnRewardedShowFailed += OnAdSettled;
            AdController.OnRewardedFetchFailed += OnAdSettled;
            AdController.OnVideoShown += OnAdSettled;
            AdController.OnVideoShowFailed += OnAdSettled;
            AdController.OnVideoFetchFailed += OnAdSettled;
            AdController.OnInitialized += OnAdsInitialized;
            CreatureSpawnController.FieldEmptied += UnlockOnce;
        }
        else
        {
            BonusModeController.CounterChanged -= OnCounterChanged;
            BonusModeController.BonusStarted -= OnBonusStarted;
            BonusModeController.BonusEnded -= OnBonusEnded;
            AdController.OnInterstitialFetchStarted -= OnAdLoading;
            AdController.OnRewardedFetchStarted -= OnAdLoading;
            AdController.OnVideoFetchStarted -= OnAdLoading;
            AdController.OnInterstitialShown -= OnAdSettled;
            AdController.OnInterstitialShowFailed -= OnAdSettled;
            AdController.OnInterstitialFetchFailed -= OnAdSettled;
            AdController.OnRewardedShown -= OnAdSettled;
            AdController.OnRewardedShowFailed -= OnAdSettled;
            AdController.OnRewardedFetchFailed -= OnAdSettled;
            AdController.OnVideoShown -= OnAdSettled;
            AdController.OnVideoShowFailed -= OnAdSettled;
            AdController.OnVideoFetchFailed -= OnAdSettled;
            AdController.OnInitialized -= OnAdsInitialized;
            CreatureSpawnController.FieldEmptied -= UnlockOnce;
        }
    }

    void OnCounterChanged() { Invoke(kRefresh, kRefreshDelay); }

    void OnBonusStarted()
    {
        Debug.LogMessage(kActive);
        ShowBonusActive();
    }

    void OnBonusEnded()
    {
        Debug.LogMessage(kInactive);
        HideBonusActive();
    }

    void OnAdLoading() { SetReadyTint(false); }

    void OnAdSettled() { SetReadyTint(true); }

    void OnAdsInitialized()
    {
        adsReady = true;
        SetReadyTint(true);
    }

    void Update()
    {
        if (!animating)
            return;
        ShowFill(fillTween.transform.localPosition.y);
        if (ShownFill() == targetFill)
            animating = false;
    }

    // A gauge the scene left without a bar shows nothing and reads empty.
    void ShowFill(float fraction)
    {
        if (bar != null)
            bar.ValueSetter(fraction);
    }

    float ShownFill() { return bar != null ? bar.value : 0f; }

    public void Refresh()
    {
        if (bar == null)
            return;
        SetReadyTint(adsReady);
        targetFill = FillFraction.Of(BonusPoints, PointsNeeded);
        float shown = ShownFill();
        if (shown == targetFill)
            return;
        Debug.LogMessage(kFilling + targetFill);
        RunFill(shown, targetFill, fillDuration);
        if (shown < targetFill)
        {
            SetSparkles(SparklesPerSecond);
            PlayGlow();
        }
    }

    void RunFill(float from, float to, float duration)
    {
        fillTween.from.y = from;
        fillTween.to.y = to;
        fillTween.durationSeconds = duration;
        fillTween.TweenResetToStart();
        fillTween.PlayForward();
        animating = true;
    }

    // The kit's tap on the button.
    void OnUiClick() { OnTapped(); }

    public void OnTapped()
    {
        Debug.LogMessage(kTapped);
        if (!adsReady)
            return;
        if (!Unlocked)
        {
            Debug.LogMessage(kLocked);
            return;
        }
        if (animating)
            return;
        SetHintVisible(false);
        if (BonusPoints >= PointsNeeded)
        {
            if (AdOnScreen())
                return;
            StartBonus();
            AnalyticsController.LogEvent(StartedEvent);
            return;
        }
        if (Application.isEditor)
        {
            BonusModeController.AddOne();
            return;
        }
        Debug.LogMessage(kAsking);
        SetReadyTint(false);
        BonusModeController.TryRewardedVideo();
        AnalyticsController.LogEvent(VideoRequestedEvent);
    }

    static bool AdOnScreen()
    {
        AdController ads = AdController.Instance();
        return ads != null && ads.IsShowingAny();
    }

    void StartBonus()
    {
        Debug.LogMessage(kStarting);
        BonusModeController.Instance.StartBonus();
        targetFill = 0f;
        RunFill(1f, 0f, GameDirector.Instance.bonusDuration);
        StopPulse();
        PlayGlow();
    }

    public void OnFillFinished()
    {
        animating = false;
        ShowFill(targetFill);
        SetSparkles(0f);
        if (glowTween != null)
        {
            glowTween.enabled = false;
            glowTween.TweenResetToStart();
        }
        if (targetFill < 1f)
        {
            StopPulse();
            return;
        }
        if (pulseTween != null)
        {
            pulseTween.enabled = true;
            pulseTween.PlayForward();
        }
        SetSparkles(SparklesPerSecond);
        PlayGlow();
    }

    void StopPulse()
    {
        if (pulseTween == null)
            return;
        pulseTween.enabled = false;
        pulseTween.transform.localScale = Vector3.one;
    }

    void PlayGlow()
    {
        if (glowTween == null)
            return;
        glowTween.enabled = true;
        glowTween.PlayForward();
    }

    void SetSparkles(float perSecond)
    {
        if (particles == null)
            return;
        foreach (Component effect in particles)
        {
            ParticleSystem system = StageCelebration.ParticleSystemOf(effect);
            if (system != null)
                system.emissionRate = perSecond;
        }
    }

    public void SetReadyTint(bool ready)
    {
        if (tint != null)
            tint.color = Unlocked && ready ? readyColor : idleColor;
    }

    public void SetHintVisible(bool visible) { SetActive(hint, visible); }

    public void ShowBonusActive() { SetActive(bonusActiveMarker, true); }

    public void HideBonusActive() { SetActive(bonusActiveMarker, false); }

    static void SetActive(GameObject target, bool on)
    {
        if (target != null)
            target.SetActive(on);
    }

    public void UnlockOnce()
    {
        if (Unlocked)
            return;
        SetHintVisible(true);
        PlayerPrefs.SetIntOrThrow(UnlockedKey, 1);
        PlayerPrefs.Save();
        SetReadyTint(true);
        BonusModeController.AddToCounter(PointsNeeded);
    }
}
