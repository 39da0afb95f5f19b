// The rectangle base of every kit widget and panel: four edge anchors, the
// link to the nearest rect above it and the rects registered below it, cached
// lookups of its object, root and layer camera, and the per-frame anchor step
// that places a rect only after the rects it hangs on.
using QortaEngine;

public enum AnchorRefresh
{
    WhenEnabled = 0,
    EveryFrame = 1,
}

public abstract class AnchoredRect : MonoBehaviour
{
    public RectAnchor leftEdge = new RectAnchor(0f);
    public RectAnchor rightEdge = new RectAnchor(1f);
    public RectAnchor bottomEdge = new RectAnchor(0f);
    public RectAnchor topEdge = new RectAnchor(1f);

    protected GameObject gameObjectCache;
    protected Transform transformCache;
    public BetterList<AnchoredRect> childRects = new BetterList<AnchoredRect>();
    protected UIScreenRoot rootCache;
    protected AnchoredRect parentRect;
    protected Camera mLayerCamera;
    public AnchorRefresh refreshMode = AnchorRefresh.EveryFrame;
    protected bool hasStarted;
    protected bool parentResolved;
    protected bool refreshPending;
    protected float combinedAlpha = 1f;
    protected int refreshFrame = -1;
    protected bool anchorsResolved;
    protected bool rootResolved;
    // The change flag, set again whenever the rect starts: not stored. The
    // last field of the rect, so that it lies next to the fields a widget's
    // panel reads with it in every frame (UIWidget).
    [System.NonSerialized] bool mRectChanged = true;

    // Shared by every rect: valid only until the next side query without a
    // layer camera.
    static readonly Vector3[] sideScratch = new Vector3[4];

    // Counts the changes of what a rect's cached alpha is made of that reset
    // no cache below it: a visibility or facing change, a parent link, a
    // panel's own alpha cache. Alpha and colour setters invalidate the rects
    // below them and mark them, so they need not count. A panel's scan that
    // sees the count unchanged knows every cached alpha of its widgets still
    // holds (UIPanel.ScanWidgets).
    static int s_AlphaInputChanges;
    // The count at the first alpha computed in the latest frame that computed one.
    static int s_AlphaFrameOfFirstStamp = -1;
    static int s_AlphaInputsAtFirstStamp;

    public static int alphaInputChanges { get { return s_AlphaInputChanges; } }

    // Counts every change mark that goes from clear to set on a rect (its
    // change flag, a widget's placement mark), however it is set: a quiet
    // panel that sees the count unchanged knows that no widget of it was
    // marked (UIPanel.ScanWidgets), as its last scan left every widget
    // unmarked. A mark set again while it is set does not count: a widget
    // that no scan clears (one without a panel, or of a panel switched off)
    // sets its mark again in every frame, and would cost every panel its skip.
    static int s_ChangeMarks;

    public static int changeMarks { get { return s_ChangeMarks; } }

    protected static void NoteChangeMark() { ++s_ChangeMarks; }

    public bool rectChanged
    {
        get { return mRectChanged; }
        set
        {
            if (value && !mRectChanged)
                ++s_ChangeMarks;
            mRectChanged = value;
        }
    }

    protected static void NoteAlphaInputChange() { ++s_AlphaInputChanges; }

    protected static void NoteAlphaComputed(int frame)
    {
        if (s_AlphaFrameOfFirstStamp == frame)
            return;
        s_AlphaFrameOfFirstStamp = frame;
        s_AlphaInputsAtFirstStamp = s_AlphaInputChanges;
    }

    // Whether no counted change came after an alpha cached in this frame
    // before now (such a cache would still answer for the frame, unchanged).
    public static bool AlphaCachesOfFrameHold(int frame)
    {
        return s_AlphaFrameOfFirstStamp != frame || s_AlphaInputsAtFirstStamp == s_AlphaInputChanges;
    }

    public virtual void OnRefreshed() { }
    protected abstract void AfterStart();

    // Only a registered rect (started, enabled, active) joins the new parent's
    // list: a disabled or unstarted one registers when it is enabled or
    // starts, and joining here too would list it twice, leaving an entry
    // behind after its disable.
    public virtual void HandleParentChanged()
    {
        NoteAlphaInputChange();
        parentResolved = false;
        AnchoredRect found = ParentSearch();
        if (ReferenceEquals(found, parentRect))
            return;
        if (parentRect)
            parentRect.childRects.Remove(this);
        parentRect = found;
        if (parentRect && hasStarted && UiTools.BehaviourIsActive(this))
            parentRect.childRects.Add(this);
        rootResolved = false;
    }

