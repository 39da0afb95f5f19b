// The control that picks a value between a minimum and a maximum: dragged by
// its knob, pressed along its track or stepped with the arrow keys. A fill
// rectangle (or a filled sprite image) and the knob show the value through
// their anchors.
using System;
using QortaEngine.Events;
using QortaEngine.EventSystems;

namespace QortaEngine.UI
{
    public enum SliderOrientation
    {
        IncreasesRight = 0,
        IncreasesLeft = 1,
        IncreasesUp = 2,
        IncreasesDown = 3
    }

    public enum SliderAxis
    {
        AlongX = 0,
        AlongY = 1
    }

    [Serializable]
    public class SliderChangedEvent : EventsOneArg<float>
    {
        public SliderChangedEvent() {}
    }

    public class Slider : SelectableControl, IDragHandler, IInitializePotentialDragHandler, ICanvasElement
    {
        [SerializeField] RectTransform m_FillArea;
        [SerializeField] RectTransform m_Knob;
        [SerializeField] SliderChangedEvent m_OnMoved = new SliderChangedEvent();
        SpriteImage m_FillImageCache;
        Transform m_FillTransformCache;
        RectTransform m_FillParentRect;
        Transform m_KnobTransformCache;
        RectTransform m_KnobParentRect;
        [SerializeField] SliderOrientation m_Orientation = SliderOrientation.IncreasesRight;
        [SerializeField] float m_Minimum;
        [SerializeField] float m_Maximum = 1f;
        [SerializeField] bool m_IntegerSteps;
        [SerializeField] float m_RawValue = 1f;
        Vector2 m_GrabOffset;

        protected Slider() {}

        public RectTransform fillArea
        {
            get { return m_FillArea; }
            set { if (PropertyChange.ChangeReference(ref m_FillArea, value)) { RefreshCachedParts(); RefreshVisuals(); } }
        }

        public RectTransform knob
        {
            get { return m_Knob; }
            set { if (PropertyChange.ChangeReference(ref m_Knob, value)) { RefreshCachedParts(); RefreshVisuals(); } }
        }

        public SliderOrientation orientation
        {
            get { return m_Orientation; }
            set { if (PropertyChange.ChangeValue(ref m_Orientation, value)) RefreshVisuals(); }
        }

        public float minimum
        {
            get { return m_Minimum; }
            set { if (PropertyChange.ChangeValue(ref m_Minimum, value)) { SetLevel(m_RawValue, true); RefreshVisuals(); } }
        }

        public float maximum
        {
            get { return m_Maximum; }
            set { if (PropertyChange.ChangeValue(ref m_Maximum, value)) { SetLevel(m_RawValue, true); RefreshVisuals(); } }
        }

        public bool integerSteps
        {
            get { return m_IntegerSteps; }
            set { if (PropertyChange.ChangeValue(ref m_IntegerSteps, value)) { SetLevel(m_RawValue, true); RefreshVisuals(); } }
        }

        public float level
        {
            get { return m_IntegerSteps ? Mathf.Round(m_RawValue) : m_RawValue; }
            set { SetLevel(value, true); }
        }

        public float fraction
        {
            get
            {
                if (Mathf.NearlyEqual(m_Minimum, m_Maximum))
                    return 0f;
                // Infinite or NaN limits make no fraction: the anchors would take a NaN.
                float f = Mathf.LerpFraction(m_Minimum, m_Maximum, level);
                return float.IsNaN(f) ? 0f : f;
            }
            set { level = Mathf.Lerp(m_Minimum, m_Maximum, value); }
        }

        public SliderChangedEvent onMoved { get { return m_OnMoved; } set { m_OnMoved = value; } }

        public float keyStep { get { return m_IntegerSteps ? 1f : (m_Maximum - m_Minimum) * 0.1f; } }

        public SliderAxis axis
        {
            get { return m_Orientation == SliderOrientation.IncreasesRight || m_Orientation == SliderOrientation.IncreasesLeft ? SliderAxis.AlongX : SliderAxis.AlongY; }
        }

        public bool reversed
        {
            get { return m_Orientation == SliderOrientation.IncreasesLeft || m_Orientation == SliderOrientation.IncreasesDown; }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            RefreshCachedParts();
            SetLevel(m_RawValue, false);
            RefreshVisuals();
        }

        protected override void OnRectTransformDimensionsChange() { RefreshVisuals(); }

        public void SetLevel(float value, bool notify)
        {
            // A NaN (from a script or stored) goes to the minimum, or the
            // maximum where the minimum is no number: it would never equal
            // the stored value, so every call would hand listeners a NaN. An
            // endless value that limits which are no numbers or endless let
            // through goes to the nearer limit that is finite, or 0.
            float v = Mathf.Clamp(value, m_Minimum, m_Maximum);
            if (float.IsNaN(v) || float.IsNegativeInfinity(v))
                v = Finite(m_Minimum) ? m_Minimum : (Finite(m_Maximum) ? m_Maximum : 0f);
            else if (float.IsPositiveInfinity(v))
                v = Finite(m_Maximum) ? m_Maximum : (Finite(m_Minimum) ? m_Minimum : 0f);
            if (m_IntegerSteps)
                v = Mathf.Round(v);
            if (m_RawValue == v)
                return;
            m_RawValue = v;
            RefreshVisuals();
            if (notify)
                m_OnMoved.Invoke(v);
        }

