// A panel owns a group of widgets and draws them through pooled draw batches;
// panels nest along the transform hierarchy and may clip their content with a
// soft edge. This file holds the panel's stored state, its registry and depth
// order, alpha, the clip rectangle and the view geometry, the visibility tests
// used for culling and input, anchoring of the clip rectangle, the constraint
// helpers, lookup and the life cycle; the frame update that turns widgets into
// batches is in UIPanelBatching.cs.
using System;
using QortaEngine;

public enum PanelClipMode
{
    Off = 0,
    Soft = 3,
    ConstrainOnly = 4,
}

public enum PanelQueueMode
{
    Sequential = 0,
    FromStart = 1,
    Fixed = 2,
}

public partial class UIPanel : AnchoredRect, ISerializationCallbackReceiver
{
    public Action onWidgetsChanged;
    public BetterList<UIWidget> widgetList = new BetterList<UIWidget>();
    public BetterList<DrawBatch> batchList = new BetterList<DrawBatch>();
    public Action<UIPanel> onClipChanged;
    protected UIPanel mEnclosingPanel;
    public bool emitNormals;
    public bool staticWidgets;
    public bool keepCullingInMotion;
    public bool stableBatchBounds;
    public bool sidesFromView;
    // The batches hand the mesh buffers of exactly the used size.
    public bool exactSizeBuffers;
    public PanelQueueMode queueMode = PanelQueueMode.Sequential;
    public int queueStart = 3000;
    // Recomputed from the transform every frame: not stored.
    [NonSerialized] public Matrix4x4 worldToPanel = Matrix4x4.identity;
    // Centre x, y and half width, half height: what the batches clip with,
    // made again by every refresh.
    [NonSerialized] public Vector4 shaderClipRect = new Vector4(0f, 0f, 1f, 1f);
    // A stored panel keeps its alpha, clipping, order and scroll shift.
    [SerializeField] protected float mAlpha = 1f;
    [SerializeField] protected PanelClipMode mClipMode = PanelClipMode.Off;
    [SerializeField] protected Vector4 mClipRect = new Vector4(0f, 0f, 300f, 200f);
    [SerializeField] protected Vector2 mClipFeather = new Vector2(4f, 4f);
    [SerializeField] protected int mDepth;
    [SerializeField] protected int mSortingOrder;
    [NonSerialized] public bool fullRebuild;
    [NonSerialized] public bool recheckWidgets;
    [SerializeField] protected Vector2 mClipShift;
    protected float cullPauseUntil;
    protected float lastRefreshTime;
    protected int viewCacheFrame = -1;
    protected int alphaCacheFrame = -1;
    // The last matrix CacheWorldToPanel computed, and the transform's change
    // count then. Counts of two transforms say nothing about each other: a new
    // transform of the object (a RectTransform added) starts its own.
    Transform matrixTransform;
    int matrixChanges;
    Matrix4x4 matrixComputed;
    // What the batches last took from the panel's transform (UIPanelBatching.cs: RefreshPlacedPose).
    Transform poseTransform;
    bool poseOrtho;
    bool placedUnderParent;
    int poseChanges;
    Vector3 placedPosition;
    Vector2 placedFraction;
    Quaternion placedRotation;
    Vector3 placedScale;
    // What the last widget scan left (UIPanelBatching.cs: ScanWidgets).
    bool quietScan;
    bool quietFlat;
    long quietRaises;
    int quietAlphaInputs;
    float quietPanelAlpha;
    // The skip of a quiet scan (UIPanelBatching.cs: ScanWidgets): the frame
    // of the alpha stamps the last full visit left, the latest frame a skip
    // stood for in their place, whether the next scan may skip, the change
    // marks counted when the last scan began, and the list's changes.
    internal int heldAlphaFrame = int.MinValue;
    internal int skippedFrame = int.MinValue;
    internal bool skipAllowed;
    int quietMarks;
    int listChanges;
    protected int cachedLayer = -1;
    protected Vector2 viewMin;
    protected Vector2 viewMax;
    protected bool mHalfPixelShift;
    [NonSerialized] public bool resortPending;
    protected bool widgetsAdded;
    protected bool cullPaused;
    // Whether the panel is in allPanels, that is enabled: read once per
    // refresh without asking the engine.
    bool inAllPanels;

