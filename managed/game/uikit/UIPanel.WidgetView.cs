// What a widget needs of its panel before the panel's frame update lands:
// finding the panel that holds a transform, joining and leaving its ordered
// widget list, the view test and the world-to-panel matrix. The panel's own
// forms replace these.
using QortaEngine;

public partial class UIPanel
{
    // Creating a UI where none holds the transform comes with the panel.
    public static UIPanel PanelFor(Transform t, bool create, int layer)
    {
        return t != null ? UiTools.ComponentUpward<UIPanel>(t) : null;
    }

    // Widgets that compare equal keep their order of arrival.
    public void AttachWidget(UIWidget w)
    {
        int at = widgetList.count;
        while (at > 0 && UIWidget.CompareInPanel(w, widgetList.items[at - 1]) < 0)
            --at;
        widgetList.Insert(at, w);
    }

    public void DetachWidget(UIWidget w)
    {
        if (!widgetList.Remove(w) || w.drawBatch == null)
            return;
        w.drawBatch.isDirty = true;
        w.drawBatch = null;
    }

    public void ResortWidgets() { widgetList.Sort(UIWidget.CompareInPanel); }

    public bool WidgetInView(UIWidget w) { return true; }

    public Matrix4x4 worldToPanel { get { return UiRectCachedTransform().worldToLocalMatrix; } }
}
