// The base of the widgets that draw one textured image. The derived widget
// knows where its image lies in its texture and how wide its border is; this
// class owns the drawing settings (layout, mirroring, reveal, region modes)
// and turns an outer and an inner texture rectangle into quads, each in the
// corner order bottom-left, top-left, top-right, bottom-right.
using QortaEngine;

public enum ImageLayout
{
    SingleQuad = 0,
    NineSlice = 1,
    Repeat = 2,
    Reveal = 3,
    PerRegion = 4,
}

public enum RevealMode
{
    AlongX = 0,
    AlongY = 1,
    Sweep90 = 2,
    Sweep180 = 3,
    Sweep360 = 4,
}

public enum MirrorMode
{
    NoMirror = 0,
    MirrorX = 1,
    MirrorY = 2,
    MirrorBoth = 3,
}

public enum RegionMode
{
    Hidden = 0,
    Stretch = 1,
    Repeat = 2,
}

public partial class TexturedWidget : UIWidget
{
    // The drawing settings are stored with the widget.
    [SerializeField] protected ImageLayout mLayout = ImageLayout.SingleQuad;
    [SerializeField] protected RevealMode mRevealMode = RevealMode.Sweep360;
    [SerializeField] protected float mRevealAmount = 1f;
    [SerializeField] protected bool mRevealReversed;
    [SerializeField] protected MirrorMode mMirror = MirrorMode.NoMirror;
    // The rectangles of the most recent build, in texture coordinates: every
    // build writes them again, so they are not stored.
    [System.NonSerialized] public Rect innerUv;
    [System.NonSerialized] public Rect outerUv;
    public RegionMode centreRegion = RegionMode.Stretch;
    public RegionMode leftRegion = RegionMode.Stretch;
    public RegionMode rightRegion = RegionMode.Stretch;
    public RegionMode bottomRegion = RegionMode.Stretch;
    public RegionMode topRegion = RegionMode.Stretch;

    // Split positions and their texture coordinates, shared by every build
    // so that a build allocates nothing; builds run on the main thread only.
    static readonly Vector2[] cornerScratch = new Vector2[4];
    static readonly Vector2[] uvScratch = new Vector2[4];

    // --- settings: the layout and mirroring re-register the widget with its
    // panel, the reveal settings only ask for a rebuild.

    public virtual ImageLayout layout
    {
        get { return mLayout; }
        set
        {
            if (mLayout == value)
                return;
            mLayout = value;
            MarkContentChanged();
        }
    }

    public MirrorMode mirror
    {
        get { return mMirror; }
        set
        {
            if (mMirror == value)
                return;
            mMirror = value;
            MarkContentChanged();
        }
    }

    public RevealMode revealMode
    {
        get { return mRevealMode; }
        set
        {
            if (mRevealMode == value)
                return;
            mRevealMode = value;
            rectChanged = true;
        }
    }

    public float revealAmount
    {
        get { return mRevealAmount; }
        set
        {
            float v = Mathf.ClampZeroOne(value);
            if (mRevealAmount == v)
                return;
            mRevealAmount = v;
            rectChanged = true;
        }
    }

    public bool revealReversed
    {
        get { return mRevealReversed; }
        set
        {
            if (mRevealReversed == value)
                return;
            mRevealReversed = value;
            rectChanged = true;
        }
    }

    public bool HasBorder()
    {
        Vector4 b = borderInsets;
        return b.x != 0f || b.y != 0f || b.z != 0f || b.w != 0f;
    }

    public virtual float SourcePixelScale() { return 1f; }
    public virtual bool UsesPremultipliedAlpha() { return false; }

    // Sliced layouts keep room for both borders, in even sizes.
    public override int SmallestWidth()
    {
        if (!SlicesBorders())
            return 2;
        Vector4 b = borderInsets * SourcePixelScale();
        return EvenAtLeastTwo(Mathf.RoundToInt(b.x + b.z));
    }

    public override int SmallestHeight()
    {
        if (!SlicesBorders())
            return 2;
        Vector4 b = borderInsets * SourcePixelScale();
        return EvenAtLeastTwo(Mathf.RoundToInt(b.y + b.w));
    }

    bool SlicesBorders()
    {
        ImageLayout l = layout;
        return l == ImageLayout.NineSlice || l == ImageLayout.PerRegion;
    }

    protected static int EvenAtLeastTwo(int n)
    {
        if ((n & 1) != 0)
            ++n;
        return n > 2 ? n : 2;
    }

    // uStart, vStart, uEnd, vEnd: the texture coordinates at the left,
    // bottom, right and top edges of the drawn rectangle.
    public Vector4 MirroredOuterUv()
    {
        float xMin = outerUv.x, yMin = outerUv.y;
        float xMax = outerUv.x + outerUv.width, yMax = outerUv.y + outerUv.height;
        switch (mMirror)
        {
            case MirrorMode.MirrorX: return new Vector4(xMax, yMin, xMin, yMax);
            case MirrorMode.MirrorY: return new Vector4(xMin, yMax, xMax, yMin);
            case MirrorMode.MirrorBoth: return new Vector4(xMax, yMax, xMin, yMin);
            default: return new Vector4(xMin, yMin, xMax, yMax);
        }
    }

