// A handle sliding in a track: its level (0 to 1) places the handle, its size
// the share of the track the handle covers. Dragged by the handle, paged
// toward the pointer while the track is held, stepped by the arrow keys; the
// level may be limited to a number of steps.
using System;
using System.Collections;
using QortaEngine.Events;
using QortaEngine.EventSystems;

namespace QortaEngine.UI
{
    public enum ScrollbarOrientation
    {
        IncreasesRight = 0,
        IncreasesLeft = 1,
        IncreasesUp = 2,
        IncreasesDown = 3
    }

    public enum ScrollbarAxis
    {
        AlongX = 0,
        AlongY = 1
    }

    [Serializable]
    public class ScrollbarChangedEvent : EventsOneArg<float>
    {
        public ScrollbarChangedEvent() {}
    }

    public class Scrollbar : SelectableControl, IBeginDragHandler, IDragHandler, IInitializePotentialDragHandler, ICanvasElement
    {
        [SerializeField] RectTransform m_Handle;
        [SerializeField] ScrollbarChangedEvent m_OnMoved = new ScrollbarChangedEvent();
        RectTransform m_HandleParentRect;
        Coroutine m_RepeatRoutine;
        [SerializeField] ScrollbarOrientation m_Orientation = ScrollbarOrientation.IncreasesRight;
        [SerializeField] float m_RawValue = 1f;
        [SerializeField] float m_HandleSize = 0.2f;
        [SerializeField] int m_StepCount;
        Vector2 m_GrabOffset;
        bool m_HeldWithoutDrag;

        protected Scrollbar() {}

        public RectTransform handle
        {
            get { return m_Handle; }
            set { if (PropertyChange.ChangeReference(ref m_Handle, value)) { RefreshCachedParts(); RefreshVisuals(); } }
        }

        public ScrollbarOrientation orientation
        {
            get { return m_Orientation; }
            set { if (PropertyChange.ChangeValue(ref m_Orientation, value)) RefreshVisuals(); }
        }

        public float level
        {
            get
            {
                if (m_StepCount < 2)
                    return m_RawValue;
                return Mathf.Round(m_RawValue * (m_StepCount - 1)) / (m_StepCount - 1);
            }
            set { SetLevel(value, true); }
        }

        public float handleSize
        {
            get { return m_HandleSize; }
            // A NaN size goes to 0, like a NaN level: the anchors would take it.
            set { if (PropertyChange.ChangeValue(ref m_HandleSize, float.IsNaN(value) ? 0f : Mathf.ClampZeroOne(value))) RefreshVisuals(); }
        }

        public int stepCount
        {
            get { return m_StepCount; }
            set
            {
                if (PropertyChange.ChangeValue(ref m_StepCount, value))
                {
                    SetLevel(m_RawValue, true);
                    RefreshVisuals();
                }
            }
        }

        public ScrollbarChangedEvent onMoved { get { return m_OnMoved; } set { m_OnMoved = value; } }

        public float keyStep { get { return m_StepCount > 1 ? 1f / (m_StepCount - 1) : 0.1f; } }

        public ScrollbarAxis axis
        {
            get { return m_Orientation == ScrollbarOrientation.IncreasesRight || m_Orientation == ScrollbarOrientation.IncreasesLeft ? ScrollbarAxis.AlongX : ScrollbarAxis.AlongY; }
        }

        public bool reversed
        {
            get { return m_Orientation == ScrollbarOrientation.IncreasesLeft || m_Orientation == ScrollbarOrientation.IncreasesDown; }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            RefreshCachedParts();
            SetLevel(m_RawValue, false);
            RefreshVisuals();
        }

        // A disabled bar hears no release: its press paging, which runs on,
        // would page it, and again once it is enabled, toward a stale pointer.
        protected override void OnDisable()
        {
            m_HeldWithoutDrag = false;
            base.OnDisable();
        }

        protected override void OnRectTransformDimensionsChange() { RefreshVisuals(); }

