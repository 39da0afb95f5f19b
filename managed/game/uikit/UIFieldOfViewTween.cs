// Tweens the field of view of the camera on its object.
using QortaEngine;

public class UIFieldOfViewTween : UITweenBase
{
    protected Camera cameraTarget;
    public float from = 45f;
    public float to = 45f;

    public Camera cachedCamera { get { if (!cameraTarget) cameraTarget = FindComponentTyped<Camera>(); return cameraTarget; } }

    public float Value
    {
        get { Camera c = cachedCamera; return c ? c.fieldOfView : 0f; }
        set { Camera c = cachedCamera; if (c) c.fieldOfView = value; }
    }

    public float fieldOfView { get { return Value; } set { Value = value; } }

    protected override void ApplyValue(float f, bool finished) { Value = from * (1f - f) + to * f; }

    public override void CaptureStartValue() { from = Value; }
    public override void CaptureEndValue() { to = Value; }
    public void ApplyStartValue() { Value = from; }
    public void ApplyEndValue() { Value = to; }

    public static UIFieldOfViewTween Begin(GameObject go, float duration, float fieldOfView)
    {
        UIFieldOfViewTween tween = BeginOn<UIFieldOfViewTween>(go, duration);
        tween.from = tween.Value;
        tween.to = fieldOfView;
        tween.FinishBegin(duration);
        return tween;
    }
}
