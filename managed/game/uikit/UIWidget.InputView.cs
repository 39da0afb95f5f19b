// What the UI camera's probe needs of a widget before the widget's panel
// visibility lands: whether it can be seen at all, and an optional filter
// that decides whether a hit point on it counts.
using System;
using QortaEngine;

public partial class UIWidget
{
    // Takes the world hit point; false rejects the hit.
    public Func<Vector3, bool> hitFilter;

    public bool IsVisible()
    {
        return enabled && gameObject.activeInHierarchy && CombinedAlphaFor(Time.frameCount) > 0.001f;
    }
}
