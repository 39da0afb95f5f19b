// Printing: four vertices a visible glyph or symbol, with texture coordinates
// and colours in the same order, lines broken again only where a glyph would
// cross the box, and each finished line moved into place by its alignment.
using QortaEngine;

public static partial class UiText
{
    public static void AlignLine(BetterList<Vector3> verts, int firstVertex, float lineWidth)
    {
        switch (lineAlignment)
        {
            case UiTextAlignment.Right:
            {
                float room = boxWidth - lineWidth;
                if (room >= 0f)
                    ShiftVertices(verts, firstVertex, room);
                break;
            }
            case UiTextAlignment.Centre:
            {
                float room = (boxWidth - lineWidth) * 0.5f;
                if (room < 0f)
                    break;
                // A line whose leftover pixels and box differ in parity would sit between pixels.
                int diff = Mathf.RoundToInt(boxWidth - lineWidth);
                if (((diff & 1) != 0) != ((boxWidth & 1) != 0))
                    room += 0.5f * sizeScale;
                ShiftVertices(verts, firstVertex, room);
                break;
            }
            case UiTextAlignment.Justify:
                JustifyLine(verts, firstVertex, lineWidth);
                break;
        }
    }

    static void ShiftVertices(BetterList<Vector3> verts, int first, float dx)
    {
        for (int i = first; i < verts.count; ++i)
            verts.items[i].x += dx;
    }

    // Short lines (the last of a paragraph, mostly) stay as they are.
    static void JustifyLine(BetterList<Vector3> verts, int first, float lineWidth)
    {
        if (lineWidth < boxWidth * 0.65f)
            return;
        if ((boxWidth - lineWidth) * 0.5f < 1f)
            return;
        int quads = (verts.count - first) / 4;
        if (quads < 1)
            return;
        float step = 1f / (quads - 1);
        float scale = boxWidth / lineWidth;
        Vector3[] v = verts.items;
        for (int k = 1; k < quads; ++k)
        {
            int q = first + 4 * k;
            float x0 = v[q].x, x1 = v[q + 2].x;
            float w = x1 - x0;
            float a0 = x0 * scale, a1 = a0 + w;
            float b1 = x1 * scale, b0 = b1 - w;
            float t = k * step;
            float left = Mathf.Round(Mathf.Lerp(a0, b0, t));
            float right = Mathf.Round(Mathf.Lerp(a1, b1, t));
            v[q].x = left;
            v[q + 1].x = left;
            v[q + 2].x = right;
            v[q + 3].x = right;
        }
    }

    static void AddQuad(BetterList<Vector3> verts, float left, float bottom, float right, float top)
    {
        verts.Add(new Vector3(left, bottom));
        verts.Add(new Vector3(left, top));
        verts.Add(new Vector3(right, top));
        verts.Add(new Vector3(right, bottom));
    }

    static void AddColor(BetterList<Color32> cols, Color32 c, int times)
    {
        for (int k = 0; k < times; ++k)
            cols.Add(c);
    }

    // The print state that codes change, kept together so the glyph and symbol paths can share it.
    struct PrintState
    {
        public float x, y, prevX;
        public int lineStart;
        public Color32 solid;
        public Color gradLowCur, gradHighCur;
        public Rect spriteRect;
        public float invX, invY, sizePD;
        public bool bitmap;
    }

    static void RecomputeColors(ref PrintState s)
    {
        Color c = tintColor * colorStack[colorStack.count - 1];
        c.a *= codeAlpha;
        s.solid = c;
        // The gradient also carries the alpha of the colours below the top two.
        for (int k = 0; k < colorStack.count - 2; ++k)
            c.a *= colorStack[k].a;
        if (useGradient)
        {
            s.gradLowCur = gradientLow * c;
            s.gradHighCur = gradientHigh * c;
        }
    }

    // False when nothing fits on an empty line: printing then ends.
    static bool WrapQuad(BetterList<Vector3> verts, ref PrintState s, float advance, ref float left, ref float bottom, ref float right, ref float top)
    {
        if (!Overflows(s.x, advance))
            return true;
        if (s.x == 0f)
            return false;
        if (lineAlignment != UiTextAlignment.Left && s.lineStart < verts.count)
        {
            AlignLine(verts, s.lineStart, s.x - charGap);
            s.lineStart = verts.count;
        }
        left -= s.x;
        right -= s.x;
        bottom -= lineStep;
        top -= lineStep;
        s.x = 0f;
        s.y += lineStep;
        s.prevX = 0f;
        return true;
    }

