// Placeholder until the small game UI components land: the ad notices the game director shows.
using QortaEngine;

public class AdNoticeOverlay : MonoBehaviour
{
    public static AdNoticeOverlay Instance { get { return null; } }

    public void SetLoadingVisible(bool visible) { }
    public void ShowLoading() { }
    public void ShowFailed() { }
}
