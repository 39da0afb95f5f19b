// The kit's text processor: one static set of text settings that a label
// fills before each job, the metrics derived from them, and the glyph lookup
// that measuring, wrapping, printing and caret placement rest on. There is one
// text job in flight at a time; every operation reads what the last caller
// stored, and the scratch records are reused for every glyph.
using QortaEngine;

public static partial class UiText
{
    // The bitmap font of the kit; glyphs come from its table and symbols from its list.
    public static UIFontAsset kitFont;
    // A dynamic engine font: its glyphs are used only while no kit font is set,
    // its rendering requests are made whenever it is set.
    public static Font engineFont;
    public static UiGlyphQuad glyphScratch = new UiGlyphQuad();
    public static int requestedSize = 16;
    public static float sizeScale = 1f;
    // The dynamic font renders at requestedSize / densityScale pixels.
    public static float densityScale = 1f;
    public static int engineStyle;
    public static UiTextAlignment lineAlignment = UiTextAlignment.Left;
    public static Color tintColor = Color.white;
    public static int boxWidth = 1000000;
    public static int boxHeight = 1000000;
    // 0: no limit.
    public static int lineLimit;
    public static bool useGradient;
    public static Color gradientLow = Color.white;
    public static Color gradientHigh = Color.white;
    public static bool parseCodes;
    public static float charSpacing;
    public static float lineSpacing;
    public static bool premultiplyCodes;
    public static UiSymbolMode symbolMode = UiSymbolMode.Off;

    // Derived by UpdateMetrics.
    public static int pixelSize;
    public static float charGap;
    public static float lineStep;
    public static float baselineShift;
    public static bool symbolsActive;

    public static Color transparentBlack = new Color(0f, 0f, 0f, 0f);
    public static BetterList<Color> colorStack = new BetterList<Color>();
    public static float codeAlpha = 1f;
    public static CharacterInfo charInfoScratch;
    public static BetterList<float> widthScratch = new BetterList<float>();
    public static Color32 cornerColorLow;
    public static Color32 cornerColorHigh;
    // Four (x, y) offsets, one a bold copy: a quarter pixel left, right, down and up.
    public static float[] boldOffsets = { -0.25f, 0f, 0.25f, 0f, 0f, -0.25f, 0f, 0.25f };

    public static void Update() { UpdateMetrics(true); }

    public static void UpdateMetrics(bool requestProbe)
    {
        pixelSize = Mathf.RoundToInt((float)requestedSize / densityScale);
        charGap = charSpacing * sizeScale;
        lineStep = (requestedSize + lineSpacing) * sizeScale;
        symbolsActive = kitFont && kitFont.hasSymbols && parseCodes && symbolMode != UiSymbolMode.Off;
        if (!engineFont || !requestProbe)
            return;
        // The probe glyph's cell centred on the line gives the offset from the
        // engine's glyph rectangles to the kit's line top.
        TypefaceStyle style = (TypefaceStyle)engineStyle;
        engineFont.RequestCharactersInTexture(UiLiterals.BaselineProbeText, pixelSize, style);
        if (!engineFont.GetCharacterInfo(UiLiterals.BaselineProbeChar, out charInfoScratch, pixelSize, style))
        {
            engineFont.RequestCharactersInTexture(UiLiterals.BaselineFallbackText, pixelSize, style);
            if (!engineFont.GetCharacterInfo(UiLiterals.BaselineFallbackChar, out charInfoScratch, pixelSize, style))
            {
                baselineShift = 0f;
                return;
            }
        }
        Rect vert = charInfoScratch.vert;
        float bottom = vert.y + vert.height;
        float top = vert.y;
        baselineShift = Mathf.Round(bottom + (pixelSize - bottom + top) * 0.5f);
    }

    // Every measure and print asks first, so the texture holds each glyph that will be queried.
    public static void RequestGlyphs(string text)
    {
        if (engineFont)
            engineFont.RequestCharactersInTexture(text, pixelSize, (TypefaceStyle)engineStyle);
    }

