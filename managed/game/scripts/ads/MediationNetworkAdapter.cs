// The adapter of the mediation ad network client: operations by tag, and one
// display listener per ad kind turning the client's ten states into events.
using MediationKit;
using QortaEngine;

public class MediationNetworkAdapter : AdNetworkAdapter
{
    static MediationNetworkAdapter s_Instance;
    public static int classSetUps;

    MediationListener interstitialListener;
    MediationListener videoListener;
    MediationListener rewardedListener;

    static MediationNetworkAdapter()
    {
        ++classSetUps;
        Debug.LogMessage("MediationNetworkAdapter: starting the client");
        AppConfig config = AppConfigHolder.ActiveConfig();
        MediationClient.Start(config != null ? config.mediationPublisherId : "", MediationClient.StartNoOptions);
    }

    MediationNetworkAdapter() {}

    public static MediationNetworkAdapter Instance()
    {
        if (s_Instance == null)
            s_Instance = new MediationNetworkAdapter();
        return s_Instance;
    }

    public override AdNetworkType GetNetworkType() { return AdNetworkType.MediationNetwork; }
    public override void ShowInterstitial(string tag) { MediationClient.ShowInterstitial(tag); }
    public override void FetchInterstitial(string tag) { MediationClient.FetchInterstitial(tag); }
    public override bool IsInterstitialAvailable(string tag) { return MediationClient.IsInterstitialAvailable(tag); }
    public override void ShowVideo(string tag) { MediationClient.ShowVideo(tag); }
    public override void FetchVideo(string tag) { MediationClient.FetchVideo(tag); }
    public override bool IsVideoAvailable(string tag) { return MediationClient.IsVideoAvailable(tag); }
    public override void ShowRewarded(string tag) { MediationClient.ShowIncentivized(tag); }
    public override void FetchRewarded(string tag) { MediationClient.FetchIncentivized(tag); }
    public override bool IsRewardedAvailable(string tag) { return MediationClient.IsIncentivizedAvailable(tag); }

    public void ShowMediationTestSuite() { MediationClient.ShowMediationTestSuite(); }

    public override void SubscribeClientEvents()
    {
        interstitialListener = new MediationListener(this, MediationAdKind.Interstitial);
        videoListener = new MediationListener(this, MediationAdKind.Video);
        rewardedListener = new MediationListener(this, MediationAdKind.Incentivized);
        MediationClient.SetInterstitialListener(interstitialListener);
        MediationClient.SetVideoListener(videoListener);
        MediationClient.SetIncentivizedListener(rewardedListener);
    }

    // The client keeps its listeners: their events still reach current subscribers.
    public override void UnsubscribeClientEvents()
    {
        interstitialListener = null;
        videoListener = null;
        rewardedListener = null;
    }

    void OnState(MediationAdKind kind, string state, string tag)
    {
        switch (kind)
        {
            case MediationAdKind.Interstitial: OnInterstitialState(state, tag); break;
            case MediationAdKind.Video: OnVideoState(state, tag); break;
            default: OnRewardedState(state, tag); break;
        }
    }

    void OnInterstitialState(string state, string tag)
    {
        if (state == MediationStates.Shown) { Debug.LogMessage("MediationNetworkAdapter: interstitial shown"); RaiseInterstitialShown(tag); }
        else if (state == MediationStates.Hidden) { Debug.LogMessage("MediationNetworkAdapter: interstitial hidden"); RaiseInterstitialHidden(tag); }
        else if (state == MediationStates.Clicked) { Debug.LogMessage("MediationNetworkAdapter: interstitial clicked"); RaiseInterstitialClicked(tag); }
        else if (state == MediationStates.ShowFailed) { Debug.LogMessage("MediationNetworkAdapter: interstitial show failed"); RaiseInterstitialShowFailed(tag); }
        else if (state == MediationStates.Available) { Debug.LogMessage("MediationNetworkAdapter: interstitial available"); RaiseInterstitialAvailable(tag); }
        else if (state == MediationStates.FetchFailed) { Debug.LogMessage("MediationNetworkAdapter: interstitial fetch failed"); RaiseInterstitialFetchFailed(tag); }
        else if (state == MediationStates.AudioStarted) { Debug.LogMessage("MediationNetworkAdapter: interstitial audio started"); RaiseInterstitialAudioStarted(tag); }
        else if (state == MediationStates.AudioFinished) { Debug.LogMessage("MediationNetworkAdapter: interstitial audio finished"); RaiseInterstitialAudioFinished(tag); }
    }

    void OnVideoState(string state, string tag)
    {
        if (state == MediationStates.Shown) RaiseVideoShown(tag);
        else if (state == MediationStates.Hidden) RaiseVideoHidden(tag);
        else if (state == MediationStates.Clicked) RaiseVideoClicked(tag);
        else if (state == MediationStates.ShowFailed) RaiseVideoShowFailed(tag);
        else if (state == MediationStates.Available) RaiseVideoAvailable(tag);
        else if (state == MediationStates.FetchFailed) RaiseVideoFetchFailed(tag);
        else if (state == MediationStates.AudioStarted) RaiseVideoAudioStarted(tag);
        else if (state == MediationStates.AudioFinished) RaiseVideoAudioFinished(tag);
    }

    void OnRewardedState(string state, string tag)
    {
        if (state == MediationStates.Shown) RaiseRewardedShown(tag);
        else if (state == MediationStates.Hidden) RaiseRewardedHidden(tag);
        else if (state == MediationStates.Clicked) RaiseRewardedClicked(tag);
        else if (state == MediationStates.ShowFailed) RaiseRewardedShowFailed(tag);
        else if (state == MediationStates.Available) RaiseRewardedAvailable(tag);
        else if (state == MediationStates.FetchFailed) RaiseRewardedFetchFailed(tag);
        else if (state == MediationStates.AudioStarted) RaiseRewardedAudioStarted(tag);
        else if (state == MediationStates.AudioFinished) RaiseRewardedAudioFinished(tag);
        else if (state == MediationStates.IncentiveCompleted) RaiseRewardedCompleted(tag);
        else if (state == MediationStates.IncentiveNotCompleted) RaiseRewardedIncomplete(tag);
    }

    sealed class MediationListener : MediationDisplayListener
    {
        readonly MediationNetworkAdapter m_Adapter;
        readonly MediationAdKind m_Kind;

        public MediationListener(MediationNetworkAdapter adapter, MediationAdKind kind)
        {
            m_Adapter = adapter;
            m_Kind = kind;
        }

        public override void OnDisplayEvent(string state, string tag) { m_Adapter.OnState(m_Kind, state, tag); }
    }
}
