// The demo's quit (a Data folder built to quit from a script): the tour asks
// the application to quit in the update of game frame 4.
using QortaEngine;

public class DemoQuitAtFrame : MonoBehaviour
{
    const int kQuitFrame = 4;

    void Update()
    {
        if (Time.frameCount != kQuitFrame)
            return;
        Debug.LogMessage("DemoQuitAtFrame quits at frame " + Time.frameCount);
        Application.Quit();
    }
}
