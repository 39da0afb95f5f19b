// Plug-in test screen 1: seven message buttons.
using QortaEngine;

public class PluginTestScreen1 : PluginTestScreen
{
    static PluginInterfaceSession s_Session;

    static readonly Rect[] Rects = Join(Column(15f, 450f, 75f, 100f, 200f, 300f, 400f, 500f, 600f), new Rect(15f, 700f, 450f, 200f));

    public PluginTestScreen1()
    {
        captions = new[] { "Initialise", "Show a message", "Show a long message", "Is it available?", "Pending count",
                           "Last result", "Send values" };
    }

    static Rect[] Join(Rect[] head, Rect last)
    {
        Rect[] all = new Rect[head.Length + 1];
        head.CopyTo(all, 0);
        all[head.Length] = last;
        return all;
    }

    protected override string Title { get { return PluginTestTexts.Screen1Title; } }
    protected override float TitleHeight { get { return 35f; } }
    protected override Rect[] ButtonRects { get { return Rects; } }

    protected override bool Reach(int button)
    {
        if (s_Session == null)
            return false;
        s_Session.Begin(captions[button]);
        return true;
    }
}
