// Tweens the position of its object, in local or world space; an anchored
// widget or panel in local space moves its anchors along.
using QortaEngine;

public class UIPositionTween : UITweenBase
{
    protected Transform transformTarget;
    public Vector3 from;
    public Vector3 to;
    public bool worldSpace;
    protected AnchoredRect rectTarget;

    public Transform cachedTransform { get { if (!transformTarget) transformTarget = transform; return transformTarget; } }

    protected void Awake() { rectTarget = GetComponent<AnchoredRect>(); }

    public Vector3 Value
    {
        get { return worldSpace ? cachedTransform.position : cachedTransform.localPosition; }
        set
        {
            if (rectTarget && rectTarget.HasLiveAnchor() && !worldSpace)
            {
                Vector3 delta = value - cachedTransform.localPosition;
                UiMath.ShiftRect(rectTarget, delta.x, delta.y);
            }
            else if (worldSpace)
            {
                cachedTransform.position = value;
            }
            else
            {
                cachedTransform.localPosition = value;
            }
        }
    }

    public Vector3 position { get { return Value; } set { Value = value; } }

    protected override void ApplyValue(float f, bool finished) { Value = from * (1f - f) + to * f; }

    public override void CaptureStartValue() { from = Value; }
    public override void CaptureEndValue() { to = Value; }
    public void ApplyStartValue() { Value = from; }
    public void ApplyEndValue() { Value = to; }

    public static UIPositionTween Begin(GameObject go, float duration, Vector3 position)
    {
        UIPositionTween tween = BeginOn<UIPositionTween>(go, duration);
        tween.from = tween.Value;
        tween.to = position;
        tween.FinishBegin(duration);
        return tween;
    }
}
