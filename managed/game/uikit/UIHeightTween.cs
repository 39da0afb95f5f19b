// Tweens the height of the widget on its object in whole units.
using QortaEngine;

public class UIHeightTween : UITweenBase
{
    protected UIWidget widgetTarget;
    public int from = 100;
    public int to = 100;
    public bool repositionTable;
    protected Component cachedTable;

    public UIWidget cachedWidget { get { if (!widgetTarget) widgetTarget = GetComponent<UIWidget>(); return widgetTarget; } }

    public int Value
    {
        get { UIWidget w = cachedWidget; return w ? w.height : 0; }
        set { UIWidget w = cachedWidget; if (w) w.height = value; }
    }

    public int height { get { return Value; } set { Value = value; } }

    // Halves go to the even neighbour; the widget keeps its own minimum.
    protected override void ApplyValue(float f, bool finished)
    {
        Value = Mathf.RoundToInt(from * (1f - f) + to * f);
        if (repositionTable && !UiTableReposition.Request(ref cachedTable, transform))
            repositionTable = false;
    }

    public override void CaptureStartValue() { from = Value; }
    public override void CaptureEndValue() { to = Value; }
    public void ApplyStartValue() { Value = from; }
    public void ApplyEndValue() { Value = to; }

    public static UIHeightTween Begin(UIWidget widget, float duration, int height)
    {
        UIHeightTween tween = BeginOn<UIHeightTween>(widget.gameObject, duration);
        tween.from = widget.height;
        tween.to = height;
        tween.FinishBegin(duration);
        return tween;
    }
}
