// A growing list of text entries shown in one label: the oldest go beyond a
// limit, every entry is wrapped to the label's width, and the label shows
// the window of lines that fits its height at the scroll position, which a
// scroll bar, the wheel and drags over the label move.
using QortaEngine;

public enum TextLogStyle
{
    TopDown = 0,
    BottomUp = 1,
}

public class TextLogEntry
{
    public string text;
    public string[] lines;
}

public class UIScrollingTextLog : MonoBehaviour
{
    public UITextWidget outputLabel;
    public ValueBar scrollControl;
    public char[] newlineChars = { '\n' };
    [System.NonSerialized] BetterList<TextLogEntry> entries = new BetterList<TextLogEntry>();
    public TextLogStyle logStyle = TextLogStyle.TopDown;
    public int entryLimit = 50;
    [System.NonSerialized] float mScrollPosition;
    [System.NonSerialized] int lineCount;
    [System.NonSerialized] int lastLabelWidth;
    [System.NonSerialized] int lastLabelHeight;

    static readonly char[] LineBreak = { '\n' };

    public int EntryCount { get { return entries.count; } }
    public int LineCount { get { return lineCount; } }
    public string EntryText(int index) { return entries[index].text; }

    public bool HasLabel()
    {
        return outputLabel != null && (outputLabel.fontAsset != null || outputLabel.dynamicFont != null);
    }

    public float scrollPosition
    {
        get { return mScrollPosition; }
        set
        {
            // Not a number would stay so through every later wheel step.
            float v = Mathf.ClampZeroOne(value);
            if (!HasLabel() || v == mScrollPosition || float.IsNaN(v))
                return;
            if (scrollControl != null)
            {
                // The control tells the log back through its change list.
                scrollControl.value = v;
                return;
            }
            mScrollPosition = v;
            ShowWindow();
        }
    }

    public float LineStep()
    {
        return outputLabel != null ? (float)(outputLabel.requestedSize + outputLabel.lineGap) : 20f;
    }

    public int HiddenLines()
    {
        if (!HasLabel())
            return 0;
        return System.Math.Max(0, lineCount - Mathf.FloorToInt(outputLabel.height / LineStep()));
    }

    public void Clear()
    {
        entries.Clear();
        lineCount = 0;
        ShowWindow();
    }

    public void Append(string text)
    {
        // A limit lowered since the last entry trims the oldest down to it; one
        // below one still keeps the newest entry.
        TextLogEntry entry = null;
        int limit = System.Math.Max(1, entryLimit);
        while (entries.count >= limit)
        {
            entry = entries[0];
            entries.RemoveAt(0);
        }
        if (entry == null)
            entry = new TextLogEntry();
        entry.text = text;
        entries.Add(entry);
        Rewrap();
    }

    void OnUiScroll(float delta)
    {
        int h = HiddenLines();
        if (h != 0)
            scrollPosition = mScrollPosition - delta * LineStep() / h;
    }

    void OnUiDrag(Vector2 delta)
    {
        int h = HiddenLines();
        if (h != 0)
            scrollPosition = mScrollPosition + delta.y / LineStep() / h;
    }

    void OnScrollControlChanged()
    {
        mScrollPosition = ValueBar.current != null ? ValueBar.current.value : mScrollPosition;
        ShowWindow();
    }

    void Rewrap()
    {
        if (!HasLabel())
            return;
        lineCount = 0;
        for (int i = 0; i < entries.count; ++i)
        {
            TextLogEntry e = entries[i];
            string wrapped;
            outputLabel.WrapToWidth(e.text ?? "", out wrapped);
            e.lines = wrapped.Split(LineBreak);
            lineCount += e.lines.Length;
        }
        ScrollBarControl bar = scrollControl as ScrollBarControl;
        if (bar != null)
            bar.SetBarSize(lineCount == 0 ? 1f : 1f - (float)HiddenLines() / lineCount);
        ShowWindow();
    }

    void ShowWindow()
    {
        if (!HasLabel())
            return;
        if (lineCount == 0 || entries.count == 0)
        {
            outputLabel.sourceText = "";
            return;
        }
        int visible = Mathf.FloorToInt(outputLabel.height / LineStep());
        int hidden = System.Math.Max(0, lineCount - visible);
        int skip = System.Math.Max(0, Mathf.RoundToInt(mScrollPosition * hidden));
        var shown = new System.Text.StringBuilder();
        bool first = true;
        for (int i = 0; i < entries.count && visible > 0; ++i)
        {
            string[] lines = entries[i].lines;
            for (int j = 0; j < lines.Length && visible > 0; ++j)
            {
                if (skip > 0)
                {
                    --skip;
                    continue;
                }
                if (!first)
                    shown.Append('\n');
                shown.Append(lines[j]);
                first = false;
                --visible;
            }
        }
        outputLabel.sourceText = shown.ToString();
    }

    public virtual void Start()
    {
        if (outputLabel == null)
            outputLabel = FindComponentTyped<UITextWidget>();
        if (scrollControl != null)
            EventHandlerRef.AddCallback(scrollControl.onChange, OnScrollControlChanged);
        if (outputLabel != null)
        {
            outputLabel.overflowMode = TextOverflowMode.CutOff;
            outputLabel.pivot = logStyle == TextLogStyle.BottomUp ? WidgetPivot.BottomLeft : WidgetPivot.TopLeft;
        }
        scrollPosition = logStyle == TextLogStyle.BottomUp ? 1f : 0f;
    }

    public virtual void Update()
    {
        if (HasLabel() && (outputLabel.width != lastLabelWidth || outputLabel.height != lastLabelHeight))
        {
            lastLabelWidth = outputLabel.width;
            lastLabelHeight = outputLabel.height;
            Rewrap();
        }
    }
}
