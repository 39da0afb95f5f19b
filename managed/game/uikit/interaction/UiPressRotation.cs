// Turns its target by Euler angles, in the target's own frame, while
// highlighted or pressed.
using System;
using QortaEngine;

public class UiPressRotation : UiPressReaction
{
    [NonSerialized] public Quaternion restValue;

    protected override void CaptureRest() { restValue = reactTarget.localRotation; }

    protected override UITweenBase TweenTowards(Vector3? delta)
    {
        Quaternion goal = delta.HasValue ? restValue * Quaternion.FromEulerVector(delta.Value) : restValue;
        return UIRotationTween.Begin(reactTarget.gameObject, tweenDuration, goal);
    }

    protected override UITweenBase RestingTween() { return reactTarget.FindComponentTyped<UIRotationTween>(); }
    protected override void ApplyRest(UITweenBase tween) { ((UIRotationTween)tween).Value = restValue; }
}
