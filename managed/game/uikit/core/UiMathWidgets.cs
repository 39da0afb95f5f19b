// The math helpers that work on live widgets: the box around the widgets
// under a transform (in world space or another transform's space), moving a
// rect by whole pixels with its anchors, resizing a widget from a handle or by
// its four edges within size limits, and screen points in a transform's space.
using QortaEngine;

public static partial class UiMath
{
    const float Largest = 3.4028235e38f;
    const int MinimumSize = 2;
    const int MaximumSize = 100000;

    static Bounds EmptyBounds() { return new Bounds(Vector3.zero, Vector3.zero); }

    static Bounds BoundsBetween(Vector3 min, Vector3 max)
    {
        var b = new Bounds(min, Vector3.zero);
        b.GrowToPoint(max);
        return b;
    }

    // Only enabled widgets count; when every one is disabled the box is the
    // two sentinels themselves, spanning all of space.
    public static Bounds WorldWidgetBounds(Transform trans)
    {
        if (trans == null)
            return EmptyBounds();
        UIWidget[] widgets = trans.CollectComponentsBelowTyped<UIWidget>();
        if (widgets.Length == 0)
            return new Bounds(trans.position, Vector3.zero);
        var min = new Vector3(Largest, Largest, Largest);
        var max = new Vector3(-Largest, -Largest, -Largest);
        foreach (UIWidget w in widgets)
        {
            if (!w.enabled)
                continue;
            Vector3[] corners = w.WorldCornerPoints();
            for (int j = 0; j < 4; ++j)
            {
                min = Vector3.Min(min, corners[j]);
                max = Vector3.Max(max, corners[j]);
            }
        }
        return BoundsBetween(min, max);
    }

    public static Bounds LocalWidgetBounds(Transform trans) { return LocalWidgetBounds(trans, trans, false); }
    public static Bounds LocalWidgetBounds(Transform trans, bool considerInactive) { return LocalWidgetBounds(trans, trans, considerInactive); }
    public static Bounds LocalWidgetBounds(Transform relativeTo, Transform content) { return LocalWidgetBounds(relativeTo, content, false); }

    // Unlike the world form, no widget at all gives the zero box.
    public static Bounds LocalWidgetBounds(Transform relativeTo, Transform content, bool considerInactive)
    {
        if (content == null || relativeTo == null)
            return EmptyBounds();
        Matrix4x4 toLocal = relativeTo.worldToLocalMatrix;
        var min = new Vector3(Largest, Largest, Largest);
        var max = new Vector3(-Largest, -Largest, -Largest);
        bool found = false;
        AccumulateWidgetBounds(content, considerInactive, true, ref toLocal, ref min, ref max, ref found);
        return found ? BoundsBetween(min, max) : EmptyBounds();
    }

    static void Include(Vector3[] corners, ref Matrix4x4 toLocal, ref Vector3 min, ref Vector3 max)
    {
        for (int j = 0; j < 4; ++j)
        {
            Vector3 v = toLocal.TransformPointAffine(corners[j]);
            min = Vector3.Min(min, v);
            max = Vector3.Max(max, v);
        }
    }

    // A clipping panel below the content stands for everything under it: its
    // own corners count, its widgets do not.
    public static void AccumulateWidgetBounds(Transform content, bool considerInactive, bool isRoot, ref Matrix4x4 toLocal,
                                              ref Vector3 min, ref Vector3 max, ref bool found)
    {
        if (content == null)
            return;
        if (!considerInactive && !UiTools.GameObjectIsActive(content.gameObject))
            return;
        UIPanel panel = isRoot ? null : content.FindComponentTyped<UIPanel>();
        if (panel != null && !panel.enabled)
            return;
        if (panel != null && panel.clipMode != PanelClipMode.Off)
        {
            Include(panel.WorldCornerPoints(), ref toLocal, ref min, ref max);
            found = true;
            return;
        }
        UIWidget widget = content.FindComponentTyped<UIWidget>();
        if (widget != null && widget.enabled)
        {
            Include(widget.WorldCornerPoints(), ref toLocal, ref min, ref max);
            found = true;
        }
        for (int i = 0, n = content.childCount; i < n; ++i)
            AccumulateWidgetBounds(content.GetChild(i), considerInactive, false, ref toLocal, ref min, ref max, ref found);
    }

