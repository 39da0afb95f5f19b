// The kit's one reading of the real clock: interface animation runs on
// unscaled time, so menus keep moving while the game is paused through the
// time scale.
using QortaEngine;

public class UiRealTime : MonoBehaviour
{
    public static float Now() { return Time.unscaledTime; }
    public static float Delta() { return Time.unscaledDeltaTime; }
}