    // The combined alpha already holds the colour's own alpha.
    public Color32 VertexColor()
    {
        Color c = color;
        c.a = combinedAlpha;
        if (UsesPremultipliedAlpha())
            c = UiTools.Premultiply(c);
        return c;
    }

    public void BuildGeometry(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors,
                              Rect outer, Rect inner)
    {
        outerUv = outer;
        innerUv = inner;
        switch (layout)
        {
            case ImageLayout.SingleQuad: EmitSingleQuad(positions, texCoords, colors); break;
            case ImageLayout.NineSlice: EmitNineSlice(positions, texCoords, colors); break;
            case ImageLayout.Repeat: EmitRepeat(positions, texCoords, colors); break;
            case ImageLayout.Reveal: EmitReveal(positions, texCoords, colors); break;
            case ImageLayout.PerRegion: EmitPerRegion(positions, texCoords, colors); break;
        }
    }

    public void EmitSingleQuad(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors)
    {
        Vector4 r = DrawnRectangle();
        Vector4 t = MirroredOuterUv();
        AppendQuad(positions, texCoords, colors, r.x, r.y, r.z, r.w, t.x, t.y, t.z, t.w, VertexColor());
    }

    // Cells column by column from the left, each column from the bottom.
    public void EmitNineSlice(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors)
    {
        Vector4 b = borderInsets * SourcePixelScale();
        if (b.x == 0f && b.y == 0f && b.z == 0f && b.w == 0f)
        {
            EmitSingleQuad(positions, texCoords, colors);
            return;
        }
        Color32 c = VertexColor();
        Vector4 r = DrawnRectangle();
        cornerScratch[0] = new Vector2(r.x, r.y);
        cornerScratch[3] = new Vector2(r.z, r.w);
        float oxMin = outerUv.x, oxMax = outerUv.x + outerUv.width, oyMin = outerUv.y, oyMax = outerUv.y + outerUv.height;
        float ixMin = innerUv.x, ixMax = innerUv.x + innerUv.width, iyMin = innerUv.y, iyMax = innerUv.y + innerUv.height;
        if (mMirror == MirrorMode.MirrorX || mMirror == MirrorMode.MirrorBoth)
        {
            cornerScratch[1].x = r.x + b.z;
            cornerScratch[2].x = r.z - b.x;
            uvScratch[0].x = oxMax; uvScratch[1].x = ixMax; uvScratch[2].x = ixMin; uvScratch[3].x = oxMin;
        }
        else
        {
            cornerScratch[1].x = r.x + b.x;
            cornerScratch[2].x = r.z - b.z;
            uvScratch[0].x = oxMin; uvScratch[1].x = ixMin; uvScratch[2].x = ixMax; uvScratch[3].x = oxMax;
        }
        if (mMirror == MirrorMode.MirrorY || mMirror == MirrorMode.MirrorBoth)
        {
            cornerScratch[1].y = r.y + b.w;
            cornerScratch[2].y = r.w - b.y;
            uvScratch[0].y = oyMax; uvScratch[1].y = iyMax; uvScratch[2].y = iyMin; uvScratch[3].y = oyMin;
        }
        else
        {
            cornerScratch[1].y = r.y + b.y;
            cornerScratch[2].y = r.w - b.w;
            uvScratch[0].y = oyMin; uvScratch[1].y = iyMin; uvScratch[2].y = iyMax; uvScratch[3].y = oyMax;
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                if (i == 1 && j == 1 && centreRegion == RegionMode.Hidden)
                    continue;
                AppendQuad(positions, texCoords, colors,
                           cornerScratch[i].x, cornerScratch[j].y, cornerScratch[i + 1].x, cornerScratch[j + 1].y,
                           uvScratch[i].x, uvScratch[j].y, uvScratch[i + 1].x, uvScratch[j + 1].y, c);
            }
    }

    // The partial reveal and the repeated and per-region layouts come with
    // their own geometry; until then they draw nothing.
    public void EmitReveal(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors) { }
    public void EmitRepeat(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors) { }
    public void EmitPerRegion(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors) { }

    static void AppendQuad(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors,
                           float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color32 c)
    {
        positions.Add(new Vector3(x0, y0, 0f));
        positions.Add(new Vector3(x0, y1, 0f));
        positions.Add(new Vector3(x1, y1, 0f));
        positions.Add(new Vector3(x1, y0, 0f));
        texCoords.Add(new Vector2(u0, v0));
        texCoords.Add(new Vector2(u0, v1));
        texCoords.Add(new Vector2(u1, v1));
        texCoords.Add(new Vector2(u1, v0));
        colors.Add(c);
        colors.Add(c);
        colors.Add(c);
        colors.Add(c);
    }
}
