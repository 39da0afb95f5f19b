// Pointer bookkeeping shared by the desktop and touch modules: one record a
// pointer kept across frames, the mouse's three buttons with what each did
// this frame, the raycast that fills a pointer's hit, and hover and drag.
using System.Collections.Generic;
using System.Text;

namespace QortaEngine.EventSystems
{
    public abstract class PointerInputModuleBase : InputModuleBase
    {
        public const int kMousePrimaryKey = -1;
        public const int kMouseSecondaryKey = -2;
        public const int kMouseMiddleKey = -3;

        protected Dictionary<int, PointerEventData> m_Pointers = new Dictionary<int, PointerEventData>();
        readonly MouseButtonSet m_MouseButtons = new MouseButtonSet();

        public class MouseButtonFrame
        {
            public PointerEventData pointerData;
            public ButtonFrameState frameState;

            public bool PressedThisFrame()
            {
                return frameState == ButtonFrameState.PressedNow || frameState == ButtonFrameState.PressedAndReleasedNow;
            }

            public bool ReleasedThisFrame()
            {
                return frameState == ButtonFrameState.ReleasedNow || frameState == ButtonFrameState.PressedAndReleasedNow;
            }
        }

        public class MouseButtonSlot
        {
            public MouseButtonFrame frame;
            public int buttonIndex;
        }

        public class MouseButtonSet
        {
            readonly List<MouseButtonSlot> m_Slots = new List<MouseButtonSlot>();

            public List<MouseButtonSlot> slots { get { return m_Slots; } }

            public bool AnyPressedThisFrame()
            {
                for (int i = 0; i < m_Slots.Count; ++i)
                    if (m_Slots[i].frame.PressedThisFrame())
                        return true;
                return false;
            }

            public bool AnyReleasedThisFrame()
            {
                for (int i = 0; i < m_Slots.Count; ++i)
                    if (m_Slots[i].frame.ReleasedThisFrame())
                        return true;
                return false;
            }

            public MouseButtonSlot GetSlot(int buttonIndex)
            {
                for (int i = 0; i < m_Slots.Count; ++i)
                    if (m_Slots[i].buttonIndex == buttonIndex)
                        return m_Slots[i];
                MouseButtonSlot slot = new MouseButtonSlot { frame = new MouseButtonFrame(), buttonIndex = buttonIndex };
                m_Slots.Add(slot);
                return slot;
            }

            public void SetSlot(int buttonIndex, ButtonFrameState state, PointerEventData pointerData)
            {
                MouseButtonSlot slot = GetSlot(buttonIndex);
                slot.frame.frameState = state;
                slot.frame.pointerData = pointerData;
            }
        }

        protected bool FetchPointerData(int pointerKey, out PointerEventData pointerData, bool create)
        {
            if (!m_Pointers.TryGetValue(pointerKey, out pointerData) && create)
            {
                pointerData = new PointerEventData(system);
                pointerData.pointerKey = pointerKey;
                m_Pointers.Add(pointerKey, pointerData);
                return true;
            }
            return false;
        }

        protected void DropPointerData(PointerEventData pointerData) { m_Pointers.Remove(pointerData.pointerKey); }

        protected PointerEventData LastPointerData(int pointerKey)
        {
            PointerEventData data;
            FetchPointerData(pointerKey, out data, false);
            return data;
        }

        // A finger first seen this frame counts as pressed, whatever its phase.
        protected PointerEventData TouchPointerData(Touch touch, out bool pressed, out bool released)
        {
            PointerEventData data;
            bool created = FetchPointerData(touch.id, out data, true);
            data.ClearConsumed();
            pressed = created || touch.phase == TouchStage.Began;
            released = touch.phase == TouchStage.Cancelled || touch.phase == TouchStage.Ended;
            if (created)
                data.screenPoint = touch.screenPosition;
            data.moveDelta = pressed ? Vector2.zero : touch.screenPosition - data.screenPoint;
            data.screenPoint = touch.screenPosition;
            data.pressedButton = PointerButton.PrimaryButton;
            CastPointer(data);
            return data;
        }

