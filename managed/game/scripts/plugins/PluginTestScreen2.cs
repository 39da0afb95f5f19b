// Plug-in test screen 2: schedules, in two columns and full rows. Its two
// timed sequences start only through a plug-in reference, which this
// platform never sets.
using System.Collections;
using QortaEngine;

public class PluginTestScreen2 : PluginTestScreen
{
    static PluginInterfaceSession s_Session;
    static PluginInterfaceSession s_Timer;
    static PluginInterfaceTexts s_Answers;

    static readonly Rect[] Rects =
    {
        new Rect(15f, 100f, 205f, 75f), new Rect(250f, 100f, 205f, 75f), new Rect(15f, 200f, 205f, 75f),
        new Rect(250f, 200f, 205f, 75f), new Rect(15f, 300f, 205f, 75f), new Rect(15f, 400f, 450f, 75f),
        new Rect(15f, 500f, 450f, 75f), new Rect(15f, 600f, 450f, 75f), new Rect(15f, 700f, 450f, 75f),
        new Rect(15f, 800f, 205f, 75f), new Rect(250f, 800f, 205f, 75f),
    };

    public PluginTestScreen2()
    {
        captions = new[] { "Begin", "End", "Schedule", "Cancel", "Running?", "Delayed pair", "Chain of five",
                           "Elapsed", "Answers", "Clear", "Reset" };
    }

    protected override string Title { get { return PluginTestTexts.Screen2Title; } }
    protected override float TitleHeight { get { return 40f; } }
    protected override Rect[] ButtonRects { get { return Rects; } }

    protected override bool Reach(int button)
    {
        if (s_Session == null || s_Timer == null || s_Answers == null)
            return false;
        if (button == 5)
            RunCoroutine(DelayedPair(2f));
        else if (button == 6)
            RunCoroutine(ChainOfFive());
        else
            s_Session.Begin(captions[button] + s_Answers.texts.Length);
        return true;
    }

    protected override void OnEscape()
    {
        s_Session = null;
        s_Timer = null;
        s_Answers = null;
        base.OnEscape();
    }

    // A call, a wait, and a second call.
    IEnumerator DelayedPair(float seconds)
    {
        if (s_Timer == null)
            yield break;
        s_Timer.Begin("first");
        yield return new WaitForSeconds(seconds);
        s_Timer.End("second");
    }

    // Four calls two seconds apart, then a fifth.
    IEnumerator ChainOfFive()
    {
        for (int i = 0; i < 4 && s_Session != null; ++i)
        {
            s_Session.Begin("step " + i);
            yield return new WaitForSeconds(2f);
        }
        if (s_Session != null)
            s_Session.End("last");
    }
}