    public static FontSymbol SymbolAt(string text, int index, int textLength)
    {
        return kitFont ? kitFont.MatchSymbolAt(text, index, textLength) : null;
    }

    static BMGlyph BitmapGlyph(int ch)
    {
        BitmapFontData data = kitFont.glyphData;
        return data != null ? data.GetGlyph(ch) : null;
    }

    // The advance of ch after prev in scaled pixels; 0 when the font lacks ch.
    public static float GlyphWidth(int ch, int prev)
    {
        if (kitFont)
        {
            BMGlyph glyph = BitmapGlyph(ch);
            if (glyph == null)
                return 0f;
            int advance = glyph.advance;
            if (prev != 0)
                advance += glyph.GetKerning(prev);
            return advance * sizeScale;
        }
        if (engineFont)
        {
            if (engineFont.GetCharacterInfo((char)ch, out charInfoScratch, pixelSize, (TypefaceStyle)engineStyle))
                return charInfoScratch.width * sizeScale * densityScale;
            return 0f;
        }
        return 0f;
    }

    // Fills and returns the shared glyph record, valid until the next call.
    public static UiGlyphQuad Glyph(int ch, int prev)
    {
        UiGlyphQuad q = glyphScratch;
        if (kitFont)
        {
            BMGlyph glyph = BitmapGlyph(ch);
            if (glyph == null)
                return null;
            int kerning = prev != 0 ? glyph.GetKerning(prev) : 0;
            q.posMin.x = kerning + glyph.offsetX;
            q.posMax.y = -glyph.offsetY;
            q.posMax.x = q.posMin.x + glyph.width;
            q.posMin.y = q.posMax.y - glyph.height;
            // Texels, y downwards in the texture.
            q.uvMin = new Vector2(glyph.x, glyph.y + glyph.height);
            q.uvMax = new Vector2(glyph.x + glyph.width, glyph.y);
            q.advanceX = kerning + glyph.advance;
            q.channelMask = glyph.channel;
            q.uvRotated = false;
            if (sizeScale != 1f)
            {
                q.posMin *= sizeScale;
                q.posMax *= sizeScale;
                q.advanceX *= sizeScale;
            }
            return q;
        }
        if (engineFont)
        {
            // Dynamic fonts have no kerning here: prev is not used.
            if (!engineFont.GetCharacterInfo((char)ch, out charInfoScratch, pixelSize, (TypefaceStyle)engineStyle))
                return null;
            Rect v = charInfoScratch.vert;
            Rect t = charInfoScratch.uv;
            q.posMin.x = v.x;
            q.posMax.x = v.x + v.width;
            q.posMin.y = (v.height + v.y) - baselineShift;
            q.posMax.y = q.posMin.y - v.height;
            q.uvMin = new Vector2(t.x, t.y);
            q.uvMax = new Vector2(t.x + t.width, t.y + t.height);
            q.advanceX = charInfoScratch.width;
            q.channelMask = 0;
            q.uvRotated = charInfoScratch.flipped;
            // Snapped in the font's own pixels, before any scaling.
            q.posMin.x = Mathf.Round(q.posMin.x);
            q.posMin.y = Mathf.Round(q.posMin.y);
            q.posMax.x = Mathf.Round(q.posMax.x);
            q.posMax.y = Mathf.Round(q.posMax.y);
            float scale = sizeScale * densityScale;
            if (scale != 1f)
            {
                q.posMin *= scale;
                q.posMax *= scale;
                q.advanceX *= scale;
            }
            return q;
        }
        return null;
    }

    // The characters at which a line may break, and which print nothing unless underlined or struck through.
    public static bool IsBreakSpace(int ch)
    {
        return ch == 0x20 || ch == 0x200A || ch == 0x200B;
    }
}