    public static BetterList<UIPanel> allPanels = new BetterList<UIPanel>();
    static readonly float[] extentScratch = new float[4];
    static readonly Vector3[] cornerScratch = new Vector3[4];
    static readonly BetterList<UIPanel>.ElementComparison panelOrder = ComparePanels;

    // Real time a moved clip rectangle leaves the widgets unculled.
    const float CullPauseSeconds = 0.15f;
    // Clip and shift changes at or below this are drift, not motion.
    const float ClipTolerance = 0.001f;
    // Below this alpha the panel takes no touches.
    const float VisibleAlpha = 0.001f;

    public UIPanel enclosingPanel { get { return mEnclosingPanel; } }
    public bool halfPixelShift { get { return mHalfPixelShift; } }

    public int depth
    {
        get { return mDepth; }
        set
        {
            if (mDepth == value)
                return;
            mDepth = value;
            allPanels.Sort(panelOrder);
        }
    }

    public int sortingOrder
    {
        get { return mSortingOrder; }
        set
        {
            if (mSortingOrder == value)
                return;
            mSortingOrder = value;
            PlaceBatches();
        }
    }

    public PanelClipMode clipMode
    {
        get { return mClipMode; }
        set
        {
            if (mClipMode == value)
                return;
            recheckWidgets = true;
            mClipMode = value;
            viewCacheFrame = -1;
        }
    }

    public Vector4 clipRect
    {
        get { return mClipRect; }
        set { SetClipRect(value.x, value.y, value.z, value.w); }
    }

    public Vector2 clipFeather
    {
        get { return mClipFeather; }
        set { if (mClipFeather != value) mClipFeather = value; }
    }

    public Vector2 clipShift
    {
        get { return mClipShift; }
        set
        {
            if (Mathf.Abs(value.x - mClipShift.x) <= ClipTolerance && Mathf.Abs(value.y - mClipShift.y) <= ClipTolerance)
                return;
            mClipShift = value;
            MarkClipMoved();
            if (onClipChanged != null)
                onClipChanged(this);
        }
    }

    public override float alpha
    {
        get { return mAlpha; }
        set
        {
            if (float.IsNaN(value))
            {
                Debug.LogLevel1WithContext(UiLiterals.PanelAlphaNotANumber, this);
                return;
            }
            float clamped = Mathf.ClampZeroOne(value);
            if (mAlpha == clamped)
                return;
            alphaCacheFrame = -1;
            NoteAlphaInputChange();
            recheckWidgets = true;
            mAlpha = clamped;
            MarkBatchesDirty();
        }
    }

    public bool IsClipping() { return mClipMode != PanelClipMode.Off; }
    public bool IsSoftClipped() { return mClipMode == PanelClipMode.Soft; }
    public bool HasSoftClipChain { get { return CountMode3Chain(this) > 0; } }
    public float viewWidth { get { return ViewExtent().x; } }
    public float viewHeight { get { return ViewExtent().y; } }

    public static int DepthAboveAll()
    {
        if (allPanels.count == 0)
            return 0;
        int highest = int.MinValue;
        for (int i = 0; i < allPanels.count; ++i)
            if (allPanels.items[i] && allPanels.items[i].mDepth > highest)
                highest = allPanels.items[i].mDepth;
        return highest == int.MinValue ? 0 : highest + 1;
    }

    // Soft-clipping panels from this one up its enclosing chain.
    public static int CountMode3Chain(UIPanel panel)
    {
        int count = 0;
        for (UIPanel p = panel; p; p = p.mEnclosingPanel)
            if (p.mClipMode == PanelClipMode.Soft)
                ++count;
        return count;
    }

    public static int ComparePanels(UIPanel a, UIPanel b)
    {
        if (ReferenceEquals(a, b) || a == null || b == null)
            return 0;
        if (a.mDepth != b.mDepth)
            return a.mDepth < b.mDepth ? -1 : 1;
        return a.instanceId < b.instanceId ? -1 : a.instanceId > b.instanceId ? 1 : 0;
    }

    public void FindEnclosingPanel()
    {
        Transform parent = UiRectCachedTransform().parent;
        mEnclosingPanel = parent != null ? UiTools.ComponentUpward<UIPanel>(parent) : null;
    }

