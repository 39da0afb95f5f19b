// The common body of the width and height tweens: one whole-unit side of the
// widget on its object. The stored fields live here, in the order each
// subclass had them, so their serialized layout is unchanged.
using QortaEngine;

public abstract class UIWidgetSizeTween : UITweenBase
{
    protected UIWidget widgetTarget;
    public int from = 100;
    public int to = 100;
    public bool repositionTable;
    protected Component cachedTable;

    public UIWidget cachedWidget { get { if (!widgetTarget) widgetTarget = FindComponentTyped<UIWidget>(); return widgetTarget; } }

    // The side the subclass animates.
    protected abstract int ReadSide(UIWidget w);
    protected abstract void WriteSide(UIWidget w, int value);

    public int Value
    {
        get { UIWidget w = cachedWidget; return w ? ReadSide(w) : 0; }
        set { UIWidget w = cachedWidget; if (w) WriteSide(w, value); }
    }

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

    // The common tail of both creation operations.
    protected static T BeginSide<T>(UIWidget widget, float duration, int size) where T : UIWidgetSizeTween
    {
        T tween = BeginOn<T>(widget.gameObject, duration);
        tween.from = tween.ReadSide(widget);
        tween.to = size;
        tween.FinishBegin(duration);
        return tween;
    }
}
