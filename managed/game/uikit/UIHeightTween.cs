// Tweens the height of the widget on its object in whole units.
using QortaEngine;

public class UIHeightTween : UIWidgetSizeTween
{
    protected override int ReadSide(UIWidget w) { return w.height; }
    protected override void WriteSide(UIWidget w, int value) { w.height = value; }

    public int height { get { return Value; } set { Value = value; } }

    public static UIHeightTween Begin(UIWidget widget, float duration, int height)
    {
        return BeginSide<UIHeightTween>(widget, duration, height);
    }
}