    public override bool AcceptsAnchors() { return mClipMode != PanelClipMode.Off; }

    // ---- View rectangle

    public Vector2 ViewExtent()
    {
        if (mClipMode != PanelClipMode.Off)
            return new Vector2(mClipRect.z, mClipRect.w);
        return ViewExtentInRootPixels();
    }

    public Vector2 ViewExtentInRootPixels()
    {
        Vector2 size = UiTools.ScreenSize();
        UIScreenRoot root = RootLookup();
        return root ? size * root.ScreenToVirtualFactor() : size;
    }

    public Vector4 EffectiveClipRect()
    {
        Vector2 extent = ViewExtent();
        if (mClipMode != PanelClipMode.Off)
            return new Vector4(mClipRect.x + mClipShift.x, mClipRect.y + mClipShift.y, extent.x, extent.y);
        return new Vector4(0f, 0f, extent.x, extent.y);
    }

    // A rectangle that is no number would count as a move on every call and
    // hand the batches a NaN clip: it is refused, the old one staying.
    public void SetClipRect(float x, float y, float w, float h)
    {
        if (!IsNumber(x) || !IsNumber(y) || !IsNumber(w) || !IsNumber(h))
        {
            Debug.LogLevel1WithContext(UiLiterals.PanelClipNotANumber, this);
            return;
        }
        if (Mathf.Abs(x - mClipRect.x) <= ClipTolerance && Mathf.Abs(y - mClipRect.y) <= ClipTolerance &&
            Mathf.Abs(w - mClipRect.z) <= ClipTolerance && Mathf.Abs(h - mClipRect.w) <= ClipTolerance)
            return;
        recheckWidgets = true;
        PauseCulling();
        mClipRect = new Vector4(x, y, w, h);
        viewCacheFrame = -1;
        ScrollableArea area = FindComponentTyped<ScrollableArea>();
        if (area != null)
            area.ApplyBarValues();
        if (onClipChanged != null)
            onClipChanged(this);
    }

    static bool IsNumber(float v) { return !float.IsNaN(v) && !float.IsInfinity(v); }

    // Loaded values never passed the setters above: a damaged alpha, clip
    // rectangle, feather or shift (no number) would hide every widget or hand
    // the batches a NaN clip. What the setters would refuse takes the new
    // panel's value, an alpha out of 0..1 is clamped. Runs right after the
    // fields are read, possibly off the main thread: it touches nothing but
    // these fields.
    public void OnAfterDeserialize()
    {
        mAlpha = float.IsNaN(mAlpha) ? 1f : Mathf.ClampZeroOne(mAlpha);
        if (!IsNumber(mClipRect.x) || !IsNumber(mClipRect.y) || !IsNumber(mClipRect.z) || !IsNumber(mClipRect.w))
            mClipRect = new Vector4(0f, 0f, 300f, 200f);
        if (!IsNumber(mClipFeather.x) || !IsNumber(mClipFeather.y))
            mClipFeather = new Vector2(4f, 4f);
        if (!IsNumber(mClipShift.x) || !IsNumber(mClipShift.y))
            mClipShift = Vector2.zero;
    }

    public void OnBeforeSerialize() { }

    // Moves this panel's view and every panel nested in it.
    public void MarkClipMoved()
    {
        recheckWidgets = true;
        viewCacheFrame = -1;
        PauseCulling();
        for (int i = 0; i < allPanels.count; ++i)
        {
            UIPanel p = allPanels.items[i];
            if (p && !ReferenceEquals(p, this) && ReferenceEquals(p.mEnclosingPanel, this))
                p.MarkClipMoved();
        }
    }

    // The first move pauses for a moment only, so a panel set up in code
    // culls on its first frame.
    void PauseCulling()
    {
        cullPauseUntil = cullPauseUntil == 0f ? 0.001f : UiRealTime.Now() + CullPauseSeconds;
    }

    public void CacheWorldToPanel() { CacheWorldToPanel(Time.frameCount); }

