// An animatable alpha as a plain field, copied into the widget's and the
// panel's alpha of this object. The animation system writes script fields
// before the late update, where the relay copies; the setters ignore an
// unchanged value, so a still value costs nothing.
using QortaEngine;

public class UIAlphaRelay : MonoBehaviour
{
    public UIWidget targetWidget;
    public UIPanel targetPanel;
    public float alpha = 1f;

    void Start()
    {
        targetWidget = FindComponentTyped<UIWidget>();
        targetPanel = FindComponentTyped<UIPanel>();
        Apply();
    }

    void LateUpdate() { Apply(); }

    public void Apply()
    {
        if (targetWidget != null)
            targetWidget.alpha = alpha;
        if (targetPanel != null)
            targetPanel.alpha = alpha;
    }
}
