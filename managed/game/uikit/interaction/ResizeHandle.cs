// One of a widget's nine handles (corners, edge middles, centre): dragging it
// resizes the widget between its smallest and largest sizes.
using System;
using QortaEngine;

public class ResizeHandle : MonoBehaviour
{
    public UIWidget resizeTarget;
    public int handlePivot = 8;
    public int minWidth = 100;
    public int minHeight = 100;
    public int maxWidth = 100000;
    public int maxHeight = 100000;
    [NonSerialized] public Plane resizePlane;
    [NonSerialized] public Vector3 grabPoint;
    [NonSerialized] public Vector3 startLocalPosition;
    [NonSerialized] public int startWidth;
    [NonSerialized] public int startHeight;
    [NonSerialized] public bool isResizing;

    void OnUiDragBegin()
    {
        if (!resizeTarget)
            return;
        Vector3[] corners = resizeTarget.WorldCornerPoints();
        resizePlane = new Plane(corners[0], corners[1], corners[3]);
        Ray ray = UICamera.ActivePointerRay();
        float d;
        if (!resizePlane.Raycast(ray, out d))
            return;
        grabPoint = ray.PointAtDistance(d);
        startLocalPosition = resizeTarget.transform.localPosition;
        startWidth = resizeTarget.width;
        startHeight = resizeTarget.height;
        isResizing = true;
    }

    // Every step starts again from the sizes the drag began with, so the
    // rounding of one step never carries into the next.
    void OnUiDrag(Vector2 delta)
    {
        if (!isResizing || !resizeTarget)
            return;
        Ray ray = UICamera.ActivePointerRay();
        float d;
        if (!resizePlane.Raycast(ray, out d))
            return;
        Transform t = resizeTarget.transform;
        t.localPosition = startLocalPosition;
        resizeTarget.width = startWidth;
        resizeTarget.height = startHeight;
        t.position = t.position + (ray.PointAtDistance(d) - grabPoint);
        Vector3 localOffset = Quaternion.Inverse(t.localRotation) * (t.localPosition - startLocalPosition);
        t.localPosition = startLocalPosition;
        UiMath.DragResize(resizeTarget, handlePivot, localOffset.x, localOffset.y, minWidth, minHeight, maxWidth, maxHeight);
    }

    void OnUiDragFinish() { isResizing = false; }
}
