// One glyph as the text processor places it: its quad against the pen on the
// baseline (y up), its texture corners, its advance and the texture channel a
// packed bitmap glyph lives in. The processor reuses a single record.
using QortaEngine;

public class UiGlyphQuad
{
    public Vector2 posMin;
    public Vector2 posMax;
    // Texels of the font texture for a bitmap glyph; normalised coordinates for a dynamic one.
    public Vector2 uvMin;
    public Vector2 uvMax;
    public float advanceX;
    // 0 or 15 all channels, 1 blue, 2 green, 4 red, 8 alpha.
    public int channelMask;
    public bool uvRotated;
}
