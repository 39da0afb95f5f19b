// The base of everything the screen UI draws: a whole-unit rectangle that its
// pivot places around the transform's origin, a colour, a depth among the
// widgets of its panel and the geometry buffer its quads are written into.
// A widget notices its own changes (colour, alpha, size, pivot, placement,
// content) and keeps them in two flags that only its panel's frame scan reads:
// a widget whose flags stay clear costs the panel no geometry work.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using QortaEngine;

public enum WidgetPivot
{
    TopLeft = 0, Top = 1, TopRight = 2,
    Left = 3, Center = 4, Right = 5,
    BottomLeft = 6, Bottom = 7, BottomRight = 8,
}

public enum AspectLock
{
    Unlocked = 0,
    HeightFollowsWidth = 1,
    WidthFollowsHeight = 2,
}

// Called by the fill operations after they appended the widget's geometry;
// firstVertex is the vertex count before the fill.
public delegate void FillListener(UIWidget widget, int firstVertex, BetterList<Vector3> vertices,
                                  BetterList<Vector2> texCoords, BetterList<Color32> colors);

// Laid out in declaration order: the fields the panel's scan reads of every
// widget of a panel it cannot skip (the panel link, the placement mark and
// the alpha cache's frame) come first, beside the rect's own change flag, so
// that a quiet widget costs the scan one cache line rather than three.
[StructLayout(LayoutKind.Sequential)]
public partial class UIWidget : AnchoredRect, ISerializationCallbackReceiver
{
    // The panel link is found again when the widget starts: a stored one
    // would name a panel the loaded widget never joined.
    [NonSerialized] public UIPanel panel;
    [NonSerialized] bool mPlacementMoved;
    protected int alphaFrame = -1;
    public Action onPlacementChanged;
    public FillListener fillListener;
    // The UI camera's hit probe asks it; a false answer discards the hit.
    public Func<Vector3, bool> hitFilter;
    public WidgetGeometry geometryBuffer = new WidgetGeometry();
    // Set and cleared by the panel.
    [NonSerialized] public DrawBatch drawBatch;
    protected Vector3[] cornerBuffer = new Vector3[4];
    // What a stored widget looks like: colour, pivot, size and depth, then
    // the public settings and the drawn part. Caches and change flags below
    // are rebuilt after loading.
    [SerializeField] protected Color mColor = Color.white;
    [SerializeField] protected WidgetPivot mPivot = WidgetPivot.Center;
    [SerializeField] protected int mWidth = 100;
    [SerializeField] protected int mHeight = 100;
    [SerializeField] protected int mDepth;
    public bool colliderFollowsSize;
    public bool cullWhenOffView;
    public AspectLock aspectLock = AspectLock.Unlocked;
    public float widthPerHeight = 1f;
    // False when an owner writes the geometry lists itself.
    public bool autoFill = true;
    protected bool inPlayMode = true;
    [SerializeField] protected Vector4 mDrawnPart = new Vector4(0f, 0f, 1f, 1f);
    protected Matrix4x4 widgetToPanel;
    protected bool alphaShows = true;
    protected bool panelShows = true;
    protected bool targetInFront = true;
    protected float alphaAtLastCheck;
    protected int matrixFrame = -1;
    protected Vector3 lastCornerMin;
    protected Vector3 lastCornerMax;

    // Set from clear, however it is set, it counts as a change mark (AnchoredRect).
    public bool placementMoved
    {
        get { return mPlacementMoved; }
        set
        {
            if (value && !mPlacementMoved)
                NoteChangeMark();
            mPlacementMoved = value;
        }
    }

    const int EdgeMinimum = 2;
    const int EdgeMaximum = 100000;
    const float VisibleAlpha = 0.001f;
    const float MoveThreshold = 1e-6f;

    // --- colour and alpha

    // A change of red, green or blue marks only this widget; a change of
    // alpha also marks every rect below it.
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

    // --- size

