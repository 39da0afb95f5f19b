// The kit's one reading of the real clock: interface animation runs on
// unscaled time, so menus keep moving while the game is paused through the
// time scale. Under a capture frame rate the engine's unscaled time stands
// still, and an animation would never end in a run that repeats frame for
// frame: the kit's clock then takes one capture step a frame (forward only;
// when capture ends the real clock goes on from where it has got to).
using QortaEngine;

public class UiRealTime : MonoBehaviour
{
    static int s_LastFrame;
    static float s_CapturedSeconds;

    public static float Now() { return Time.unscaledTime + CapturedSeconds(); }

    public static float Delta()
    {
        int rate = Time.captureFramerate;
        return rate > 0 ? 1f / rate : Time.unscaledDeltaTime;
    }

    // The capture steps of the frames since the first reading; a frame
    // count that went back (a new run of the engine) counts as one frame.
    static float CapturedSeconds()
    {
        int frame = Time.frameCount, rate = Time.captureFramerate;
        if (frame != s_LastFrame)
        {
            if (rate > 0)
                s_CapturedSeconds += (frame > s_LastFrame ? frame - s_LastFrame : 1) / (float)rate;
            s_LastFrame = frame;
        }
        return s_CapturedSeconds;
    }
}
