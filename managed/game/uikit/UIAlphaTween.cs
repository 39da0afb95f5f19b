// Fades the alpha of the widget or panel on its object (or of one below it).
using QortaEngine;

public class UIAlphaTween : UITweenBase
{
    protected AnchoredRect rectTarget;
    public float from = 1f;
    public float to = 1f;

    public AnchoredRect cachedRect
    {
        get
        {
            if (!rectTarget)
            {
                rectTarget = FindComponentTyped<AnchoredRect>();
                if (!rectTarget)
                    rectTarget = FindComponentBelowTyped<AnchoredRect>();
            }
            return rectTarget;
        }
    }

    public float Value
    {
        get { AnchoredRect r = cachedRect; return r ? r.alpha : 0f; }
        set { AnchoredRect r = cachedRect; if (r) r.alpha = value; }
    }

    public float alpha { get { return Value; } set { Value = value; } }

    // An overshooting curve stops at the end value.
    protected override void ApplyValue(float f, bool finished) { Value = Mathf.Lerp(from, to, f); }

    public override void CaptureStartValue() { from = Value; }
    public override void CaptureEndValue() { to = Value; }

    public static UIAlphaTween Begin(GameObject go, float duration, float alpha)
    {
        UIAlphaTween tween = BeginOn<UIAlphaTween>(go, duration);
        tween.from = tween.Value;
        tween.to = alpha;
        tween.FinishBegin(duration);
        return tween;
    }
}
