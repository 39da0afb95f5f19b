// The demo's tour of its scenes: after a few frames of the title scene it
// loads the game scene in its place, once, so that a run of the demo shows a
// replacing level load and the clean-up that follows it. Its frame 30 is also
// captured as a screenshot into the documents folder.
using QortaEngine;

public class LevelTour : MonoBehaviour
{
    const int kFramesBeforeLoad = 30;
    public const int kScreenshotFrame = 30;
    public const string kScreenshotName = "demo-frame30.png";
    static bool s_Loaded;
    int m_Frames;

    void Update()
    {
        if (Time.frameCount == kScreenshotFrame)
            Application.CaptureScreenshot(kScreenshotName);
        if (s_Loaded || ++m_Frames < kFramesBeforeLoad)
            return;
        s_Loaded = true;
        Application.LoadLevel(1);
    }
}
