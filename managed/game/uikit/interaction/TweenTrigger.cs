// Plays the kit's tweens on a target when a chosen UI event reaches this
// object (hover, press, select, click, a toggle's change) and tells a handler
// list once the last of them has finished.
using System;
using System.Collections.Generic;
using QortaEngine;

public enum TriggerCondition
{
    Click = 0,
    Hover = 1,
    Press = 2,
    HoverBegin = 3,
    HoverEnd = 4,
    PressDown = 5,
    PressUp = 6,
    Toggled = 7,
    ToggledOn = 8,
    ToggledOff = 9,
    DoubleClick = 10,
    Select = 11,
    SelectGained = 12,
    SelectLost = 13,
}

public class TweenTrigger : MonoBehaviour
{
    public GameObject tweenTarget;
    public List<EventHandlerRef> finishedHandlers = new List<EventHandlerRef>();
    public GameObject legacyReceiver;
    public string legacyMessageName;
    [NonSerialized] public UITweenBase[] playingTweens;
    public int tweenGroup;
    public TriggerCondition trigger = TriggerCondition.Click;
    public PlayDirection playDirection = PlayDirection.Forward;
    public bool resetOnPlay;
    public bool resetIfDisabled;
    public EnableRule enableRule = EnableRule.DoNotActivate;
    public DisableRule disableRule = DisableRule.DoNotDisable;
    public bool includeChildren;
    [NonSerialized] public bool started;
    [NonSerialized] public int activeTweenCount;
    [NonSerialized] public bool activated;

    public static TweenTrigger current;

    // Whether an event of the pair (the positive, the negative and the
    // both-ways condition) plays for a flag.
    public static bool Matches(TriggerCondition c, bool flag, TriggerCondition both, TriggerCondition on, TriggerCondition off)
    {
        return c == both || flag && c == on || !flag && c == off;
    }

    void Awake()
    {
        if (legacyReceiver != null && EventHandlerRef.AnyValid(finishedHandlers))
        {
            legacyReceiver = null;
            legacyMessageName = null;
        }
    }

    void Start()
    {
        started = true;
        if (tweenTarget == null)
            tweenTarget = gameObject;
    }

    void OnEnable()
    {
        if (started)
            OnUiHover(UICamera.IsPointedOrFocused(gameObject));
        activated = RestoredActivation(trigger, gameObject, activated);
        HookToggle(this, OnToggleChanged, true);
    }

    void OnDisable() { HookToggle(this, OnToggleChanged, false); }

    // On enable only the flag of a press or hover still going on comes back;
    // nothing plays.
    public static bool RestoredActivation(TriggerCondition trigger, GameObject go, bool activated)
    {
        UICamera.MouseOrTouch touch = UICamera.activePointer;
        if (touch == null)
            return activated;
        if (trigger == TriggerCondition.Press || trigger == TriggerCondition.PressDown)
            return touch.pressTarget == go;
        if (trigger == TriggerCondition.Hover || trigger == TriggerCondition.HoverBegin)
            return touch.target == go;
        return activated;
    }

    // Adds or removes a trigger's change callback on the toggle of its object.
    public static void HookToggle(Component trigger, HandlerCallback callback, bool on)
    {
        ToggleControl toggle = trigger.FindComponentTyped<ToggleControl>();
        if (!toggle)
            return;
        if (on)
            EventHandlerRef.AddCallback(toggle.changeCallbacks, callback);
        else
            EventHandlerRef.RemoveCallback(toggle.changeCallbacks, callback);
    }

    // The value of the toggle reporting a change, when the condition takes it.
    public static bool ToggleFires(TriggerCondition trigger, out bool value)
    {
        ToggleControl toggle = ToggleControl.current;
        value = toggle != null && toggle.GetValue();
        return toggle != null &&
               Matches(trigger, value, TriggerCondition.Toggled, TriggerCondition.ToggledOn, TriggerCondition.ToggledOff);
    }

