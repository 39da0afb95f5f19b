// Tweens the local rotation of its object through Euler angles in degrees.
using QortaEngine;

public class UIRotationTween : UITweenBase
{
    protected Transform transformTarget;
    public Vector3 from;
    public Vector3 to;

    public Transform cachedTransform { get { if (!transformTarget) transformTarget = transform; return transformTarget; } }

    public Quaternion Value
    {
        get { return cachedTransform.localRotation; }
        set { cachedTransform.localRotation = value; }
    }

    public Quaternion rotation { get { return Value; } set { Value = value; } }

    protected override void ApplyValue(float f, bool finished)
    {
        Value = Quaternion.FromEulerVector(new Vector3(Mathf.Lerp(from.x, to.x, f), Mathf.Lerp(from.y, to.y, f), Mathf.Lerp(from.z, to.z, f)));
    }

    public override void CaptureStartValue() { from = Value.eulerDegrees; }
    public override void CaptureEndValue() { to = Value.eulerDegrees; }
    public void ApplyStartValue() { Value = Quaternion.FromEulerVector(from); }
    public void ApplyEndValue() { Value = Quaternion.FromEulerVector(to); }

    public static UIRotationTween Begin(GameObject go, float duration, Quaternion rotation)
    {
        UIRotationTween tween = BeginOn<UIRotationTween>(go, duration);
        tween.from = tween.Value.eulerDegrees;
        tween.to = rotation.eulerDegrees;
        tween.FinishBegin(duration);
        return tween;
    }
}
