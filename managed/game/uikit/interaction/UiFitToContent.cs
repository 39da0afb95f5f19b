// Sizes the widget on its object to enclose every widget of a content
// hierarchy plus a margin on each side, for frames around content of varying
// size. It fits at start and whenever it is enabled again; callers refit after
// changing the content.
using QortaEngine;

public class UiFitToContent : MonoBehaviour
{
    public Transform content;
    public float padLeft;
    public float padRight;
    public float padBottom;
    public float padTop;
    [System.NonSerialized] public bool started;

    void Start()
    {
        started = true;
        Fit();
    }

    void OnEnable()
    {
        if (started)
            Fit();
    }

    public void Fit()
    {
        Transform own = transform;
        if (content == own)
        {
            Debug.LogLevel2WithContext(GetType().Name + UiLiterals.FitContentIsSelf, this);
            return;
        }
        if (UiTools.IsDescendant(content, own))
        {
            Debug.LogLevel2WithContext(GetType().Name + UiLiterals.FitInsideContent, this);
            return;
        }
        UIWidget widget = FindComponentTyped<UIWidget>();
        if (widget == null)
            return;
        Bounds b = UiMath.LocalWidgetBounds(own.parent, content, false);
        float x0 = b.min.x + padLeft, y0 = b.min.y + padBottom;
        float x1 = b.max.x + padRight, y1 = b.max.y + padTop;
        widget.PlaceRectangle(x0, y0, x1 - x0, y1 - y0);
        gameObject.BroadcastMessageNoArg(UiLiterals.ContentFittedMessage, SendMessageOptions.NoReceiverRequired);
    }
}
