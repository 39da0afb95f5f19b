// A widget that draws one named sprite of a sprite atlas. This file holds the
// atlas, the sprite name and its lazily resolved record, and the drawing kind;
// the geometry and the atlas's material come with the textured widgets.
using QortaEngine;

public enum SpriteDrawMode
{
    Stretched = 0,
    NineSlice = 1,
    Repeated = 2,
    Partial = 3,
    PerSection = 4,
}

public partial class UISpriteWidget : UIWidget
{
    protected UISpriteAtlas mAtlas;
    protected string mSpriteName;
    protected UISpriteData resolvedSprite;
    protected bool spriteResolved;
    protected SpriteDrawMode mSpriteKind = SpriteDrawMode.Stretched;

    public UISpriteAtlas atlas
    {
        get { return mAtlas; }
        set
        {
            if (mAtlas == value)
                return;
            mAtlas = value;
            spriteResolved = false;
            resolvedSprite = null;
            rectChanged = true;
        }
    }

    public string spriteName
    {
        get { return mSpriteName; }
        set
        {
            if (string.IsNullOrEmpty(value))
            {
                if (string.IsNullOrEmpty(mSpriteName))
                    return;
                value = "";
            }
            else if (mSpriteName == value)
                return;
            mSpriteName = value;
            resolvedSprite = null;
            rectChanged = true;
            spriteResolved = false;
        }
    }

    public virtual SpriteDrawMode spriteKind
    {
        get { return mSpriteKind; }
        set
        {
            if (mSpriteKind == value)
                return;
            mSpriteKind = value;
            rectChanged = true;
        }
    }

    public UISpriteData ResolvedSprite()
    {
        if (!spriteResolved)
        {
            resolvedSprite = mAtlas ? mAtlas.GetSprite(mSpriteName) : null;
            spriteResolved = resolvedSprite != null;
        }
        return resolvedSprite;
    }

    public override Material material { get { return mAtlas ? mAtlas.material : null; } }
}
