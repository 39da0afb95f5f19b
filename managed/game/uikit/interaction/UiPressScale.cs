// Scales its target by per-axis factors while highlighted or pressed.
using System;
using QortaEngine;

public class UiPressScale : UiPressReaction
{
    [NonSerialized] public Vector3 restValue;

    public UiPressScale()
    {
        hoverDelta = new Vector3(1.1f, 1.1f, 1.1f);
        pushedDelta = new Vector3(1.05f, 1.05f, 1.05f);
    }

    protected override void CaptureRest() { restValue = reactTarget.localScale; }

    protected override UITweenBase TweenTowards(Vector3? delta)
    {
        Vector3 goal = restValue;
        if (delta.HasValue)
            goal.ScaleInPlace(delta.Value);
        return UIScaleTween.Begin(reactTarget.gameObject, tweenDuration, goal);
    }

    protected override UITweenBase RestingTween() { return reactTarget.FindComponentTyped<UIScaleTween>(); }
    protected override void ApplyRest(UITweenBase tween) { ((UIScaleTween)tween).Value = restValue; }
}
