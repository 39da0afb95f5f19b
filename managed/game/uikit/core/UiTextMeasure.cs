// Measuring a text, finding the tail of a line that fits the box, and
// breaking a text into lines within the box and the line limit. The wrap test
// is the one printing applies, so a wrapped text prints without new breaks.
using System.Text;
using QortaEngine;

public static partial class UiText
{
    // A character does not fit when the pen after it, rounded, passes the box.
    static bool Overflows(float x, float w)
    {
        return Mathf.RoundToInt(x + w) > boxWidth;
    }

    // Inside a loop over text: a code starting at i moves i onto its last
    // character, so the loop's step lands just past it; i stays put otherwise.
    static bool SkipCodeInLoop(string text, ref int i)
    {
        int after = i;
        if (!SkipCode(text, ref after))
            return false;
        i = after - 1;
        return true;
    }

    // The width a character takes with its gap, 0 for one the font lacks; a
    // symbol found at index is returned through symbol.
    static float CharacterWidth(string text, int index, int prev, out FontSymbol symbol)
    {
        symbol = symbolsActive ? SymbolAt(text, index, text.Length) : null;
        if (symbol != null)
            return charGap + symbol.advance * sizeScale;
        float w = GlyphWidth(text[index], prev);
        return w == 0f ? 0f : charGap + w;
    }

    // In a loop over text: 0 with i moved onto the code's last character when
    // codes are parsed and one starts at i, CharacterWidth otherwise.
    static float CodeSkipOrCharacterWidth(string text, ref int i, int prev, out FontSymbol symbol)
    {
        if (parseCodes && SkipCodeInLoop(text, ref i))
        {
            symbol = null;
            return 0f;
        }
        return CharacterWidth(text, i, prev, out symbol);
    }

    public static Vector2 Measure(string text)
    {
        if (string.IsNullOrEmpty(text))
            return Vector2.zero;
        if (parseCodes)
            text = StripCodes(text);
        RequestGlyphs(text);
        float x = 0f, y = 0f, widest = 0f;
        int prev = 0;
        for (int i = 0; i < text.Length; ++i)
        {
            char ch = text[i];
            if (ch == '\n')
            {
                // A line closed by a newline keeps its trailing gap.
                if (x > widest)
                    widest = x;
                x = 0f;
                y += lineStep;
                continue;
            }
            if (ch < ' ')
                continue;
            FontSymbol symbol;
            float w = CharacterWidth(text, i, prev, out symbol);
            if (w == 0f)
                continue;
            if (Overflows(x, w))
            {
                if (x > widest)
                    widest = x - charGap;
                x = w;
                y += lineStep;
            }
            else
                x += w;
            if (symbol != null)
            {
                i += symbol.SymbolLength - 1;
                prev = 0;
            }
            else
                prev = ch;
        }
        return new Vector2(x > widest ? x - charGap : widest, y + lineStep);
    }

    // Codes and newlines are not interpreted here: every character counts.
    public static int FitTailStart(string text)
    {
        if (string.IsNullOrEmpty(text) || boxWidth < 1)
            return 0;
        RequestGlyphs(text);
        int prev = 0;
        for (int i = 0; i < text.Length; ++i)
        {
            FontSymbol symbol;
            widthScratch.Add(CharacterWidth(text, i, prev, out symbol));
            if (symbol != null)
            {
                // A symbol's other characters take no width of their own.
                int rest = symbol.SymbolLength - 1;
                for (int k = 0; k < rest; ++k)
                    widthScratch.Add(0f);
                i += rest;
                prev = 0;
                continue;
            }
            prev = text[i];
        }
        float remaining = boxWidth;
        int n = widthScratch.count;
        while (n > 0 && remaining > 0f)
            remaining -= widthScratch[--n];
        widthScratch.Clear();
        // The last character taken overflowed.
        if (remaining < 0f)
            ++n;
        return n;
    }

    public static string FittingTail(string text)
    {
        return text.Substring(FitTailStart(text));
    }

    public static void EndLine(ref StringBuilder builder)
    {
        int last = builder.Length - 1;
        if (last > 0 && IsBreakSpace(builder[last]))
            builder[last] = '\n';
        else
            builder.Append('\n');
    }

