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
            // Not a number reveals nothing rather than spreading NaN through the geometry.
            float v = float.IsNaN(value) ? 0f : Mathf.ClampZeroOne(value);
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

    // The scaled border of the sliced layouts; without one the image is a
    // single quad, appended here, and there is nothing to slice.
    bool SlicedBorder(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors, out Vector4 b)
    {
        b = borderInsets * SourcePixelScale();
        if (b.x != 0f || b.y != 0f || b.z != 0f || b.w != 0f)
            return true;
        EmitSingleQuad(positions, texCoords, colors);
        return false;
    }

    // Cells column by column from the left, each column from the bottom.
    public void EmitNineSlice(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors)
    {
        Vector4 b;
        if (!SlicedBorder(positions, texCoords, colors, out b))
            return;
        Color32 c = VertexColor();
        Vector4 r = DrawnRectangle();
        LoadSplits(r, b);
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

    // Split positions and their texture coordinates for the sliced layouts,
    // with the border taken from the mirrored side.
    void LoadSplits(Vector4 r, Vector4 b)
    {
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
    }

    // --- partial reveal: a strip along x or y, or a sector swept about the
    // bottom-left corner, the middle of the bottom edge or the centre.

    public void EmitReveal(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors)
    {
        // A stored amount skips the setter: out of range or not a number, it
        // is held to what the setter would have kept.
        float a = mRevealAmount;
        if (!(a >= 0.001f))
            return;
        if (a > 1f)
            a = 1f;
        Vector4 r = DrawnRectangle();
        Vector4 t = MirroredOuterUv();
        Color32 c = VertexColor();
        float x0 = r.x, y0 = r.y, x1 = r.z, y1 = r.w;
        float u0 = t.x, v0 = t.y, u1 = t.z, v1 = t.w;
        if (mRevealMode == RevealMode.AlongX)
            CutStrip(ref x0, ref x1, ref u0, ref u1, a, mRevealReversed);
        else if (mRevealMode == RevealMode.AlongY)
            CutStrip(ref y0, ref y1, ref v0, ref v1, a, mRevealReversed);
        LoadPart(x0, y0, x1, y1, u0, v0, u1, v1, 0f, 1f, 0f, 1f);

        if (a < 1f && mRevealMode == RevealMode.Sweep90)
        {
            if (SweepCut(cornerScratch, uvScratch, a, mRevealReversed, 0))
                AppendLoaded(positions, texCoords, colors, c);
            return;
        }
        if (a < 1f && mRevealMode == RevealMode.Sweep180)
        {
            // Both halves turn about the middle of the bottom edge.
            for (int h = 0; h < 2; ++h)
            {
                float fa = h == 0 ? 0f : 0.5f, fb = h == 0 ? 0.5f : 1f;
                LoadPart(x0, y0, x1, y1, u0, v0, u1, v1, fa, fb, 0f, 1f);
                float value = mRevealReversed ? a * 2f - (1 - h) : a * 2f - h;
                if (SweepCut(cornerScratch, uvScratch, Mathf.ClampZeroOne(value), !mRevealReversed, UiMath.WrapIndex(h + 3, 4)))
                    AppendLoaded(positions, texCoords, colors, c);
            }
            return;
        }
        if (a < 1f && mRevealMode == RevealMode.Sweep360)
        {
            // Quarters bottom-left, top-left, top-right, bottom-right, each
            // turning about its corner at the centre.
            for (int q = 0; q < 4; ++q)
            {
                float fa = q < 2 ? 0f : 0.5f, fb = q < 2 ? 0.5f : 1f;
                float ga = q == 0 || q == 3 ? 0f : 0.5f, gb = q == 0 || q == 3 ? 0.5f : 1f;
                LoadPart(x0, y0, x1, y1, u0, v0, u1, v1, fa, fb, ga, gb);
                int k = UiMath.WrapIndex(q + 2, 4);
                float value = mRevealReversed ? a * 4f - k : a * 4f - (3 - k);
                if (SweepCut(cornerScratch, uvScratch, Mathf.ClampZeroOne(value), mRevealReversed, k))
                    AppendLoaded(positions, texCoords, colors, c);
            }
            return;
        }
        AppendLoaded(positions, texCoords, colors, c);
    }

    // Keeps the fraction a of the span p0..p1 (and of its texture span t0..t1)
    // from the start, or from the end when reversed.
    static void CutStrip(ref float p0, ref float p1, ref float t0, ref float t1, float a, bool reversed)
    {
        float d = (t1 - t0) * a;
        if (reversed)
        {
            p0 = p1 - (p1 - p0) * a;
            t0 = t1 - d;
        }
        else
        {
            p1 = p0 + (p1 - p0) * a;
            t1 = t0 + d;
        }
    }

    // Loads the part of the rectangle between the horizontal fractions fa..fb
    // and the vertical fractions ga..gb, with its texture coordinates.
    static void LoadPart(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                         float fa, float fb, float ga, float gb)
    {
        float xa = Mathf.Lerp(x0, x1, fa), xb = Mathf.Lerp(x0, x1, fb);
        float ya = Mathf.Lerp(y0, y1, ga), yb = Mathf.Lerp(y0, y1, gb);
        float ua = Mathf.Lerp(u0, u1, fa), ub = Mathf.Lerp(u0, u1, fb);
        float va = Mathf.Lerp(v0, v1, ga), vb = Mathf.Lerp(v0, v1, gb);
        cornerScratch[0] = new Vector2(xa, ya);
        cornerScratch[1] = new Vector2(xa, yb);
        cornerScratch[2] = new Vector2(xb, yb);
        cornerScratch[3] = new Vector2(xb, ya);
        uvScratch[0] = new Vector2(ua, va);
        uvScratch[1] = new Vector2(ua, vb);
        uvScratch[2] = new Vector2(ub, vb);
        uvScratch[3] = new Vector2(ub, va);
    }

    static void AppendLoaded(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors, Color32 c)
    {
        for (int i = 0; i < 4; ++i)
        {
            positions.Add(new Vector3(cornerScratch[i].x, cornerScratch[i].y, 0f));
            texCoords.Add(uvScratch[i]);
            colors.Add(c);
        }
    }

    // Cuts the quad to the sector that the fill opens about the corner; the
    // texture points move by the same fractions, so the image is cut rather
    // than squeezed. False when nothing is left to draw.
    public static bool SweepCut(Vector2[] points, Vector2[] texturePoints, float fill, bool reversed, int corner)
    {
        if (fill < 0.001f)
            return false;
        if ((corner & 1) == 1)
            reversed = !reversed;
        if (!reversed && fill > 0.999f)
            return true;
        float angle = Mathf.ClampZeroOne(fill);
        if (reversed)
            angle = 1f - angle;
        angle *= 1.5707964f;
        float cs = Mathf.Cos(angle), sn = Mathf.Sin(angle);
        SweepCutCorner(points, cs, sn, reversed, corner);
        SweepCutCorner(texturePoints, cs, sn, reversed, corner);
        return true;
    }

    // Angles are measured in the quad's own proportions: half a sweep always
    // reaches the diagonal from the pivot to the opposite point.
    public static void SweepCutCorner(Vector2[] p, float cs, float sn, bool reversed, int c)
    {
        int i1 = UiMath.WrapIndex(c + 1, 4);
        int i2 = UiMath.WrapIndex(c + 2, 4);
        int i3 = UiMath.WrapIndex(c + 3, 4);
        if ((c & 1) == 1)
        {
            if (cs < sn)
            {
                cs = cs / sn;
                sn = 1f;
                if (reversed)
                {
                    p[i1].x = Mathf.Lerp(p[c].x, p[i2].x, cs);
                    p[i2].x = p[i1].x;
                }
            }
            else if (sn < cs)
            {
                sn = sn / cs;
                cs = 1f;
                if (!reversed)
                {
                    p[i2].y = Mathf.Lerp(p[c].y, p[i2].y, sn);
                    p[i3].y = p[i2].y;
                }
            }
            else
            {
                cs = 1f;
                sn = 1f;
            }
            if (!reversed)
                p[i3].x = Mathf.Lerp(p[c].x, p[i2].x, cs);
            else
                p[i1].y = Mathf.Lerp(p[c].y, p[i2].y, sn);
        }
        else
        {
            if (sn < cs)
            {
                sn = sn / cs;
                cs = 1f;
                if (!reversed)
                {
                    p[i1].y = Mathf.Lerp(p[c].y, p[i2].y, sn);
                    p[i2].y = p[i1].y;
                }
            }
            else if (cs < sn)
            {
                cs = cs / sn;
                sn = 1f;
                if (reversed)
                {
                    p[i2].x = Mathf.Lerp(p[c].x, p[i2].x, cs);
                    p[i3].x = p[i2].x;
                }
            }
            else
            {
                cs = 1f;
                sn = 1f;
            }
            if (reversed)
                p[i3].y = Mathf.Lerp(p[c].y, p[i2].y, sn);
            else
                p[i1].x = Mathf.Lerp(p[c].x, p[i2].x, cs);
        }
    }

    // --- repeated tiles of the inner image, and the sliced layout with each
    // edge and the centre hidden, stretched or tiled.

    // The inner image's size in source pixels, scaled.
    Vector2 TileSize(Texture tex)
    {
        float s = SourcePixelScale();
        return new Vector2(innerUv.width * tex.width * s, innerUv.height * tex.height * s);
    }

    // Tiles laid from the bottom-left; the last row and column are cut short
    // with their texture coordinates cut in proportion.
    public void EmitRepeat(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors)
    {
        Texture tex = texture;
        if (tex == null)
            return;
        Vector2 tile = TileSize(tex);
        if (tile.x < 2f || tile.y < 2f)
            return;
        Color32 c = VertexColor();
        Vector4 r = DrawnRectangle();
        float uA = innerUv.x, uB = innerUv.x + innerUv.width;
        float vA = innerUv.y, vB = innerUv.y + innerUv.height;
        if (mMirror == MirrorMode.MirrorX || mMirror == MirrorMode.MirrorBoth)
        {
            float k = uA; uA = uB; uB = k;
        }
        if (mMirror == MirrorMode.MirrorY || mMirror == MirrorMode.MirrorBoth)
        {
            float k = vA; vA = vB; vB = k;
        }
        EmitTiles(positions, texCoords, colors, r.x, r.y, r.z, r.w, uA, uB, vA, vB, tile, true, true, c);
    }

    // A direction that is not tiled spans the area in one piece.
    static void EmitTiles(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors,
                          float x0, float y0, float x1, float y1, float uA, float uB, float vA, float vB, Vector2 tile,
                          bool alongX, bool alongY, Color32 c)
    {
        if (!alongX)
            tile.x = x1 - x0;
        if (!alongY)
            tile.y = y1 - y0;
        for (float y = y0; y < y1; y = alongY ? y + tile.y : y1)
        {
            float yTop = alongY ? y + tile.y : y1, vTop = vB;
            if (yTop > y1)
            {
                vTop = Mathf.Lerp(vA, vB, (y1 - y) / tile.y);
                yTop = y1;
            }
            for (float x = x0; x < x1; x = alongX ? x + tile.x : x1)
            {
                float xRight = alongX ? x + tile.x : x1, uRight = uB;
                if (xRight > x1)
                {
                    uRight = Mathf.Lerp(uA, uB, (x1 - x) / tile.x);
                    xRight = x1;
                }
                AppendQuad(positions, texCoords, colors, x, y, xRight, yTop, uA, vA, uRight, vTop, c);
            }
        }
    }

    public void EmitPerRegion(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors)
    {
        Texture tex = texture;
        if (tex == null)
            return;
        Vector4 b;
        if (!SlicedBorder(positions, texCoords, colors, out b))
            return;
        Color32 c = VertexColor();
        Vector4 r = DrawnRectangle();
        Vector2 tile = TileSize(tex);
        if (tile.x < 1f)
            tile.x = 1f;
        if (tile.y < 1f)
            tile.y = 1f;
        LoadSplits(r, b);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                float cx0 = cornerScratch[i].x, cx1 = cornerScratch[i + 1].x;
                float cy0 = cornerScratch[j].y, cy1 = cornerScratch[j + 1].y;
                float cu0 = uvScratch[i].x, cu1 = uvScratch[i + 1].x;
                float cv0 = uvScratch[j].y, cv1 = uvScratch[j + 1].y;
                RegionMode mode;
                if (i == 1 && j == 1)
                    mode = centreRegion;
                else if (i == 1)
                    mode = j == 0 ? bottomRegion : topRegion;
                else if (j == 1)
                    mode = i == 0 ? leftRegion : rightRegion;
                else
                    mode = RegionMode.Stretch;
                if (mode == RegionMode.Stretch)
                {
                    AppendQuad(positions, texCoords, colors, cx0, cy0, cx1, cy1, cu0, cv0, cu1, cv1, c);
                }
                else if (mode == RegionMode.Repeat)
                {
                    // The centre tiles both ways, an edge only along its length
                    // and keeps its full thickness.
                    EmitTiles(positions, texCoords, colors, cx0, cy0, cx1, cy1, cu0, cu1, cv0, cv1, tile, i == 1, j == 1, c);
                }
            }
    }

    public static void EmitQuad(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors,
                                float x0, float x1, float y0, float y1, float uLeft, float uRight, float vBottom, float vTop,
                                Color colour)
    {
        AppendQuad(positions, texCoords, colors, x0, y0, x1, y1, uLeft, vBottom, uRight, vTop, colour);
    }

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