    protected void CacheWorldToPanel(int frame)
    {
        if (viewCacheFrame == frame)
            return;
        viewCacheFrame = frame;
        // The matrix is made from the poses of the transform and those above
        // it alone: while the transform's change count stays and nobody wrote
        // the field, the one computed last holds without an internal call.
        Transform t = UiRectCachedTransform();
        int changes = t.changeCount;
        if (!ReferenceEquals(t, matrixTransform) || changes != matrixChanges ||
            !UiBits.Same(worldToPanel, matrixComputed))
        {
            worldToPanel = t.worldToLocalMatrix;
            matrixComputed = worldToPanel;
            matrixChanges = changes;
            matrixTransform = t;
        }
        Vector2 half = ViewExtent() * 0.5f;
        Vector2 centre = new Vector2(mClipShift.x + mClipRect.x, mClipShift.y + mClipRect.y);
        viewMin = centre - half;
        viewMax = centre + half;
    }

    // ---- Corners and sides

    // Bottom-left, top-left, top-right, bottom-right.
    static Vector3[] FillCorners(float x0, float y0, float x1, float y1)
    {
        cornerScratch[0] = new Vector3(x0, y0, 0f);
        cornerScratch[1] = new Vector3(x0, y1, 0f);
        cornerScratch[2] = new Vector3(x1, y1, 0f);
        cornerScratch[3] = new Vector3(x1, y0, 0f);
        return cornerScratch;
    }

    Vector3[] ClipCorners()
    {
        float x0 = mClipShift.x + mClipRect.x - 0.5f * mClipRect.z;
        float y0 = mClipShift.y + mClipRect.y - 0.5f * mClipRect.w;
        return FillCorners(x0, y0, x0 + mClipRect.z, y0 + mClipRect.w);
    }

    Vector3[] ScreenCorners()
    {
        Vector2 e = ViewExtent();
        float x0 = -0.5f * e.x, y0 = -0.5f * e.y;
        return FillCorners(x0, y0, x0 + e.x, y0 + e.y);
    }

    public override Vector3[] LocalCornerPoints()
    {
        if (mClipMode != PanelClipMode.Off)
            return ClipCorners();
        ScreenCorners();
        Camera camera = layerCamera;
        if (camera)
        {
            Transform cameraTransform = camera.transform;
            Transform t = UiRectCachedTransform();
            for (int i = 0; i < 4; ++i)
                cornerScratch[i] = t.WorldPointToLocal(cameraTransform.LocalPointToWorld(cornerScratch[i]));
        }
        return cornerScratch;
    }

    public override Vector3[] WorldCornerPoints()
    {
        if (mClipMode != PanelClipMode.Off)
        {
            ClipCorners();
            Transform t = UiRectCachedTransform();
            for (int i = 0; i < 4; ++i)
                cornerScratch[i] = t.LocalPointToWorld(cornerScratch[i]);
            return cornerScratch;
        }
        Camera camera = layerCamera;
        if (!camera)
            return ScreenCorners();
        Vector3[] corners = UiTools.CameraCorners(camera);
        UIScreenRoot root = RootLookup();
        float factor = root ? root.ScreenToVirtualFactor() : 1f;
        for (int i = 0; i < 4; ++i)
            cornerScratch[i] = corners[i] * factor;
        return cornerScratch;
    }

    public override Vector3[] SidesInSpace(Transform relativeTo)
    {
        if (mClipMode == PanelClipMode.Off && !sidesFromView)
            return base.SidesInSpace(relativeTo);
        float cx = 0f, cy = 0f;
        if (mClipMode != PanelClipMode.Off)
        {
            cx = mClipRect.x + mClipShift.x;
            cy = mClipRect.y + mClipShift.y;
        }
        Vector2 e = ViewExtent();
        float x0 = cx - 0.5f * e.x, y0 = cy - 0.5f * e.y;
        float x1 = x0 + e.x, y1 = y0 + e.y;
        float mx = (x0 + x1) * 0.5f, my = (y0 + y1) * 0.5f;
        Matrix4x4 m = UiRectCachedTransform().localToWorldMatrix;
        cornerScratch[0] = m.TransformPointAffine(new Vector3(x0, my, 0f));
        cornerScratch[1] = m.TransformPointAffine(new Vector3(mx, y1, 0f));
        cornerScratch[2] = m.TransformPointAffine(new Vector3(x1, my, 0f));
        cornerScratch[3] = m.TransformPointAffine(new Vector3(mx, y0, 0f));
        if (relativeTo != null)
            for (int i = 0; i < 4; ++i)
                cornerScratch[i] = relativeTo.WorldPointToLocal(cornerScratch[i]);
        return cornerScratch;
    }

