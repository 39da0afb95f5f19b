// The adapter of the interstitial ad network client: placement tags become the
// client's locations, and its 24 callbacks become the common events where they
// have one (this client has no plain videos).
using InterstitialKit;
using QortaEngine;

public class InterstitialNetworkAdapter : AdNetworkAdapter
{
    public const string PrefabName = "InterstitialKitManager";
    const string kAlreadyCached = "InterstitialNetworkAdapter: an ad is already cached here; fetching again.";
    const string kNoVideo = "InterstitialNetworkAdapter: this network has no videos.";

    static InterstitialNetworkAdapter s_Instance;
    public static int classSetUps;

    static InterstitialNetworkAdapter()
    {
        ++classSetUps;
        Debug.LogMessage("InterstitialNetworkAdapter: configuring the client");
        InterstitialKitSettings settings = InterstitialKitSettings.GetSettings();
        AppConfig config = AppConfigHolder.ActiveConfig();
        settings.appId = config != null ? config.interstitialAppId : "";
        settings.appSignature = config != null ? config.interstitialAppSignature : "";
        Object prefab = Resources.LoadDefaultType(PrefabName);
        if (prefab != null)
            Object.CloneSingle(prefab);
        else
            Debug.LogLevel2("InterstitialNetworkAdapter: the client's prefab is missing");
        InterstitialKitClient.SetAutoCacheAds(false);
        InterstitialKitClient.SetShouldDisplayLoadingViewForMoreApps(true);
    }

    InterstitialNetworkAdapter() {}

    public static InterstitialNetworkAdapter Instance()
    {
        if (s_Instance == null)
            s_Instance = new InterstitialNetworkAdapter();
        return s_Instance;
    }

    static InterstitialLocation At(string tag) { return InterstitialLocation.LocationFromName(tag); }

    public override AdNetworkType GetNetworkType() { return AdNetworkType.InterstitialNetwork; }

    public override void ShowInterstitial(string tag) { InterstitialKitClient.ShowInterstitial(At(tag)); }

    public override void FetchInterstitial(string tag)
    {
        if (IsInterstitialAvailable(tag))
            Debug.LogLevel1(kAlreadyCached);
        InterstitialKitClient.CacheInterstitial(At(tag));
    }

    public override bool IsInterstitialAvailable(string tag) { return InterstitialKitClient.HasInterstitial(At(tag)); }
    public override void ShowVideo(string tag) {}
    public override void FetchVideo(string tag) { Debug.LogMessage(kNoVideo); }

    public override bool IsVideoAvailable(string tag)
    {
        Debug.LogMessage(kNoVideo);
        return false;
    }

    public override void ShowRewarded(string tag) { InterstitialKitClient.ShowRewardedVideo(At(tag)); }

    public override void FetchRewarded(string tag)
    {
        if (IsRewardedAvailable(tag))
            Debug.LogLevel1(kAlreadyCached);
        InterstitialKitClient.CacheRewardedVideo(At(tag));
    }

    public override bool IsRewardedAvailable(string tag) { return InterstitialKitClient.HasRewardedVideo(At(tag)); }

    public void ShowMoreApps(string location) { InterstitialKitClient.ShowMoreApps(At(location)); }

    public override void SubscribeClientEvents()
    {
        InterstitialKitClient.didDisplayInterstitial += OnDisplayInterstitial;
        InterstitialKitClient.didDismissInterstitial += OnDismissInterstitial;
        InterstitialKitClient.didClickInterstitial += OnClickInterstitial;
        InterstitialKitClient.didCacheInterstitial += OnCacheInterstitial;
        InterstitialKitClient.didFailToLoadInterstitial += OnFailToLoadInterstitial;
        InterstitialKitClient.didCloseInterstitial += OnCloseInterstitial;
        InterstitialKitClient.didDisplayRewardedVideo += OnDisplayRewarded;
        InterstitialKitClient.didDismissRewardedVideo += OnDismissRewarded;
        InterstitialKitClient.didClickRewardedVideo += OnClickRewarded;
        InterstitialKitClient.didCacheRewardedVideo += OnCacheRewarded;
        InterstitialKitClient.didFailToLoadRewardedVideo += OnFailToLoadRewarded;
        InterstitialKitClient.didCompleteRewardedVideo += OnCompleteRewarded;
        InterstitialKitClient.didCloseRewardedVideo += OnCloseRewarded;
        InterstitialKitClient.didDisplayMoreApps += OnOther;
        InterstitialKitClient.didDismissMoreApps += OnOther;
        InterstitialKitClient.didClickMoreApps += OnOther;
        InterstitialKitClient.didCacheMoreApps += OnOther;
        InterstitialKitClient.didCloseMoreApps += OnOther;
        InterstitialKitClient.didFailToLoadMoreApps += OnOtherWithCode;
        InterstitialKitClient.willDisplayVideo += OnOther;
        InterstitialKitClient.didFailToRecordClick += OnOtherFailure;
        InterstitialKitClient.didFailToLoadInPlay += OnOtherFailure;
        InterstitialKitClient.didCompleteAppStoreSheetFlow += OnNoArguments;
        InterstitialKitClient.didPauseClickForConfirmation += OnNoArguments;
    }

