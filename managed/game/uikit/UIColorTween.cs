// Tweens the colour of the widget, the renderer's material and the light on
// its object; a light is on only while the colour is not black.
using QortaEngine;

public class UIColorTween : UITweenBase
{
    protected UIWidget widgetTarget;
    protected Material materialTarget;
    protected Light lightTarget;
    public Color from = Color.white;
    public Color to = Color.white;
    protected bool targetsFound;

    void FindTargets()
    {
        targetsFound = true;
        widgetTarget = FindComponentTyped<UIWidget>();
        Renderer r = FindComponentTyped<Renderer>();
        if (r != null)
            materialTarget = r.material;
        lightTarget = FindComponentTyped<Light>();
        if (!widgetTarget && !materialTarget && !lightTarget)
            widgetTarget = FindComponentBelowTyped<UIWidget>();
    }

    public Color Value
    {
        get
        {
            if (!targetsFound)
                FindTargets();
            if (widgetTarget)
                return widgetTarget.color;
            if (lightTarget)
                return lightTarget.color;
            if (materialTarget)
                return materialTarget.fixedNameColor;
            return Color.black;
        }
        set
        {
            if (!targetsFound)
                FindTargets();
            if (widgetTarget)
                widgetTarget.color = value;
            if (materialTarget)
                materialTarget.fixedNameColor = value;
            if (lightTarget)
            {
                lightTarget.color = value;
                lightTarget.enabled = value.r + value.g + value.b > 0.01f;
            }
        }
    }

    public Color color { get { return Value; } set { Value = value; } }

    protected override void ApplyValue(float f, bool finished) { Value = Color.Lerp(from, to, f); }

    public override void CaptureStartValue() { from = Value; }
    public override void CaptureEndValue() { to = Value; }
    public void ApplyStartValue() { Value = from; }
    public void ApplyEndValue() { Value = to; }

    public static UIColorTween Begin(GameObject go, float duration, Color color)
    {
        UIColorTween tween = BeginOn<UIColorTween>(go, duration);
        tween.from = tween.Value;
        tween.to = color;
        tween.FinishBegin(duration);
        return tween;
    }
}