    // An anchored widget changes size by moving its anchored edges, an
    // unanchored one by ApplySize alone.
    public int width
    {
        get { return mWidth; }
        set
        {
            int v = Math.Max(value, SmallestWidth());
            if (v == mWidth || aspectLock == AspectLock.WidthFollowsHeight)
                return;
            if (!HasHorizontalAnchor())
            {
                ApplySize(v, mHeight);
                return;
            }
            if (leftEdge.followed && rightEdge.followed)
            {
                int column = (int)mPivot % 3;
                if (column == 0)
                    MoveEdges(0f, 0f, v - mWidth, 0f);
                else if (column == 2)
                    MoveEdges(mWidth - v, 0f, 0f, 0f);
                else
                {
                    int d = EvenDifference(v - mWidth);
                    if (d != 0)
                        MoveEdges(-d / 2, 0f, d / 2, 0f);
                }
            }
            else if (leftEdge.followed)
                MoveEdges(0f, 0f, v - mWidth, 0f);
            else
                MoveEdges(mWidth - v, 0f, 0f, 0f);
        }
    }

    public int height
    {
        get { return mHeight; }
        set
        {
            int v = Math.Max(value, SmallestHeight());
            if (v == mHeight || aspectLock == AspectLock.HeightFollowsWidth)
                return;
            if (!HasVerticalAnchor())
            {
                ApplySize(mWidth, v);
                return;
            }
            if (bottomEdge.followed && topEdge.followed)
            {
                int row = (int)mPivot / 3;
                if (row == 2)
                    MoveEdges(0f, 0f, 0f, v - mHeight);
                else if (row == 0)
                    MoveEdges(0f, mHeight - v, 0f, 0f);
                else
                {
                    int d = EvenDifference(v - mHeight);
                    if (d != 0)
                        MoveEdges(0f, -d / 2, 0f, d / 2);
                }
            }
            else if (bottomEdge.followed)
                MoveEdges(0f, 0f, 0f, v - mHeight);
            else
                MoveEdges(0f, mHeight - v, 0f, 0f);
        }
    }

    // An odd difference goes down to the even number below (two's
    // complement: -1 becomes -2), so a centred widget grows alike on both sides.
    static int EvenDifference(int d) { return d - (d & 1); }

    void MoveEdges(float left, float bottom, float right, float top)
    {
        UiMath.GrowEdges(this, left, bottom, right, top, EdgeMinimum, EdgeMinimum, EdgeMaximum, EdgeMaximum);
    }

    // The minimum sizes are the callers' to apply.
    public void ApplySize(int w, int h)
    {
        if (w == mWidth && h == mHeight)
            return;
        mWidth = w;
        mHeight = h;
        if (aspectLock == AspectLock.HeightFollowsWidth)
            mHeight = Mathf.RoundToInt(w / widthPerHeight);
        else if (aspectLock == AspectLock.WidthFollowsHeight)
            mWidth = Mathf.RoundToInt(h * widthPerHeight);
        else
            widthPerHeight = (float)w / h;
        placementMoved = true;
        if (colliderFollowsSize)
            RefitCollider();
        MarkContentChanged();
    }

    // --- pivot, depth, drawn part

    public WidgetPivot storedPivot
    {
        get { return mPivot; }
        set
        {
            if (mPivot == value)
                return;
            mPivot = value;
            if (colliderFollowsSize)
                RefitCollider();
            MarkContentChanged();
        }
    }

    // Keeps the drawn rectangle where it is and the position on whole units.
    public WidgetPivot pivot
    {
        get { return mPivot; }
        set
        {
            if (mPivot == value)
                return;
            Vector3 before = WorldCornerPoints()[0];
            mPivot = value;
            rectChanged = true;
            Vector3 after = WorldCornerPoints()[0];
            Transform t = UiRectCachedTransform();
            float z = t.localPosition.z;
            t.position = t.position + new Vector3(before.x - after.x, before.y - after.y, 0f);
            Vector3 local = t.localPosition;
            t.localPosition = new Vector3(Mathf.Round(local.x), Mathf.Round(local.y), z);
        }
    }

