// The notices the director shows while an ad loads and when one fails. The
// loading notice fades in, stays, and fades out; its tween's end notice comes
// twice per showing, and only the second (the end of the fade-out) hides it.
using QortaEngine;

public class AdNoticeOverlay : MonoBehaviour
{
    const string kFadeOutLoading = "FadeOutLoading";
    const string kHideFailed = "HideFailed";
    const string kDuplicate = "AdNoticeOverlay: a second overlay in the scene is removed.";

    public GameObject loadingRoot;
    public GameObject failedRoot;
    public UITweenBase loadingTween;
    public float loadingTime = 4f;
    public float failedTime = 2f;
    public bool fadeStepSeen;

    static AdNoticeOverlay s_Instance;
    public static AdNoticeOverlay Instance { get { return s_Instance; } }

    void Awake()
    {
        if (FindObjectsOfType(typeof(AdNoticeOverlay)).Length >= 2)
        {
            Debug.LogLevel1(kDuplicate);
            DestroyImmediateDefault(this);
            return;
        }
        s_Instance = this;
    }

    void OnDestroy()
    {
        if (s_Instance == this)
            s_Instance = null;
    }

    public void SetLoadingVisible(bool visible)
    {
        if (loadingRoot != null)
            loadingRoot.SetActive(visible);
        if (loadingTween == null)
            return;
        loadingTween.TweenResetToStart();
        if (!visible)
            return;
        fadeStepSeen = false;
        // After a fade-out the tween still runs backward, so its start is its
        // end: played forward from there the fade-in would be over at once.
        loadingTween.Progress = 0f;
        loadingTween.TweenPlayForwardOnly();
    }

    // A second showing restarts the stay: the first one's fade-out would
    // otherwise cut the new notice short.
    public void ShowLoading()
    {
        SetLoadingVisible(true);
        CancelInvoke(kFadeOutLoading);
        Invoke(kFadeOutLoading, loadingTime);
    }

    public void FadeOutLoading()
    {
        if (loadingRoot != null && loadingRoot.activeSelf && loadingTween != null)
            loadingTween.TweenPlayDirection(false);
    }

    public void OnLoadingTweenFinished()
    {
        if (fadeStepSeen)
            SetLoadingVisible(false);
        else
            fadeStepSeen = true;
    }

    public void SetFailedVisible(bool visible)
    {
        if (failedRoot != null)
            failedRoot.SetActive(visible);
    }

    public void ShowFailed()
    {
        SetFailedVisible(true);
        CancelInvoke(kHideFailed);
        Invoke(kHideFailed, failedTime);
    }

    public void HideFailed() { SetFailedVisible(false); }
}
