// Plays a legacy animation clip (or an animator state) through the kit's
// runner when a chosen UI event reaches this object, and tells a handler
// list when the playback ends.
using System;
using System.Collections.Generic;
using QortaEngine;

public class AnimationTrigger : MonoBehaviour
{
    public Animation targetAnimation;
    // The engine's animator, driven by hand through the runner's slots.
    public Behaviour targetAnimator;
    public string clipName;
    public List<EventHandlerRef> finishedHandlers = new List<EventHandlerRef>();
    public GameObject legacyReceiver;
    public string legacyMessageName;
    public TriggerCondition trigger = TriggerCondition.Click;
    public PlayDirection playDirection = PlayDirection.Forward;
    public bool resetOnPlay;
    public bool clearSelection;
    public EnableRule enableRule = EnableRule.DoNotActivate;
    public DisableRule disableRule = DisableRule.DoNotDisable;
    [NonSerialized] public bool started;
    [NonSerialized] public bool activated;
    [NonSerialized] public bool highlightOnDrag;

    public static AnimationTrigger current;

    void Awake()
    {
        UiPushButton button = FindComponentTyped<UiPushButton>();
        if (button)
            highlightOnDrag = button.highlightOnDrag;
        if (legacyReceiver != null && EventHandlerRef.AnyValid(finishedHandlers))
        {
            legacyReceiver = null;
            legacyMessageName = null;
        }
    }

    void Start()
    {
        started = true;
        if (!targetAnimation && !targetAnimator)
            targetAnimator = FindComponentTyped<Animator>();
        if (targetAnimator)
        {
            targetAnimator.enabled = false;
            return;
        }
        if (targetAnimation == null)
            targetAnimation = FindComponentTyped<Animation>();
        if (targetAnimation && targetAnimation.enabled)
            targetAnimation.enabled = false;
    }

    void OnEnable()
    {
        if (started)
            OnUiHover(UICamera.IsPointedOrFocused(gameObject));
        activated = TweenTrigger.RestoredActivation(trigger, gameObject, activated);
        TweenTrigger.HookToggle(this, OnToggleChanged, true);
    }

    void OnDisable() { TweenTrigger.HookToggle(this, OnToggleChanged, false); }

    bool OnlyIfChanged() { return trigger == TriggerCondition.Press || trigger == TriggerCondition.Hover; }

    void Pair(bool flag, TriggerCondition both, TriggerCondition on, TriggerCondition off)
    {
        if (enabled && TweenTrigger.Matches(trigger, flag, both, on, off))
            Play(flag, OnlyIfChanged());
    }

    void OnUiHover(bool over) { Pair(over, TriggerCondition.Hover, TriggerCondition.HoverBegin, TriggerCondition.HoverEnd); }
    void OnUiPress(bool down) { Pair(down, TriggerCondition.Press, TriggerCondition.PressDown, TriggerCondition.PressUp); }
    void OnUiSelect(bool selected) { Pair(selected, TriggerCondition.Select, TriggerCondition.SelectGained, TriggerCondition.SelectLost); }
    void OnUiClick() { if (enabled && trigger == TriggerCondition.Click) Play(true, false); }
    void OnUiDoubleClick() { if (enabled && trigger == TriggerCondition.DoubleClick) Play(true, false); }

    void OnUiDragEnter(GameObject dragged)
    {
        if (!enabled || !OnlyIfChanged())
            return;
        UICamera.MouseOrTouch touch = UICamera.activePointer;
        if (touch != null && touch.dragSource == gameObject || highlightOnDrag && trigger == TriggerCondition.Press)
            Play(true, true);
    }

    void OnUiDragLeave(GameObject dragged)
    {
        if (enabled && OnlyIfChanged() && UICamera.hoverTarget != gameObject)
            Play(false, true);
    }

    void OnUiDrop(GameObject dropped)
    {
        UICamera.MouseOrTouch touch = UICamera.activePointer;
        if (enabled && trigger == TriggerCondition.Press && (touch == null || touch.dragSource != gameObject))
            Play(false, true);
    }

    public void OnToggleChanged()
    {
        bool v;
        if (enabled && TweenTrigger.ToggleFires(trigger, out v))
            Play(v, OnlyIfChanged());
    }

    public void Play(bool forward) { Play(forward, true); }

    public void Play(bool forward, bool onlyIfChanged)
    {
        if (!targetAnimation && !targetAnimator)
            return;
        if (onlyIfChanged)
        {
            if (activated == forward)
                return;
            activated = forward;
        }
        if (clearSelection && UICamera.FocusObject == gameObject)
            UICamera.FocusObject = null;
        PlayDirection direction = forward ? playDirection : (PlayDirection)(-(int)playDirection);
        AnimationRunner runner = targetAnimation
            ? AnimationRunner.PlayOn(targetAnimation, clipName, direction, enableRule, disableRule)
            : AnimationRunner.PlayOnAnimator(targetAnimator, clipName, direction, enableRule, disableRule);
        if (runner == null)
            return;
        if (resetOnPlay)
            runner.Rewind();
        if (finishedHandlers.Count > 0)
            EventHandlerRef.AddCallback(runner.finishedHandlers, OnPlaybackFinished, true);
    }

    public void OnPlaybackFinished()
    {
        if (current != null)
            return;
        current = this;
        try
        {
            TweenTrigger.RunFinished(finishedHandlers, ref legacyReceiver, legacyMessageName);
        }
        finally
        {
            current = null;
        }
    }
}