    public static void ShiftWidget(UIWidget w, float x, float y) { ShiftRect(w, x, y); }

    // Whole pixels, halves up; anchored edges move their offsets along.
    public static void ShiftRect(AnchoredRect rect, float x, float y)
    {
        int ix = Mathf.FloorToInt(x + 0.5f);
        int iy = Mathf.FloorToInt(y + 0.5f);
        Transform t = rect.UiRectCachedTransform();
        t.localPosition = t.localPosition + new Vector3(ix, iy, 0f);
        int anchored = 0;
        if (rect.leftEdge.followed) { rect.leftEdge.pixels += ix; ++anchored; }
        if (rect.rightEdge.followed) { rect.rightEdge.pixels += ix; ++anchored; }
        if (rect.bottomEdge.followed) { rect.bottomEdge.pixels += iy; ++anchored; }
        if (rect.topEdge.followed) { rect.topEdge.pixels += iy; ++anchored; }
        if (anchored != 0)
            rect.ReanchorNow();
    }

    public static void DragResize(UIWidget w, int pivot, float x, float y)
    {
        DragResize(w, pivot, x, y, MinimumSize, MinimumSize, MaximumSize, MaximumSize);
    }

    // The centre handle takes a wanted size and keeps it even, growing both
    // sides alike; the others take a drag in the parent's space.
    public static void DragResize(UIWidget w, int pivot, float x, float y, int minWidth, int minHeight, int maxWidth, int maxHeight)
    {
        if (pivot == 4)
        {
            int diffX = Mathf.RoundToInt(x - w.width);
            int diffY = Mathf.RoundToInt(y - w.height);
            diffX -= diffX & 1;
            diffY -= diffY & 1;
            if ((diffX | diffY) == 0)
                return;
            diffX >>= 1;
            diffY >>= 1;
            GrowEdges(w, -diffX, -diffY, diffX, diffY, minWidth, minHeight);
            return;
        }
        if (pivot < 0 || pivot > 8)
            return;
        Vector3 delta = Quaternion.Inverse(w.UiRectCachedTransform().localRotation) * new Vector3(x, y, 0f);
        float left = 0f, bottom = 0f, right = 0f, top = 0f;
        if (pivot == 0 || pivot == 3 || pivot == 6)
            left = delta.x;
        if (pivot == 2 || pivot == 5 || pivot == 8)
            right = delta.x;
        if (pivot <= 2)
            top = delta.y;
        if (pivot >= 6)
            bottom = delta.y;
        GrowEdges(w, left, bottom, right, top, minWidth, minHeight, maxWidth, maxHeight);
    }

    public static void GrowEdges(UIWidget w, float left, float bottom, float right, float top)
    {
        GrowEdges(w, left, bottom, right, top, MinimumSize, MinimumSize, MaximumSize, MaximumSize);
    }

    public static void GrowEdges(UIWidget w, float left, float bottom, float right, float top, int minWidth, int minHeight)
    {
        GrowEdges(w, left, bottom, right, top, minWidth, minHeight, MaximumSize, MaximumSize);
    }

