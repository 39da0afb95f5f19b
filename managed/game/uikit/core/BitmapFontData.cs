// The glyph table of a bitmap font: where each character's image lies in the
// font texture, how it sits against the pen and how far it moves the pen. It
// is stored with the font asset; at run time glyphs are only looked up.
using System;
using System.Collections.Generic;

[Serializable]
public class BitmapFontData
{
    // The atlas sprite holding the font texture; empty when the font has a texture of its own.
    public string spriteName;
    public List<BMGlyph> glyphs = new List<BMGlyph>();
    // Line height in pixels.
    public int size = 16;
    // Kept for the font description; the table itself never reads it.
    public int baseline;
    // The texture that the glyph rectangles are measured in.
    public int textureWidth;
    public int textureHeight;

    // A cache over glyphs, filled again by the first lookup that finds it empty.
    [NonSerialized] Dictionary<int, BMGlyph> glyphLookup = new Dictionary<int, BMGlyph>();

    public bool isValid { get { return glyphs.Count > 0; } }

    public int glyphCount { get { return isValid ? glyphs.Count : 0; } }

    public BMGlyph GetGlyph(int code) { return GetGlyph(code, false); }

    public BMGlyph GetGlyph(int code, bool createIfMissing)
    {
        // A table read from storage arrives without its cache.
        if (glyphLookup == null)
            glyphLookup = new Dictionary<int, BMGlyph>();
        if (glyphLookup.Count == 0)
        {
            int count = glyphs.Count;
            // The first stored glyph of a code wins, as the first match does everywhere else in the kit.
            for (int i = 0; i < count; ++i)
            {
                BMGlyph g = glyphs[i];
                if (g != null && !glyphLookup.ContainsKey(g.code))
                    glyphLookup.Add(g.code, g);
            }
        }
        BMGlyph found;
        if (glyphLookup.TryGetValue(code, out found))
            return found;
        if (!createIfMissing)
            return null;
        BMGlyph glyph = new BMGlyph();
        glyph.code = code;
        glyphs.Add(glyph);
        glyphLookup.Add(code, glyph);
        return glyph;
    }

    public void ClearGlyphs()
    {
        if (glyphLookup != null)
            glyphLookup.Clear();
        glyphs.Clear();
    }

    // Cuts every glyph to a pixel box, keeping the visible part in place on screen.
    public void TrimGlyphs(int xMin, int yMin, int xMax, int yMax)
    {
        if (!isValid)
            return;
        int count = glyphs.Count;
        for (int i = 0; i < count; ++i)
            if (glyphs[i] != null)
                glyphs[i].TrimGlyph(xMin, yMin, xMax, yMax);
    }
}
