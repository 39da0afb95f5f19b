// What the atlas swap tool replaces: one atlas by another, and optionally the
// sprite name the swapped widgets show.
using System;

[Serializable]
public class AtlasSwap
{
    public UISpriteAtlas fromAtlas;
    public UISpriteAtlas toAtlas;
    public string spriteName = "";
}