        // The old raw value is compared with the new stepped one, so a raw value
        // off its step (0.26 with five steps) still raises its unchanged level.
        public void SetLevel(float value, bool notify)
        {
            float old = m_RawValue;
            // A NaN goes to 0: clamping would keep it and the anchors would take it.
            m_RawValue = float.IsNaN(value) ? 0f : Mathf.ClampZeroOne(value);
            if (old == level)
                return;
            RefreshVisuals();
            if (notify)
                m_OnMoved.Invoke(level);
        }

        void RefreshCachedParts()
        {
            if (m_Handle != null && m_Handle.parent != null)
                m_HandleParentRect = m_Handle.parent.FindComponentTyped<RectTransform>();
            else
                m_HandleParentRect = null;
        }

        void RefreshVisuals()
        {
            if (m_HandleParentRect == null || m_Handle == null)
                return;
            int a = (int)axis;
            Vector2 min = Vector2.zero, max = Vector2.one;
            float movement = level * (1f - m_HandleSize);
            if (reversed)
            {
                min[a] = 1f - movement - m_HandleSize;
                max[a] = 1f - movement;
            }
            else
            {
                min[a] = movement;
                max[a] = movement + m_HandleSize;
            }
            m_Handle.anchorMin = min;
            m_Handle.anchorMax = max;
        }

        bool CanDrag(PointerEventData eventData)
        {
            return IsActive() && AcceptsInput() && eventData.pressedButton == PointerButton.PrimaryButton;
        }

        void DragTo(PointerEventData eventData)
        {
            if (eventData.pressedButton != PointerButton.PrimaryButton || m_HandleParentRect == null)
                return;
            Vector2 local;
            if (!RectTransformUtility.ScreenPointToLocalPointOnRectPlane(m_HandleParentRect, eventData.screenPoint, eventData.pressCamera, out local))
                return;
            Rect track = m_HandleParentRect.rect;
            Vector2 corner = local - m_GrabOffset - track.position - (m_Handle.rect.size - m_Handle.sizeDelta) * 0.5f;
            float length = axis == ScrollbarAxis.AlongX ? track.width : track.height;
            float remaining = length * (1f - m_HandleSize);
            if (!(remaining > 0f))
                return;
            switch (m_Orientation)
            {
                case ScrollbarOrientation.IncreasesRight: SetLevel(corner.x / remaining, true); break;
                case ScrollbarOrientation.IncreasesLeft: SetLevel(1f - corner.x / remaining, true); break;
                case ScrollbarOrientation.IncreasesUp: SetLevel(corner.y / remaining, true); break;
                case ScrollbarOrientation.IncreasesDown: SetLevel(1f - corner.y / remaining, true); break;
            }
        }

        public virtual void HandleBeginDrag(PointerEventData eventData)
        {
            m_HeldWithoutDrag = false;
            if (!CanDrag(eventData) || m_HandleParentRect == null)
                return;
            m_GrabOffset = Vector2.zero;
            Vector2 local;
            if (RectTransformUtility.RectangleContainsScreenPoint(m_Handle, eventData.screenPoint, eventData.hoverCamera) &&
                RectTransformUtility.ScreenPointToLocalPointOnRectPlane(m_Handle, eventData.screenPoint, eventData.pressCamera, out local))
                m_GrabOffset = local - m_Handle.rect.center;
        }

        public virtual void HandleDrag(PointerEventData eventData)
        {
            if (!CanDrag(eventData))
                return;
            if (m_HandleParentRect != null)
                DragTo(eventData);
        }

        public override void HandlePointerDown(PointerEventData eventData)
        {
            if (!CanDrag(eventData))
                return;
            base.HandlePointerDown(eventData);
            // A selection listener may have destroyed the bar.
            if (HasBeenDestroyed())
                return;
            m_HeldWithoutDrag = true;
            // A press while the last one's paging waits for its frame end would page twice a frame.
            if (m_RepeatRoutine != null)
                StopCoroutineByHandle(m_RepeatRoutine);
            m_RepeatRoutine = RunCoroutine(RepeatWhileHeld(eventData));
        }