        void CastPointer(PointerEventData data)
        {
            system.RaycastEverything(data, m_RaycastScratch);
            data.currentRaycast = FirstHit(m_RaycastScratch);
            m_RaycastScratch.Clear();
        }

        protected void CopyPointerState(PointerEventData from, PointerEventData to)
        {
            to.screenPoint = from.screenPoint;
            to.moveDelta = from.moveDelta;
            to.scrollAmount = from.scrollAmount;
            to.currentRaycast = from.currentRaycast;
            to.hoverTarget = from.hoverTarget;
        }

        public static ButtonFrameState ButtonStateThisFrame(int buttonIndex)
        {
            bool down = Input.GetMouseButtonDown(buttonIndex);
            bool up = Input.GetMouseButtonUp(buttonIndex);
            if (down && up)
                return ButtonFrameState.PressedAndReleasedNow;
            if (down)
                return ButtonFrameState.PressedNow;
            if (up)
                return ButtonFrameState.ReleasedNow;
            return ButtonFrameState.Unchanged;
        }

        // The other buttons share the primary record's position and hit; their
        // consumed flags are left as their handlers set them.
        protected virtual MouseButtonSet MousePointerData()
        {
            PointerEventData left;
            bool created = FetchPointerData(kMousePrimaryKey, out left, true);
            left.ClearConsumed();
            Vector2 mouse = Input.mousePosition;
            if (created)
                left.screenPoint = mouse;
            left.moveDelta = mouse - left.screenPoint;
            left.screenPoint = mouse;
            left.scrollAmount = Input.mouseScrollDelta;
            left.pressedButton = PointerButton.PrimaryButton;
            CastPointer(left);

            PointerEventData right, middle;
            FetchPointerData(kMouseSecondaryKey, out right, true);
            CopyPointerState(left, right);
            right.pressedButton = PointerButton.SecondaryButton;
            FetchPointerData(kMouseMiddleKey, out middle, true);
            CopyPointerState(left, middle);
            middle.pressedButton = PointerButton.MiddleButton;

            m_MouseButtons.SetSlot(0, ButtonStateThisFrame(0), left);
            m_MouseButtons.SetSlot(1, ButtonStateThisFrame(1), right);
            m_MouseButtons.SetSlot(2, ButtonStateThisFrame(2), middle);
            return m_MouseButtons;
        }

        protected virtual void UpdatePointerHover(PointerEventData pointerData)
        {
            UpdateHover(pointerData, pointerData.currentRaycast.hitObject);
        }

        public static bool DragThresholdPassed(Vector2 pressPoint, Vector2 currentPoint, float threshold, bool applyThreshold)
        {
            if (!applyThreshold)
                return true;
            return (pressPoint - currentPoint).lengthSquared >= threshold * threshold;
        }

        // A press that turns into a drag of another object gives up its press.
        protected virtual void UpdatePointerDrag(PointerEventData pointerData)
        {
            bool moving = pointerData.HasMoved();
            if (moving && pointerData.dragTarget != null && !pointerData.isDragging &&
                DragThresholdPassed(pointerData.pressPoint, pointerData.screenPoint, (float)system.dragThresholdPixels,
                                    pointerData.applyDragThreshold))
            {
                EventExecutor.Execute(pointerData.dragTarget, pointerData, EventExecutor.beginDragCall);
                pointerData.isDragging = true;
            }
            if (pointerData.isDragging && moving && pointerData.dragTarget != null)
            {
                if (pointerData.pressTarget != pointerData.dragTarget)
                {
                    // Once given up, the press has no target to hear its release again.
                    if (pointerData.pressTarget != null)
                        EventExecutor.Execute(pointerData.pressTarget, pointerData, EventExecutor.pointerUpCall);
                    pointerData.clickEligible = false;
                    pointerData.pressTarget = null;
                    pointerData.rawPressTarget = null;
                }
                EventExecutor.Execute(pointerData.dragTarget, pointerData, EventExecutor.dragCall);
            }
        }