    // Only a trailing break space becomes the newline, so indices into the wrapped text match the source.
    public static void EndLineKeepLength(ref StringBuilder builder)
    {
        int last = builder.Length - 1;
        if (last > 0 && IsBreakSpace(builder[last]))
            builder[last] = '\n';
    }

    public static bool WrapSimple(string text, out string wrapped) { return Wrap(text, out wrapped, false); }

    public static bool Wrap(string text, out string wrapped, bool keepLength)
    {
        if (boxWidth < 1 || boxHeight < 1 || lineStep < 1f)
        {
            wrapped = string.Empty;
            return false;
        }
        float height = lineLimit > 0 ? Mathf.MinFloat(boxHeight, lineStep * lineLimit) : boxHeight;
        int maxLines = Mathf.FloorToInt(Mathf.MinFloat(lineLimit > 0 ? lineLimit : 1000000, height / lineStep) + 0.01f);
        if (maxLines == 0)
        {
            wrapped = string.Empty;
            return false;
        }
        if (string.IsNullOrEmpty(text))
            text = UiLiterals.PlaceholderText;
        RequestGlyphs(text);

        StringBuilder sb = new StringBuilder();
        int L = text.Length;
        float remaining = boxWidth;
        int start = 0, lineCount = 1, prev = 0;
        bool lineEmpty = true, fits = true, eastern = false;
        int i = 0;
        for (; i < L; ++i)
        {
            char ch = text[i];
            // From the first east-Asian character on, lines break anywhere and spaces are no break points.
            if (ch > '\u2FFF')
                eastern = true;
            if (ch == '\n')
            {
                if (lineCount == maxLines)
                    break;
                remaining = boxWidth;
                if (start < i)
                    sb.Append(text, start, i - start + 1);
                else
                    sb.Append('\n');
                lineEmpty = true;
                ++lineCount;
                start = i + 1;
                prev = 0;
                continue;
            }
            FontSymbol symbol;
            float w = CodeSkipOrCharacterWidth(text, ref i, prev, out symbol);
            if (w == 0f)
                continue;
            remaining -= w;
            bool breakSpace = IsBreakSpace(ch);
            if (breakSpace && !eastern && start < i)
            {
                int count = i - start + 1;
                // An overflowing space on the last line is dropped.
                if (lineCount == maxLines && remaining <= 0f)
                    --count;
                sb.Append(text, start, count);
                lineEmpty = false;
                start = i + 1;
                prev = ch;
            }
            if (Mathf.RoundToInt(remaining) < 0)
            {
                if (lineEmpty || lineCount == maxLines)
                {
                    // The word cannot move to a new line: it is cut here. A space
                    // that overflowed the last line was already passed over.
                    if (start < i)
                        sb.Append(text, start, i - start);
                    if (!breakSpace && !eastern)
                        fits = false;
                    // Counted one past the limit when it stops, so the result says the text did not fit.
                    if (lineCount++ == maxLines)
                    {
                        start = i;
                        break;
                    }
                    if (keepLength)
                        EndLineKeepLength(ref sb);
                    else
                        EndLine(ref sb);
                    lineEmpty = true;
                    if (breakSpace)
                    {
                        start = i + 1;
                        remaining = boxWidth;
                    }
                    else
                    {
                        // This character opens the new line.
                        start = i;
                        remaining = boxWidth - w;
                    }
                    prev = 0;
                    if (symbol != null)
                        i += symbol.SymbolLength - 1;
                    continue;
                }
                // The word that overflowed moves to a new line and is scanned again there.
                lineEmpty = true;
                remaining = boxWidth;
                ++lineCount;
                if (keepLength)
                    EndLineKeepLength(ref sb);
                else
                    EndLine(ref sb);
                prev = 0;
                i = start - 1;
                continue;
            }
            prev = ch;
            if (symbol != null)
            {
                i += symbol.SymbolLength - 1;
                prev = 0;
            }
        }
        if (start < i)
            sb.Append(text, start, i - start);
        wrapped = sb.ToString();
        return fits && (i == L || lineCount <= Mathf.MinInt(lineLimit, maxLines));
    }
}
