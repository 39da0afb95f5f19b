// What the UI camera's probe needs of a panel before the panel's culling
// lands: whether a world point lies inside what a clipping panel shows.
using QortaEngine;

public partial class UIPanel
{
    public bool PointInView(Vector3 worldPoint)
    {
        if (clipMode == PanelClipMode.Off)
            return true;
        Vector3 local = UiRectCachedTransform().WorldPointToLocal(worldPoint);
        Vector3[] corners = LocalCornerPoints();
        return local.x >= corners[0].x && local.x <= corners[2].x && local.y >= corners[0].y && local.y <= corners[2].y;
    }
}
