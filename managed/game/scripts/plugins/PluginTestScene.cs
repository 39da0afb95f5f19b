// What the plug-in test menu and screens share: the title and button styles
// made from the current skin on each GUI pass, buttons whose caption turns to
// the unreachable text on a press, Escape, and the engine's level load and
// quit (which tests stand in for).
using System;
using QortaEngine;

public abstract class PluginTestScene : MonoBehaviour
{
    public const int EscapeKey = 27;
    public static Action<int> loadLevel = Application.LoadLevelAsyncByIndex;
    public static Action quit = Application.Quit;

    protected GUIStyle titleStyle;
    protected GUIStyle buttonStyle;

    protected void MakeStyles()
    {
        titleStyle = new GUIStyle(GUI.skin.LabelStyle);
        titleStyle.fontSize = 30;
        buttonStyle = new GUIStyle(GUI.skin.ButtonStyle);
        buttonStyle.fontSize = 20;
        buttonStyle.wordWrap = true;
    }

    protected virtual void Update()
    {
        if (Input.KeyDownByCode(EscapeKey))
            OnEscape();
    }

    protected virtual void OnEscape() { loadLevel(0); }
}

// A test screen: its captions, the button rectangles, the title's height and
// the text a press shows; presses go nowhere since the plug-in references are
// never set on this platform.
public abstract class PluginTestScreen : PluginTestScene
{
    // Not stored: the builder writes the screens without fields, and each
    // screen starts from its own captions.
    [System.NonSerialized] public string[] captions;

    protected abstract string Title { get; }
    protected abstract float TitleHeight { get; }
    protected abstract Rect[] ButtonRects { get; }
    protected virtual string UnreachableText { get { return PluginTestTexts.Unreachable; } }

    // What a button shows: its caption, with any text of the screen's own.
    public virtual string Shown(int button) { return captions[button]; }

    public void Press(int button)
    {
        if (button >= 0 && button < captions.Length && !Reach(button))
            captions[button] = UnreachableText;
    }

    // Hands the press to the plug-in; false while the screen has no reference to it.
    protected abstract bool Reach(int button);

    protected virtual void DrawOthers() {}

    void OnGUI()
    {
        MakeStyles();
        GUI.LabelTextWithStyle(new Rect(20f, 10f, 450f, TitleHeight), Title, titleStyle);
        DrawOthers();
        Rect[] rects = ButtonRects;
        for (int i = 0; i < rects.Length && i < captions.Length; ++i)
            if (GUI.ButtonTextWithStyle(rects[i], Shown(i), buttonStyle))
                Press(i);
    }

    protected static Rect[] Column(float x, float width, float height, params float[] ys)
    {
        Rect[] rects = new Rect[ys.Length];
        for (int i = 0; i < ys.Length; ++i)
            rects[i] = new Rect(x, ys[i], width, height);
        return rects;
    }
}
