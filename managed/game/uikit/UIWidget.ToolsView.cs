// What the tools need of a widget before the widget's panel link and size
// rules land: attaching to the panel that holds it, applying a new size, and
// snapping to whole pixels. The widget's own forms replace these.
using QortaEngine;

public partial class UIWidget
{
    // The nearest panel on the transform or above it.
    public UIPanel AttachToPanel()
    {
        if (!panel && enabled && gameObject.activeInHierarchy)
            panel = UiTools.ComponentUpward<UIPanel>(UiRectCachedTransform());
        return panel;
    }

    public void ApplySize(int w, int h)
    {
        if (w == mWidth && h == mHeight)
            return;
        mWidth = w;
        mHeight = h;
        InvalidateRect(true);
    }

    public virtual void SnapToPixels() { }
}
