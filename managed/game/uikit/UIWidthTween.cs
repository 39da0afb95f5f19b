// Tweens the width of the widget on its object in whole units.
using QortaEngine;

public class UIWidthTween : UITweenBase
{
    protected UIWidget widgetTarget;
    public int from = 100;
    public int to = 100;
    public bool repositionTable;
    protected Component cachedTable;

    public UIWidget cachedWidget { get { if (!widgetTarget) widgetTarget = GetComponent<UIWidget>(); return widgetTarget; } }

    public int Value
    {
        get { UIWidget w = cachedWidget; return w ? w.width : 0; }
        set { UIWidget w = cachedWidget; if (w) w.width = value; }
    }

    public int width { get { return Value; } set { Value = value; } }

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

    public static UIWidthTween Begin(UIWidget widget, float duration, int width)
    {
        UIWidthTween tween = BeginOn<UIWidthTween>(widget.gameObject, duration);
        tween.from = widget.width;
        tween.to = width;
        tween.FinishBegin(duration);
        return tween;
    }
}
