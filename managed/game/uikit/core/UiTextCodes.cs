// Inline codes in square brackets: a colour stack, an alpha, four style
// switches, sub- and superscript and link markers, recognised by their length
// shortest first, and the hexadecimal colour conversions they are made of.
// A malformed code is no error: it is left in the text as ordinary characters.
using System.Collections.Generic;
using System.Text;
using QortaEngine;

public static partial class UiText
{
    // Built on first use, one a token length; they map a token to its place in its list.
    static Dictionary<string, int> styleOnTable;
    static Dictionary<string, int> styleOffTable;
    static Dictionary<string, int> scriptOnTable;
    static Dictionary<string, int> closingTable;

    static int TokenNumber(ref Dictionary<string, int> table, string[] tokens, string text, int index, int length)
    {
        if (table == null)
        {
            table = new Dictionary<string, int>();
            for (int k = 0; k < tokens.Length; ++k)
                table.Add(tokens[k], k);
        }
        int number;
        return table.TryGetValue(text.Substring(index, length), out number) ? number : -1;
    }

    static void SetStyle(int number, bool on, ref bool bold, ref bool italic, ref bool underline, ref bool strike)
    {
        switch (number)
        {
            case 0: bold = on; break;
            case 1: italic = on; break;
            case 2: underline = on; break;
            default: strike = on; break;
        }
    }

    // The flags and scriptMode are only written: a code that does not concern
    // one leaves it, so callers keep their running state in them.
    public static bool ReadCode(string text, ref int index, BetterList<Color> colors, bool premultiply, ref int scriptMode,
                                ref bool bold, ref bool italic, ref bool underline, ref bool strike)
    {
        int L = text.Length;
        int i = index;
        if (i + 3 > L || text[i] != '[')
            return false;
        if (text[i + 2] == ']')
        {
            if (text[i + 1] == '-')
            {
                // The first colour is the print's own and never leaves.
                if (colors != null && colors.count > 1)
                    colors.RemoveAt(colors.count - 1);
                index = i + 3;
                return true;
            }
            int on = TokenNumber(ref styleOnTable, UiLiterals.StyleOnTokens, text, i, 3);
            if (on >= 0)
            {
                SetStyle(on, true, ref bold, ref italic, ref underline, ref strike);
                index = i + 3;
                return true;
            }
        }
        if (i + 4 > L)
            return false;
        if (text[i + 3] == ']')
        {
            int off = TokenNumber(ref styleOffTable, UiLiterals.StyleOffTokens, text, i, 4);
            if (off >= 0)
                SetStyle(off, false, ref bold, ref italic, ref underline, ref strike);
            else
                codeAlpha = (16 * UiMath.HexDigitValue(text[i + 1]) + UiMath.HexDigitValue(text[i + 2])) / 255f;
            index = i + 4;
            return true;
        }
        if (i + 5 > L)
            return false;
        if (text[i + 4] == ']')
        {
            int script = TokenNumber(ref scriptOnTable, UiLiterals.ScriptOnTokens, text, i, 5);
            if (script >= 0)
            {
                scriptMode = script + 1;
                index = i + 5;
                return true;
            }
        }
        if (i + 6 > L)
            return false;
        if (text[i + 5] == ']')
        {
            int closing = TokenNumber(ref closingTable, UiLiterals.ClosingTokens, text, i, 6);
            if (closing >= 0)
            {
                // The link end changes nothing.
                if (closing < 2)
                    scriptMode = 0;
                index = i + 6;
                return true;
            }
        }
        if (string.CompareOrdinal(text, i, UiLiterals.LinkStartToken, 0, UiLiterals.LinkStartToken.Length) == 0)
        {
            // A link start without its ']' takes the rest of the text.
            int p = text.IndexOf(']', i + 4);
            index = p >= 0 ? p + 1 : L;
            return true;
        }
        if (i + 8 > L)
            return false;
        if (text[i + 7] == ']')
        {
            Color c = ReadColor6(text, i + 1);
            // Re-encoding rejects anything that is not hexadecimal and accepts either case.
            if (ColorCode6(c) != text.Substring(i + 1, 6).ToUpperInvariant())
                return false;
            if (colors != null)
            {
                // Six digits keep the alpha of the colour they replace.
                if (colors.count > 0)
                    c.a = colors[colors.count - 1].a;
                if (premultiply && c.a != 1f)
                    c = Color.Lerp(transparentBlack, c, c.a);
                colors.Add(c);
            }
            index = i + 8;
            return true;
        }
        if (i + 10 > L)
            return false;
        if (text[i + 9] == ']')
        {
            Color c = ReadColor8(text, i + 1);
            if (ColorCode8(c) != text.Substring(i + 1, 8).ToUpperInvariant())
                return false;
            if (colors != null)
            {
                if (premultiply && c.a != 1f)
                    c = Color.Lerp(transparentBlack, c, c.a);
                colors.Add(c);
            }
            index = i + 10;
            return true;
        }
        return false;
    }

    // Still sets codeAlpha when it passes an alpha code.
    public static bool SkipCode(string text, ref int index)
    {
        int script = 0;
        bool bold = false, italic = false, underline = false, strike = false;
        return ReadCode(text, ref index, null, false, ref script, ref bold, ref italic, ref underline, ref strike);
    }

    public static string StripCodes(string text)
    {
        if (text == null)
            return null;
        StringBuilder result = null;
        int copied = 0;
        for (int i = 0; i < text.Length;)
        {
            int end = i;
            if (text[i] == '[' && SkipCode(text, ref end))
            {
                if (result == null)
                    result = new StringBuilder(text.Length);
                result.Append(text, copied, i - copied);
                copied = end;
                i = end;
            }
            else
                ++i;
        }
        if (result == null)
            return string.Copy(text);
        result.Append(text, copied, text.Length - copied);
        return result.ToString();
    }

    static float HexPair(string text, int index)
    {
        return 16 * UiMath.HexDigitValue(text[index]) + UiMath.HexDigitValue(text[index + 1]);
    }

    // The character at index itself is not read; the two after it must exist.
    public static float ReadAlpha(string text, int index)
    {
        return Mathf.Clamp(HexPair(text, index + 1) / 255f, 0f, 1f);
    }

    const float ByteToUnit = 0.003921569f;

    // The last pair is read first, so a text too short fails before anything else is read.
    public static Color ReadColor6(string text, int offset)
    {
        float b = HexPair(text, offset + 4) * ByteToUnit;
        return new Color(HexPair(text, offset) * ByteToUnit, HexPair(text, offset + 2) * ByteToUnit, b, 1f);
    }

    public static Color ReadColor(string text, int offset) { return ReadColor6(text, offset); }

    public static Color ReadColor8(string text, int offset)
    {
        float a = HexPair(text, offset + 6) * ByteToUnit;
        return new Color(HexPair(text, offset) * ByteToUnit, HexPair(text, offset + 2) * ByteToUnit,
                         HexPair(text, offset + 4) * ByteToUnit, a);
    }

    public static string ColorCode6(Color color) { return UiMath.HexText6((UiMath.PackColor(color) >> 8) & 0xFFFFFF); }

    public static string ColorCode(Color color) { return ColorCode6(color); }

    public static string ColorCode8(Color color) { return UiMath.HexText8(UiMath.PackColor(color)); }

    public static string AlphaCode(float alpha)
    {
        return UiMath.HexText2(Mathf.ClampInt(Mathf.RoundToInt(alpha * 255f), 0, 255));
    }
}
