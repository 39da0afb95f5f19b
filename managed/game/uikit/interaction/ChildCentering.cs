// Snaps a scrolled list to its items. ChildCentering sits on the object whose
// children are the items, inside a clipped panel with a scrollable area: when
// a drag ends it picks the child nearest the view's centre (ahead along the
// remaining momentum; a long swipe pages to the neighbour) and glides the
// panel until that child is centred. ClickCentering on an item centres the
// list on it when clicked.
using QortaEngine;

public class ChildCentering : MonoBehaviour
{
    public delegate void CenteredCallback(GameObject centered);

    public HandlerCallback glideArrivedCallback;
    public CenteredCallback centeredCallback;
    public ScrollableArea scrollArea;
    public GameObject centeredObject;
    public float snapStiffness = 8f;
    public float pageThreshold;

    const float MomentumTime = 2f;
    const float MomentumDamp = 9f;
    const float MomentumShare = 0.05f;

    public GameObject CenteredObjectGetter() { return centeredObject; }

    void OnEnable()
    {
        SnapToNearestChild();
        if (scrollArea)
            scrollArea.dragEndedCallback = OnDragFinished;
    }

    void OnDisable()
    {
        if (scrollArea)
            scrollArea.dragEndedCallback -= OnDragFinished;
    }

    void OnValidate() { pageThreshold = Mathf.Abs(pageThreshold); }

    void OnDragFinished()
    {
        if (enabled)
            SnapToNearestChild();
    }

    public void SnapToNearestChild()
    {
        if (scrollArea == null)
        {
            scrollArea = UiTools.ComponentUpward<ScrollableArea>(gameObject);
            if (scrollArea == null)
            {
                Debug.LogLevel1WithContext(GetType().Name + UiLiterals.CentringNeedsAreaStart + typeof(ScrollableArea).Name +
                                 UiLiterals.CentringNeedsAreaEnd, this);
                enabled = false;
                return;
            }
            scrollArea.dragEndedCallback = OnDragFinished;
            if (scrollArea.horizontalBar)
                scrollArea.horizontalBar.dragEndedCallback = OnDragFinished;
            if (scrollArea.verticalBar)
                scrollArea.verticalBar.dragEndedCallback = OnDragFinished;
        }
        UIPanel panel = scrollArea.GetClipPanel();
        Transform t = transform;
        if (!panel || t.childCount == 0)
            return;
        Vector3 centre = ViewCentre(panel);
        Vector3 v = scrollArea.GetVelocity() * scrollArea.flingStrength;
        Vector3 ahead = UiMath.DampenVelocity(ref v, MomentumDamp, MomentumTime);
        Vector3 pick = centre - ahead * MomentumShare;
        scrollArea.SetVelocity(Vector3.zero);
        float best = float.MaxValue;
        Transform closest = null;
        int index = 0, count = t.childCount;
        for (int i = 0; i < count; ++i)
        {
            Transform child = t.GetChild(i);
            if (!child.gameObject.activeInHierarchy)
                continue;
            float d = (child.position - pick).lengthSquared;
            if (d < best)
            {
                best = d;
                closest = child;
                index = i;
            }
        }
        UICamera.MouseOrTouch touch = UICamera.activePointer;
        if (pageThreshold > 0f && touch != null && centeredObject != null && closest != null &&
            centeredObject.transform == closest)
        {
            Vector2 moved = touch.accumDelta;
            float along = scrollArea.axes == ScrollAxes.HorizontalOnly ? moved.x
                        : scrollArea.axes == ScrollAxes.VerticalOnly ? moved.y : moved.length;
            if (along > pageThreshold && index > 0)
                closest = t.GetChild(index - 1);
            else if (along < -pageThreshold && index < count - 1)
                closest = t.GetChild(index + 1);
        }
        GlideToChild(closest, centre);
    }

    static Vector3 ViewCentre(UIPanel panel)
    {
        Vector3[] corners = panel.WorldCornerPoints();
        return (corners[2] + corners[0]) * 0.5f;
    }

    public void GlideToChild(Transform child)
    {
        if (scrollArea && scrollArea.GetClipPanel())
            GlideToChild(child, ViewCentre(scrollArea.GetClipPanel()));
    }

    void GlideToChild(Transform child, Vector3 viewCentre)
    {
        UIPanel panel = scrollArea ? scrollArea.GetClipPanel() : null;
        if (child != null && panel)
        {
            Transform p = panel.UiRectCachedTransform();
            centeredObject = child.gameObject;
            Vector3 offset = p.WorldPointToLocal(child.position) - p.WorldPointToLocal(viewCentre);
            if (!scrollArea.AllowsHorizontal)
                offset.x = 0f;
            if (!scrollArea.AllowsVertical)
                offset.y = 0f;
            offset.z = 0f;
            PanelGlide glide = PanelGlide.PanelGlideBegin(panel.gameObject, p.localPosition - offset, snapStiffness);
            glide.onArrived = glideArrivedCallback;
        }
        else
        {
            centeredObject = null;
        }
        if (centeredCallback != null)
            centeredCallback(centeredObject);
    }
}

// Centres the list on this item when it is clicked: through the list's
// centring when there is one, else by gliding the clipping panel above.
public class ClickCentering : MonoBehaviour
{
    const float ClickStiffness = 6f;

    void OnUiClick()
    {
        ChildCentering centring = UiTools.ComponentUpward<ChildCentering>(gameObject);
        if (centring != null)
        {
            if (centring.enabled)
                centring.GlideToChild(transform);
            return;
        }
        UIPanel panel = UiTools.ComponentUpward<UIPanel>(gameObject);
        if (panel == null || panel.clipMode == PanelClipMode.Off)
            return;
        // Without a scroll area there are no axes to keep to: the item is
        // centred on both.
        ScrollableArea area = panel.FindComponentTyped<ScrollableArea>();
        Transform pt = panel.UiRectCachedTransform();
        Vector3 target = -pt.WorldPointToLocal(transform.position);
        if (area != null && !area.AllowsHorizontal)
            target.x = pt.localPosition.x;
        if (area != null && !area.AllowsVertical)
            target.y = pt.localPosition.y;
        PanelGlide.PanelGlideBegin(panel.gameObject, target, ClickStiffness);
    }
}
