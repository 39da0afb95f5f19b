// The demo's first scene sets its line's colours and its text through the
// script members at start: the colour (1.2, 0.5, -1, 1) becomes the bytes
// (255, 128, 0, 255), an orange line.
using QortaEngine;

public class DemoBoundMembers : MonoBehaviour
{
    public static readonly Color LineColour = new Color(1.2f, 0.5f, -1f, 1f);
    public const string Text = "Qorta";

    void Start()
    {
        LineRenderer line = FindComponentTyped<LineRenderer>();
        if (line != null)
            line.SetColors(LineColour, LineColour);
        TextMesh text = FindComponentTyped<TextMesh>();
        if (text != null)
            text.text = Text;
    }
}
