// One face for the ad network clients: operations per ad kind taking a
// placement tag, and 26 events reporting what the client said, each with the
// tag it reported. The ad controller holds one adapter at a time.
using System;

public abstract class AdNetworkAdapter
{
    public event Action<string> InterstitialShown;
    public event Action<string> InterstitialHidden;
    public event Action<string> InterstitialClicked;
    public event Action<string> InterstitialShowFailed;
    public event Action<string> InterstitialAvailable;
    public event Action<string> InterstitialFetchFailed;
    public event Action<string> InterstitialAudioStarted;
    public event Action<string> InterstitialAudioFinished;
    public event Action<string> VideoShown;
    public event Action<string> VideoHidden;
    public event Action<string> VideoClicked;
    public event Action<string> VideoShowFailed;
    public event Action<string> VideoAvailable;
    public event Action<string> VideoFetchFailed;
    public event Action<string> VideoAudioStarted;
    public event Action<string> VideoAudioFinished;
    public event Action<string> RewardedShown;
    public event Action<string> RewardedHidden;
    public event Action<string> RewardedClicked;
    public event Action<string> RewardedShowFailed;
    public event Action<string> RewardedAvailable;
    public event Action<string> RewardedFetchFailed;
    public event Action<string> RewardedCompleted;
    public event Action<string> RewardedIncomplete;
    public event Action<string> RewardedAudioStarted;
    public event Action<string> RewardedAudioFinished;

    // The concrete adapter's subscription runs once it exists: a virtual call
    // from here reaches its override, with its field initialisers run.
    protected AdNetworkAdapter()
    {
        OnCreated();
        SubscribeClientEvents();
    }

    public virtual void OnCreated() {}
    public abstract AdNetworkType GetNetworkType();
    public abstract void SubscribeClientEvents();
    public abstract void UnsubscribeClientEvents();
    public abstract void ShowInterstitial(string tag);
    public abstract void FetchInterstitial(string tag);
    public abstract bool IsInterstitialAvailable(string tag);
    public abstract void ShowVideo(string tag);
    public abstract void FetchVideo(string tag);
    public abstract bool IsVideoAvailable(string tag);
    public abstract void ShowRewarded(string tag);
    public abstract void FetchRewarded(string tag);
    public abstract bool IsRewardedAvailable(string tag);

    static void Raise(Action<string> handlers, string tag)
    {
        if (handlers != null)
            handlers(tag);
    }

    protected void RaiseInterstitialShown(string tag) { Raise(InterstitialShown, tag); }
    protected void RaiseInterstitialHidden(string tag) { Raise(InterstitialHidden, tag); }
    protected void RaiseInterstitialClicked(string tag) { Raise(InterstitialClicked, tag); }
    protected void RaiseInterstitialShowFailed(string tag) { Raise(InterstitialShowFailed, tag); }
    protected void RaiseInterstitialAvailable(string tag) { Raise(InterstitialAvailable, tag); }
    protected void RaiseInterstitialFetchFailed(string tag) { Raise(InterstitialFetchFailed, tag); }
    protected void RaiseInterstitialAudioStarted(string tag) { Raise(InterstitialAudioStarted, tag); }
    protected void RaiseInterstitialAudioFinished(string tag) { Raise(InterstitialAudioFinished, tag); }
    protected void RaiseVideoShown(string tag) { Raise(VideoShown, tag); }
    protected void RaiseVideoHidden(string tag) { Raise(VideoHidden, tag); }
    protected void RaiseVideoClicked(string tag) { Raise(VideoClicked, tag); }
    protected void RaiseVideoShowFailed(string tag) { Raise(VideoShowFailed, tag); }
    protected void RaiseVideoAvailable(string tag) { Raise(VideoAvailable, tag); }
    protected void RaiseVideoFetchFailed(string tag) { Raise(VideoFetchFailed, tag); }
    protected void RaiseVideoAudioStarted(string tag) { Raise(VideoAudioStarted, tag); }
    protected void RaiseVideoAudioFinished(string tag) { Raise(VideoAudioFinished, tag); }
    protected void RaiseRewardedShown(string tag) { Raise(RewardedShown, tag); }
    protected void RaiseRewardedHidden(string tag) { Raise(RewardedHidden, tag); }
    protected void RaiseRewardedClicked(string tag) { Raise(RewardedClicked, tag); }
    protected void RaiseRewardedShowFailed(string tag) { Raise(RewardedShowFailed, tag); }
    protected void RaiseRewardedAvailable(string tag) { Raise(RewardedAvailable, tag); }
    protected void RaiseRewardedFetchFailed(string tag) { Raise(RewardedFetchFailed, tag); }
    protected void RaiseRewardedCompleted(string tag) { Raise(RewardedCompleted, tag); }
    protected void RaiseRewardedIncomplete(string tag) { Raise(RewardedIncomplete, tag); }
    protected void RaiseRewardedAudioStarted(string tag) { Raise(RewardedAudioStarted, tag); }
    protected void RaiseRewardedAudioFinished(string tag) { Raise(RewardedAudioFinished, tag); }
}