    static void AtlasUvs(ref PrintState s, UiGlyphQuad g)
    {
        float vTop = s.spriteRect.y + s.spriteRect.height;
        g.uvMin.x = s.spriteRect.x + s.invX * g.uvMin.x;
        g.uvMax.x = s.spriteRect.x + s.invX * g.uvMax.x;
        g.uvMin.y = vTop - s.invY * g.uvMin.y;
        g.uvMax.y = vTop - s.invY * g.uvMax.y;
    }

    static void GradientCorners(ref PrintState s, float lowY, float highY)
    {
        float lo = (s.sizePD + lowY / sizeScale) / s.sizePD;
        float hi = (s.sizePD + highY / sizeScale) / s.sizePD;
        cornerColorLow = Color.Lerp(s.gradLowCur, s.gradHighCur, lo);
        cornerColorHigh = Color.Lerp(s.gradLowCur, s.gradHighCur, hi);
    }

    static void AddGradient(BetterList<Color32> cols, int quads)
    {
        for (int k = 0; k < quads; ++k)
        {
            cols.Add(cornerColorLow);
            cols.Add(cornerColorHigh);
            cols.Add(cornerColorHigh);
            cols.Add(cornerColorLow);
        }
    }

    public static void Print(string text, BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols)
    {
        if (string.IsNullOrEmpty(text))
            return;
        PrintState s = new PrintState();
        s.lineStart = verts.count;
        RequestGlyphs(text);
        colorStack.Add(Color.white);
        codeAlpha = 1f;
        int prev = 0;
        int scriptMode = 0;
        bool bold = false, italic = false, underline = false, strike = false;
        s.solid = tintColor;
        s.gradLowCur = tintColor * gradientLow;
        s.gradHighCur = tintColor * gradientHigh;
        s.bitmap = kitFont;
        if (s.bitmap)
        {
            s.spriteRect = kitFont.uvRect;
            s.invX = s.spriteRect.width / kitFont.textureWidth;
            s.invY = s.spriteRect.height / kitFont.textureHeight;
        }
        s.sizePD = pixelSize * densityScale;
        int L = text.Length;
        // Set when a character wider than the box meets an empty line: the rest is not printed, nor is the line aligned.
        bool stopped = false;
        for (int i = 0; i < L && !stopped; ++i)
        {
            int ch = text[i];
            s.prevX = s.x;
            if (ch == '\n')
            {
                if (lineAlignment != UiTextAlignment.Left)
                {
                    AlignLine(verts, s.lineStart, s.x - charGap);
                    s.lineStart = verts.count;
                }
                s.x = 0f;
                s.y += lineStep;
                prev = 0;
                continue;
            }
            if (ch < ' ')
            {
                prev = ch;
                continue;
            }
            if (parseCodes)
            {
                int after = i;
                if (ReadCode(text, ref after, colorStack, premultiplyCodes, ref scriptMode, ref bold, ref italic, ref underline, ref strike))
                {
                    RecomputeColors(ref s);
                    i = after - 1;
                    continue;
                }
            }
            FontSymbol symbol = symbolsActive ? SymbolAt(text, i, L) : null;
            if (symbol != null)
            {
                if (!PrintSymbol(symbol, verts, uvs, cols, ref s))
                {
                    stopped = true;
                    break;
                }
                i += symbol.SymbolLength - 1;
                prev = 0;
                continue;
            }
            UiGlyphQuad g = Glyph(ch, prev);
            if (g == null)
                continue;
            prev = ch;
            if (scriptMode != 0)
            {
                g.posMin *= 0.75f;
                g.posMax *= 0.75f;
                float shift = scriptMode == 1 ? -sizeScale * requestedSize * 0.4f : sizeScale * requestedSize * 0.05f;
                g.posMin.y += shift;
                g.posMax.y += shift;
            }
            float left = g.posMin.x + s.x, bottom = g.posMin.y - s.y;
            float right = g.posMax.x + s.x, top = g.posMax.y - s.y;
            float advance = g.advanceX;
            if (charGap < 0f)
                advance += charGap;
            if (!WrapQuad(verts, ref s, advance, ref left, ref bottom, ref right, ref top))
            {
                stopped = true;
                break;
            }
            if (IsBreakSpace(ch))
            {
                if (underline)
                    ch = '_';
                else if (strike)
                    ch = '-';
            }
            s.x += scriptMode != 0 ? (charGap + g.advanceX) * 0.75f : charGap + g.advanceX;
            if (IsBreakSpace(ch))
                continue;
            int copies = bold ? 4 : 1;
            if (uvs != null)
            {
                if (s.bitmap)
                    AtlasUvs(ref s, g);
                for (int k = 0; k < copies; ++k)
                {
                    if (g.uvRotated)
                    {
                        uvs.Add(new Vector2(g.uvMin.x, g.uvMin.y));
                        uvs.Add(new Vector2(g.uvMax.x, g.uvMin.y));
                        uvs.Add(new Vector2(g.uvMax.x, g.uvMax.y));
                        uvs.Add(new Vector2(g.uvMin.x, g.uvMax.y));
                    }
                    else
                    {
                        uvs.Add(new Vector2(g.uvMin.x, g.uvMin.y));
                        uvs.Add(new Vector2(g.uvMin.x, g.uvMax.y));
                        uvs.Add(new Vector2(g.uvMax.x, g.uvMax.y));
                        uvs.Add(new Vector2(g.uvMax.x, g.uvMin.y));
                    }
                }
            }
            if (cols != null)
            {
                if (g.channelMask == 0 || g.channelMask == 15)
                {
                    if (useGradient)
                    {
                        GradientCorners(ref s, g.posMin.y, g.posMax.y);
                        AddGradient(cols, copies);
                    }
                    else
                        AddColor(cols, s.solid, 4 * copies);
                }
                else
                {
                    // A packed glyph's channel is lifted above the rest, which the packed shader reads as the selector.
                    Color c = (Color)s.solid * 0.49f;
                    switch (g.channelMask)
                    {
                        case 1: c.b += 0.51f; break;
                        case 2: c.g += 0.51f; break;
                        case 4: c.r += 0.51f; break;
                        case 8: c.a += 0.51f; break;
                    }
                    AddColor(cols, c, 4 * copies);
                }
            }
            float slant = italic ? (requestedSize * 0.1f) * ((top - bottom) / requestedSize) : 0f;
            if (!bold)
            {
                verts.Add(new Vector3(left - slant, bottom));
                verts.Add(new Vector3(left + slant, top));
                verts.Add(new Vector3(right + slant, top));
                verts.Add(new Vector3(right - slant, bottom));
            }
            else
            {
                for (int k = 0; k < 4; ++k)
                {
                    float ox = boldOffsets[2 * k], oy = boldOffsets[2 * k + 1];
                    float sk = ox + slant;
                    verts.Add(new Vector3(left - sk, bottom + oy));
                    verts.Add(new Vector3(left + sk, top + oy));
                    verts.Add(new Vector3(right + sk, top + oy));
                    verts.Add(new Vector3(right - sk, bottom + oy));
                }
            }
            if (underline || strike)
                PrintBar(strike ? '-' : '_', verts, uvs, cols, ref s);
        }
        if (lineAlignment != UiTextAlignment.Left && s.lineStart < verts.count && !stopped)
            AlignLine(verts, s.lineStart, s.x - charGap);
        colorStack.Clear();
    }

