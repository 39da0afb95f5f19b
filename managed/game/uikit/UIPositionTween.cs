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

    // The object's own transform lives as long as the tween: once found it
    // needs no liveness test (an engine call) on every frame.
    public Transform cachedTransform { get { if ((object)transformTarget == null) transformTarget = transform; return transformTarget; } }

    protected void Awake() { rectTarget = FindComponentTyped<AnchoredRect>(); }

    public Vector3 Value
    {
        get { return worldSpace ? cachedTransform.position : cachedTransform.localPosition; }
        set
        {
            // Most tweened objects have no rect: the reference test spares them the engine call.
            if (!worldSpace && (object)rectTarget != null && rectTarget && rectTarget.HasLiveAnchor())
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

    protected override void ApplyValue(float f, bool finished)
    {
        // from * (1 - f) + to * f, component by component: the same single
        // precision products and sums without the three operator calls.
        float g = 1f - f;
        Vector3 v;
        v.x = from.x * g + to.x * f;
        v.y = from.y * g + to.y * f;
        v.z = from.z * g + to.z * f;
        if (!worldSpace && (object)rectTarget == null)
            ((object)transformTarget != null ? transformTarget : cachedTransform).localPosition = v;
        else
            Value = v;
    }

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