    // Edge moves in the widget's local space (a positive left moves the left
    // edge right). Centred pivots keep even sizes; the size limits stop the
    // moving edge, or both about the pivot when none moved on that axis.
    public static void GrowEdges(UIWidget w, float left, float bottom, float right, float top,
                                 int minWidth, int minHeight, int maxWidth, int maxHeight)
    {
        Vector2 pivot = w.PivotFraction();
        Transform t = w.UiRectCachedTransform();
        Quaternion rot = t.localRotation;
        int l = Mathf.FloorToInt(left + 0.5f);
        int b = Mathf.FloorToInt(bottom + 0.5f);
        int r = Mathf.FloorToInt(right + 0.5f);
        int tp = Mathf.FloorToInt(top + 0.5f);
        if (pivot.x == 0.5f && (l == 0 || r == 0))
        {
            l &= ~1;
            r &= ~1;
        }
        if (pivot.y == 0.5f && (b == 0 || tp == 0))
        {
            b &= ~1;
            tp &= ~1;
        }
        Vector3 tl = rot * new Vector3(l, tp, 0f);
        Vector3 tr = rot * new Vector3(r, tp, 0f);
        Vector3 bl = rot * new Vector3(l, b, 0f);
        Vector3 br = rot * new Vector3(r, b, 0f);
        Vector3 vl = rot * new Vector3(l, 0f, 0f);
        Vector3 vr = rot * new Vector3(r, 0f, 0f);
        Vector3 vt = rot * new Vector3(0f, tp, 0f);
        Vector3 vb = rot * new Vector3(0f, b, 0f);
        Vector3 o = Vector3.zero;
        if (pivot.x == 0f && pivot.y == 1f) o = tl;
        else if (pivot.x == 1f && pivot.y == 0f) o = br;
        else if (pivot.x == 0f && pivot.y == 0f) o = bl;
        else if (pivot.x == 1f && pivot.y == 1f) o = tr;
        else if (pivot.x == 0f && pivot.y == 0.5f) o = vl + (vt + vb) * 0.5f;
        else if (pivot.x == 1f && pivot.y == 0.5f) o = vr + (vt + vb) * 0.5f;
        else if (pivot.x == 0.5f && pivot.y == 1f) o = vt + (vl + vr) * 0.5f;
        else if (pivot.x == 0.5f && pivot.y == 0f) o = vb + (vl + vr) * 0.5f;
        else if (pivot.x == 0.5f && pivot.y == 0.5f)
        {
            o.x = (vl.x + vr.x + vt.x + vb.x) * 0.5f;
            o.y = (vl.y + vr.y + vt.y + vb.y) * 0.5f;
        }
        o.z = 0f;
        minWidth = Mathf.MaxInt(minWidth, w.SmallestWidth());
        minHeight = Mathf.MaxInt(minHeight, w.SmallestHeight());
        int finalWidth = w.width + r - l;
        int finalHeight = w.height + tp - b;
        Vector3 adjust = Vector3.zero;
        int target = finalWidth < minWidth ? minWidth : finalWidth > maxWidth ? maxWidth : finalWidth;
        if (target != finalWidth)
        {
            if (l != 0)
                adjust.x -= Mathf.Lerp(target - finalWidth, 0f, pivot.x);
            else
                adjust.x += Mathf.Lerp(0f, target - finalWidth, pivot.x);
            finalWidth = target;
        }
        target = finalHeight < minHeight ? minHeight : finalHeight > maxHeight ? maxHeight : finalHeight;
        if (target != finalHeight)
        {
            if (b != 0)
                adjust.y -= Mathf.Lerp(target - finalHeight, 0f, pivot.y);
            else
                adjust.y += Mathf.Lerp(0f, target - finalHeight, pivot.y);
            finalHeight = target;
        }
        if (pivot.x == 0.5f)
            finalWidth &= ~1;
        if (pivot.y == 0.5f)
            finalHeight &= ~1;
        Vector3 pos = t.localPosition + o + rot * adjust;
        t.localPosition = pos;
        w.ApplySize(finalWidth, finalHeight);
        if (w.HasLiveAnchor())
            w.CaptureAnchors(pos.x - pivot.x * finalWidth, pos.y - pivot.y * finalHeight, finalWidth, finalHeight);
    }

    public static Vector2 ScreenToLocal(Vector2 screenPos, Transform relativeTo)
    {
        return ScreenToLocal(screenPos, relativeTo, relativeTo.gameObject.layer);
    }

    // The layer is the transform's own; the space is its parent's, when it has one.
    public static Vector2 ScreenToParentLocal(Vector2 screenPos, Transform relativeTo)
    {
        int layer = relativeTo.gameObject.layer;
        if (relativeTo.parent != null)
            relativeTo = relativeTo.parent;
        return ScreenToLocal(screenPos, relativeTo, layer);
    }

    static Vector2 ScreenToLocal(Vector2 screenPos, Transform relativeTo, int layer)
    {
        Camera cam = UiTools.CameraForLayerLookup(layer);
        if (cam == null)
        {
            Debug.LogLevel1(UiLiterals.NoCameraForLayer + layer);
            return screenPos;
        }
        Vector3 wp = cam.ScreenToWorldPoint(new Vector3(screenPos.x, screenPos.y, 0f));
        return relativeTo.WorldPointToLocal(wp);
    }
}
