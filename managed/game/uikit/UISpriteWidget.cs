// A widget that draws one named sprite of a sprite atlas: it resolves the name
// to the atlas's record (through the atlas's replacement chain) and supplies
// the texture rectangles, the border, the trim-aware drawn rectangle, the
// pixel scale and the premultiplied-alpha flag of its atlas. The name stays
// authoritative: a changed widget looks its sprite up again on the next fill.
using QortaEngine;

public partial class UISpriteWidget : TexturedWidget
{
    // Stored: the atlas and the name; the record is looked up again.
    [SerializeField] protected UISpriteAtlas mAtlas;
    [SerializeField] protected string mSpriteName;
    protected UISpriteData resolvedSprite;
    // Objects stored in an older form that did not draw their centre say so
    // here once.
    public bool legacyCentreFill = true;
    protected bool spriteResolved;

    // An empty name takes the atlas's first sprite; a set name is looked up
    // again in the new atlas.
    public UISpriteAtlas atlas
    {
        get { return mAtlas; }
        set
        {
            if (mAtlas == value)
                return;
            DetachFromPanel();
            mAtlas = value;
            spriteResolved = false;
            resolvedSprite = null;
            if (string.IsNullOrEmpty(mSpriteName) && mAtlas && mAtlas.spriteList.Count > 0)
            {
                AdoptSprite(mAtlas.spriteList[0]);
                mSpriteName = resolvedSprite != null ? resolvedSprite.name : mSpriteName;
            }
            if (!string.IsNullOrEmpty(mSpriteName))
            {
                string wanted = mSpriteName;
                mSpriteName = "";
                spriteName = wanted;
                MarkContentChanged();
            }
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

    public UISpriteData ResolvedSprite()
    {
        if (!spriteResolved)
            resolvedSprite = null;
        if (resolvedSprite != null || !mAtlas)
            return resolvedSprite;
        if (!string.IsNullOrEmpty(mSpriteName))
        {
            UISpriteData found = mAtlas.AtlasSpriteLookup(mSpriteName);
            if (found == null)
                return null;
            AdoptSprite(found);
        }
        if (resolvedSprite == null && mAtlas.spriteList.Count > 0)
        {
            UISpriteData first = mAtlas.spriteList[0];
            if (first == null)
                return null;
            AdoptSprite(first);
            if (resolvedSprite == null)
            {
                Debug.LogLevel2WithContext(mAtlas.name + UiLiterals.AtlasFirstSpriteError, mAtlas);
                return null;
            }
        }
        if (resolvedSprite == null)
            return null;
        mSpriteName = resolvedSprite.name;
        return resolvedSprite;
    }

    public void AdoptSprite(UISpriteData record)
    {
        rectChanged = true;
        spriteResolved = true;
        if (record != null)
        {
            resolvedSprite = record;
            mSpriteName = record.name;
            return;
        }
        mSpriteName = resolvedSprite != null ? resolvedSprite.name : "";
        resolvedSprite = null;
    }

    public bool HasSprite() { return ResolvedSprite() != null; }

    public bool drawCentre
    {
        get { return centreRegion != RegionMode.Hidden; }
        set
        {
            if (drawCentre == value)
                return;
            centreRegion = value ? RegionMode.Stretch : RegionMode.Hidden;
            MarkContentChanged();
        }
    }

    public override Material material
    {
        get { return mAtlas ? mAtlas.material : null; }
        set { base.material = value; }
    }

    public override float SourcePixelScale() { return mAtlas ? mAtlas.chainPixelSize : 1f; }
    public override bool UsesPremultipliedAlpha() { return mAtlas && mAtlas.AtlasUsesPremultipliedAlpha(); }

    public override Vector4 borderInsets
    {
        get
        {
            UISpriteData s = ResolvedSprite();
            return s != null ? new Vector4(s.borderLeft, s.borderBottom, s.borderRight, s.borderTop) : Vector4.zero;
        }
        set { }
    }

    // --- geometry

    public override void FillGeometry(BetterList<Vector3> vertices, BetterList<Vector2> texCoords, BetterList<Color32> colors)
    {
        Texture tex = texture;
        if (!tex)
            return;
        if (resolvedSprite == null)
            resolvedSprite = mAtlas.AtlasSpriteLookup(mSpriteName);
        UISpriteData s = resolvedSprite;
        if (s == null)
            return;
        var outer = new Rect(s.x, s.y, s.width, s.height);
        var inner = new Rect(s.x + s.borderLeft, s.y + s.borderTop, s.width - s.borderLeft - s.borderRight,
                             s.height - s.borderBottom - s.borderTop);
        int first = vertices.count;
        BuildGeometry(vertices, texCoords, colors, UiMath.PixelsToUv(outer, tex.width, tex.height),
                      UiMath.PixelsToUv(inner, tex.width, tex.height));
        if (fillListener != null)
            fillListener(this, first, vertices, texCoords, colors);
    }

    // The sprite's trimmed margins are left out, and an odd untrimmed size is
    // drawn one texel short on the right and top (left and bottom when
    // mirrored) so that its texels land on whole units.
    public override Vector4 DrawnRectangle()
    {
        float x0, y0, x1, y1;
        LocalRectangle(out x0, out y0, out x1, out y1);
        UISpriteData s = ResolvedSprite();
        if (s != null)
            InsetByImage(ref x0, ref y0, ref x1, ref y1, s.paddingLeft + s.width + s.paddingRight,
                         s.paddingBottom + s.height + s.paddingTop, s.paddingLeft, s.paddingBottom, s.paddingRight,
                         s.paddingTop);
        return DrawnPartWithin(x0, y0, x1, y1, mAtlas ? borderInsets * SourcePixelScale() : Vector4.zero);
    }

    // Sliced layouts also keep room for the trimmed margins.
    public override int SmallestWidth()
    {
        int smallest = base.SmallestWidth();
        ImageLayout kind = layout;
        if (kind != ImageLayout.NineSlice && kind != ImageLayout.PerRegion)
            return smallest;
        Vector4 b = borderInsets * SourcePixelScale();
        int w = Mathf.RoundToInt(b.x + b.z);
        UISpriteData s = ResolvedSprite();
        if (s != null)
            w += s.paddingLeft + s.paddingRight;
        return System.Math.Max(smallest, EvenAtLeastTwo(w));
    }

    public override int SmallestHeight()
    {
        int smallest = base.SmallestHeight();
        ImageLayout kind = layout;
        if (kind != ImageLayout.NineSlice && kind != ImageLayout.PerRegion)
            return smallest;
        Vector4 b = borderInsets * SourcePixelScale();
        int h = Mathf.RoundToInt(b.y + b.w);
        UISpriteData s = ResolvedSprite();
        if (s != null)
            h += s.paddingTop + s.paddingBottom;
        return System.Math.Max(smallest, EvenAtLeastTwo(h));
    }

    // A sliced sprite with a border keeps its size; otherwise the widget
    // takes the untrimmed sprite's size at the atlas's pixel scale, in even
    // units.
    public override void SnapToPixels()
    {
        if (!HasSprite())
            return;
        base.SnapToPixels();
        ImageLayout kind = layout;
        UISpriteData s = ResolvedSprite();
        if (kind == ImageLayout.Repeat || s == null || !texture)
            return;
        if (kind != ImageLayout.SingleQuad && kind != ImageLayout.Reveal && s.SpriteHasBorder())
            return;
        float scale = SourcePixelScale();
        int w = Mathf.RoundToInt(scale * (s.width + s.paddingLeft + s.paddingRight));
        int h = Mathf.RoundToInt(scale * (s.height + s.paddingTop + s.paddingBottom));
        width = (w & 1) != 0 ? w + 1 : w;
        height = (h & 1) != 0 ? h + 1 : h;
    }

    // --- life cycle

    public override void RegisterWithParent()
    {
        if (!legacyCentreFill)
        {
            legacyCentreFill = true;
            centreRegion = RegionMode.Hidden;
        }
        base.RegisterWithParent();
    }

    public override void OnRefreshed()
    {
        base.OnRefreshed();
        if (rectChanged || !spriteResolved)
        {
            spriteResolved = true;
            resolvedSprite = null;
            rectChanged = true;
        }
    }
}