        public override bool IsPointerOverObject(int pointerKey)
        {
            PointerEventData data = LastPointerData(pointerKey);
            return data != null && data.hoverTarget != null;
        }

        protected void DropAllHoverAndSelection()
        {
            BaseEventData data = AcquireBaseEventData();
            foreach (PointerEventData record in m_Pointers.Values)
                UpdateHover(record, null);
            m_Pointers.Clear();
            system.SetSelection(null, data);
        }

        protected void DeselectIfTargetChanged(GameObject objectUnderPointer, PointerEventData pointerData)
        {
            GameObject candidate = EventExecutor.FindHandler<ISelectHandler>(objectUnderPointer);
            if (candidate != system.selection)
                system.SetSelection(null, pointerData);
        }

        // The press half, then the release half: a press and release in one
        // frame is a click. The touch module adds its hover steps through the
        // two hooks.
        protected void ProcessPressRelease(PointerEventData data, bool pressed, bool released, bool touch)
        {
            GameObject over = data.currentRaycast.hitObject;
            if (pressed)
            {
                data.clickEligible = true;
                data.moveDelta = Vector2.zero;
                data.isDragging = false;
                data.applyDragThreshold = true;
                data.pressPoint = data.screenPoint;
                data.pressRaycast = data.currentRaycast;
                DeselectIfTargetChanged(over, data);
                // A finger enters what it lands on before pressing it.
                if (touch && over != data.hoverTarget)
                {
                    UpdateHover(data, over);
                    data.hoverTarget = over;
                }
                GameObject newPress = EventExecutor.ExecuteUpward(over, data, EventExecutor.pointerDownCall);
                if (newPress == null)
                    newPress = EventExecutor.FindHandler<IPointerClickHandler>(over);
                float time = Time.unscaledTime;
                if (newPress == data.previousPressTarget)
                    data.pressCount = time - data.lastPressTime < kDoublePressSeconds ? data.pressCount + 1 : 1;
                else
                    data.pressCount = 1;
                data.pressTarget = newPress;
                data.rawPressTarget = over;
                data.lastPressTime = time;
                data.dragTarget = EventExecutor.FindHandler<IDragHandler>(over);
                if (data.dragTarget != null)
                    EventExecutor.Execute(data.dragTarget, data, EventExecutor.initializePotentialDragCall);
            }
            if (released)
            {
                EventExecutor.Execute(data.pressTarget, data, EventExecutor.pointerUpCall);
                GameObject upTarget = EventExecutor.FindHandler<IPointerClickHandler>(over);
                if (data.pressTarget == upTarget && data.clickEligible)
                    EventExecutor.Execute(data.pressTarget, data, EventExecutor.pointerClickCall);
                else if (data.dragTarget != null)
                    EventExecutor.ExecuteUpward(over, data, EventExecutor.dropCall);
                data.clickEligible = false;
                data.pressTarget = null;
                data.rawPressTarget = null;
                if (data.dragTarget != null && data.isDragging)
                    EventExecutor.Execute(data.dragTarget, data, EventExecutor.endDragCall);
                data.isDragging = false;
                data.dragTarget = null;
                if (touch)
                {
                    EventExecutor.ExecuteUpward(data.hoverTarget, data, EventExecutor.pointerExitCall);
                    data.hoverTarget = null;
                }
                else if (over != data.hoverTarget)
                {
                    UpdateHover(data, null);
                    UpdateHover(data, over);
                }
            }
        }

        // Presses on the same target closer than this count up.
        public const float kDoublePressSeconds = 0.3f;

        public override string ToString()
        {
            StringBuilder text = new StringBuilder("input module: " + GetType().Name);
            text.AppendLine();
            text.AppendLine();
            foreach (KeyValuePair<int, PointerEventData> entry in m_Pointers)
            {
                if (entry.Value == null)
                    continue;
                text.AppendLine("pointer: " + entry.Key);
                text.AppendLine(entry.Value.ToString());
            }
            return text.ToString();
        }
    }
}
