// Shows a label's text from nothing each time it is enabled, a character at
// a time on real time, pausing after line breaks and sentence ends, and
// optionally fading each new piece in; when everything shows it runs its
// finished handlers once. Characters keep an exact cadence: a slow frame
// shows several at once. Inline codes go out with the next visible
// character and take no time of their own.
using System.Collections.Generic;
using System.Text;
using QortaEngine;

public struct FadeEntry
{
    public int startIndex;
    public string chunk;
    public float opacity;
}

public class TypewriterEffect : MonoBehaviour
{
    // Everything after it is transparent.
    const string HideCode = "[00]";

    public int revealRate = 20;
    public float fadeDuration;
    public float punctuationPause;
    public float lineBreakPause;
    public bool holdLayout;
    public ScrollableArea scrollArea;
    public List<EventHandlerRef> finishedHandlers = new List<EventHandlerRef>();
    [System.NonSerialized] UITextWidget textWidget;
    [System.NonSerialized] string sourceText = "";
    [System.NonSerialized] BetterList<FadeEntry> fadeQueue = new BetterList<FadeEntry>();
    [System.NonSerialized] int revealIndex;
    [System.NonSerialized] float nextRevealTime;
    [System.NonSerialized] bool restartPending = true;
    [System.NonSerialized] bool isRunning;

    // The effect whose finished handlers are running.
    public static TypewriterEffect activeInstance;

    public bool IsRunning { get { return isRunning; } }

    void OnEnable()
    {
        restartPending = true;
        isRunning = true;
    }

    public void Restart() { restartPending = true; }

    public virtual void Update()
    {
        Tick();
    }

    void Tick()
    {
        if (!isRunning)
            return;
        if (restartPending)
        {
            revealIndex = 0;
            nextRevealTime = 0f;
            restartPending = false;
            textWidget = FindComponentTyped<UITextWidget>();
            sourceText = textWidget != null ? textWidget.layoutText : "";
            fadeQueue.Clear();
            if (holdLayout && scrollArea != null)
                scrollArea.ApplyBarValues();
        }
        while (revealIndex < sourceText.Length && UiRealTime.Now() >= nextRevealTime)
            RevealNext();
        if (fadeQueue.count > 0)
        {
            AdvanceFades();
            return;
        }
        if (revealIndex == sourceText.Length)
        {
            isRunning = false;
            Announce();
        }
    }

    void RevealNext()
    {
        int first = revealIndex;
        if (revealRate < 1)
            revealRate = 1;
        while (UiText.SkipCode(sourceText, ref revealIndex))
        {
        }
        ++revealIndex;
        if (revealIndex > sourceText.Length)
            revealIndex = sourceText.Length;
        float delay = 1f / revealRate;
        char c = first < sourceText.Length ? sourceText[first] : '\n';
        if (c == '\n')
        {
            delay += lineBreakPause;
        }
        else if (first + 1 >= sourceText.Length || sourceText[first + 1] <= ' ')
        {
            if (c == '.' || c == '!' || c == '?')
                delay += punctuationPause;
        }
        if (nextRevealTime == 0f)
            nextRevealTime = UiRealTime.Now() + delay;
        else
            nextRevealTime += delay;
        // Only a fade of some length forwards: a negative one would never
        // bring a chunk to full opacity, so the text would never finish.
        if (fadeDuration > 0f)
        {
            fadeQueue.Add(new FadeEntry { startIndex = first, chunk = sourceText.Substring(first, revealIndex - first), opacity = 0f });
            return;
        }
        ShowRevealed();
        if (!holdLayout && scrollArea != null)
            scrollArea.ApplyBarValues();
    }

    void AdvanceFades()
    {
        float step = UiRealTime.Delta() / fadeDuration;
        for (int i = 0; i < fadeQueue.count;)
        {
            FadeEntry e = fadeQueue[i];
            e.opacity += step;
            if (e.opacity < 1f)
            {
                fadeQueue[i] = e;
                ++i;
            }
            else
            {
                fadeQueue.RemoveAt(i);
            }
        }
        if (fadeQueue.count == 0)
        {
            ShowRevealed();
            return;
        }
        var text = new StringBuilder(sourceText, 0, fadeQueue[0].startIndex, sourceText.Length + 16);
        for (int i = 0; i < fadeQueue.count; ++i)
        {
            text.Append('[').Append(UiText.AlphaCode(fadeQueue[i].opacity)).Append(']');
            text.Append(fadeQueue[i].chunk);
        }
        if (holdLayout)
            text.Append(HideCode).Append(sourceText, revealIndex, sourceText.Length - revealIndex);
        SetText(text.ToString());
    }

    // The shown characters, and with a held layout the hidden rest.
    void ShowRevealed()
    {
        string shown = sourceText.Substring(0, revealIndex);
        if (holdLayout)
            shown += HideCode + sourceText.Substring(revealIndex);
        SetText(shown);
    }

    void SetText(string text)
    {
        if (textWidget != null)
            textWidget.sourceText = text;
    }

    public void Complete()
    {
        if (!isRunning)
            return;
        isRunning = false;
        if (!restartPending)
        {
            revealIndex = sourceText.Length;
            fadeQueue.Clear();
            SetText(sourceText);
        }
        if (holdLayout && scrollArea != null)
            scrollArea.ApplyBarValues();
        Announce();
    }

    void Announce()
    {
        activeInstance = this;
        try
        {
            EventHandlerRef.RunAll(finishedHandlers);
        }
        finally
        {
            activeInstance = null;
        }
    }
}
