// The demo's tour of its scenes: after a few frames of the title scene it
// loads the game scene in its place, and once that scene has shown its moving
// parts for a while it loads the terrain scene, so that a run of the demo
// shows replacing level loads and the clean-ups that follow them. The title
// scene and the game scene each carry a tour of their own (a replacing load
// destroys the one before). Its frame 30 is also captured as a screenshot
// into the documents folder.
using QortaEngine;

public class LevelTour : MonoBehaviour
{
    const int kFramesBeforeLoad = 30;
    // The game scene's frame checks read its frames up to the engine's frame
    // 302 (written frame 300): it stays this many of its own frames.
    const int kGameSceneFrames = 300;
    const int kGameScene = 1;
    const int kTerrainScene = 3;
    public const int kScreenshotFrame = 30;
    public const string kScreenshotName = "demo-frame30.png";
    // The scene whose tour has asked for the next one; -1 before the first.
    static int s_Left = -1;
    int m_Frames;

    void Update()
    {
        if (Time.frameCount == kScreenshotFrame)
            Application.CaptureScreenshotDefault(kScreenshotName);
        int scene = Application.loadedLevel;
        int stay = scene == 0 ? kFramesBeforeLoad : scene == kGameScene ? kGameSceneFrames : -1;
        if (stay < 0 || s_Left == scene || ++m_Frames < stay)
            return;
        s_Left = scene;
        Application.LoadLevelAsyncByIndex(scene == 0 ? kGameScene : kTerrainScene);
    }
}
