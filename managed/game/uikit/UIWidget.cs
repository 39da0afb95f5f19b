// The base of everything the screen UI draws: a whole-unit rectangle that its
// pivot places around the transform's origin, a colour, a depth among the
// widgets of its panel and the geometry buffer its quads are written into.
// This file holds the stored state, the corner, side and alpha queries and the
// drawn rectangle; attaching to panels, the size rules and the frame protocol
// with the panel come with the panel's batching.
using System;
using QortaEngine;

public enum WidgetPivot
{
    TopLeft = 0, Top = 1, TopRight = 2,
    Left = 3, Center = 4, Right = 5,
    BottomLeft = 6, Bottom = 7, BottomRight = 8,
}

public partial class UIWidget : AnchoredRect
{
    public Action onPlacementChanged;
    public UIPanel panel;
    public WidgetGeometry geometryBuffer = new WidgetGeometry();
    public DrawBatch drawBatch;
    protected Vector3[] cornerBuffer = new Vector3[4];
    protected Color mColor = Color.white;
    protected WidgetPivot mPivot = WidgetPivot.Center;
    protected int mWidth = 100;
    protected int mHeight = 100;
    protected int mDepth;
    public bool colliderFollowsSize;
    public bool autoFill = true;
    protected Vector4 mDrawnPart = new Vector4(0f, 0f, 1f, 1f);
    protected int alphaFrame = -1;

    public Color color
    {
        get { return mColor; }
        set
        {
            if (mColor == value)
                return;
            bool alphaChanged = mColor.a != value.a;
            mColor = value;
            InvalidateRect(alphaChanged);
        }
    }

    public override float alpha
    {
        get { return mColor.a; }
        set
        {
            if (mColor.a == value)
                return;
            mColor.a = value;
            InvalidateRect(true);
        }
    }

    public WidgetPivot pivot { get { return mPivot; } }

    // The size setters keep the smallest size; growing about the pivot and
    // the anchored edges come with the widget's layout.
    public int width
    {
        get { return mWidth; }
        set
        {
            int w = Math.Max(value, SmallestWidth());
            if (w == mWidth)
                return;
            mWidth = w;
            InvalidateRect(false);
        }
    }

    public int height
    {
        get { return mHeight; }
        set
        {
            int h = Math.Max(value, SmallestHeight());
            if (h == mHeight)
                return;
            mHeight = h;
            InvalidateRect(false);
        }
    }

    // Moving the widget within its panel's list comes with the panel's
    // batching.
    public int depth
    {
        get { return mDepth; }
        set { mDepth = value; }
    }

    public Vector4 drawnPart { get { return mDrawnPart; } }

    // The panel's depth counts a thousand widget depths.
    public int HitDepth()
    {
        return panel ? mDepth + panel.depth * 1000 : mDepth;
    }

    public Vector2 PivotFraction()
    {
        int p = (int)mPivot;
        int column = p % 3, row = p / 3;
        return new Vector2(column * 0.5f, 1f - row * 0.5f);
    }

    public virtual void FillGeometry(BetterList<Vector3> vertices, BetterList<Vector2> texCoords, BetterList<Color32> colors) { }
    public virtual Material material { get { return null; } }
    public virtual Texture texture { get { Material m = material; return m ? m.mainTexture : null; } }
    public virtual Shader shader { get { Material m = material; return m ? m.shader : null; } }
    public virtual Vector4 borderInsets { get { return Vector4.zero; } }
    public virtual int SmallestWidth() { return 2; }
    public virtual int SmallestHeight() { return 2; }

    public virtual Vector4 DrawnRectangle()
    {
        float x0, y0, x1, y1;
        LocalRectangle(out x0, out y0, out x1, out y1);
        return new Vector4(
            mDrawnPart.x == 0f ? x0 : Mathf.Lerp(x0, x1, mDrawnPart.x),
            mDrawnPart.y == 0f ? y0 : Mathf.Lerp(y0, y1, mDrawnPart.y),
            mDrawnPart.z == 1f ? x1 : Mathf.Lerp(x0, x1, mDrawnPart.z),
            mDrawnPart.w == 1f ? y1 : Mathf.Lerp(y0, y1, mDrawnPart.w));
    }

    public override Vector3[] LocalCornerPoints()
    {
        float x0, y0, x1, y1;
        LocalRectangle(out x0, out y0, out x1, out y1);
        cornerBuffer[0] = new Vector3(x0, y0, 0f);
        cornerBuffer[1] = new Vector3(x0, y1, 0f);
        cornerBuffer[2] = new Vector3(x1, y1, 0f);
        cornerBuffer[3] = new Vector3(x1, y0, 0f);
        return cornerBuffer;
    }

    public override Vector3[] WorldCornerPoints()
    {
        LocalCornerPoints();
        Transform t = UiRectCachedTransform();
        for (int i = 0; i < 4; ++i)
            cornerBuffer[i] = t.LocalPointToWorld(cornerBuffer[i]);
        return cornerBuffer;
    }

    public override Vector3[] SidesInSpace(Transform relativeTo)
    {
        float x0, y0, x1, y1;
        LocalRectangle(out x0, out y0, out x1, out y1);
        float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
        Transform t = UiRectCachedTransform();
        cornerBuffer[0] = t.LocalPointToWorld(new Vector3(x0, cy, 0f));
        cornerBuffer[1] = t.LocalPointToWorld(new Vector3(cx, y1, 0f));
        cornerBuffer[2] = t.LocalPointToWorld(new Vector3(x1, cy, 0f));
        cornerBuffer[3] = t.LocalPointToWorld(new Vector3(cx, y0, 0f));
        if (relativeTo != null)
            for (int i = 0; i < 4; ++i)
                cornerBuffer[i] = relativeTo.WorldPointToLocal(cornerBuffer[i]);
        return cornerBuffer;
    }

    // Visibility against the panel joins this when widgets attach to panels.
    public override void InvalidateRect(bool includeChildren)
    {
        rectChanged = true;
        alphaFrame = -1;
        if (!panel)
            return;
        if (includeChildren)
            base.InvalidateRect(true);
    }

    public float CumulativeAlpha(int frame)
    {
        AnchoredRect parent = UiRectParentLookup();
        return parent ? parent.CombinedAlphaFor(frame) * mColor.a : mColor.a;
    }

    public override float CombinedAlphaFor(int frameNumber)
    {
        if (frameNumber != alphaFrame)
        {
            alphaFrame = frameNumber;
            combinedAlpha = CumulativeAlpha(frameNumber);
        }
        return combinedAlpha;
    }

    protected override void AfterStart() { }

    // Placing and anchoring widgets come with the widget's size rules.
    public override void PlaceRectangle(float x, float y, float width, float height) { }
    protected override void ApplyAnchors() { }

    protected void LocalRectangle(out float x0, out float y0, out float x1, out float y1)
    {
        Vector2 offset = PivotFraction();
        x0 = -offset.x * mWidth;
        y0 = -offset.y * mHeight;
        x1 = x0 + mWidth;
        y1 = y0 + mHeight;
    }
}
