// The demo's tour of its scenes: after a few frames of the title scene it
// loads the game scene in its place, once, so that a run of the demo shows a
// replacing level load and the clean-up that follows it.
using QortaEngine;

public class LevelTour : MonoBehaviour
{
    const int kFramesBeforeLoad = 30;
    static bool s_Loaded;
    int m_Frames;

    void Update()
    {
        if (s_Loaded || ++m_Frames < kFramesBeforeLoad)
            return;
        s_Loaded = true;
        Application.LoadLevel(1);
    }
}