    public override void UnsubscribeClientEvents()
    {
        InterstitialKitClient.didDisplayInterstitial -= OnDisplayInterstitial;
        InterstitialKitClient.didDismissInterstitial -= OnDismissInterstitial;
        InterstitialKitClient.didClickInterstitial -= OnClickInterstitial;
        InterstitialKitClient.didCacheInterstitial -= OnCacheInterstitial;
        InterstitialKitClient.didFailToLoadInterstitial -= OnFailToLoadInterstitial;
        InterstitialKitClient.didCloseInterstitial -= OnCloseInterstitial;
        InterstitialKitClient.didDisplayRewardedVideo -= OnDisplayRewarded;
        InterstitialKitClient.didDismissRewardedVideo -= OnDismissRewarded;
        InterstitialKitClient.didClickRewardedVideo -= OnClickRewarded;
        InterstitialKitClient.didCacheRewardedVideo -= OnCacheRewarded;
        InterstitialKitClient.didFailToLoadRewardedVideo -= OnFailToLoadRewarded;
        InterstitialKitClient.didCompleteRewardedVideo -= OnCompleteRewarded;
        InterstitialKitClient.didCloseRewardedVideo -= OnCloseRewarded;
        InterstitialKitClient.didDisplayMoreApps -= OnOther;
        InterstitialKitClient.didDismissMoreApps -= OnOther;
        InterstitialKitClient.didClickMoreApps -= OnOther;
        InterstitialKitClient.didCacheMoreApps -= OnOther;
        InterstitialKitClient.didCloseMoreApps -= OnOther;
        InterstitialKitClient.didFailToLoadMoreApps -= OnOtherWithCode;
        InterstitialKitClient.willDisplayVideo -= OnOther;
        InterstitialKitClient.didFailToRecordClick -= OnOtherFailure;
        InterstitialKitClient.didFailToLoadInPlay -= OnOtherFailure;
        InterstitialKitClient.didCompleteAppStoreSheetFlow -= OnNoArguments;
        InterstitialKitClient.didPauseClickForConfirmation -= OnNoArguments;
    }

    void OnDisplayInterstitial(InterstitialLocation l) { RaiseInterstitialShown(l.name); }
    void OnDismissInterstitial(InterstitialLocation l) { RaiseInterstitialHidden(l.name); }
    void OnClickInterstitial(InterstitialLocation l) { RaiseInterstitialClicked(l.name); }
    void OnCacheInterstitial(InterstitialLocation l) { RaiseInterstitialAvailable(l.name); }

    void OnFailToLoadInterstitial(InterstitialLocation l, int code)
    {
        Debug.LogMessage("InterstitialNetworkAdapter: no interstitial for " + l.name + ":" + code);
        RaiseInterstitialFetchFailed(l.name);
    }

    void OnCloseInterstitial(InterstitialLocation l) { Debug.LogMessage("InterstitialNetworkAdapter: interstitial closed at " + l.name); }
    void OnDisplayRewarded(InterstitialLocation l) { RaiseRewardedShown(l.name); }
    void OnDismissRewarded(InterstitialLocation l) { RaiseRewardedHidden(l.name); }
    void OnClickRewarded(InterstitialLocation l) { RaiseRewardedClicked(l.name); }
    void OnCacheRewarded(InterstitialLocation l) { RaiseRewardedAvailable(l.name); }

    void OnFailToLoadRewarded(InterstitialLocation l, int code)
    {
        Debug.LogLevel1("InterstitialNetworkAdapter: no rewarded video for " + l.name + ":" + code);
        RaiseRewardedFetchFailed(l.name);
    }

    void OnCompleteRewarded(InterstitialLocation l, int reward)
    {
        Debug.LogMessage("InterstitialNetworkAdapter: rewarded video watched, reward " + reward);
        RaiseRewardedCompleted(l.name);
    }

    void OnCloseRewarded(InterstitialLocation l) { Debug.LogMessage("InterstitialNetworkAdapter: rewarded video closed at " + l.name); }
    void OnOther(InterstitialLocation l) { Debug.LogMessage("InterstitialNetworkAdapter: client event at " + l.name); }
    void OnOtherWithCode(InterstitialLocation l, int code) { Debug.LogMessage("InterstitialNetworkAdapter: client event at " + l.name + " code " + code); }
    void OnOtherFailure(InterstitialLocation l, int code) { Debug.LogLevel1("InterstitialNetworkAdapter: client failure at " + l.name + " code " + code); }
    void OnNoArguments() { Debug.LogMessage("InterstitialNetworkAdapter: client event"); }
}
