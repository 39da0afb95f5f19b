// The game's one way to the utility plug-in: each call forwards as it is.
using System.Collections;
using QortaEngine;
using UtilityKit;

public static class UtilityPlugin
{
    const string kUnsupported = "UtilityPlugin: this feature is not available on this device.";

    public static bool CanOpenUrl(string url) { return UtilityKitBinding.CanOpenURL(url); }
    public static void ShowAlert(string title, string message, string button) { UtilityKitBinding.ShowAlert(title, message, new[] { button }); }
    public static void ShowAlert(string title, string message, string[] buttons) { UtilityKitBinding.ShowAlert(title, message, buttons); }
    public static void ShowWebPage(string url, bool showControls) { UtilityKitBinding.ShowWebPage(url, showControls); }

    public static void AskForReview(int launchCount, float hoursBetween, string title, string message, string storeUrl)
    {
        UtilityKitBinding.AskForReview(launchCount, hoursBetween, title, message, storeUrl);
    }

    public static void AskForReviewNow(string title, string message, string storeUrl) { UtilityKitBinding.AskForReviewNow(title, message, storeUrl); }
    public static Vector2 GetImageSize(string path) { return UtilityKitBinding.GetImageSize(path); }
    public static void SaveImageToPhotoAlbum(string path) { UtilityKitBinding.SaveImageToPhotoAlbum(path); }
    public static int GetBadgeCount() { return UtilityKitBinding.GetBadgeCount(); }
    public static void SetBadgeCount(int count) { UtilityKitBinding.SetBadgeCount(count); }

    // Runs the plug-in's routine on the host and finishes when it has.
    public static IEnumerator TakeScreenshotRoutine(MonoBehaviour host, string fileName)
    {
        yield return host.RunCoroutine(UtilityKitBinding.TakeScreenshot(fileName));
    }

    public static void ShowUnsupportedNotice() { Debug.LogLevel1(kUnsupported); }
}
