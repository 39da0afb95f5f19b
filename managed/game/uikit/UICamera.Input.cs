// The UI camera's per-frame input: the dispatcher reads the touches (or the
// three mouse buttons), the confirm, navigation and back keys and the pad
// axes, keeps one pointer record each, and turns presses, moves and releases
// into hover, press, drag, drop, click, select, key, scroll and tip events.
using System.Collections.Generic;
using QortaEngine;

public partial class UICamera
{
    const float kDoubleClickSeconds = 0.35f;
    const float kHoverProbeSeconds = 0.02f;
    const float kAxisRepeatSeconds = 0.25f;
    const int kFirstMouseKey = 323;
    const int kPadPointerId = -100;
    const int kKeyTab = 9;
    const int kKeyEscape = 27;
    const int kKeyUp = 273, kKeyDown = 274, kKeyRight = 275, kKeyLeft = 276;
    const int kKeyW = 119, kKeyA = 97, kKeyS = 115, kKeyD = 100;
    const int kKeyLeftShift = 304, kKeyRightShift = 303;

    static readonly List<int> releasedIds = new List<int>();

    protected void Update()
    {
        if (!IsDispatcher())
            return;
        activeDispatcher = this;
        if (acceptTouch)
            PollTouches();
        else if (acceptMouse)
            PollMouse();
        if (extraInputHook != null)
            extraInputHook();
        if (acceptMouse && focusObject)
        {
            if (backKeyA != 0 && Input.KeyDownByCode(backKeyA))
            {
                inputMode = UIInputMode.PadInput;
                activeKeyCode = backKeyA;
                FocusObject = null;
            }
            else if (backKeyB != 0 && Input.KeyDownByCode(backKeyB))
            {
                inputMode = UIInputMode.PadInput;
                activeKeyCode = backKeyB;
                FocusObject = null;
            }
        }
        if (!focusObject)
            textEntryFocused = false;
        else
            PollKeysAndPad();
        if (acceptMouse && hoverTarget)
        {
            float wheel = string.IsNullOrEmpty(wheelAxis) ? 0f : Input.GetAxis(wheelAxis);
            if (wheel != 0f)
                SendUiEvent(hoverTarget, ScrollMessage, wheel);
            if (tipsEnabled && tipDueTime != 0f &&
                (tipDueTime < UiRealTime.Now() || Input.KeyHeldByCode(kKeyLeftShift) || Input.KeyHeldByCode(kKeyRightShift)))
            {
                tipTarget = hoverTarget;
                SetTipShown(true);
            }
        }
        activeDispatcher = null;
    }

    public void SetTipShown(bool show)
    {
        tipDueTime = 0f;
        SendUiEvent(tipTarget, TipMessage, show);
        if (!show)
            tipTarget = null;
    }

    // The probe's object, else the miss target, else the mirror.
    static GameObject ProbeWithFallback(Vector3 screenPos)
    {
        if (!ProbeScreenPoint(screenPos))
            probeResult = missTarget;
        if (!probeResult)
            probeResult = eventMirror;
        return probeResult;
    }

    public void PollTouches()
    {
        inputMode = UIInputMode.TouchInput;
        int count = Input.touchCount;
        for (int i = 0; i < count; ++i)
        {
            Touch t = Input.GetTouch(i);
            activePointerId = multiTouchOn ? t.id : 1;
            activePointer = TouchPointer(activePointerId);
            bool pressed = t.phase == TouchStage.Began || activePointer.isNew;
            bool released = t.phase == TouchStage.Ended || t.phase == TouchStage.Cancelled;
            activePointer.isNew = false;
            activePointer.moveDelta = pressed ? Vector2.zero : t.screenPosition - activePointer.screenPos;
            activePointer.screenPos = t.screenPosition;
            TakeProbedTarget(activePointer, pressed);
            if (t.taps > 1)
                activePointer.lastClickTime = UiRealTime.Now();
            DispatchPointer(pressed, released);
            if (released)
                DropTouchPointer(activePointerId);
            activePointer.previousTarget = null;
            activePointer = null;
            if (!multiTouchOn)
                break;
        }
        if (count == 0 && acceptMouse)
            PollMouse();
    }

    // Steps shared by touches and the mouse-as-touch: probe, targets, and
    // the camera a held pointer keeps reporting through.
    static void TakeProbedTarget(MouseOrTouch pointer, bool pressed)
    {
        ProbeWithFallback(new Vector3(pointer.screenPos.x, pointer.screenPos.y, 0f));
        pointer.previousTarget = pointer.target;
        pointer.target = probeResult;
        lastPointerScreenPos = pointer.screenPos;
        if (pressed)
            pointer.pressCamera = activeEngineCamera;
        else if (pointer.pressTarget)
            activeEngineCamera = pointer.pressCamera;
    }

