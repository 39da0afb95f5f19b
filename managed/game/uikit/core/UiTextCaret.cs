// Where each character of a printed text sits, which recorded position lies
// nearest a point, and the caret and selection quads. The layout is the one
// printing makes: same widths, wrap test, line step and line alignment.
using QortaEngine;

public static partial class UiText
{
    static void AlignIfAligned(BetterList<Vector3> verts, int first, float x)
    {
        if (lineAlignment != UiTextAlignment.Left)
            AlignLine(verts, first, x - charGap);
    }

    // A stop before and after every character, with the text index each stands for.
    public static void PrintCharacterStops(string text, BetterList<Vector3> verts, BetterList<int> indices)
    {
        if (string.IsNullOrEmpty(text))
            text = UiLiterals.PlaceholderText;
        RequestGlyphs(text);
        float x = 0f, y = 0f, half = requestedSize * sizeScale * 0.5f;
        int lineStart = verts.count;
        int prev = 0;
        int L = text.Length;
        for (int i = 0; i < L; ++i)
        {
            char ch = text[i];
            verts.Add(new Vector3(x, -y - half));
            indices.Add(i);
            if (ch == '\n')
            {
                AlignIfAligned(verts, lineStart, x);
                lineStart = verts.count;
                x = 0f;
                y += lineStep;
                prev = 0;
                continue;
            }
            if (ch < ' ')
            {
                prev = 0;
                continue;
            }
            FontSymbol symbol;
            float w = CodeSkipOrCharacterWidth(text, ref i, prev, out symbol);
            if (w == 0f)
                continue;
            if (Overflows(x, w))
            {
                if (x == 0f)
                    return;
                if (lineStart < verts.count)
                {
                    AlignIfAligned(verts, lineStart, x);
                    lineStart = verts.count;
                }
                x = w;
                y += lineStep;
            }
            else
                x += w;
            verts.Add(new Vector3(x, -y - half));
            indices.Add(i + 1);
            if (symbol != null)
            {
                i += symbol.SymbolLength - 1;
                prev = 0;
            }
            else
                prev = ch;
        }
        if (lineStart < verts.count)
            AlignIfAligned(verts, lineStart, x);
    }

    // The nearest row wins over the nearest column; on a full tie the earlier vertex stays.
    public static int NearestVertex(BetterList<Vector3> verts, Vector2 point)
    {
        int best = 0;
        float bestDy = float.MaxValue, bestDx = float.MaxValue;
        for (int i = 0; i < verts.count; ++i)
        {
            float dy = Mathf.Abs(point.y - verts.items[i].y);
            if (dy > bestDy)
                continue;
            float dx = Mathf.Abs(point.x - verts.items[i].x);
            if (dy < bestDy)
            {
                bestDy = dy;
                bestDx = dx;
                best = i;
            }
            else if (dx < bestDx)
            {
                bestDx = dx;
                best = i;
            }
        }
        return best;
    }

    // What one caret-and-selection pass carries from character to character.
    struct CaretState
    {
        public BetterList<Vector3> caret;
        public BetterList<Vector3> selection;
        public int caretFirst, selFirst, lo, hi;
        public bool open, caretDone;
        public Vector3 lastBottom, lastTop;
        public float x, y, fs;
    }

    static void AddCaret(ref CaretState c)
    {
        c.caretDone = true;
        AddQuad(c.caret, c.x - 1f, -c.y - c.fs, c.x + 1f, -c.y);
    }

    static void CloseSelection(ref CaretState c)
    {
        c.open = false;
        c.selection.Add(c.lastTop);
        c.selection.Add(c.lastBottom);
    }

    // A selected newline or wrap point shows as a mark two pixels wide.
    static void AddLineEndMark(ref CaretState c)
    {
        AddQuad(c.selection, c.x, -c.y - c.fs, c.x + 2f, -c.y);
    }

    // At a newline or a wrap, before the pen moves to the next line.
    static void CaretLineEnd(ref CaretState c, int i)
    {
        if (c.caret != null && c.caretDone)
        {
            AlignIfAligned(c.caret, c.caretFirst, c.x);
            c.caret = null;
        }
        if (c.selection == null)
            return;
        if (c.open)
            CloseSelection(ref c);
        else if (c.lo <= i && i < c.hi)
            AddLineEndMark(ref c);
        AlignIfAligned(c.selection, c.selFirst, c.x);
        c.selFirst = c.selection.count;
    }

    // The caret goes before character number end; the selection covers min(start, end) up to max(start, end).
    public static void PrintCaretAndSelection(string text, int start, int end, BetterList<Vector3> caret, BetterList<Vector3> selection)
    {
        if (string.IsNullOrEmpty(text))
            text = UiLiterals.PlaceholderText;
        RequestGlyphs(text);
        CaretState c = new CaretState();
        c.caret = caret;
        c.selection = selection;
        c.lo = Mathf.MinInt(start, end);
        c.hi = Mathf.MaxInt(start, end);
        c.fs = requestedSize * sizeScale;
        c.caretFirst = caret != null ? caret.count : 0;
        c.selFirst = selection != null ? selection.count : 0;
        int prev = 0;
        int L = text.Length;
        int i = 0;
        for (; i < L; ++i)
        {
            char ch = text[i];
            if (c.caret != null && !c.caretDone && end <= i)
                AddCaret(ref c);
            if (ch == '\n')
            {
                CaretLineEnd(ref c, i);
                c.x = 0f;
                c.y += lineStep;
                prev = 0;
                continue;
            }
            if (ch < ' ')
            {
                prev = 0;
                continue;
            }
            if (parseCodes && SkipCodeInLoop(text, ref i))
                continue;
            FontSymbol symbol = symbolsActive ? SymbolAt(text, i, L) : null;
            float w = symbol != null ? symbol.advance * sizeScale : GlyphWidth(ch, prev);
            if (w == 0f)
                continue;
            float left = c.x, right = c.x + w, bottom = -c.y - c.fs, top = -c.y;
            if (Overflows(right, charGap))
            {
                if (c.x == 0f)
                    return;
                CaretLineEnd(ref c, i);
                left -= c.x;
                right -= c.x;
                bottom -= lineStep;
                top -= lineStep;
                c.x = 0f;
                c.y += lineStep;
            }
            c.x += w + charGap;
            if (c.selection != null)
            {
                bool inside = i >= c.lo && i < c.hi;
                if (!inside && c.open)
                    CloseSelection(ref c);
                else if (inside && !c.open)
                {
                    c.open = true;
                    c.selection.Add(new Vector3(left, bottom));
                    c.selection.Add(new Vector3(left, top));
                }
            }
            c.lastBottom = new Vector3(right, bottom);
            c.lastTop = new Vector3(right, top);
            if (symbol != null)
            {
                i += symbol.SymbolLength - 1;
                prev = 0;
            }
            else
                prev = ch;
        }
        if (c.caret != null)
        {
            if (!c.caretDone)
                AddCaret(ref c);
            AlignIfAligned(c.caret, c.caretFirst, c.x);
        }
        if (c.selection != null)
        {
            if (c.open)
                CloseSelection(ref c);
            else if (c.lo < i && c.hi == i)
                AddLineEndMark(ref c);
            if (c.selFirst < c.selection.count)
                AlignIfAligned(c.selection, c.selFirst, c.x);
        }
    }
}