    public Vector2 PivotFraction() { return UiMath.PivotToOffset((int)mPivot); }

    // Out of play the panel re-sorts and rebuilds at once, as nothing else
    // would run its frame scan.
    public int depth
    {
        get { return mDepth; }
        set
        {
            if (mDepth == value)
                return;
            if (panel)
                panel.DetachWidget(this);
            mDepth = value;
            if (panel)
            {
                panel.AttachWidget(this);
                if (!Application.isPlaying)
                {
                    panel.ResortWidgets();
                    panel.fullRebuild = true;
                }
            }
        }
    }

    public Vector4 drawnPart
    {
        get { return mDrawnPart; }
        set
        {
            if (mDrawnPart == value)
                return;
            mDrawnPart = value;
            if (colliderFollowsSize)
                RefitCollider();
            MarkContentChanged();
        }
    }

    public Vector2 legacyScale { get { return Vector2.one; } }

    // --- what subclasses draw

    public virtual void FillGeometry(BetterList<Vector3> vertices, BetterList<Vector2> texCoords, BetterList<Color32> colors) { }

    public virtual Vector4 borderInsets
    {
        get { return Vector4.zero; }
        set { }
    }

    public virtual int SmallestHeight() { return 2; }
    public virtual int SmallestWidth() { return 2; }

    // Whole units for the position, a plain sign for the scale; subclasses
    // then take their size from their image.
    public virtual void SnapToPixels()
    {
        Transform t = UiRectCachedTransform();
        t.localPosition = UiTools.RoundVector(t.localPosition);
        Vector3 s = t.localScale;
        t.localScale = new Vector3(Mathf.Sign(s.x), Mathf.Sign(s.y), 1f);
    }

    // Objects stored when widgets were sized by their scale.
    public virtual void UpgradeStoredLayout()
    {
        Vector3 s = UiRectCachedTransform().localScale;
        mWidth = Math.Abs(Mathf.RoundToInt(s.x));
        mHeight = Math.Abs(Mathf.RoundToInt(s.y));
        RefitCollider();
    }

    public virtual Shader shader
    {
        get { Material m = material; return m ? m.shader : null; }
        set { throw NotSupported(); }
    }

    public virtual Texture texture
    {
        get { Material m = material; return m ? m.fixedNameTexture : null; }
        set { throw NotSupported(); }
    }

    public virtual Material material
    {
        get { return null; }
        set { throw NotSupported(); }
    }

    NotSupportedException NotSupported()
    {
        return new NotSupportedException(GetType().Name + UiLiterals.WidgetSetterNotSupported);
    }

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

    public Vector2 SizeInLocalUnits()
    {
        Vector3[] c = LocalCornerPoints();
        return new Vector2(c[2].x - c[0].x, c[2].y - c[0].y);
    }

    // --- queries

    // The panel's depth counts a thousand widget depths.
    public int HitDepth()
    {
        if (!panel)
            AttachToPanel();
        return panel ? mDepth + panel.depth * 1000 : mDepth;
    }

    public bool IsVisible()
    {
        return alphaShows && panelShows && targetInFront && combinedAlpha > VisibleAlpha && UiTools.BehaviourIsActive(this);
    }

    public bool HasVertices() { return geometryBuffer != null && geometryBuffer.localPositions.count > 0; }

    public bool CarriesBoxCollider() { return FindComponentTyped<BoxCollider>() != null || FindComponentTyped<BoxCollider2D>() != null; }

    public Vector3 CenterLocal()
    {
        Vector3[] c = LocalCornerPoints();
        return Vector3.Lerp(c[0], c[2], 0.5f);
    }

    public Vector3 CenterWorld() { return UiRectCachedTransform().LocalPointToWorld(CenterLocal()); }

    public Bounds Bounds()
    {
        Vector3[] c = LocalCornerPoints();
        var b = new Bounds(c[0], Vector3.zero);
        for (int i = 1; i < 4; ++i)
            b.GrowToPoint(c[i]);
        return b;
    }

