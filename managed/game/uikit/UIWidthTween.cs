// Tweens the width of the widget on its object in whole units.
using QortaEngine;

public class UIWidthTween : UIWidgetSizeTween
{
    protected override int ReadSide(UIWidget w) { return w.width; }
    protected override void WriteSide(UIWidget w, int value) { w.width = value; }

    public int width { get { return Value; } set { Value = value; } }

    public static UIWidthTween Begin(UIWidget widget, float duration, int width)
    {
        return BeginSide<UIWidthTween>(widget, duration, width);
    }
}
