// The kit's on/off control, a check box or a radio button. A click flips it;
// toggles sharing a non-zero group behave as radio buttons. A change fades the
// check mark, plays an optional animation forward or backward and tells the
// listeners, with `current` naming the toggle while they run.
using System;
using System.Collections.Generic;
using QortaEngine;
using Object = QortaEngine.Object;

public class ToggleControl : InteractiveControlBase
{
    public UIWidget checkmark;
    public Animation checkAnimation;
    public List<EventHandlerRef> changeCallbacks = new List<EventHandlerRef>();
    public UIWidget legacyCheckmark;
    public Animation legacyCheckAnimation;
    public GameObject legacyReceiver;
    public string legacyMethodName = UiLiterals.ToggleChangedMessage;
    public int groupId;
    public bool initiallyOn;
    public bool snapTransition;
    public bool allowNoneInGroup;
    public bool legacyInitiallyOn;
    [NonSerialized] public bool isOn = true;
    [NonSerialized] public bool started;

    public static ToggleControl current;
    public static BetterList<ToggleControl> allToggles = new BetterList<ToggleControl>();

    const float FadeSeconds = 0.15f;

    // A switch's start: an older single target joins the list its inverse
    // flag names unless either list already holds one; then the switch hears
    // the toggle on the same object.
    public static void HookSwitch<T>(Component owner, ref T legacyTarget, bool legacyInverse, List<T> whenOn,
                                     List<T> whenOff, HandlerCallback changed) where T : Object
    {
        if (legacyTarget != null)
        {
            if (whenOn.Count > 0 || whenOff.Count > 0)
                legacyTarget = null;
            else
                (legacyInverse ? whenOff : whenOn).Add(legacyTarget);
        }
        ToggleControl toggle = owner.FindComponentTyped<ToggleControl>();
        if (toggle != null)
            EventHandlerRef.AddCallback(toggle.changeCallbacks, changed);
    }

    public bool GetValue() { return started ? isOn : initiallyOn; }

    public void SetValue(bool v)
    {
        if (!started)
        {
            initiallyOn = v;
            return;
        }
        if (groupId == 0 || v || allowNoneInGroup)
            Apply(v);
    }

    public bool GetLegacyChecked() { return GetValue(); }
    public void SetLegacyChecked(bool v) { SetValue(v); }

    public static ToggleControl FindActiveInGroup(int group)
    {
        for (int i = 0; i < allToggles.count; ++i)
        {
            ToggleControl t = allToggles.items[i];
            if (t != null && t.groupId == group && t.isOn)
                return t;
        }
        return null;
    }

    void OnEnable() { allToggles.Add(this); }
    void OnDisable() { allToggles.Remove(this); }

    void OnUiClick()
    {
        if (enabled)
            SetValue(!GetValue());
    }

    protected void Start()
    {
        if (legacyInitiallyOn)
        {
            legacyInitiallyOn = false;
            initiallyOn = true;
        }
        if (!Application.isPlaying)
        {
            if (checkmark == null && legacyCheckmark != null)
            {
                checkmark = legacyCheckmark;
                legacyCheckmark = null;
            }
            if (checkAnimation == null && legacyCheckAnimation != null)
            {
                checkAnimation = legacyCheckAnimation;
                legacyCheckAnimation = null;
            }
            if (EventHandlerRef.AnyValid(changeCallbacks))
            {
                legacyReceiver = null;
                legacyMethodName = null;
            }
            return;
        }
        isOn = !initiallyOn;
        started = true;
        bool snap = snapTransition;
        snapTransition = true;
        Apply(initiallyOn);
        snapTransition = snap;
    }

    public void Apply(bool state)
    {
        if (!started)
        {
            isOn = initiallyOn = state;
            if (checkmark != null)
                checkmark.alpha = state ? 1f : 0f;
            return;
        }
        if (state == isOn)
            return;
        if (groupId != 0 && state)
        {
            // A listener may enable or disable toggles meanwhile: the walk then
            // starts again over the changed list.
            int n = allToggles.count;
            for (int i = 0; i < n;)
            {
                ToggleControl t = allToggles.items[i];
                if (t != null && t != this && t.groupId == groupId)
                    t.Apply(false);
                if (allToggles.count != n)
                {
                    n = allToggles.count;
                    i = 0;
                }
                else
                {
                    ++i;
                }
            }
        }
        isOn = state;
        if (checkmark != null)
        {
            if (snapTransition)
                checkmark.alpha = state ? 1f : 0f;
            else
                UIAlphaTween.Begin(checkmark.gameObject, FadeSeconds, state ? 1f : 0f);
        }
        if (current == null)
        {
            current = this;
            try
            {
                if (EventHandlerRef.AnyValid(changeCallbacks))
                    EventHandlerRef.RunAll(changeCallbacks);
                else if (legacyReceiver != null && !string.IsNullOrEmpty(legacyMethodName))
                    legacyReceiver.SendMessage(legacyMethodName, state, SendMessageOptions.NoReceiverRequired);
            }
            finally
            {
                current = null;
            }
        }
        if (checkAnimation != null)
        {
            AnimationRunner runner =
                AnimationRunner.PlayOn(checkAnimation, state ? PlayDirection.Forward : PlayDirection.Reverse);
            if (runner != null && snapTransition)
                runner.JumpToEnd();
        }
    }
}
