// What the label answers about its text without drawing: the character,
// word or link under a point, where the caret goes after an arrow, Home or
// End key, the caret and selection quads of a text entry, the tail that fits
// one line and a wrap with the label's settings.
using System;
using QortaEngine;

public partial class UITextWidget
{
    public const int KeyUpArrow = 273;
    public const int KeyDownArrow = 274;
    public const int KeyHome = 278;
    public const int KeyEnd = 279;
    // Far enough to reach either end of any line.
    const float LineEndReach = 1000f;
    static readonly Vector2 FlatTexCoord = new Vector2(0.5f, 0.5f);

    bool CanAnswerPositions() { return HasFont() && !string.IsNullOrEmpty(layoutText); }

    // One position and one source index a character of the layout text,
    // placed as the label draws; the caller empties the scratch lists.
    void FillCharacterStops()
    {
        string text = layoutText;
        PushLayoutSettings();
        UiText.PrintCharacterStops(text, scratchPositions, scratchIndices);
        ApplyPivotOffset(scratchPositions, 0);
        ClearLayoutFonts();
    }

    static void EmptyScratch()
    {
        scratchPositions.Clear();
        scratchIndices.Clear();
    }

    Vector2 WorldToLocal(Vector3 world)
    {
        Vector3 local = UiRectCachedTransform().WorldPointToLocal(world);
        return new Vector2(local.x, local.y);
    }

    // The index of the character nearest a point in the label's own space; 0 when there is none.
    public int CharacterIndexAt(Vector2 localPoint)
    {
        if (!CanAnswerPositions())
            return 0;
        FillCharacterStops();
        int answer = scratchPositions.count > 0 ? scratchIndices.items[UiText.NearestVertex(scratchPositions, localPoint)] : 0;
        EmptyScratch();
        return answer;
    }

    public int CharacterIndexAt(Vector3 worldPoint) { return CharacterIndexAt(WorldToLocal(worldPoint)); }

    public string WordAt(Vector2 localPoint) { return CanAnswerPositions() ? WordAt(CharacterIndexAt(localPoint)) : null; }

    public string WordAt(Vector3 worldPoint) { return CanAnswerPositions() ? WordAt(CharacterIndexAt(worldPoint)) : null; }

    // The word between the spaces around a character of the source text, codes removed.
    public string WordAt(int index)
    {
        string text = sourceText;
        if (index < 0 || index >= text.Length)
            return null;
        int start = text.LastIndexOf(' ', index) + 1;
        int end = text.IndexOf(' ', index);
        if (end < 0)
            end = text.Length;
        if (end <= start)
            return null;
        return UiText.StripCodes(text.Substring(start, end - start));
    }

    public string LinkAt(Vector2 localPoint) { return CanAnswerPositions() ? LinkAt(CharacterIndexAt(localPoint)) : null; }

    public string LinkAt(Vector3 worldPoint) { return CanAnswerPositions() ? LinkAt(CharacterIndexAt(worldPoint)) : null; }

    // The target of the link that holds a character: what its start names
    // before the ']' that ends it. A character after the link's end is in no link.
    public string LinkAt(int index)
    {
        string text = sourceText;
        if (index < 0 || index >= text.Length)
            return null;
        int open = text.LastIndexOf(UiLiterals.LinkStartToken, index, StringComparison.Ordinal);
        if (open < 0)
            return null;
        int targetStart = open + UiLiterals.LinkStartToken.Length;
        int targetEnd = text.IndexOf(']', targetStart);
        if (targetEnd < 0)
            return null;
        int close = text.IndexOf(UiLiterals.LinkEndToken, targetEnd, StringComparison.Ordinal);
        if (close < 0 || index >= close)
            return null;
        return text.Substring(targetStart, targetEnd - targetStart);
    }

    // Up and down move a line, Home and End to the line's ends; a move that
    // finds no other character goes to the text's start or end.
    public int MoveCaretIndex(int current, int keyCode)
    {
        if (!CanAnswerPositions())
            return current;
        FillCharacterStops();
        int answer = current;
        for (int i = 0; i < scratchIndices.count; ++i)
        {
            if (scratchIndices.items[i] != current)
                continue;
            Vector3 p = scratchPositions.items[i];
            float step = BaseSize() + mLineGap;
            switch (keyCode)
            {
                case KeyUpArrow: p.y += step; break;
                case KeyDownArrow: p.y -= step; break;
                case KeyHome: p.x -= LineEndReach; break;
                case KeyEnd: p.x += LineEndReach; break;
            }
            answer = scratchIndices.items[UiText.NearestVertex(scratchPositions, p)];
            break;
        }
        EmptyScratch();
        if (answer != current)
            return answer;
        switch (keyCode)
        {
            case KeyUpArrow:
            case KeyHome:
                return 0;
            case KeyDownArrow:
            case KeyEnd:
                return layoutText.Length;
            default:
                return current;
        }
    }

    // The caret before character end and, with a selection buffer and a
    // selection, its quads; both flat-coloured over the texture's middle.
    public void BuildCaretAndSelection(int start, int end, WidgetGeometry caret, WidgetGeometry selection,
                                       Color caretColor, Color selectionColor)
    {
        if (caret != null)
            caret.ClearGeometry();
        if (selection != null)
            selection.ClearGeometry();
        if (!HasFont())
            return;
        string text = layoutText;
        PushLayoutSettings();
        BetterList<Vector3> caretVerts = caret != null ? caret.localPositions : null;
        int caretFirst = caretVerts != null ? caretVerts.count : 0;
        if (selection != null && start != end)
        {
            int selectionFirst = selection.localPositions.count;
            UiText.PrintCaretAndSelection(text, start, end, caretVerts, selection.localPositions);
            if (selection.localPositions.count > selectionFirst)
                FinishFlatQuads(selection, selectionFirst, selectionColor);
        }
        else
            UiText.PrintCaretAndSelection(text, start, end, caretVerts, null);
        if (caret != null)
            FinishFlatQuads(caret, caretFirst, caretColor);
        ClearLayoutFonts();
    }

    void FinishFlatQuads(WidgetGeometry buffer, int first, Color color)
    {
        ApplyPivotOffset(buffer.localPositions, first);
        color.a *= combinedAlpha;
        Color32 c = color;
        for (int i = first; i < buffer.localPositions.count; ++i)
        {
            buffer.localTexCoords.Add(FlatTexCoord);
            buffer.localColors.Add(c);
        }
    }

    // Codes count as characters here: the answer indexes the text as typed.
    public int FirstVisibleCharacter(string text)
    {
        PushLayoutSettings();
        UiText.parseCodes = false;
        UiText.symbolsActive = false;
        int start = UiText.FitTailStart(text);
        ClearLayoutFonts();
        return start;
    }

    public bool WrapToWidth(string text, out string wrapped) { return WrapToWidth(text, out wrapped, UnboundedBox); }

    public bool WrapToWidth(string text, out string wrapped, int height)
    {
        PushLayoutSettings();
        UiText.boxHeight = height;
        bool fits = UiText.Wrap(text, out wrapped, false);
        ClearLayoutFonts();
        return fits;
    }
}