    public Bounds Bounds(Transform relativeTo)
    {
        if (relativeTo == null)
            return Bounds();
        Matrix4x4 toLocal = relativeTo.worldToLocalMatrix;
        Vector3[] c = WorldCornerPoints();
        var b = new Bounds(toLocal.TransformPointAffine(c[0]), Vector3.zero);
        for (int i = 1; i < 4; ++i)
            b.GrowToPoint(toLocal.TransformPointAffine(c[i]));
        return b;
    }

    // The smaller depth first; equal depths keep widgets of one material
    // together, so that they can share a batch.
    public static int CompareInPanel(UIWidget a, UIWidget b)
    {
        if (a.mDepth < b.mDepth)
            return -1;
        if (a.mDepth > b.mDepth)
            return 1;
        Material ma = a.material, mb = b.material;
        if (ma == mb)
            return 0;
        if (ma != null && mb != null)
            return ma.instanceId < mb.instanceId ? -1 : 1;
        return ma != null ? -1 : 1;
    }

    public static int CompareFull(UIWidget a, UIWidget b)
    {
        int byPanel = UIPanel.ComparePanels(a.panel, b.panel);
        return byPanel != 0 ? byPanel : CompareInPanel(a, b);
    }

    // --- corners and sides: all fill the shared cornerBuffer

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

    protected void LocalRectangle(out float x0, out float y0, out float x1, out float y1)
    {
        Vector2 offset = PivotFraction();
        x0 = -offset.x * mWidth;
        y0 = -offset.y * mHeight;
        x1 = x0 + mWidth;
        y1 = y0 + mHeight;
    }

    // --- alpha through the parent rects

    // Both run for every widget in every frame's scan, so they are inlined
    // and read a resolved parent link without a further call.
    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    public float CumulativeAlpha(int frame)
    {
        AnchoredRect parent = parentResolved ? parentRect : UiRectParentLookup();
        return parent ? parent.CombinedAlphaFor(frame) * mColor.a : mColor.a;
    }

    // A hidden widget passes 0 to the rects below it.
    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    public void RefreshEffectiveAlpha(int frame)
    {
        combinedAlpha = alphaShows && targetInFront ? CumulativeAlpha(frame) : 0f;
    }

    public override float CombinedAlphaFor(int frameNumber)
    {
        if (frameNumber != alphaFrame)
        {
            // A panel that skipped its scan left the stamps it stood for
            // unwritten (UIPanel.ScanWidgets): in the skipped frame the
            // cached alpha answers as if stamped; computed in another frame,
            // this widget's stamp is no longer one the panel's skips stand for.
            UIPanel p = panel;
            if ((object)p != null && alphaFrame == p.heldAlphaFrame)
            {
                if (frameNumber == p.skippedFrame)
                    return combinedAlpha;
                p.skipAllowed = false;
            }
            NoteAlphaComputed(frameNumber);
            alphaFrame = frameNumber;
            RefreshEffectiveAlpha(frameNumber);
        }
        return combinedAlpha;
    }

    // --- change marks

    // Without a panel only the flags change: visibility and the children
    // wait until the widget is attached.
    public override void InvalidateRect(bool includeChildren)
    {
        rectChanged = true;
        alphaFrame = -1;
        if (!panel)
            return;
        bool inPanel = true;
        if (cullWhenOffView || UIPanel.CountMode3Chain(panel) > 0)
            inPanel = panel.WidgetInView(this);
        SetVisibility(CumulativeAlpha(Time.frameCount) > VisibleAlpha, inPanel);
        RefreshEffectiveAlpha(Time.frameCount);
        if (includeChildren)
            base.InvalidateRect(true);
    }

    // During play the panel's next scan picks the change up from the flag;
    // out of play nothing scans, so the batch is marked at once.
    public virtual void MarkContentChanged()
    {
        if (!UiTools.BehaviourIsActive(this))
            return;
        rectChanged = true;
        if (panel && !inPlayMode)
        {
            MarkBatchDirty();
            SyncLayerWithPanel();
        }
    }

