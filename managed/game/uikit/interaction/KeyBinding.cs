// Makes a keyboard key (with an optional modifier) act like a touch on its
// object, or select it.
using System;
using System.Collections.Generic;
using QortaEngine;

public enum KeyModifier
{
    NoModifier = 0,
    Shift = 1,
    Control = 2,
    Alt = 3,
}

public enum KeyAction
{
    PressAndClick = 0,
    SelectObject = 1,
}

public class KeyBinding : MonoBehaviour
{
    public int keyCode;
    public KeyModifier modifier = KeyModifier.NoModifier;
    public KeyAction action = KeyAction.PressAndClick;
    public bool ignoreKeyUp;
    public bool hasInputField;
    public bool pressedByKey;

    // The submit handlers of the text entry on an object, or null without one.
    public static Func<GameObject, List<EventHandlerRef>> textEntrySubmitHandlers = UITextEntry.SubmitHandlersOf;

    public bool ModifierHeld()
    {
        switch (modifier)
        {
        case KeyModifier.NoModifier: return true;
        case KeyModifier.Shift: return Input.KeyHeldByCode(304) || Input.KeyHeldByCode(303);
        case KeyModifier.Control: return Input.KeyHeldByCode(306) || Input.KeyHeldByCode(305);
        case KeyModifier.Alt: return Input.KeyHeldByCode(308) || Input.KeyHeldByCode(307);
        }
        return false;
    }

    protected void Start()
    {
        List<EventHandlerRef> submit = textEntrySubmitHandlers != null ? textEntrySubmitHandlers(gameObject) : null;
        if (submit == null)
            return;
        hasInputField = true;
        EventHandlerRef.AddCallback(submit, OnInputSubmitted);
    }

    // The key that submitted the text must not select on its key-up.
    void OnInputSubmitted()
    {
        if (UICamera.activeKeyCode == keyCode && ModifierHeld())
            ignoreKeyUp = true;
    }

    protected void Update()
    {
        if (keyCode == 0)
            return;
        // A press the key began ends with the key, even when the modifier
        // (or the keyboard focus) went first: else the object stays pushed.
        bool releasing = pressedByKey && action == KeyAction.PressAndClick && Input.KeyUpByCode(keyCode);
        if (!releasing && !ModifierHeld())
            return;
        if (action == KeyAction.PressAndClick)
        {
            if (UICamera.textEntryFocused && !releasing)
                return;
            UICamera.activePointer = UICamera.padPointer;
            UICamera.inputMode = UIInputMode.MouseInput;
            UICamera.activePointer.target = gameObject;
            if (Input.KeyDownByCode(keyCode))
            {
                pressedByKey = true;
                UICamera.SendUiEvent(gameObject, UICamera.PressMessage, true);
            }
            if (Input.KeyUpByCode(keyCode))
            {
                UICamera.SendUiEvent(gameObject, UICamera.PressMessage, false);
                if (pressedByKey)
                {
                    UICamera.SendUiEvent(gameObject, UICamera.ClickMessage, null);
                    pressedByKey = false;
                }
            }
            UICamera.activePointer.target = null;
        }
        else if (action == KeyAction.SelectObject && Input.KeyUpByCode(keyCode))
        {
            if (hasInputField)
            {
                if (!ignoreKeyUp && !UICamera.textEntryFocused)
                    UICamera.FocusObject = gameObject;
                ignoreKeyUp = false;
            }
            else
            {
                UICamera.FocusObject = gameObject;
            }
        }
    }
}
