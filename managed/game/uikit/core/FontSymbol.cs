// A character sequence (an emoticon code, say) that a font draws as one atlas
// sprite instead of as glyphs. The sprite's metrics are read from the atlas
// once and kept until the font says its atlas or sprites changed.
using System;
using QortaEngine;

[Serializable]
public class FontSymbol
{
    public string sequence;
    public string spriteName;

    [NonSerialized] UISpriteData sprite;
    [NonSerialized] bool valid;
    [NonSerialized] int length;
    [NonSerialized] int symbolOffsetX;
    [NonSerialized] int symbolOffsetY;
    [NonSerialized] int symbolWidth;
    [NonSerialized] int symbolHeight;
    [NonSerialized] int symbolAdvance;
    [NonSerialized] Rect symbolUvRect;

    // An empty sequence caches 0, so it is measured again on every call.
    public int SymbolLength
    {
        get
        {
            if (length == 0)
                length = string.IsNullOrEmpty(sequence) ? 0 : sequence.Length;
            return length;
        }
    }

    public int offsetX { get { return symbolOffsetX; } }
    public int offsetY { get { return symbolOffsetY; } }
    public int width { get { return symbolWidth; } }
    public int height { get { return symbolHeight; } }
    public int advance { get { return symbolAdvance; } }
    public Rect uvRect { get { return symbolUvRect; } }

    // The sequence may have been renamed too, so its length is measured again.
    public void InvalidateSymbol()
    {
        valid = false;
        length = 0;
    }

    public bool ResolveSymbol(UISpriteAtlas atlas)
    {
        if (!atlas)
            return false;
        if (!valid)
        {
            if (string.IsNullOrEmpty(spriteName))
                return false;
            sprite = atlas.AtlasSpriteLookup(spriteName);
            if (sprite != null)
            {
                Texture tex = atlas.texture;
                if (!tex)
                    sprite = null;
                else
                {
                    symbolUvRect = UiMath.PixelsToUv(new Rect(sprite.x, sprite.y, sprite.width, sprite.height), tex.width, tex.height);
                    symbolOffsetX = sprite.paddingLeft;
                    symbolOffsetY = sprite.paddingTop;
                    symbolWidth = sprite.width;
                    symbolHeight = sprite.height;
                    symbolAdvance = sprite.width + sprite.paddingLeft + sprite.paddingRight;
                    valid = true;
                }
            }
        }
        return sprite != null;
    }
}
