// Gives a scrollable area an endless list made of a fixed set of children:
// they are lined up at a fixed spacing along the area's axis, and whenever
// the panel's view moves, a child fallen more than half the list's length
// behind the view's centre jumps to the other end and the game is told which
// logical index it now stands for. Children far outside the view are switched
// off, except one that a finger holds.
using System.Collections.Generic;
using QortaEngine;

public class WrapAroundList : MonoBehaviour
{
    public delegate void ItemInitCallback(GameObject item, int wrapIndex, int realIndex);

    public ItemInitCallback itemInitCallback;
    [System.NonSerialized] public Transform cachedTransform;
    [System.NonSerialized] public UIPanel hostPanel;
    [System.NonSerialized] public ScrollableArea scrollArea;
    [System.NonSerialized] public BetterList<Transform> itemRing = new BetterList<Transform>();
    public int itemSpacing = 100;
    public bool cullOutside = true;
    public bool isHorizontal;
    [System.NonSerialized] public bool firstPass = true;

    protected virtual void Start()
    {
        SortByScrollAxis();
        WrapItems();
        if (scrollArea)
        {
            hostPanel.onClipChanged = OnPanelMoved;
            scrollArea.keepContentInside = false;
            // An endless list has no edge to spring back from.
            if (scrollArea.releaseBehaviour == ReleaseBehaviour.CoastAndSpring)
                scrollArea.releaseBehaviour = ReleaseBehaviour.Coast;
        }
        firstPass = false;
    }

    public virtual void OnPanelMoved(UIPanel panel) { WrapItems(); }

    public bool FindScrollArea()
    {
        cachedTransform = transform;
        hostPanel = UiTools.ComponentUpward<UIPanel>(gameObject);
        scrollArea = hostPanel ? hostPanel.FindComponentTyped<ScrollableArea>() : null;
        if (!scrollArea)
            return false;
        if (scrollArea.axes == ScrollAxes.HorizontalOnly)
            isHorizontal = true;
        else if (scrollArea.axes == ScrollAxes.VerticalOnly)
            isHorizontal = false;
        else
            return false;
        return true;
    }

    public void SortByScrollAxis() { Collect(isHorizontalSort: true); }
    public void SortByName() { Collect(isHorizontalSort: false); }

    void Collect(bool isHorizontalSort)
    {
        if (!FindScrollArea())
            return;
        itemRing.Clear();
        Transform t = transform;
        for (int i = 0; i < t.childCount; ++i)
            itemRing.Add(t.GetChild(i));
        var list = new List<Transform>(itemRing.ToArray());
        if (!isHorizontalSort)
            list.Sort(GridLayout.CompareByName);
        else if (isHorizontal)
            list.Sort(GridLayout.CompareByX);
        else
            list.Sort(GridLayout.CompareByY);
        itemRing.Clear();
        foreach (Transform c in list)
            itemRing.Add(c);
        LineUpItems();
    }

    public void LineUpItems()
    {
        for (int i = 0; i < itemRing.count; ++i)
            itemRing.items[i].localPosition = isHorizontal ? new Vector3(i * itemSpacing, 0f, 0f)
                                                          : new Vector3(0f, -i * itemSpacing, 0f);
    }

    public void WrapItems()
    {
        // Without a panel there is nothing to wrap against.
        if (!hostPanel || !cachedTransform)
            return;
        float extents = itemSpacing * itemRing.count * 0.5f;
        // The panel hands out its own scratch corners: convert into a copy.
        Vector3[] world = hostPanel.WorldCornerPoints();
        var corners = new Vector3[4];
        for (int i = 0; i < 4; ++i)
            corners[i] = cachedTransform.WorldPointToLocal(world[i]);
        Vector3 centre = Vector3.Lerp(corners[0], corners[2], 0.5f);
        int axis = isHorizontal ? 0 : 1;
        float min = corners[0][axis] - itemSpacing;
        float max = corners[2][axis] + itemSpacing;
        Vector3 jump = isHorizontal ? new Vector3(extents * 2f, 0f, 0f) : new Vector3(0f, extents * 2f, 0f);
        for (int i = 0; i < itemRing.count; ++i)
        {
            Transform item = itemRing.items[i];
            // An item the game destroyed keeps its place in the ring but is not moved.
            if (!item)
                continue;
            float distance = item.localPosition[axis] - centre[axis];
            if (distance < -extents)
            {
                item.localPosition += jump;
                distance = item.localPosition[axis] - centre[axis];
                RefreshItem(item, i);
            }
            else if (distance > extents)
            {
                item.localPosition -= jump;
                distance = item.localPosition[axis] - centre[axis];
                RefreshItem(item, i);
            }
            else if (firstPass)
            {
                RefreshItem(item, i);
            }
            if (cullOutside)
            {
                distance += hostPanel.clipShift[axis] - cachedTransform.localPosition[axis];
                if (!UICamera.IsHeldDown(item.gameObject))
                    UiTools.Switch(item.gameObject, distance > min && distance < max, false);
            }
        }
    }

    public virtual void RefreshItem(Transform item, int wrapIndex)
    {
        if (itemInitCallback == null)
            return;
        float along = scrollArea && scrollArea.axes == ScrollAxes.VerticalOnly ? item.localPosition.y : item.localPosition.x;
        itemInitCallback(item.gameObject, wrapIndex, Mathf.RoundToInt(along / itemSpacing));
    }
}