    // ---- Visibility

    // Touching edges count as inside.
    public bool QuadInView(Vector3 a, Vector3 b, Vector3 c, Vector3 d)
    {
        CacheWorldToPanel();
        a = worldToPanel.TransformPointAffine(a);
        b = worldToPanel.TransformPointAffine(b);
        c = worldToPanel.TransformPointAffine(c);
        d = worldToPanel.TransformPointAffine(d);
        extentScratch[0] = a.x;
        extentScratch[1] = b.x;
        extentScratch[2] = c.x;
        extentScratch[3] = d.x;
        float minX = Mathf.MinOfArray(extentScratch), maxX = Mathf.MaxOfArray(extentScratch);
        extentScratch[0] = a.y;
        extentScratch[1] = b.y;
        extentScratch[2] = c.y;
        extentScratch[3] = d.y;
        float minY = Mathf.MinOfArray(extentScratch), maxY = Mathf.MaxOfArray(extentScratch);
        return !(maxX < viewMin.x || maxY < viewMin.y || minX > viewMax.x || minY > viewMax.y);
    }

    public bool PointInView(Vector3 point)
    {
        if (mAlpha < VisibleAlpha)
            return false;
        if (mClipMode == PanelClipMode.Off || mClipMode == PanelClipMode.ConstrainOnly)
            return true;
        CacheWorldToPanel();
        Vector3 p = worldToPanel.TransformPointAffine(point);
        return p.x >= viewMin.x && p.x <= viewMax.x && p.y >= viewMin.y && p.y <= viewMax.y;
    }

    public bool WidgetInView(UIWidget widget)
    {
        Vector3[] corners = null;
        Vector3 c0 = Vector3.zero, c1 = Vector3.zero, c2 = Vector3.zero, c3 = Vector3.zero;
        for (UIPanel p = this; p; p = p.mEnclosingPanel)
        {
            bool tests = p.mClipMode != PanelClipMode.Off && p.mClipMode != PanelClipMode.ConstrainOnly;
            if (!tests && !widget.cullWhenOffView)
                continue;
            if (corners == null)
            {
                corners = widget.WorldCornerPoints();
                c0 = corners[0];
                c1 = corners[1];
                c2 = corners[2];
                c3 = corners[3];
            }
            if (!p.QuadInView(c0, c1, c2, c3))
                return false;
        }
        return true;
    }

    // Whether this panel's clipping reaches the widget: its own panel, or one
    // nested in it through soft-clipping panels.
    public bool GovernsWidget(UIWidget widget)
    {
        if (!widget || !widget.panel)
            return false;
        for (UIPanel p = this; p; p = p.mEnclosingPanel)
        {
            if (ReferenceEquals(p, widget.panel))
                return true;
            if (CountMode3Chain(p) == 0)
                return false;
        }
        return false;
    }

    // ---- Alpha and change marks

    public override float CombinedAlphaFor(int frameNumber)
    {
        if (alphaCacheFrame != frameNumber)
        {
            NoteAlphaComputed(frameNumber);
            alphaCacheFrame = frameNumber;
            AnchoredRect parent = UiRectParentLookup();
            combinedAlpha = parent ? parent.CombinedAlphaFor(frameNumber) * mAlpha : mAlpha;
        }
        return combinedAlpha;
    }

    public override void InvalidateRect(bool includeChildren)
    {
        alphaCacheFrame = -1;
        NoteAlphaInputChange();
        base.InvalidateRect(includeChildren);
    }

    public void MarkBatchesDirty()
    {
        for (int i = 0; i < batchList.count; ++i)
            batchList.items[i].isDirty = true;
        InvalidateRect(true);
    }

    public void RequestFullRebuild() { fullRebuild = true; }

    // Rebuilds now; in a frame in which the driver already ran, on its next run.
    public void ForceUpdateAll()
    {
        fullRebuild = true;
        if (allPanels.count > 0)
            allPanels.items[0].RunFrameDriver();
    }

    // ---- Placing and anchoring the clip rectangle