    void FaceTarget(bool inFront)
    {
        if (targetInFront == inFront)
            return;
        NoteAlphaInputChange();
        targetInFront = inFront;
    }

    public bool SetVisibility(bool byAlpha, bool inPanel)
    {
        if (alphaShows == byAlpha && panelShows == inPanel)
            return false;
        rectChanged = true;
        if (alphaShows != byAlpha)
            NoteAlphaInputChange();
        alphaShows = byAlpha;
        panelShows = inPanel;
        return true;
    }

    public void RefitCollider()
    {
        if (UiTools.BehaviourIsActive(this))
            UiTools.RefitCollider(gameObject);
    }

    // --- the panel link

    public UIPanel AttachToPanel()
    {
        if (!hasStarted)
            return panel;
        if (!panel && enabled && UiRectCachedGameObject().activeInHierarchy)
        {
            // A destroyed panel never detached the widget: its batch (released
            // with it, maybe reused since) is no batch of the new panel.
            drawBatch = null;
            panel = UIPanel.PanelFor(UiRectCachedTransform(), true, UiRectCachedGameObject().layer);
            if (panel)
            {
                NoteAlphaInputChange();
                parentResolved = false;
                panel.AttachWidget(this);
                SyncLayerWithPanel();
                InvalidateRect(true);
            }
        }
        return panel;
    }

    public void DetachFromPanel()
    {
        if (panel)
            panel.DetachWidget(this);
        panel = null;
    }

    public void MarkBatchDirty()
    {
        if (drawBatch)
            drawBatch.isDirty = true;
        else if (IsVisible() && HasVertices())
            AttachToPanel();
    }

    public void SyncLayerWithPanel()
    {
        if (!panel)
            return;
        GameObject own = UiRectCachedGameObject();
        int layer = panel.UiRectCachedGameObject().layer;
        if (own.layer == layer)
            return;
        Debug.LogLevel1WithContext(UiLiterals.WidgetLayerWarning, this);
        own.layer = layer;
    }

    // --- frame protocol with the panel's scan

    // Whether the panel must test the widget again. Motions of 1e-6 squared
    // or less leave the stored corners, so a creeping widget is seen once the
    // sum since the last stored corners passes it.
    public bool CheckMoved(int frame)
    {
        // The cached transform without a further call; the lookup fills it.
        Transform t = transformCache;
        if (!t)
            t = UiRectCachedTransform();
        if (!placementMoved && !panel.staticWidgets && t.hasChanged)
        {
            t.hasChanged = false;
            RefreshWidgetToPanel(frame);
            float x0, y0, x1, y1;
            LocalRectangle(out x0, out y0, out x1, out y1);
            Matrix4x4 toPanel = panel.worldToPanel;
            Vector3 p = toPanel.TransformPointAffine(t.LocalPointToWorld(new Vector3(x0, y0, 0f)));
            Vector3 q = toPanel.TransformPointAffine(t.LocalPointToWorld(new Vector3(x1, y1, 0f)));
            if ((lastCornerMin - p).lengthSquared > MoveThreshold || (lastCornerMax - q).lengthSquared > MoveThreshold)
            {
                placementMoved = true;
                lastCornerMin = p;
                lastCornerMax = q;
            }
        }
        if (placementMoved && onPlacementChanged != null)
            onPlacementChanged();
        return placementMoved || rectChanged;
    }

    // A quiet widget's scan would change nothing while nothing changes: no
    // marks, a cleared transform flag, and a resolved parent that is its
    // panel or a widget of that panel. quietFlat: the parent is the panel.
    public bool IsQuietIn(UIPanel p, ref bool quietFlat)
    {
        if (rectChanged || placementMoved || !parentResolved)
            return false;
        Transform t = transformCache;
        if (!t || t.hasChanged)
            return false;
        if (ReferenceEquals(parentRect, p))
            return true;
        quietFlat = false;
        UIWidget above = parentRect as UIWidget;
        return !ReferenceEquals(above, null) && ReferenceEquals(above.panel, p);
    }