        static bool Finite(float f) { return !float.IsNaN(f) && !float.IsInfinity(f); }

        void RefreshCachedParts()
        {
            if (m_FillArea != null)
            {
                m_FillTransformCache = m_FillArea.transform;
                m_FillImageCache = m_FillArea.FindComponentTyped<SpriteImage>();
                if (m_FillTransformCache.parent != null)
                    m_FillParentRect = m_FillTransformCache.parent.FindComponentTyped<RectTransform>();
            }
            else
            {
                m_FillParentRect = null;
                m_FillImageCache = null;
            }
            if (m_Knob != null)
            {
                m_KnobTransformCache = m_Knob.transform;
                if (m_KnobTransformCache.parent != null)
                    m_KnobParentRect = m_KnobTransformCache.parent.FindComponentTyped<RectTransform>();
            }
            else
                m_KnobParentRect = null;
        }

        void RefreshVisuals()
        {
            int a = (int)axis;
            if (m_FillParentRect != null && m_FillArea != null)
            {
                Vector2 min = Vector2.zero, max = Vector2.one;
                if (m_FillImageCache != null && m_FillImageCache.drawMode == SpriteDrawMode.Fill)
                    m_FillImageCache.fillFraction = fraction;
                else if (reversed)
                    min[a] = 1f - fraction;
                else
                    max[a] = fraction;
                m_FillArea.anchorMin = min;
                m_FillArea.anchorMax = max;
            }
            if (m_KnobParentRect != null && m_Knob != null)
            {
                Vector2 min = Vector2.zero, max = Vector2.one;
                min[a] = max[a] = reversed ? 1f - fraction : fraction;
                m_Knob.anchorMin = min;
                m_Knob.anchorMax = max;
            }
        }

        bool CanDrag(PointerEventData eventData)
        {
            return IsActive() && AcceptsInput() && eventData.pressedButton == PointerButton.PrimaryButton;
        }

        void DragTo(PointerEventData eventData, Camera camera)
        {
            RectTransform track = m_KnobParentRect != null ? m_KnobParentRect : m_FillParentRect;
            int a = (int)axis;
            if (track == null || !(track.rect.size[a] > 0f))
                return;
            Vector2 local;
            if (!RectTransformUtility.ScreenPointToLocalPointOnRectPlane(track, eventData.screenPoint, camera, out local))
                return;
            local -= track.rect.position;
            float t = Mathf.ClampZeroOne((local - m_GrabOffset)[a] / track.rect.size[a]);
            fraction = reversed ? 1f - t : t;
        }

        // A press on the knob only remembers where it was grabbed; elsewhere the knob jumps to the press.
        public override void HandlePointerDown(PointerEventData eventData)
        {
            if (!CanDrag(eventData))
                return;
            base.HandlePointerDown(eventData);
            m_GrabOffset = Vector2.zero;
            if (m_KnobParentRect != null && m_Knob != null &&
                RectTransformUtility.RectangleContainsScreenPoint(m_Knob, eventData.screenPoint, eventData.hoverCamera))
            {
                Vector2 local;
                if (RectTransformUtility.ScreenPointToLocalPointOnRectPlane(m_Knob, eventData.screenPoint, eventData.pressCamera, out local))
                    m_GrabOffset = local;
                return;
            }
            DragTo(eventData, eventData.pressCamera);
        }

        public virtual void HandleDrag(PointerEventData eventData)
        {
            if (!CanDrag(eventData))
                return;
            DragTo(eventData, eventData.pressCamera);
        }

        public virtual void HandleInitializePotentialDrag(PointerEventData eventData) { eventData.applyDragThreshold = false; }

        // Along the axis the keys change the value unless a neighbour answers that direction.
        public override void HandleMove(MoveEventData eventData)
        {
            if (!IsActive() || !AcceptsInput())
            {
                base.HandleMove(eventData);
                return;
            }
            bool alongX = axis == SliderAxis.AlongX;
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
            return navigationRule.mode == SelectableNavigationMode.BothAxes && axis == SliderAxis.AlongX ? null : base.NeighbourLeft();
        }

        public override SelectableControl NeighbourRight()
        {
            return navigationRule.mode == SelectableNavigationMode.BothAxes && axis == SliderAxis.AlongX ? null : base.NeighbourRight();
        }

        public override SelectableControl NeighbourUp()
        {
            return navigationRule.mode == SelectableNavigationMode.BothAxes && axis == SliderAxis.AlongY ? null : base.NeighbourUp();
        }

        public override SelectableControl NeighbourDown()
        {
            return navigationRule.mode == SelectableNavigationMode.BothAxes && axis == SliderAxis.AlongY ? null : base.NeighbourDown();
        }

        public void ChangeOrientation(SliderOrientation value, bool flipLayouts)
        {
            SliderAxis oldAxis = axis;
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
