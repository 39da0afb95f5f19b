// A panel owns a group of widgets and draws them through pooled draw batches;
// panels nest along the transform hierarchy and may clip their content with a
// soft edge. This file holds the panel's stored state, its registry, depth
// order and the clip values the batches read; the widget scan, batching and
// placement of the batches come with the panel's frame update.
using System;
using QortaEngine;

public enum PanelClipMode
{
    Off = 0,
    Soft = 3,
    ConstrainOnly = 4,
}

public partial class UIPanel : AnchoredRect
{
    public BetterList<UIWidget> widgetList = new BetterList<UIWidget>();
    public BetterList<DrawBatch> batchList = new BetterList<DrawBatch>();
    public Action<UIPanel> onClipChanged;
    protected UIPanel mEnclosingPanel;
    public bool emitNormals;
    public bool staticWidgets;
    public bool stableBatchBounds;
    // The batches hand the mesh buffers of exactly the used size.
    public bool exactSizeBuffers;
    public int queueStart = 3000;
    // Centre x, y and half width, half height: what the batches clip with.
    public Vector4 shaderClipRect = new Vector4(0f, 0f, 1f, 1f);
    protected float mAlpha = 1f;
    protected PanelClipMode mClipMode = PanelClipMode.Off;
    protected Vector4 mClipRect = new Vector4(0f, 0f, 300f, 200f);
    protected Vector2 mClipFeather = new Vector2(4f, 4f);
    protected int mDepth;
    protected int mSortingOrder;
    public bool fullRebuild;
    public bool recheckWidgets;
    protected Vector2 mClipShift;
    protected int viewCacheFrame = -1;
    protected int alphaCacheFrame = -1;

    public static BetterList<UIPanel> allPanels = new BetterList<UIPanel>();

    public UIPanel enclosingPanel { get { return mEnclosingPanel; } }

    public int depth
    {
        get { return mDepth; }
        set
        {
            if (mDepth == value)
                return;
            mDepth = value;
            allPanels.Sort(ComparePanels);
        }
    }

    // Re-placing the batches at once comes with the panel's frame update.
    public int sortingOrder
    {
        get { return mSortingOrder; }
        set { mSortingOrder = value; }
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

    // The culling pause and the scroll area's re-sync join this with the
    // panel's frame update.
    public void SetClipRect(float x, float y, float w, float h)
    {
        if (Mathf.Abs(x - mClipRect.x) <= 0.001f && Mathf.Abs(y - mClipRect.y) <= 0.001f &&
            Mathf.Abs(w - mClipRect.z) <= 0.001f && Mathf.Abs(h - mClipRect.w) <= 0.001f)
            return;
        recheckWidgets = true;
        mClipRect = new Vector4(x, y, w, h);
        viewCacheFrame = -1;
        if (onClipChanged != null)
            onClipChanged(this);
    }

    public Vector2 clipFeather
    {
        get { return mClipFeather; }
        set { if (mClipFeather != value) mClipFeather = value; }
    }

    public Vector2 clipShift { get { return mClipShift; } }

    public override float alpha
    {
        get { return mAlpha; }
        set
        {
            float clamped = Mathf.ClampZeroOne(value);
            if (mAlpha == clamped)
                return;
            alphaCacheFrame = -1;
            recheckWidgets = true;
            mAlpha = clamped;
        }
    }

    public bool IsSoftClipped() { return mClipMode == PanelClipMode.Soft; }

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
        return a.GetInstanceID() < b.GetInstanceID() ? -1 : a.GetInstanceID() > b.GetInstanceID() ? 1 : 0;
    }

    public void FindEnclosingPanel()
    {
        Transform parent = UiRectCachedTransform().parent;
        mEnclosingPanel = parent != null ? UiTools.ComponentUpward<UIPanel>(parent) : null;
    }

    public override bool AcceptsAnchors() { return mClipMode != PanelClipMode.Off; }

    public override void RegisterWithParent()
    {
        base.RegisterWithParent();
        FindEnclosingPanel();
        fullRebuild = true;
        alphaCacheFrame = -1;
        viewCacheFrame = -1;
        if (!allPanels.Contains(this))
        {
            allPanels.Add(this);
            allPanels.Sort(ComparePanels);
        }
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
        alphaCacheFrame = -1;
        viewCacheFrame = -1;
        if (allPanels.count == 0)
            DrawBatch.ReleaseAllBatches();
        base.HandleDisable();
    }

    public override void HandleParentChanged()
    {
        base.HandleParentChanged();
        FindEnclosingPanel();
    }

    // The view rectangle: the clip rectangle, or the screen around the origin.
    public override Vector3[] LocalCornerPoints()
    {
        Vector2 extent = ViewExtent();
        float cx = mClipMode != PanelClipMode.Off ? mClipRect.x + mClipShift.x : 0f;
        float cy = mClipMode != PanelClipMode.Off ? mClipRect.y + mClipShift.y : 0f;
        float x0 = cx - extent.x * 0.5f, y0 = cy - extent.y * 0.5f;
        float x1 = x0 + extent.x, y1 = y0 + extent.y;
        cornerScratch[0] = new Vector3(x0, y0, 0f);
        cornerScratch[1] = new Vector3(x0, y1, 0f);
        cornerScratch[2] = new Vector3(x1, y1, 0f);
        cornerScratch[3] = new Vector3(x1, y0, 0f);
        return cornerScratch;
    }

    public override Vector3[] WorldCornerPoints()
    {
        LocalCornerPoints();
        Transform t = UiRectCachedTransform();
        for (int i = 0; i < 4; ++i)
            cornerScratch[i] = t.LocalPointToWorld(cornerScratch[i]);
        return cornerScratch;
    }

    public Vector2 ViewExtent()
    {
        if (mClipMode != PanelClipMode.Off)
            return new Vector2(mClipRect.z, mClipRect.w);
        Vector2 size = UiTools.ScreenSize();
        UIScreenRoot root = RootLookup();
        return root ? size * root.ScreenToVirtualFactor() : size;
    }

    public override float CombinedAlphaFor(int frameNumber)
    {
        if (alphaCacheFrame != frameNumber)
        {
            alphaCacheFrame = frameNumber;
            AnchoredRect parent = UiRectParentLookup();
            combinedAlpha = parent ? parent.CombinedAlphaFor(frameNumber) * mAlpha : mAlpha;
        }
        return combinedAlpha;
    }

    protected override void AfterStart() { }

    // Placing and anchoring the clip rectangle come with the panel's layout.
    public override void PlaceRectangle(float x, float y, float width, float height) { }
    protected override void ApplyAnchors() { }

    static readonly Vector3[] cornerScratch = new Vector3[4];
}
