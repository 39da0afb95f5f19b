// Arranges the direct children of its object in rows and columns whose sizes
// follow the children's widgets: every column as wide as its widest cell,
// every row as tall as its tallest. It lays out at start and again on
// request, then switches itself off; inside a clipped panel it can pull the
// result back into view and refresh the panel's scroll bars.
using System;
using System.Collections.Generic;
using QortaEngine;

public enum RowDirection
{
    Downward = 0,
    Upward = 1,
}

public enum ChildOrder
{
    Unsorted = 0,
    ByName = 1,
    ByLocalX = 2,
    ByLocalY = 3,
    CustomOrder = 4,
}

public class TableLayout : InteractiveControlBase
{
    public HandlerCallback repositionedCallback;
    [NonSerialized] public UIPanel ownerPanel;
    [NonSerialized] public List<Transform> childBuffer = new List<Transform>();
    public int columnCount;
    public RowDirection rowDirection = RowDirection.Downward;
    public ChildOrder childOrder = ChildOrder.Unsorted;
    public bool skipInactive = true;
    public bool keepInsidePanel;
    public Vector2 cellGap = Vector2.zero;
    [NonSerialized] public bool initialised;
    [NonSerialized] public bool layoutPending;
    public bool legacySorted;

    public void SetLayoutPending(bool pending)
    {
        if (!pending)
            return;
        layoutPending = true;
        enabled = true;
    }

    public virtual void Initialise()
    {
        initialised = true;
        ownerPanel = UiTools.ComponentUpward<UIPanel>(gameObject);
    }

    protected virtual void Start()
    {
        Initialise();
        Relayout();
        enabled = false;
    }

    protected virtual void Update()
    {
        if (layoutPending)
            Relayout();
        enabled = false;
    }

    public virtual void Relayout()
    {
        if (Application.isPlaying && !initialised && UiTools.BehaviourIsActive(this))
        {
            layoutPending = true;
            return;
        }
        if (!initialised)
            Initialise();
        layoutPending = false;
        childBuffer.Clear();
        List<Transform> list = CollectChildren();
        if (list.Count > 0)
            LayoutCells(list);
        if (keepInsidePanel && ownerPanel)
        {
            ownerPanel.PullIntoView(transform, true);
            ScrollableArea area = ownerPanel.FindComponentTyped<ScrollableArea>();
            if (area)
                area.RefreshBars(true);
        }
        if (repositionedCallback != null)
            repositionedCallback();
    }

    public List<Transform> CollectChildren()
    {
        if (childBuffer.Count > 0)
            return childBuffer;
        Transform t = transform;
        for (int i = 0; i < t.childCount; ++i)
        {
            Transform c = t.GetChild(i);
            if (!c || !c.gameObject)
                continue;
            if (!skipInactive || UiTools.GameObjectIsActive(c.gameObject))
                childBuffer.Add(c);
        }
        switch (childOrder)
        {
            case ChildOrder.Unsorted:
                if (legacySorted)
                    SortChildren(childBuffer);
                break;
            case ChildOrder.ByName: childBuffer.Sort(GridLayout.CompareByName); break;
            case ChildOrder.ByLocalX: childBuffer.Sort(GridLayout.CompareByX); break;
            case ChildOrder.ByLocalY: childBuffer.Sort(GridLayout.CompareByY); break;
            default: SortChildren(childBuffer); break;
        }
        return childBuffer;
    }

    public virtual void SortChildren(List<Transform> list) { list.Sort(GridLayout.CompareByName); }

    public void LayoutCells(List<Transform> list)
    {
        int n = list.Count;
        int rows = columnCount > 0 ? n / columnCount + 1 : 1;
        // Columns past the last child stay empty: a column count far above the
        // number of children must not size the boxes.
        int columns = columnCount > 0 ? Math.Min(columnCount, n) : n;
        var cells = new Bounds[rows, columns];
        var columnBoxes = new Bounds[columns];
        var rowBoxes = new Bounds[rows];
        int x = 0, y = 0;
        for (int k = 0; k < n; ++k)
        {
            Transform child = list[k];
            Bounds b = UiMath.LocalWidgetBounds(child, !skipInactive);
            Vector3 scale = child.localScale;
            Vector3 lo = b.min, hi = b.max;
            lo.ScaleInPlace(scale);
            hi.ScaleInPlace(scale);
            b.SetMinMax(lo, hi);
            cells[y, x] = b;
            columnBoxes[x].GrowToBounds(b);
            rowBoxes[y].GrowToBounds(b);
            if (++x >= columnCount && columnCount > 0)
            {
                x = 0;
                ++y;
            }
        }
        x = y = 0;
        float xOffset = 0f, yOffset = 0f;
        for (int k = 0; k < n; ++k)
        {
            Transform child = list[k];
            Bounds b = cells[y, x];
            Bounds col = columnBoxes[x];
            Bounds row = rowBoxes[y];
            Vector3 p = child.localPosition;
            p.x = xOffset + b.extents.x - b.center.x + (b.min.x - col.min.x) + cellGap.x;
            float half = ((b.max.y - b.min.y) - (row.max.y - row.min.y)) * 0.5f - cellGap.y;
            if (rowDirection == RowDirection.Downward)
                p.y = -yOffset - b.extents.y - b.center.y + half;
            else
                p.y = yOffset + b.extents.y - b.center.y - half;
            child.localPosition = p;
            xOffset += (col.max.x - col.min.x) + cellGap.x * 2f;
            if (++x >= columnCount && columnCount > 0)
            {
                x = 0;
                ++y;
                xOffset = 0f;
                yOffset += (row.max.y - row.min.y) + cellGap.y * 2f;
            }
        }
    }
}