    // The clip size stays even and at least 2, so a centred view keeps whole
    // pixels on both sides.
    static int EvenSize(float size)
    {
        int s = Mathf.FloorToInt(size + 0.5f) >> 1 << 1;
        return s < 2 ? 2 : s;
    }

    public override void PlaceRectangle(float x, float y, float width, float height)
    {
        SetClipRect(Mathf.Floor(x + 0.5f), Mathf.Floor(y + 0.5f), EvenSize(width), EvenSize(height));
        if (!HasLiveAnchor())
            return;
        Transform parent = UiRectCachedTransform().parent;
        if (leftEdge.followed) leftEdge.CaptureHorizontal(this, parent, x);
        if (rightEdge.followed) rightEdge.CaptureHorizontal(this, parent, x + width);
        if (bottomEdge.followed) bottomEdge.CaptureVertical(this, parent, y);
        if (topEdge.followed) topEdge.CaptureVertical(this, parent, y + height);
    }

    protected override void ApplyAnchors()
    {
        if (mClipMode == PanelClipMode.Off)
            return;
        Transform parent = UiRectCachedTransform().parent;
        Vector2 e = ViewExtent();
        Vector3 p = UiRectCachedTransform().localPosition;
        float left, right, bottom, top;
        if (leftEdge.followed && ReferenceEquals(leftEdge.followed, rightEdge.followed) &&
            ReferenceEquals(leftEdge.followed, bottomEdge.followed) && ReferenceEquals(leftEdge.followed, topEdge.followed))
        {
            Vector3[] s = leftEdge.TargetSides(parent);
            if (s != null)
            {
                float l0 = s[0].x, r0 = s[2].x, b0 = s[3].y, t0 = s[1].y;
                left = UIWidget.LerpUnclamped(l0, r0, leftEdge.fraction) + leftEdge.pixels;
                right = UIWidget.LerpUnclamped(l0, r0, rightEdge.fraction) + rightEdge.pixels;
                bottom = UIWidget.LerpUnclamped(b0, t0, bottomEdge.fraction) + bottomEdge.pixels;
                top = UIWidget.LerpUnclamped(b0, t0, topEdge.fraction) + topEdge.pixels;
            }
            else
            {
                Vector3 q = AnchorTargetLocalPosition(leftEdge, parent);
                left = q.x + leftEdge.pixels;
                right = q.x + rightEdge.pixels;
                bottom = q.y + bottomEdge.pixels;
                top = q.y + topEdge.pixels;
            }
        }
        else
        {
            left = EdgeX(leftEdge, parent, mClipRect.x - 0.5f * e.x);
            right = EdgeX(rightEdge, parent, mClipRect.x + 0.5f * e.x);
            bottom = EdgeY(bottomEdge, parent, mClipRect.y - 0.5f * e.y);
            top = EdgeY(topEdge, parent, mClipRect.y + 0.5f * e.y);
        }
        left -= p.x + mClipShift.x;
        right -= p.x + mClipShift.x;
        bottom -= p.y + mClipShift.y;
        top -= p.y + mClipShift.y;
        float cx = Mathf.Lerp(left, right, 0.5f), cy = Mathf.Lerp(bottom, top, 0.5f);
        float w = right - left, h = top - bottom;
        float minW = Mathf.MaxFloat(2f, mClipFeather.x), minH = Mathf.MaxFloat(2f, mClipFeather.y);
        if (w < minW)
            w = minW;
        if (h < minH)
            h = minH;
        SetClipRect(cx, cy, w, h);
    }

    float EdgeX(RectAnchor edge, Transform parent, float free)
    {
        return edge.followed ? UIWidget.EdgeFromAnchor(this, edge, parent, true) : free;
    }

    float EdgeY(RectAnchor edge, Transform parent, float free)
    {
        return edge.followed ? UIWidget.EdgeFromAnchor(this, edge, parent, false) : free;
    }

    // ---- Constraint