    // Whether this frame's alpha of a quiet widget would be computed through
    // its panel's: the widget and the widgets above it up to the panel show
    // and none holds this frame's alpha yet.
    public bool AlphaReachesPanel(int frame, UIPanel p)
    {
        for (UIWidget w = this;;)
        {
            if (w.alphaFrame == frame || !w.alphaShows || !w.targetInFront)
                return false;
            if (ReferenceEquals(w.parentRect, p))
                return true;
            w = (UIWidget)w.parentRect;
        }
    }

    // This frame's alpha of a quiet widget, and of the widgets above it that
    // its computation would reach: the cached values, which nothing changed.
    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    public void CarryAlphaFlat(int frame) { alphaFrame = frame; }

    // The carry of quiet widgets whose parent is the panel, from `from` up
    // to the first widget of the panel with a mark (its index; n when none
    // has one). Kept apart with few locals, so that the JIT keeps them all in
    // registers: it runs for every widget of every quiet panel in every frame.
    public static int CarryFlatRun(UIWidget[] items, int from, int n, UIPanel p, int frame)
    {
        for (int i = from; i < n; ++i)
        {
            UIWidget w = items[i];
            if ((object)w == null || (object)w.panel != (object)p)
                continue;
            if (w.rectChanged | w.placementMoved)
                return i;
            w.alphaFrame = frame;
        }
        return n;
    }

    // The stamp a skipped scan of the widget's panel stood for, written out:
    // for a widget that leaves the panel, or for a scan again in the skipped
    // frame. held: the frame of the stamps the skips stood on.
    public void TakeSkippedStamp(int held, int skipped)
    {
        if (alphaFrame == held)
            alphaFrame = skipped;
    }

    // A widget that joins a panel with a stamp of the frame the panel's
    // skips stand on is not one of the widgets they carried: its stamp, of
    // an earlier frame, is set apart from theirs.
    public void SetStampApart(int held)
    {
        if (alphaFrame == held)
            alphaFrame = -1;
    }

    public void CarryAlphaUp(int frame, UIPanel p)
    {
        for (UIWidget w = this; w.alphaFrame != frame;)
        {
            w.alphaFrame = frame;
            if (!w.alphaShows || !w.targetInFront || ReferenceEquals(w.parentRect, p))
                return;
            w = (UIWidget)w.parentRect;
        }
    }

    // Whether the panel must refill the widget's batch.
    public bool RebuildGeometry(int frame)
    {
        float a = CombinedAlphaFor(frame);
        if (alphaShows && a != alphaAtLastCheck)
            rectChanged = true;
        alphaAtLastCheck = a;
        if (rectChanged)
        {
            rectChanged = false;
            if (alphaShows && a > VisibleAlpha && shader)
            {
                bool had = HasVertices();
                if (autoFill)
                {
                    geometryBuffer.ClearGeometry();
                    FillGeometry(geometryBuffer.localPositions, geometryBuffer.localTexCoords, geometryBuffer.localColors);
                }
                if (!HasVertices())
                    return had;
                TransformToPanel(frame);
                return true;
            }
            if (HasVertices())
            {
                if (autoFill)
                    geometryBuffer.ClearGeometry();
                placementMoved = false;
                return true;
            }
            placementMoved = false;
            return false;
        }
        if (placementMoved && HasVertices())
        {
            TransformToPanel(frame);
            return true;
        }
        placementMoved = false;
        return false;
    }

    void TransformToPanel(int frame)
    {
        if (frame != matrixFrame)
            RefreshWidgetToPanel(frame);
        geometryBuffer.TransformToPanel(widgetToPanel);
        placementMoved = false;
    }

    void RefreshWidgetToPanel(int frame)
    {
        widgetToPanel = panel.worldToPanel * UiRectCachedTransform().localToWorldMatrix;
        matrixFrame = frame;
    }

