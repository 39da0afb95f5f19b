// Tweens the orthographic size of the camera on its object.
using QortaEngine;

public class UIOrthoSizeTween : UITweenBase
{
    protected Camera cameraTarget;
    public float from = 1f;
    public float to = 1f;

    public Camera cachedCamera { get { if (!cameraTarget) cameraTarget = FindComponentTyped<Camera>(); return cameraTarget; } }

    public float Value
    {
        get { Camera c = cachedCamera; return c ? c.orthographicSize : 0f; }
        set { Camera c = cachedCamera; if (c) c.orthographicSize = value; }
    }

    public float orthographicSize { get { return Value; } set { Value = value; } }

    protected override void ApplyValue(float f, bool finished) { Value = from * (1f - f) + to * f; }

    public override void CaptureStartValue() { from = Value; }
    public override void CaptureEndValue() { to = Value; }

    public static UIOrthoSizeTween Begin(GameObject go, float duration, float size)
    {
        UIOrthoSizeTween tween = BeginOn<UIOrthoSizeTween>(go, duration);
        tween.from = tween.Value;
        tween.to = size;
        tween.FinishBegin(duration);
        return tween;
    }
}
