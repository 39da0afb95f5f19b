// An animatable colour as a plain field, copied into the widget of this
// object after the animation system wrote it; an object without a widget is
// left alone.
using QortaEngine;

public class UIColorRelay : MonoBehaviour
{
    public UIWidget targetWidget;
    public Color color = Color.white;

    void Start()
    {
        targetWidget = FindComponentTyped<UIWidget>();
        Apply();
    }

    void LateUpdate() { Apply(); }

    public void Apply()
    {
        if (targetWidget != null)
            targetWidget.color = color;
    }
}