    public void PollMouse()
    {
        Vector3 mouse = Input.mousePosition;
        Vector2 position = new Vector2(mouse.x, mouse.y);
        lastPointerScreenPos = position;
        MouseOrTouch first = mousePointers[0];
        first.moveDelta = position - first.screenPos;
        first.screenPos = position;
        bool moved = first.moveDelta.lengthSquared > 0.001f;
        for (int i = 1; i < 3; ++i)
        {
            mousePointers[i].screenPos = first.screenPos;
            mousePointers[i].moveDelta = first.moveDelta;
        }
        bool anyDown = false, anyHeld = false;
        for (int button = 0; button < 3; ++button)
        {
            if (Input.GetMouseButtonDown(button))
            {
                inputMode = UIInputMode.MouseInput;
                anyDown = true;
                anyHeld = true;
            }
            else if (Input.GetMouseButton(button))
            {
                inputMode = UIInputMode.MouseInput;
                anyHeld = true;
            }
        }
        float now = UiRealTime.Now();
        if (anyHeld || moved || nextHoverProbe < now)
        {
            nextHoverProbe = now + kHoverProbeSeconds;
            ProbeWithFallback(new Vector3(position.x, position.y, 0f));
            for (int i = 0; i < 3; ++i)
                mousePointers[i].target = probeResult;
        }
        bool changed = first.previousTarget != first.target;
        if (changed)
            inputMode = UIInputMode.MouseInput;
        if (anyHeld)
        {
            tipDueTime = 0f;
        }
        else if (moved && (!holdTipOnMove || changed))
        {
            if (tipDueTime != 0f)
                tipDueTime = now + tipDelay;
            else if (tipTarget)
                SetTipShown(false);
        }
        if ((anyDown || !anyHeld) && hoverTarget && changed)
        {
            inputMode = UIInputMode.MouseInput;
            if (tipTarget)
                SetTipShown(false);
            SendUiEvent(hoverTarget, HoverMessage, false);
            hoverTarget = null;
        }
        for (int button = 0; button < 3; ++button)
        {
            bool down = Input.GetMouseButtonDown(button);
            bool up = Input.GetMouseButtonUp(button);
            if (down || up)
                inputMode = UIInputMode.MouseInput;
            activePointer = mousePointers[button];
            activePointerId = -1 - button;
            activeKeyCode = kFirstMouseKey + button;
            if (down)
                activePointer.pressCamera = activeEngineCamera;
            else if (activePointer.pressTarget)
                activeEngineCamera = activePointer.pressCamera;
            DispatchPointer(down, up);
            activeKeyCode = 0;
        }
        activePointer = null;
        if (!anyHeld && changed)
        {
            inputMode = UIInputMode.MouseInput;
            tipDueTime = UiRealTime.Now() + tipDelay;
            hoverTarget = first.target;
            SendUiEvent(hoverTarget, HoverMessage, true);
        }
        first.previousTarget = first.target;
        mousePointers[1].previousTarget = first.previousTarget;
        mousePointers[2].previousTarget = first.previousTarget;
    }

    // Mouse button 0 handled as a touch; the frame processing does not use it.
    public void PollMouseAsTouch()
    {
        bool down = Input.GetMouseButtonDown(0);
        bool up = Input.GetMouseButtonUp(0);
        if (!down && !up && !Input.GetMouseButton(0))
            return;
        Vector3 mouse = Input.mousePosition;
        Vector2 position = new Vector2(mouse.x, mouse.y);
        activePointerId = 1;
        activePointer = mousePointers[0];
        activePointer.isNew = down;
        activePointer.moveDelta = down ? Vector2.zero : position - activePointer.screenPos;
        activePointer.screenPos = position;
        TakeProbedTarget(activePointer, down);
        DispatchPointer(down, up);
        if (up)
            DropTouchPointer(1);
        activePointer.previousTarget = null;
        activePointer = null;
    }