    // The offset that moves content of these corners inside the view, inset
    // by the feather when the edge is soft.
    public virtual Vector3 ConstrainDelta(Vector2 min, Vector2 max)
    {
        Vector4 r = EffectiveClipRect();
        Vector2 areaMin = new Vector2(r.x - r.z * 0.5f, r.y - r.w * 0.5f);
        Vector2 areaMax = new Vector2(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
        if (mClipMode == PanelClipMode.Soft)
        {
            areaMin += mClipFeather;
            areaMax -= mClipFeather;
        }
        Vector2 d = UiMath.ContainOffset(min, max, areaMin, areaMax);
        return new Vector3(d.x, d.y, 0f);
    }

    // Moves the target so that content of these bounds comes inside the view:
    // at once, or through a spring in local space on real time.
    public bool PullIntoView(Transform target, ref Bounds bounds, bool immediate)
    {
        Vector3 d = ConstrainDelta(bounds.min, bounds.max);
        if (d.lengthSquared <= 0f)
            return false;
        if (!immediate)
        {
            UISpringToTarget spring = UISpringToTarget.StartSpring(target.gameObject, target.localPosition + d, PullStiffness);
            spring.moveInWorld = false;
            spring.useRealTime = true;
            return true;
        }
        target.localPosition += d;
        bounds.center += d;
        UISpringToTarget running = target.FindComponentTyped<UISpringToTarget>();
        if (running)
            running.enabled = false;
        return true;
    }

    public bool PullIntoView(Transform target, bool immediate)
    {
        Bounds bounds = UiMath.LocalWidgetBounds(UiRectCachedTransform(), target);
        return PullIntoView(target, ref bounds, immediate);
    }

    const float PullStiffness = 13f;

    // ---- Lookup

    public static UIPanel PanelFor(Transform t) { return PanelFor(t, false, -1); }
    public static UIPanel PanelFor(Transform t, bool create) { return PanelFor(t, create, -1); }

    // Creating the UI around a panel-less transform waits for the UI-building
    // tools; until then the lookup answers null there.
    public static UIPanel PanelFor(Transform t, bool create, int layer)
    {
        for (Transform at = t; at != null; at = at.parent)
        {
            UIPanel found = at.FindComponentTyped<UIPanel>();
            if (found)
                return found;
        }
        return null;
    }

    // ---- Life cycle

    protected void Awake()
    {
        UiRectCachedGameObject();
        UiRectCachedTransform();
        int platform = Application.platform;
        bool halfTexelPlatform = platform == 2 || platform == 10 || platform == 5 || platform == 7;
        mHalfPixelShift = halfTexelPlatform && SystemInfo.graphicsShaderLevel < 40;
    }

    protected override void AfterStart()
    {
        cachedLayer = UiRectCachedGameObject().layer;
        ResolveAnchors();
    }

    public override void RegisterWithParent()
    {
        base.RegisterWithParent();
        AddHitBodyWhenProbedByPhysics();
        FindEnclosingPanel();
        fullRebuild = true;
        alphaCacheFrame = -1;
        viewCacheFrame = -1;
        inAllPanels = true;
        if (!allPanels.Contains(this))
        {
            allPanels.Add(this);
            allPanels.Sort(panelOrder);
        }
    }

    // A UI camera that probes with physics rays hits the panel's colliders
    // only through a kinematic body on the panel: one, gravity-free, added
    // when the panel registers and has none.
    public bool NeedsHitBody()
    {
        Camera camera = layerCamera;
        UICamera probe = camera ? camera.FindComponentTyped<UICamera>() : null;
        return probe && (probe.hitMode == UIHitMode.Scene3D || probe.hitMode == UIHitMode.Widgets3D);
    }

    void AddHitBodyWhenProbedByPhysics()
    {
        if (FindComponentTyped<Rigidbody>() || !NeedsHitBody())
            return;
        Rigidbody body = gameObject.AddComponent<Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
    }

    public override void HandleEnable()
    {
        fullRebuild = true;
        alphaCacheFrame = -1;
        viewCacheFrame = -1;
        base.HandleEnable();
        viewCacheFrame = -1;
    }

    public override void HandleDisable()
    {
        for (int i = 0; i < batchList.count; ++i)
            DrawBatch.RetireBatch(batchList.items[i]);
        batchList.Clear();
        allPanels.Remove(this);
        inAllPanels = false;
        alphaCacheFrame = -1;
        viewCacheFrame = -1;
        if (allPanels.count == 0)
        {
            DrawBatch.ReleaseAllBatches();
            lastRunFrame = -1;
        }
        base.HandleDisable();
    }

    public override void HandleParentChanged()
    {
        base.HandleParentChanged();
        FindEnclosingPanel();
    }
}
