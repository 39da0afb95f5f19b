// Moves its target by an offset while highlighted or pressed.
using System;
using QortaEngine;

public class UiPressOffset : UiPressReaction
{
    [NonSerialized] public Vector3 restValue;

    public UiPressOffset() { pushedDelta = new Vector3(2f, -2f, 0f); }

    protected override void CaptureRest() { restValue = reactTarget.localPosition; }

    protected override UITweenBase TweenTowards(Vector3? delta)
    {
        return UIPositionTween.Begin(reactTarget.gameObject, tweenDuration, delta.HasValue ? restValue + delta.Value : restValue);
    }

    protected override UITweenBase RestingTween() { return reactTarget.FindComponentTyped<UIPositionTween>(); }
    protected override void ApplyRest(UITweenBase tween) { ((UIPositionTween)tween).Value = restValue; }
}
