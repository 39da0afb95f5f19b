// The demo's ads: a banner at the bottom of the screen and, where the device
// offers them, one interstitial shown as soon as it loads. The log records
// each ad's arrival and the pause and resume around the interstitial. The
// ads outlive the title scene (their views belong to the shell).
using QortaEngine;

public class DemoAds : MonoBehaviour
{
    static ADBannerView s_Banner;
    static ADInterstitialAd s_Interstitial;

    void Start()
    {
        if (s_Banner != null)
            return;
        ADBannerView.BannerLoaded += () => Debug.LogMessage("Demo ads: banner loaded");
        s_Banner = new ADBannerView(ADBannerView.Type.Banner, ADBannerView.Layout.Bottom);
        s_Banner.visible = true;
        if (!ADInterstitialAd.IsAvailable())
            return;
        ADInterstitialAd.InterstitialLoaded += ShowInterstitialOnce;
        s_Interstitial = new ADInterstitialAd(false);
    }

    static void ShowInterstitialOnce()
    {
        ADInterstitialAd.InterstitialLoaded -= ShowInterstitialOnce;
        Debug.LogMessage("Demo ads: interstitial loaded");
        s_Interstitial.Show();
    }

    void OnApplicationPause(bool paused)
    {
        Debug.LogMessage(paused ? "Demo ads: game paused" : "Demo ads: game resumed");
    }
}
