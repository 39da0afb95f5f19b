// The demo's full-screen movie (a Data folder built with a full-screen
// movie): on its first update the tour asks for "movie.mp4" of the raw-data
// folder over the whole screen, fitted, ended by a touch; the game pauses
// while it shows, and the next update says that the game runs again.
using QortaEngine;

public class DemoFullScreenMovie : MonoBehaviour
{
    bool m_Asked;
    bool m_Resumed;

    void Update()
    {
        if (!m_Asked)
        {
            m_Asked = true;
            Handheld.PlayFullScreenMovie("movie.mp4", Color.black, MovieControls.CancelOnInput, MovieScaling.AspectFit);
            Debug.LogMessage("DemoFullScreenMovie asked for movie.mp4 at frame " + Time.frameCount);
            return;
        }
        if (m_Resumed)
            return;
        m_Resumed = true;
        Debug.LogMessage("DemoFullScreenMovie: the game runs again at frame " + Time.frameCount);
    }
}
