// The depth by which the UI camera orders hits on several objects: the hit
// depth of the object's own widget, else the shallowest enabled widget in its
// tree.
using QortaEngine;

public static partial class UiTools
{
    public const int NoPickDepth = int.MaxValue;

    // 0 for an object with no widget in its tree at all; NoPickDepth when
    // none of them is enabled.
    public static int PickDepth(GameObject go)
    {
        UIWidget own = go.GetComponent<UIWidget>();
        if (own)
            return own.HitDepth();
        UIWidget[] widgets = go.GetComponentsRecursive<UIWidget>(false);
        if (widgets.Length == 0)
            return 0;
        int depth = NoPickDepth;
        for (int i = 0; i < widgets.Length; ++i)
            if (widgets[i].enabled && widgets[i].HitDepth() < depth)
                depth = widgets[i].HitDepth();
        return depth;
    }
}
