// Plug-in test screen 5: sessions, each button under a label.
using QortaEngine;

public class PluginTestScreen5 : PluginTestScreen
{
    static PluginInterfaceSession s_Session;
    static PluginInterfaceSession s_Other;

    static readonly Rect[] Rects = Column(15f, 300f, 75f, 150f, 320f, 475f);

    public PluginTestScreen5() { captions = new[] { "Begin a session", "End the session", "Elapsed time" }; }

    protected override string Title { get { return PluginTestTexts.Screen5Title; } }
    protected override float TitleHeight { get { return 40f; } }
    protected override Rect[] ButtonRects { get { return Rects; } }

    protected override bool Reach(int button)
    {
        if (s_Session == null || s_Other == null)
            return false;
        s_Session.Begin(captions[button]);
        s_Other.End(captions[button]);
        return true;
    }

    protected override void DrawOthers()
    {
        GUI.LabelTextDefaultStyle(new Rect(20f, 100f, 450f, 50f), "Start a session of the plug-in");
        GUI.LabelTextDefaultStyle(new Rect(20f, 270f, 450f, 50f), "Stop it");
        GUI.LabelTextDefaultStyle(new Rect(20f, 440f, 450f, 50f), "Ask how long it ran");
    }
}
