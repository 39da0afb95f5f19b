// The first scene's debug overlay: three lines logged through the UI kit's
// overlay at start, laid out in the overlay's own rectangle of the screen
// (GUI pixels from the top left) in the built-in skin's label style. The
// overlay outlives scene loads by design; the demo takes it away with its
// scene so that the tour's next scene keeps its own pixels.
using QortaEngine;

public class DemoDebugOverlay : MonoBehaviour
{
    public static readonly Rect Area = new Rect(212f, 1002f, 180f, 126f);
    public static readonly string[] Lines = { "Overlay one", "Overlay two", "Overlay three" };

    void Start()
    {
        UiDebugOverlay.drawArea = Area;
        foreach (string line in Lines)
            UiDebugOverlay.Log(line);
    }

    void OnDestroy()
    {
        UiDebugOverlay overlay = UiDebugOverlay.Instance;
        if (overlay != null)
            DestroyNoDelay(overlay.gameObject);
    }
}