    public abstract void PlaceRectangle(float x, float y, float width, float height);
    protected abstract void ApplyAnchors();

    public virtual void HandleDisable()
    {
        NoteAlphaInputChange();
        if (parentRect)
            parentRect.childRects.Remove(this);
        parentRect = null;
        rootCache = null;
        rootResolved = false;
        parentResolved = false;
    }

    public virtual void RegisterWithParent()
    {
        NoteAlphaInputChange();
        rectChanged = true;
        rootResolved = false;
        parentResolved = false;
        AnchoredRect parent = UiRectParentLookup();
        if (parent != null)
            parent.childRects.Add(this);
    }

    public virtual void HandleEnable()
    {
        anchorsResolved = false;
        refreshFrame = -1;
        if (refreshMode == AnchorRefresh.WhenEnabled)
            refreshPending = true;
        // The first enable comes before Start, which registers.
        if (hasStarted)
            RegisterWithParent();
        refreshFrame = -1;
    }

    public virtual Vector3[] SidesInSpace(Transform relativeTo)
    {
        Camera camera = layerCamera;
        if (camera != null)
        {
            Vector3[] sides = UiTools.CameraSides(camera, relativeTo);
            UIScreenRoot root = RootLookup();
            if (root != null)
            {
                float adjustment = root.ScreenToVirtualFactor();
                for (int i = 0; i < 4; ++i)
                    sides[i] *= adjustment;
            }
            return sides;
        }
        Vector3 position = UiRectCachedTransform().position;
        for (int i = 0; i < 4; ++i)
            sideScratch[i] = relativeTo != null ? relativeTo.WorldPointToLocal(position) : position;
        return sideScratch;
    }

    public virtual void InvalidateRect(bool includeChildren)
    {
        rectChanged = true;
        if (!includeChildren)
            return;
        for (int i = 0; i < childRects.count; ++i)
            childRects.items[i].InvalidateRect(true);
    }

    public abstract Vector3[] WorldCornerPoints();
    public abstract Vector3[] LocalCornerPoints();
    public abstract float CombinedAlphaFor(int frameNumber);
    public abstract float alpha { get; set; }

    public virtual bool AcceptsAnchors() { return true; }
    public virtual bool HasVerticalAnchor() { return bottomEdge.followed || topEdge.followed; }
    public virtual bool HasHorizontalAnchor() { return leftEdge.followed || rightEdge.followed; }

    public GameObject UiRectCachedGameObject()
    {
        if (!gameObjectCache)
            gameObjectCache = gameObject;
        return gameObjectCache;
    }

    public Transform UiRectCachedTransform()
    {
        if (!transformCache)
            transformCache = transform;
        return transformCache;
    }

    public AnchoredRect UiRectParentLookup()
    {
        if (!parentResolved)
        {
            NoteAlphaInputChange();
            parentResolved = true;
            parentRect = ParentSearch();
        }
        return parentRect;
    }

    // The whole chain shares the root that its topmost rect finds.
    public UIScreenRoot RootLookup()
    {
        AnchoredRect parent = UiRectParentLookup();
        if (parent != null)
            return parent.RootLookup();
        if (!rootResolved)
        {
            rootResolved = true;
            rootCache = UiTools.ComponentUpward<UIScreenRoot>(UiRectCachedTransform());
        }
        return rootCache;
    }

    public Camera layerCamera
    {
        get
        {
            if (!anchorsResolved)
                ResolveAnchors();
            return mLayerCamera;
        }
    }

    public bool HasAllAnchors()
    {
        return leftEdge.followed && rightEdge.followed && bottomEdge.followed && topEdge.followed;
    }

    public bool HasLiveAnchor()
    {
        if (!leftEdge.followed && !rightEdge.followed && !topEdge.followed && !bottomEdge.followed)
            return false;
        return AcceptsAnchors();
    }

    public void ApplyAnchorsNow()
    {
        if (HasLiveAnchor())
            ApplyAnchors();
    }

    public void AnchorToTransform(Transform target)
    {
        leftEdge.followed = rightEdge.followed = bottomEdge.followed = topEdge.followed = target;
        ResolveAnchors();
        ApplyAnchorsNow();
    }

