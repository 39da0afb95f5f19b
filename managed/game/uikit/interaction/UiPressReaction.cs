// Feedback for a pressable object: while it is highlighted or pressed a
// target transform tweens to its rest value combined with a delta, and back.
// The offset, rotation and scale reactions differ only in how they combine
// the two and which tween they run.
using System;
using QortaEngine;

public abstract class UiPressReaction : MonoBehaviour
{
    public Transform reactTarget;
    public Vector3 hoverDelta;
    public Vector3 pushedDelta;
    public float tweenDuration = 0.2f;
    [NonSerialized] public bool started;

    protected abstract void CaptureRest();
    // Tweens the target towards rest combined with the delta (rest alone when null).
    protected abstract UITweenBase TweenTowards(Vector3? delta);
    // The tween of this reaction's kind on the target, or null, and setting it to the rest value.
    protected abstract UITweenBase RestingTween();
    protected abstract void ApplyRest(UITweenBase tween);

    void SnapBack()
    {
        UITweenBase tween = RestingTween();
        if (!tween)
            return;
        ApplyRest(tween);
        tween.enabled = false;
    }

    protected void Start()
    {
        if (started)
            return;
        started = true;
        if (!reactTarget)
            reactTarget = transform;
        CaptureRest();
    }

    protected void OnEnable()
    {
        if (started)
            OnUiHover(UICamera.IsPointedOrFocused(gameObject));
    }

    protected void OnDisable()
    {
        if (started && reactTarget)
            SnapBack();
    }

    void Run(Vector3? delta)
    {
        if (!reactTarget)
            return;
        UITweenBase tween = TweenTowards(delta);
        if (tween)
            tween.easing = UITweenEasing.SineInOutEase;
    }

    protected void OnUiPress(bool down)
    {
        if (!enabled)
            return;
        Start();
        if (down)
            Run(pushedDelta);
        else
            Run(UICamera.IsPointedOrFocused(gameObject) ? (Vector3?)hoverDelta : null);
    }

    protected void OnUiHover(bool over)
    {
        if (!enabled)
            return;
        Start();
        Run(over ? (Vector3?)hoverDelta : null);
    }

    protected void OnUiSelect(bool selected)
    {
        if (!enabled || selected && UICamera.inputMode != UIInputMode.PadInput)
            return;
        OnUiHover(selected);
    }
}