    public void CopyGeometryTo(BetterList<Vector3> vertices, BetterList<Vector2> texCoords, BetterList<Color32> colors,
                               BetterList<Vector3> normals, BetterList<Vector4> tangents)
    {
        geometryBuffer.AppendToBatch(vertices, texCoords, colors, normals, tangents);
    }

    // --- placing and anchoring

    // A rectangle in the parent's space from its lower-left corner. Centred
    // pivots keep even sizes; the anchors re-capture the requested,
    // unrounded edges, so the next anchor pass reproduces them.
    public override void PlaceRectangle(float x, float y, float w, float h)
    {
        Vector2 offset = PivotFraction();
        float fx = Mathf.Lerp(x, x + w, offset.x);
        float fy = Mathf.Lerp(y, y + h, offset.y);
        int fw = Mathf.FloorToInt(w + 0.5f);
        int fh = Mathf.FloorToInt(h + 0.5f);
        if (offset.x == 0.5f)
            fw &= ~1;
        if (offset.y == 0.5f)
            fh &= ~1;
        Transform t = UiRectCachedTransform();
        Vector3 pos = t.localPosition;
        pos.x = Mathf.FloorToInt(fx + 0.5f);
        pos.y = Mathf.FloorToInt(fy + 0.5f);
        fw = Math.Max(fw, SmallestWidth());
        fh = Math.Max(fh, SmallestHeight());
        t.localPosition = pos;
        width = fw;
        height = fh;
        if (HasLiveAnchor())
            CaptureAnchors(x, y, w, h);
    }

    // Every anchor with a target takes its offset from the given edges.
    public void CaptureAnchors(float x, float y, float w, float h)
    {
        Transform parent = UiRectCachedTransform().parent;
        if (leftEdge.followed) leftEdge.CaptureHorizontal(this, parent, x);
        if (rightEdge.followed) rightEdge.CaptureHorizontal(this, parent, x + w);
        if (bottomEdge.followed) bottomEdge.CaptureVertical(this, parent, y);
        if (topEdge.followed) topEdge.CaptureVertical(this, parent, y + h);
    }

    public static float LerpUnclamped(float a, float b, float t) { return a * (1f - t) + b * t; }

    protected override void ApplyAnchors()
    {
        Transform t = UiRectCachedTransform();
        Transform parent = t.parent;
        Vector3 pos = t.localPosition;
        Vector2 offset = PivotFraction();
        float lt, rt, bt, tt;
        if (leftEdge.followed == bottomEdge.followed && leftEdge.followed == rightEdge.followed &&
            leftEdge.followed == topEdge.followed)
        {
            Vector3[] sides = leftEdge.TargetSides(parent);
            if (sides != null)
            {
                lt = LerpUnclamped(sides[0].x, sides[2].x, leftEdge.fraction) + leftEdge.pixels;
                rt = LerpUnclamped(sides[0].x, sides[2].x, rightEdge.fraction) + rightEdge.pixels;
                bt = LerpUnclamped(sides[3].y, sides[1].y, bottomEdge.fraction) + bottomEdge.pixels;
                tt = LerpUnclamped(sides[3].y, sides[1].y, topEdge.fraction) + topEdge.pixels;
                FaceTarget(true);
            }
            else
            {
                Vector3 v = AnchorTargetLocalPosition(leftEdge, parent);
                lt = v.x + leftEdge.pixels;
                rt = v.x + rightEdge.pixels;
                bt = v.y + bottomEdge.pixels;
                tt = v.y + topEdge.pixels;
                FaceTarget(!cullWhenOffView || v.z >= 0f);
            }
        }
        else
        {
            FaceTarget(true);
            float freeLeft = pos.x - offset.x * mWidth;
            float freeBottom = pos.y - offset.y * mHeight;
            lt = leftEdge.followed ? EdgeFromAnchor(this, leftEdge, parent, true) : freeLeft;
            rt = rightEdge.followed ? EdgeFromAnchor(this, rightEdge, parent, true) : freeLeft + mWidth;
            bt = bottomEdge.followed ? EdgeFromAnchor(this, bottomEdge, parent, false) : freeBottom;
            tt = topEdge.followed ? EdgeFromAnchor(this, topEdge, parent, false) : freeBottom + mHeight;
        }
        var newPos = new Vector3(Mathf.Lerp(lt, rt, offset.x), Mathf.Lerp(bt, tt, offset.y), pos.z);
        int w = Mathf.FloorToInt(rt - lt + 0.5f);
        int h = Mathf.FloorToInt(tt - bt + 0.5f);
        if (aspectLock != AspectLock.Unlocked && widthPerHeight != 0f)
        {
            if (aspectLock == AspectLock.WidthFollowsHeight)
                w = Mathf.RoundToInt(h * widthPerHeight);
            else
                h = Mathf.RoundToInt(w / widthPerHeight);
        }
        w = Math.Max(w, SmallestWidth());
        h = Math.Max(h, SmallestHeight());
        if ((pos - newPos).lengthSquared > 0.001f)
        {
            t.localPosition = newPos;
            if (targetInFront)
                rectChanged = true;
        }
        if (w != mWidth || h != mHeight)
        {
            mWidth = w;
            mHeight = h;
            if (targetInFront)
                rectChanged = true;
            if (colliderFollowsSize)
                RefitCollider();
        }
    }

