// Tweens the local scale of its object.
using QortaEngine;

public class UIScaleTween : UITweenBase
{
    protected Transform transformTarget;
    public Vector3 from = Vector3.one;
    public Vector3 to = Vector3.one;
    public bool repositionTable;
    protected Component cachedTable;

    public Transform cachedTransform { get { if (!transformTarget) transformTarget = transform; return transformTarget; } }

    public Vector3 Value
    {
        get { return cachedTransform.localScale; }
        set { cachedTransform.localScale = value; }
    }

    public Vector3 scale { get { return Value; } set { Value = value; } }

    // Not clamped: an overshooting curve overshoots the scale.
    protected override void ApplyValue(float f, bool finished)
    {
        Value = from * (1f - f) + to * f;
        if (repositionTable && !UiTableReposition.Request(ref cachedTable, transform))
            repositionTable = false;
    }

    public override void CaptureStartValue() { from = Value; }
    public override void CaptureEndValue() { to = Value; }
    public void ApplyStartValue() { Value = from; }
    public void ApplyEndValue() { Value = to; }

    public static UIScaleTween Begin(GameObject go, float duration, Vector3 scale)
    {
        UIScaleTween tween = BeginOn<UIScaleTween>(go, duration);
        tween.from = tween.Value;
        tween.to = scale;
        tween.FinishBegin(duration);
        return tween;
    }
}
