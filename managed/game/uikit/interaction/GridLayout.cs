// Places the direct children of its object on a grid of equal cells, row by
// row or column by column, wrapping after a number per line, optionally sorted,
// moved by springs and shifted so that a pivot of the whole block sits on the
// origin. It lays out at start and again when asked, then switches itself off.
using System;
using System.Collections.Generic;
using QortaEngine;

public enum GridArrangement
{
    RowsFirst = 0,
    ColumnsFirst = 1,
}

public enum GridSorting
{
    Unsorted = 0,
    ByName = 1,
    ByX = 2,
    ByY = 3,
    Custom = 4,
}

public class GridLayout : InteractiveControlBase
{
    public HandlerCallback repositionedCallback;
    [NonSerialized] public Comparison<Transform> customComparison;
    [NonSerialized] public UIPanel panel;
    public GridArrangement arrangement = GridArrangement.RowsFirst;
    public GridSorting sorting = GridSorting.Unsorted;
    public int pivot;
    public int maxPerLine;
    public float cellWidth = 200f;
    public float cellHeight = 200f;
    public bool animateSmoothly;
    public bool hideInactive = true;
    public bool keepWithinPanel;
    public bool legacySorted;
    [NonSerialized] public bool repositionNow;
    [NonSerialized] public bool initialised;

    const float SpringStrength = 15f;

    // ---- Comparisons shared by the kit's layouts and lists

    public static int CompareByName(Transform a, Transform b) { return string.CompareOrdinal(a.name, b.name); }
    public static int CompareByX(Transform a, Transform b) { return a.localPosition.x.CompareTo(b.localPosition.x); }
    public static int CompareByY(Transform a, Transform b) { return b.localPosition.y.CompareTo(a.localPosition.y); }

    public void RequestReposition(bool now)
    {
        if (!now)
            return;
        repositionNow = true;
        enabled = true;
    }

    public List<Transform> ChildList()
    {
        Transform t = transform;
        var list = new List<Transform>();
        for (int i = 0; i < t.childCount; ++i)
        {
            Transform c = t.GetChild(i);
            if (!hideInactive || (c && UiTools.GameObjectIsActive(c.gameObject)))
                list.Add(c);
        }
        switch (sorting)
        {
            case GridSorting.Unsorted: break;
            case GridSorting.ByName: list.Sort(CompareByName); break;
            case GridSorting.ByX: list.Sort(CompareByX); break;
            case GridSorting.ByY: list.Sort(CompareByY); break;
            default:
                if (customComparison != null)
                    list.Sort(customComparison);
                else
                    SortCustom(list);
                break;
        }
        return list;
    }

    public Transform ChildAt(int index)
    {
        List<Transform> list = ChildList();
        return index >= 0 && index < list.Count ? list[index] : null;
    }

    public int IndexOfChild(Transform child) { return ChildList().IndexOf(child); }

    public void AddChild(Transform child) { AddChild(child, true); }

    // The flag is kept for older callers; the child is laid out either way.
    public void AddChild(Transform child, bool sort)
    {
        if (child == null)
            return;
        child.parent = transform;
        LayOut(ChildList());
    }

    public bool RemoveChild(Transform child)
    {
        List<Transform> list = ChildList();
        if (!list.Remove(child))
            return false;
        LayOut(list);
        return true;
    }

    protected virtual void SortCustom(List<Transform> list) { }

    protected virtual void GridInit()
    {
        initialised = true;
        panel = UiTools.ComponentUpward<UIPanel>(gameObject);
    }

    protected virtual void Start() { GridStart(); }

    protected virtual void GridStart()
    {
        if (!initialised)
            GridInit();
        bool smooth = animateSmoothly;
        animateSmoothly = false;
        Reposition();
        animateSmoothly = smooth;
        enabled = false;
    }

    protected virtual void Update() { GridUpdate(); }

    protected virtual void GridUpdate()
    {
        if (repositionNow)
            Reposition();
        enabled = false;
    }

    public virtual void Reposition()
    {
        // A request before the start step waits for it.
        if (Application.isPlaying && !initialised && UiTools.BehaviourIsActive(this))
        {
            repositionNow = true;
            return;
        }
        if (legacySorted)
        {
            legacySorted = false;
            if (sorting == GridSorting.Unsorted)
                sorting = GridSorting.ByName;
        }
        if (!initialised)
            GridInit();
        LayOut(ChildList());
        if (keepWithinPanel)
            ConstrainToPanel();
        if (repositionedCallback != null)
            repositionedCallback();
    }

    public void ConstrainToPanel()
    {
        if (panel)
            panel.PullIntoView(transform, true);
    }

    public void LayOut(List<Transform> list)
    {
        repositionNow = false;
        int i = 0, line = 0, maxI = 0, maxLine = 0;
        bool springs = animateSmoothly && Application.isPlaying;
        bool rows = arrangement == GridArrangement.RowsFirst;
        for (int k = 0; k < list.Count; ++k)
        {
            Transform c = list[k];
            float z = c.localPosition.z;
            Vector3 target = rows ? new Vector3(cellWidth * i, -cellHeight * line, z)
                                  : new Vector3(cellWidth * line, -cellHeight * i, z);
            if (springs)
            {
                UISpringToTarget spring = UISpringToTarget.StartSpring(c.gameObject, target, SpringStrength);
                spring.useRealTime = true;
                spring.followScrollArea = true;
            }
            else
            {
                c.localPosition = target;
            }
            maxI = Math.Max(maxI, i);
            maxLine = Math.Max(maxLine, line);
            if (++i >= maxPerLine && maxPerLine > 0)
            {
                i = 0;
                ++line;
            }
        }
        if (pivot == 0)
            return;
        Vector2 po = UiMath.PivotToOffset(pivot);
        float wx = rows ? maxI : maxLine;
        float wy = rows ? maxLine : maxI;
        float dx = Mathf.Lerp(0f, wx * cellWidth, po.x);
        float dy = Mathf.Lerp(-wy * cellHeight, 0f, po.y);
        // Every child moves, also those the list left out.
        Transform t = transform;
        for (int k = 0; k < t.childCount; ++k)
        {
            Transform c = t.GetChild(k);
            // A spring that arrived earlier is off and no longer moves its child.
            UISpringToTarget spring = c.FindComponentTyped<UISpringToTarget>();
            if (spring != null && spring.enabled)
            {
                spring.destination.x -= dx;
                spring.destination.y -= dy;
            }
            else
            {
                c.localPosition -= new Vector3(dx, dy, 0f);
            }
        }
    }
}
