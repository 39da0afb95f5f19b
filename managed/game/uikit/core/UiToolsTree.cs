// The hierarchy tools that walk widgets and panels: attaching switched-on
// widgets to their panels, snapping a tree to whole pixels, telling rects of a
// new parent, and running a fresh UI's start-up and first frame at once.
using QortaEngine;

public static partial class UiTools
{
    public static void AttachPanels(Transform t)
    {
        UIWidget widget = t.FindComponentTyped<UIWidget>();
        if (widget != null)
            widget.AttachToPanel();
        for (int i = 0, n = t.childCount; i < n; ++i)
            AttachPanels(t.GetChild(i));
    }

    // A screen root scales its own transform: rounding would undo it.
    static bool PlacesItself(Transform t)
    {
        return t.FindComponentTyped<UIScreenRoot>() != null;
    }

    public static void SnapTree(Transform t)
    {
        UIWidget widget = t.FindComponentTyped<UIWidget>();
        if (widget != null)
            widget.SnapToPixels();
        if (!PlacesItself(t))
        {
            t.localPosition = RoundVector(t.localPosition);
            t.localScale = RoundVector(t.localScale);
        }
        for (int i = 0, n = t.childCount; i < n; ++i)
            SnapTree(t.GetChild(i));
    }

    public static void NotifyParentChanged(GameObject go)
    {
        foreach (AnchoredRect rect in go.GetComponentsRecursive<AnchoredRect>())
            rect.HandleParentChanged();
    }

    // The widgets and panels of a UI built in code start and run their first
    // frame now, so it can be measured or drawn before the engine's next frame.
    public static void WarmUpDrawing(GameObject root)
    {
        InvokeOnTree<UIWidget>(root, UiLiterals.StartMessage);
        InvokeOnTree<UIPanel>(root, UiLiterals.StartMessage);
        InvokeOnTree<UIWidget>(root, UiLiterals.UpdateMessage);
        InvokeOnTree<UIPanel>(root, UiLiterals.UpdateMessage);
        InvokeOnTree<UIPanel>(root, UiLiterals.LateUpdateMessage);
    }
}