    // One edge of a rect (widget or panel) against its own target: between
    // two of its sides, or at its position when it has none.
    public static float EdgeFromAnchor(AnchoredRect owner, RectAnchor edge, Transform parent, bool horizontal)
    {
        Vector3[] sides = edge.TargetSides(parent);
        if (sides != null)
            return (horizontal ? LerpUnclamped(sides[0].x, sides[2].x, edge.fraction)
                               : LerpUnclamped(sides[3].y, sides[1].y, edge.fraction)) + edge.pixels;
        Vector3 v = owner.AnchorTargetLocalPosition(edge, parent);
        return (horizontal ? v.x : v.y) + edge.pixels;
    }

    // --- life cycle

    protected virtual void Awake()
    {
        UiRectCachedGameObject();
        inPlayMode = Application.isPlaying;
    }

    // A loaded size never passed the size setters: one out of the range they
    // keep (damaged data) is brought back into it before anything measures
    // it. Runs right after the fields are read, possibly off the main thread:
    // it touches nothing but the two fields.
    public void OnAfterDeserialize()
    {
        mWidth = Math.Min(Math.Max(mWidth, EdgeMinimum), EdgeMaximum);
        mHeight = Math.Min(Math.Max(mHeight, EdgeMinimum), EdgeMaximum);
    }

    public void OnBeforeSerialize() { }

    // Re-enabling detaches the widget and attaches it again, possibly to
    // another panel. Widgets stored when sized by their scale take the scale
    // as their size.
    public override void RegisterWithParent()
    {
        base.RegisterWithParent();
        DetachFromPanel();
        placementMoved = true;
        Transform t = UiRectCachedTransform();
        if (mWidth == 100 && mHeight == 100 && t.localScale.length > 8f)
        {
            UpgradeStoredLayout();
            t.localScale = Vector3.one;
        }
        RefreshAnchors();
    }

    public override void OnRefreshed()
    {
        if (!panel)
            AttachToPanel();
    }

    protected override void AfterStart() { AttachToPanel(); }

    public override void HandleParentChanged()
    {
        base.HandleParentChanged();
        if (panel && UIPanel.PanelFor(UiRectCachedTransform(), true, UiRectCachedGameObject().layer) != panel)
        {
            DetachFromPanel();
            AttachToPanel();
        }
    }

    public override void HandleDisable()
    {
        DetachFromPanel();
        base.HandleDisable();
    }

    protected void OnDestroy() { DetachFromPanel(); }

    protected void OnApplicationPause(bool paused)
    {
        if (!paused)
            MarkContentChanged();
    }
}