    public void PollKeysAndPad()
    {
        activePointerId = kPadPointerId;
        activePointer = padPointer;
        bool down = false, up = false;
        if (confirmKeyA != 0)
            ConfirmKeyEdges(confirmKeyA, ref down, ref up);
        if (confirmKeyB != 0)
            ConfirmKeyEdges(confirmKeyB, ref down, ref up);
        if (down || up)
        {
            inputMode = UIInputMode.PadInput;
            padPointer.previousTarget = padPointer.target;
            padPointer.target = focusObject;
            DispatchPointer(down, up);
            padPointer.previousTarget = null;
        }
        int v = 0, h = 0;
        if (acceptKeys)
        {
            if (textEntryFocused)
            {
                v = KeyStep(kKeyUp, kKeyDown);
                h = KeyStep(kKeyRight, kKeyLeft);
            }
            else
            {
                v = KeyStep4(kKeyW, kKeyUp, kKeyS, kKeyDown);
                h = KeyStep4(kKeyD, kKeyRight, kKeyA, kKeyLeft);
            }
        }
        if (acceptGamepad)
        {
            if (!string.IsNullOrEmpty(upDownAxis))
                v += AxisStep(upDownAxis);
            if (!string.IsNullOrEmpty(leftRightAxis))
                h += AxisStep(leftRightAxis);
        }
        if (v != 0)
            SendKey(v > 0 ? kKeyUp : kKeyDown);
        if (h != 0)
            SendKey(h > 0 ? kKeyRight : kKeyLeft);
        if (acceptKeys && Input.KeyDownByCode(kKeyTab))
        {
            activeKeyCode = kKeyTab;
            SendKey(kKeyTab);
        }
        if (backKeyA != 0 && Input.KeyDownByCode(backKeyA))
        {
            activeKeyCode = backKeyA;
            SendKey(kKeyEscape);
        }
        if (backKeyB != 0 && Input.KeyDownByCode(backKeyB))
        {
            activeKeyCode = backKeyB;
            SendKey(kKeyEscape);
        }
        activePointer = null;
        activeKeyCode = 0;
    }

    static void ConfirmKeyEdges(int key, ref bool down, ref bool up)
    {
        if (Input.KeyDownByCode(key))
        {
            down = true;
            activeKeyCode = key;
        }
        if (Input.KeyUpByCode(key))
        {
            up = true;
            activeKeyCode = key;
        }
    }

    static void SendKey(int code)
    {
        inputMode = UIInputMode.PadInput;
        SendUiEvent(focusObject, KeyMessage, code);
    }

    public static int KeyStep(int upKey, int downKey)
    {
        if (Input.KeyDownByCode(upKey))
            return 1;
        return Input.KeyDownByCode(downKey) ? -1 : 0;
    }

    public static int KeyStep4(int up1, int up2, int down1, int down2)
    {
        if (Input.KeyDownByCode(up1) || Input.KeyDownByCode(up2))
            return 1;
        return Input.KeyDownByCode(down1) || Input.KeyDownByCode(down2) ? -1 : 0;
    }

    // One gate for both axes: a held stick repeats at most every quarter second.
    public static int AxisStep(string axisName)
    {
        float now = UiRealTime.Now();
        if (!(nextAxisRepeat < now) || string.IsNullOrEmpty(axisName))
            return 0;
        float v = Input.GetAxis(axisName);
        if (v > 0.75f)
        {
            nextAxisRepeat = now + kAxisRepeatSeconds;
            return 1;
        }
        if (v < -0.75f)
        {
            nextAxisRepeat = now + kAxisRepeatSeconds;
            return -1;
        }
        return 0;
    }