    void Pair(bool flag, TriggerCondition both, TriggerCondition on, TriggerCondition off)
    {
        if (!enabled || !Matches(trigger, flag, both, on, off))
            return;
        activated = flag && trigger == both;
        Play(flag);
    }

    void OnUiHover(bool over) { Pair(over, TriggerCondition.Hover, TriggerCondition.HoverBegin, TriggerCondition.HoverEnd); }
    void OnUiPress(bool down) { Pair(down, TriggerCondition.Press, TriggerCondition.PressDown, TriggerCondition.PressUp); }
    void OnUiSelect(bool selected) { Pair(selected, TriggerCondition.Select, TriggerCondition.SelectGained, TriggerCondition.SelectLost); }
    void OnUiClick() { if (enabled && trigger == TriggerCondition.Click) Play(true); }
    void OnUiDoubleClick() { if (enabled && trigger == TriggerCondition.DoubleClick) Play(true); }

    void OnUiDragLeave(GameObject dragged)
    {
        if (!enabled || !activated)
            return;
        activated = false;
        Play(false);
    }

    public void OnToggleChanged()
    {
        bool v;
        if (enabled && ToggleFires(trigger, out v))
            Play(v);
    }

    public void Play(bool forward)
    {
        activeTweenCount = 0;
        GameObject go = tweenTarget != null ? tweenTarget : gameObject;
        if (!UiTools.GameObjectIsActive(go))
        {
            if (enableRule != EnableRule.ActivateThenPlay)
                return;
            UiTools.Switch(go, true);
        }
        playingTweens = includeChildren ? go.GetComponentsRecursive<UITweenBase>(true) : go.GetComponents<UITweenBase>();
        if (playingTweens.Length == 0)
        {
            if (disableRule != DisableRule.DoNotDisable && tweenTarget)
                UiTools.Switch(tweenTarget, false);
            return;
        }
        bool activatedHere = false;
        foreach (UITweenBase t in playingTweens)
        {
            if (!t || t.groupId != tweenGroup)
                continue;
            if (!activatedHere && !UiTools.GameObjectIsActive(go))
            {
                activatedHere = true;
                UiTools.Switch(go, true);
            }
            ++activeTweenCount;
            if (playDirection == PlayDirection.Toggle)
            {
                EventHandlerRef.AddCallback(t.finishedHandlers, OnTweenFinished, true);
                t.ToggleDirection();
                continue;
            }
            if (resetOnPlay || resetIfDisabled && !t.enabled)
                t.TweenResetToStart();
            EventHandlerRef.AddCallback(t.finishedHandlers, OnTweenFinished, true);
            t.TweenPlayDirection(playDirection == PlayDirection.Reverse ? !forward : forward);
        }
    }

    public void OnTweenFinished()
    {
        if (--activeTweenCount != 0 || current != null)
            return;
        current = this;
        try
        {
            RunFinished(finishedHandlers, ref legacyReceiver, legacyMessageName);
        }
        finally
        {
            current = null;
        }
    }

    // A trigger's end: its handlers, then the older data's message once.
    public static void RunFinished(List<EventHandlerRef> handlers, ref GameObject receiver, string message)
    {
        EventHandlerRef.RunAll(handlers);
        if (receiver && !string.IsNullOrEmpty(message))
            receiver.SendMessageNoArg(message, SendMessageOptions.NoReceiverRequired);
        receiver = null;
    }

    void Update()
    {
        if (disableRule == DisableRule.DoNotDisable || playingTweens == null)
            return;
        bool allEnded = true;
        foreach (UITweenBase t in playingTweens)
        {
            if (!t || t.groupId != tweenGroup)
                continue;
            if (t.enabled)
                return;
            if ((int)t.Direction() != (int)disableRule)
                allEnded = false;
        }
        if (allEnded && tweenTarget)
            UiTools.Switch(tweenTarget, false);
        playingTweens = null;
    }
}