    static bool PrintSymbol(FontSymbol symbol, BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols, ref PrintState s)
    {
        float left = s.x + symbol.offsetX * sizeScale;
        float right = left + symbol.width * sizeScale;
        float top = -(s.y + symbol.offsetY * sizeScale);
        float bottom = top - symbol.height * sizeScale;
        if (!WrapQuad(verts, ref s, symbol.advance * sizeScale, ref left, ref bottom, ref right, ref top))
            return false;
        AddQuad(verts, left, bottom, right, top);
        s.x += charGap + symbol.advance * sizeScale;
        if (uvs != null)
        {
            Rect r = symbol.uvRect;
            uvs.Add(new Vector2(r.x, r.y));
            uvs.Add(new Vector2(r.x, r.y + r.height));
            uvs.Add(new Vector2(r.x + r.width, r.y + r.height));
            uvs.Add(new Vector2(r.x + r.width, r.y));
        }
        if (cols != null)
        {
            // Symbols ignore style and script codes; only their colour follows the text.
            Color32 c = symbolMode == UiSymbolMode.Tinted ? s.solid : new Color32(255, 255, 255, s.solid.a);
            AddColor(cols, c, 4);
        }
        return true;
    }

    // One quad under or through the pen's run over the last character, sampling the middle column of the bar glyph.
    static void PrintBar(char barChar, BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols, ref PrintState s)
    {
        UiGlyphQuad d = Glyph(barChar, 0);
        if (d == null)
            return;
        if (uvs != null)
        {
            if (s.bitmap)
                AtlasUvs(ref s, d);
            float cx = (d.uvMin.x + d.uvMax.x) * 0.5f;
            uvs.Add(new Vector2(cx, d.uvMin.y));
            uvs.Add(new Vector2(cx, d.uvMax.y));
            uvs.Add(new Vector2(cx, d.uvMax.y));
            uvs.Add(new Vector2(cx, d.uvMin.y));
        }
        AddQuad(verts, s.prevX, d.posMin.y - s.y, s.x, d.posMax.y - s.y);
        if (cols != null)
        {
            if (useGradient)
            {
                GradientCorners(ref s, d.posMin.y, d.posMax.y);
                AddGradient(cols, 1);
            }
            else
                AddColor(cols, s.solid, 4);
        }
    }
}