    public void DispatchPointer(bool pressed, bool released)
    {
        MouseOrTouch p = activePointer;
        bool mouse = inputMode == UIInputMode.MouseInput;
        float drag = mouse ? mouseDragDistance : touchDragDistance;
        float click = mouse ? mouseClickDistance : touchClickDistance;
        drag *= drag;
        click *= click;

        if (pressed)
        {
            if (tipTarget)
                SetTipShown(false);
            p.pressActive = true;
            SendUiEvent(p.pressTarget, PressMessage, false);
            p.pressTarget = p.target;
            p.dragSource = p.target;
            p.clickPolicy = UIClickPolicy.ClickIfStill;
            p.accumDelta = Vector2.zero;
            p.dragActive = false;
            SendUiEvent(p.pressTarget, PressMessage, true);
            if (p.pressTarget != focusObject)
            {
                if (tipTarget)
                    SetTipShown(false);
                inputMode = UIInputMode.TouchInput;
                FocusObject = p.pressTarget;
            }
        }
        else if (p.pressTarget && (p.moveDelta.lengthSquared != 0f || p.target != p.previousTarget))
        {
            p.accumDelta += p.moveDelta;
            float moved = p.accumDelta.lengthSquared;
            bool begun = false;
            if (!p.dragActive && p.previousTarget != p.target)
            {
                p.dragActive = true;
                p.moveDelta = p.accumDelta;
                dragNotifying = true;
                SendUiEvent(p.dragSource, DragBeginMessage, null);
                SendUiEvent(p.previousTarget, DragEnterMessage, p.dragSource);
                dragNotifying = false;
            }
            else if (!p.dragActive && drag < moved)
            {
                begun = true;
                p.dragActive = true;
                p.moveDelta = p.accumDelta;
            }
            if (p.dragActive)
            {
                if (tipTarget)
                    SetTipShown(false);
                dragNotifying = true;
                bool wasNoClick = p.clickPolicy == UIClickPolicy.NoClick;
                if (begun)
                {
                    SendUiEvent(p.dragSource, DragBeginMessage, null);
                    SendUiEvent(p.target, DragEnterMessage, p.dragSource);
                }
                else if (p.previousTarget != p.target)
                {
                    SendUiEvent(p.previousTarget, DragLeaveMessage, p.dragSource);
                    SendUiEvent(p.target, DragEnterMessage, p.dragSource);
                }
                SendUiEvent(p.dragSource, DragMessage, p.moveDelta);
                p.previousTarget = p.target;
                dragNotifying = false;
                if (!wasNoClick && p.clickPolicy == UIClickPolicy.ClickIfStill && click < moved)
                    p.clickPolicy = UIClickPolicy.NoClick;
            }
        }

        if (!released)
            return;
        p.pressActive = false;
        if (tipTarget)
            SetTipShown(false);
        if (p.pressTarget)
        {
            if (p.dragActive)
            {
                SendUiEvent(p.previousTarget, DragLeaveMessage, p.dragSource);
                SendUiEvent(p.dragSource, DragFinishMessage, null);
            }
            SendUiEvent(p.pressTarget, PressMessage, false);
            if (inputMode == UIInputMode.MouseInput)
                SendUiEvent(p.target, HoverMessage, true);
            hoverTarget = p.target;
            bool onPressed = p.dragSource == p.target ||
                (inputMode != UIInputMode.PadInput && p.clickPolicy != UIClickPolicy.NoClick && p.accumDelta.lengthSquared < drag);
            if (onPressed)
            {
                pendingFocus = null;
                if (p.pressTarget != focusObject)
                {
                    focusObject = p.pressTarget;
                    SendUiEvent(focusObject, SelectMessage, true);
                }
                if (p.clickPolicy != UIClickPolicy.NoClick && p.pressTarget == p.target)
                {
                    float t = UiRealTime.Now();
                    SendUiEvent(p.pressTarget, ClickMessage, null);
                    if (t < p.lastClickTime + kDoubleClickSeconds)
                        SendUiEvent(p.pressTarget, DoubleClickMessage, null);
                    p.lastClickTime = t;
                }
            }
            else if (p.dragActive)
            {
                SendUiEvent(p.target, DropMessage, p.dragSource);
            }
        }
        p.dragActive = false;
        p.pressTarget = null;
        p.dragSource = null;
    }

    // A release where the pointer is: its last movement was dispatched in its
    // frame, and the object under it stays the one it was over. (Taken as
    // they were left, a touch's cleared previous object and its last frame's
    // movement would start a drag inside the release.)
    void ReleaseInPlace()
    {
        GameObject previous = activePointer.previousTarget;
        activePointer.previousTarget = activePointer.target;
        activePointer.moveDelta = Vector2.zero;
        DispatchPointer(false, true);
        activePointer.previousTarget = previous;
    }

    // Ends every held pointer as a release that cannot click.
    public void ReleaseAllPointers()
    {
        MouseOrTouch saved = activePointer;
        if (acceptTouch)
        {
            // Handlers may ask for pointer records while the releases run:
            // walk a copy of the held ids.
            releasedIds.Clear();
            foreach (KeyValuePair<int, MouseOrTouch> entry in touchPointers)
                if (entry.Value.pressTarget)
                    releasedIds.Add(entry.Key);
            for (int i = 0; i < releasedIds.Count; ++i)
            {
                MouseOrTouch held;
                if (!touchPointers.TryGetValue(releasedIds[i], out held) || !held.pressTarget)
                    continue;
                activePointer = held;
                activePointerId = releasedIds[i];
                inputMode = UIInputMode.TouchInput;
                activePointer.clickPolicy = UIClickPolicy.NoClick;
                ReleaseInPlace();
            }
            for (int i = 0; i < releasedIds.Count; ++i)
                DropTouchPointer(releasedIds[i]);
        }
        if (acceptMouse)
        {
            for (int button = 0; button < 3; ++button)
            {
                if (!mousePointers[button].pressTarget)
                    continue;
                activePointer = mousePointers[button];
                activePointerId = -1 - button;
                activeKeyCode = kFirstMouseKey + button;
                inputMode = UIInputMode.MouseInput;
                activePointer.clickPolicy = UIClickPolicy.NoClick;
                ReleaseInPlace();
            }
        }
        if (acceptGamepad && padPointer.pressTarget)
        {
            activePointer = padPointer;
            activePointerId = kPadPointerId;
            inputMode = UIInputMode.PadInput;
            padPointer.previousTarget = padPointer.target;
            padPointer.target = focusObject;
            padPointer.clickPolicy = UIClickPolicy.NoClick;
            DispatchPointer(false, true);
            padPointer.previousTarget = null;
        }
        activePointer = saved;
    }
}
