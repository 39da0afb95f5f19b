// Plug-in test screen 3: values typed into a text field, shown in the
// captions of three buttons.
using QortaEngine;

public class PluginTestScreen3 : PluginTestScreen
{
    static PluginInterfaceSession s_Session;

    [System.NonSerialized] public string fieldText = "42";

    static readonly Rect[] Rects = Join(Column(15f, 450f, 75f, 110f, 220f, 360f, 460f, 560f), new Rect(15f, 660f, 450f, 150f));

    public PluginTestScreen3()
    {
        captions = new[] { "Send ", "Clear values", "Count values", "Last value", "Schedule in seconds: ", " as the name" };
    }

    static Rect[] Join(Rect[] head, Rect last)
    {
        Rect[] all = new Rect[head.Length + 1];
        head.CopyTo(all, 0);
        all[head.Length] = last;
        return all;
    }

    protected override string Title { get { return PluginTestTexts.Screen3Title; } }
    protected override float TitleHeight { get { return 40f; } }
    protected override Rect[] ButtonRects { get { return Rects; } }

    protected override bool Reach(int button)
    {
        if (s_Session == null)
            return false;
        s_Session.Begin(Shown(button));
        return true;
    }

    public override string Shown(int button)
    {
        if (button == 0 || button == 4)
            return captions[button] + fieldText;
        if (button == 5)
            return fieldText + captions[button];
        return captions[button];
    }

    protected override void DrawOthers()
    {
        GUI.LabelTextDefaultStyle(new Rect(20f, 63f, 200f, 35f), "Value:");
        fieldText = GUI.TextFieldText(new Rect(185f, 60f, 200f, 40f), fieldText);
        GUI.LabelTextDefaultStyle(new Rect(20f, 310f, 450f, 50f), "Values kept by the plug-in");
    }
}