        public override void HandlePointerUp(PointerEventData eventData)
        {
            base.HandlePointerUp(eventData);
            m_HeldWithoutDrag = false;
        }

        public virtual void HandleInitializePotentialDrag(PointerEventData eventData) { eventData.applyDragThreshold = false; }

        // Pages one handle size a frame toward the pointer until the handle is
        // under it. It ends by returning: stopping the stored routine could
        // stop a newer press's paging.
        protected IEnumerator RepeatWhileHeld(PointerEventData eventData)
        {
            while (m_HeldWithoutDrag)
            {
                Vector2 local;
                if (m_Handle != null &&
                    !RectTransformUtility.RectangleContainsScreenPoint(m_Handle, eventData.screenPoint, eventData.hoverCamera) &&
                    RectTransformUtility.ScreenPointToLocalPointOnRectPlane(m_Handle, eventData.screenPoint, eventData.pressCamera, out local))
                {
                    float coordinate = axis == ScrollbarAxis.AlongX ? local.x : local.y;
                    if (coordinate < 0f)
                        level = level - m_HandleSize;
                    else
                        level = level + m_HandleSize;
                }
                yield return new WaitForEndOfFrame();
            }
        }

        public override void HandleMove(MoveEventData eventData)
        {
            if (!IsActive() || !AcceptsInput())
            {
                base.HandleMove(eventData);
                return;
            }
            bool alongX = axis == ScrollbarAxis.AlongX;
            switch (eventData.direction)
            {
                case NavigationMoveDirection.MoveLeft:
                    if (alongX && NeighbourLeft() == null)
                        SetLevel(reversed ? level + keyStep : level - keyStep, true);
                    else
                        base.HandleMove(eventData);
                    break;
                case NavigationMoveDirection.MoveRight:
                    if (alongX && NeighbourRight() == null)
                        SetLevel(reversed ? level - keyStep : level + keyStep, true);
                    else
                        base.HandleMove(eventData);
                    break;
                case NavigationMoveDirection.MoveUp:
                    if (!alongX && NeighbourUp() == null)
                        SetLevel(reversed ? level - keyStep : level + keyStep, true);
                    else
                        base.HandleMove(eventData);
                    break;
                case NavigationMoveDirection.MoveDown:
                    if (!alongX && NeighbourDown() == null)
                        SetLevel(reversed ? level + keyStep : level - keyStep, true);
                    else
                        base.HandleMove(eventData);
                    break;
            }
        }

        public override SelectableControl NeighbourLeft()
        {
            return navigationRule.mode == SelectableNavigationMode.BothAxes && axis == ScrollbarAxis.AlongX ? null : base.NeighbourLeft();
        }

        public override SelectableControl NeighbourRight()
        {
            return navigationRule.mode == SelectableNavigationMode.BothAxes && axis == ScrollbarAxis.AlongX ? null : base.NeighbourRight();
        }

        public override SelectableControl NeighbourUp()
        {
            return navigationRule.mode == SelectableNavigationMode.BothAxes && axis == ScrollbarAxis.AlongY ? null : base.NeighbourUp();
        }

        public override SelectableControl NeighbourDown()
        {
            return navigationRule.mode == SelectableNavigationMode.BothAxes && axis == ScrollbarAxis.AlongY ? null : base.NeighbourDown();
        }

        public void ChangeOrientation(ScrollbarOrientation value, bool flipLayouts)
        {
            ScrollbarAxis oldAxis = axis;
            bool oldReversed = reversed;
            orientation = value;
            if (!flipLayouts)
                return;
            RectTransform rect = transform as RectTransform;
            if (axis != oldAxis)
                RectTransformUtility.SwapLayoutAxes(rect, true, true);
            if (reversed != oldReversed)
                RectTransformUtility.MirrorLayoutOnAxis(rect, (int)axis, true, true);
        }

        public virtual void RebuildForStage(RebuildStage stage) {}

        public bool IsElementDestroyed() { return HasBeenDestroyed(); }
    }
}
