// The asset that packs the UI's images into one texture: its material and the
// named sprite rectangles. A replacement link forwards to another atlas; the
// queries here act on the last atlas of that chain. The older stored format
// and its conversion come with the atlas asset.
using System.Collections.Generic;
using QortaEngine;

public partial class UISpriteAtlas : MonoBehaviour
{
    public Material atlasMaterial;
    public List<UISpriteData> sprites = new List<UISpriteData>();
    public UISpriteAtlas replacementAtlas;
    public float pixelSize = 1f;

    // The chain ends at the first atlas without a live replacement; a link
    // back into the chain ends it too.
    public UISpriteAtlas ChainEnd()
    {
        UISpriteAtlas end = this;
        for (int guard = 0; end.replacementAtlas && guard < 64; ++guard)
        {
            if (ReferenceEquals(end.replacementAtlas, this))
                break;
            end = end.replacementAtlas;
        }
        return end;
    }

    public Material material { get { return ChainEnd().atlasMaterial; } }

    public Texture texture
    {
        get
        {
            Material m = material;
            return m ? m.mainTexture : null;
        }
    }

    public UISpriteData GetSprite(string name)
    {
        if (string.IsNullOrEmpty(name))
            return null;
        List<UISpriteData> list = ChainEnd().sprites;
        for (int i = 0; i < list.Count; ++i)
            if (list[i] != null && list[i].name == name)
                return list[i];
        return null;
    }
}
