// One character of a bitmap font: its image rectangle in the font texture (y
// downwards), its place against the pen and the pen's advance, with the
// adjustments to that advance after particular preceding characters.
using System;
using System.Collections.Generic;

[Serializable]
public class BMGlyph
{
    public int code;
    public int x;
    public int y;
    public int width;
    public int height;
    // From the pen to the image's left edge, and from the top of the line down to its top edge.
    public int offsetX;
    public int offsetY;
    public int advance;
    public int channel;
    // Flat pairs: previous character, then the amount added to the advance after it.
    public List<int> kerning;

    // A stored list may end in a lone code without its amount; pairs are read
    // only while both halves exist, so that code is never matched.
    public int GetKerning(int previousCode)
    {
        if (kerning == null || previousCode == 0)
            return 0;
        int count = kerning.Count;
        for (int i = 0; i + 1 < count; i += 2)
            if (kerning[i] == previousCode)
                return kerning[i + 1];
        return 0;
    }

    public void SetKerning(int previousCode, int amount)
    {
        if (kerning == null)
            kerning = new List<int>();
        for (int i = 0; i + 1 < kerning.Count; i += 2)
            if (kerning[i] == previousCode)
            {
                kerning[i + 1] = amount;
                return;
            }
        // An unpaired last element would pair the new code with the old stray one.
        if ((kerning.Count & 1) != 0)
            kerning.RemoveAt(kerning.Count - 1);
        kerning.Add(previousCode);
        kerning.Add(amount);
    }

    // Edges are taken before any change, so a trim from the left does not move the right edge.
    public void TrimGlyph(int xMin, int yMin, int xMax, int yMax)
    {
        int right = x + width;
        int bottom = y + height;
        if (x < xMin)
        {
            int d = xMin - x;
            x += d;
            width -= d;
            offsetX += d;
        }
        if (y < yMin)
        {
            int d = yMin - y;
            y += d;
            height -= d;
            offsetY += d;
        }
        if (right > xMax)
            width -= right - xMax;
        if (bottom > yMax)
            height -= bottom - yMax;
    }
}