    public void AnchorToObject(GameObject target)
    {
        AnchorToTransform(target != null ? target.transform : null);
    }

    public void AnchorToObjectWithOffsets(GameObject target, int left, int bottom, int right, int top)
    {
        Transform t = target != null ? target.transform : null;
        leftEdge.followed = rightEdge.followed = bottomEdge.followed = topEdge.followed = t;
        leftEdge.fraction = 0f;
        rightEdge.fraction = 1f;
        bottomEdge.fraction = 0f;
        topEdge.fraction = 1f;
        leftEdge.pixels = left;
        bottomEdge.pixels = bottom;
        rightEdge.pixels = right;
        topEdge.pixels = top;
        ResolveAnchors();
        ApplyAnchorsNow();
    }

    public void ReanchorNow()
    {
        ResolveAnchors();
        ApplyAnchorsNow();
    }

    public void ResolveAnchors()
    {
        anchorsResolved = true;
        ResolveEdgeRect(leftEdge);
        ResolveEdgeRect(bottomEdge);
        ResolveEdgeRect(rightEdge);
        ResolveEdgeRect(topEdge);
        mLayerCamera = UiTools.CameraForLayerLookup(UiRectCachedGameObject().layer);
        ResolveEdgeCamera(leftEdge);
        ResolveEdgeCamera(bottomEdge);
        ResolveEdgeCamera(rightEdge);
        ResolveEdgeCamera(topEdge);
        refreshPending = true;
    }

    public void ResolveEdgeCamera(RectAnchor edge)
    {
        if (edge.followed != null && edge.followedRect == null)
            edge.followedCamera = UiTools.CameraForLayerLookup(edge.followed.gameObject.layer);
        else
            edge.followedCamera = null;
    }

    // The handler of "Update". The frame stamp is stored before the edges are
    // visited, so rects anchored to each other refresh once each per frame.
    public void RefreshAnchors()
    {
        if (!anchorsResolved)
            ResolveAnchors();
        int frame = Time.frameCount;
        if (frame == refreshFrame)
            return;
        if (refreshMode == AnchorRefresh.EveryFrame || refreshPending)
        {
            refreshFrame = frame;
            refreshPending = false;
            bool anchored = VisitEdge(leftEdge, frame);
            anchored |= VisitEdge(bottomEdge, frame);
            anchored |= VisitEdge(rightEdge, frame);
            anchored |= VisitEdge(topEdge, frame);
            if (anchored)
                ApplyAnchors();
        }
        OnRefreshed();
    }

    // The target's position carried from the target's camera to this rect's
    // camera through viewport coordinates, in whole units. A target destroyed
    // since the edge was resolved falls back like a missing camera.
    public Vector3 AnchorTargetLocalPosition(RectAnchor edge, Transform space)
    {
        Camera camera = layerCamera;
        if (camera == null || edge.followedCamera == null || !edge.followed)
            return UiRectCachedTransform().localPosition;
        Vector3 viewport = edge.followedCamera.WorldToViewportPoint(edge.followed.position);
        Vector3 point = camera.ViewportToWorldPoint(viewport);
        if (space != null)
            point = space.WorldPointToLocal(point);
        point.x = Mathf.Floor(point.x + 0.5f);
        point.y = Mathf.Floor(point.y + 0.5f);
        return point;
    }

    public void HandleStart()
    {
        hasStarted = true;
        RegisterWithParent();
        AfterStart();
    }

    protected void Start() { HandleStart(); }
    protected void Update() { RefreshAnchors(); }
    protected void OnEnable() { HandleEnable(); }
    protected void OnDisable() { HandleDisable(); }
    protected void OnTransformParentChanged() { HandleParentChanged(); }

    AnchoredRect ParentSearch()
    {
        Transform parent = UiRectCachedTransform().parent;
        return parent != null ? UiTools.ComponentUpward<AnchoredRect>(parent) : null;
    }

    static void ResolveEdgeRect(RectAnchor edge)
    {
        edge.followedRect = edge.followed ? edge.followed.FindComponentTyped<AnchoredRect>() : null;
    }

    static bool VisitEdge(RectAnchor edge, int frame)
    {
        if (!edge.followed)
            return false;
        AnchoredRect target = edge.followedRect;
        if (target != null && target.refreshFrame != frame)
            target.RefreshAnchors();
        return true;
    }
}
