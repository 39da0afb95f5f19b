// Drags, flings and wheel-scrolls a content rectangle inside this object's
// rectangle (the view), by the content's anchored position: free, springing
// back past the edges, or stopped hard at them. After a release the content
// glides with a decaying speed. Up to two scrollbars follow the position and
// move it; listeners hear the normalised position when anything changed.
using System;
using QortaEngine.Events;
using QortaEngine.EventSystems;

namespace QortaEngine.UI
{
    public enum ScrollLimit
    {
        FreeScroll = 0,
        SpringBack = 1,
        HardStop = 2
    }

    [Serializable]
    public class ScrollViewChangedEvent : EventsOneArg<Vector2>
    {
        public ScrollViewChangedEvent() {}
    }

    public class ScrollView : UIComponentBase, IBeginDragHandler, IInitializePotentialDragHandler, IDragHandler,
                              IEndDragHandler, IScrollHandler, ICanvasElement
    {
        [SerializeField] RectTransform m_Scrolled;
        [SerializeField] Scrollbar m_XScrollbar;
        [SerializeField] Scrollbar m_YScrollbar;
        [SerializeField] ScrollViewChangedEvent m_OnScrolled = new ScrollViewChangedEvent();
        RectTransform m_ViewRectCache;
        readonly Vector3[] m_CornerScratch = new Vector3[4];
        [SerializeField] bool m_ScrollsX = true;
        [SerializeField] bool m_ScrollsY = true;
        [SerializeField] ScrollLimit m_Limit = ScrollLimit.SpringBack;
        [SerializeField] float m_SpringTime = 0.1f;
        [SerializeField] bool m_Glides = true;
        [SerializeField] float m_GlideDamping = 0.135f;
        [SerializeField] float m_WheelScale = 1f;
        Vector2 m_DragStartPointer;
        Vector2 m_DragStartContent;
        Bounds m_ContentBox;
        Bounds m_ViewBox;
        Vector2 m_Speed;
        bool m_InDrag;
        Vector2 m_LastContentPos;
        Bounds m_LastContentBox;
        Bounds m_LastViewBox;
        bool m_LayoutSeen;
        bool m_SyncingBars;
        EventAction<float> m_XListener;
        EventAction<float> m_YListener;

        protected ScrollView() {}

        public RectTransform scrolled { get { return m_Scrolled; } set { m_Scrolled = value; } }
        public bool scrollsX { get { return m_ScrollsX; } set { m_ScrollsX = value; } }
        public bool scrollsY { get { return m_ScrollsY; } set { m_ScrollsY = value; } }
        public ScrollLimit limit { get { return m_Limit; } set { m_Limit = value; } }
        public float springTime { get { return m_SpringTime; } set { m_SpringTime = value; } }
        public bool glides { get { return m_Glides; } set { m_Glides = value; } }
        public float glideDamping { get { return m_GlideDamping; } set { m_GlideDamping = value; } }
        public float wheelScale { get { return m_WheelScale; } set { m_WheelScale = value; } }
        public ScrollViewChangedEvent onScrolled { get { return m_OnScrolled; } set { m_OnScrolled = value; } }
        public Vector2 speed { get { return m_Speed; } set { m_Speed = value; } }

        EventAction<float> xListener { get { return m_XListener ?? (m_XListener = OnXScrollbarMoved); } }
        EventAction<float> yListener { get { return m_YListener ?? (m_YListener = OnYScrollbarMoved); } }

        public Scrollbar xScrollbar
        {
            get { return m_XScrollbar; }
            set
            {
                if (m_XScrollbar != null)
                    m_XScrollbar.onMoved.RemoveListener(xListener);
                m_XScrollbar = value;
                if (m_XScrollbar != null)
                    m_XScrollbar.onMoved.AddListener(xListener);
            }
        }

        public Scrollbar yScrollbar
        {
            get { return m_YScrollbar; }
            set
            {
                if (m_YScrollbar != null)
                    m_YScrollbar.onMoved.RemoveListener(yListener);
                m_YScrollbar = value;
                if (m_YScrollbar != null)
                    m_YScrollbar.onMoved.AddListener(yListener);
            }
        }

        public RectTransform viewArea
        {
            get
            {
                if (m_ViewRectCache == null)
                    m_ViewRectCache = (RectTransform)transform;
                return m_ViewRectCache;
            }
        }

        public virtual void Halt() { m_Speed = Vector2.zero; }

        public Vector2 scrollFraction
        {
            get { return new Vector2(xFraction, yFraction); }
            set
            {
                ScrollToFraction(value.x, 0);
                ScrollToFraction(value.y, 1);
            }
        }

        public float xFraction { get { return FractionOn(0); } set { ScrollToFraction(value, 0); } }
        public float yFraction { get { return FractionOn(1); } set { ScrollToFraction(value, 1); } }

        // 0 the left (bottom) end, 1 the right (top) end.
        float FractionOn(int axis)
        {
            RefreshBoxes();
            float contentSize = m_ContentBox.size[axis], viewSize = m_ViewBox.size[axis];
            float viewMin = m_ViewBox.min[axis], contentMin = m_ContentBox.min[axis];
            if (contentSize > viewSize)
                return (viewMin - contentMin) / (contentSize - viewSize);
            return viewMin > contentMin ? 1f : 0f;
        }

        // The levels this view gives its bars come back here: they would move the
        // content to the clamped level, undoing a stretch past an edge.
        public void OnXScrollbarMoved(float value)
        {
            if (!m_SyncingBars)
                ScrollToFraction(value, 0);
        }

        public void OnYScrollbarMoved(float value)
        {
            if (!m_SyncingBars)
                ScrollToFraction(value, 1);
        }

        public override bool IsActive() { return base.IsActive() && m_Scrolled != null; }

        protected override void OnEnable()
        {
            base.OnEnable();
            if (m_XScrollbar != null)
                m_XScrollbar.onMoved.AddListener(xListener);
            if (m_YScrollbar != null)
                m_YScrollbar.onMoved.AddListener(yListener);
            CanvasRebuildRegistry.QueueLayoutRebuild(this);
        }

        protected override void OnDisable()
        {
            CanvasRebuildRegistry.CancelRebuild(this);
            if (m_XScrollbar != null)
                m_XScrollbar.onMoved.RemoveListener(xListener);
            if (m_YScrollbar != null)
                m_YScrollbar.onMoved.RemoveListener(yListener);
            m_LayoutSeen = false;
            base.OnDisable();
        }

        public virtual void RebuildForStage(RebuildStage stage)
        {
            if (stage != RebuildStage.PostLayoutStage)
                return;
            RefreshBoxes();
            SyncScrollbars(Vector2.zero);
            RememberFrame();
            m_LayoutSeen = true;
        }

        public bool IsElementDestroyed() { return HasBeenDestroyed(); }

        public virtual void HandleInitializePotentialDrag(PointerEventData eventData) { m_Speed = Vector2.zero; }

        public virtual void HandleBeginDrag(PointerEventData eventData)
        {
            if (eventData.pressedButton != PointerButton.PrimaryButton || !IsActive())
                return;
            RefreshBoxes();
            m_DragStartPointer = Vector2.zero;
            Vector2 local;
            if (RectTransformUtility.ScreenPointToLocalPointOnRectPlane(viewArea, eventData.screenPoint, eventData.pressCamera, out local))
                m_DragStartPointer = local;
            m_DragStartContent = m_Scrolled.anchoredPosition;
            m_InDrag = true;
        }

        public virtual void HandleDrag(PointerEventData eventData)
        {
            if (eventData.pressedButton != PointerButton.PrimaryButton || !IsActive())
                return;
            Vector2 local;
            if (!RectTransformUtility.ScreenPointToLocalPointOnRectPlane(viewArea, eventData.screenPoint, eventData.pressCamera, out local))
                return;
            RefreshBoxes();
            Vector2 position = m_DragStartContent + (local - m_DragStartPointer);
            Vector2 offset = ClampingOffset(position - m_Scrolled.anchoredPosition);
            position += offset;
            if (m_Limit == ScrollLimit.SpringBack)
            {
                if (offset.x != 0f)
                    position.x -= SpringDisplacement(offset.x, m_ViewBox.size.x);
                if (offset.y != 0f)
                    position.y -= SpringDisplacement(offset.y, m_ViewBox.size.y);
            }
            MoveScrolled(position);
        }

        public virtual void HandleEndDrag(PointerEventData eventData)
        {
            if (eventData.pressedButton != PointerButton.PrimaryButton)
                return;
            m_InDrag = false;
        }

        public virtual void HandleScroll(PointerEventData eventData)
        {
            if (!IsActive())
                return;
            EnsureLayoutReady();
            RefreshBoxes();
            Vector2 delta = eventData.scrollAmount;
            delta.y = -delta.y;
            if (m_ScrollsY && !m_ScrollsX)
            {
                if (Mathf.Abs(delta.x) > Mathf.Abs(delta.y))
                    delta.y = delta.x;
                delta.x = 0f;
            }
            if (m_ScrollsX && !m_ScrollsY)
            {
                if (Mathf.Abs(delta.y) > Mathf.Abs(delta.x))
                    delta.x = delta.y;
                delta.y = 0f;
            }
            Vector2 position = m_Scrolled.anchoredPosition + delta * m_WheelScale;
            if (m_Limit == ScrollLimit.HardStop)
                position += ClampingOffset(position - m_Scrolled.anchoredPosition);
            MoveScrolled(position);
            RefreshBoxes();
        }

        // Axes that may not move keep the content's position.
        protected virtual void MoveScrolled(Vector2 position)
        {
            Vector2 current = m_Scrolled.anchoredPosition;
            if (!m_ScrollsX)
                position.x = current.x;
            if (!m_ScrollsY)
                position.y = current.y;
            if (position != current)
            {
                m_Scrolled.anchoredPosition = position;
                RefreshBoxes();
            }
        }

        void EnsureLayoutReady()
        {
            if (!m_LayoutSeen && !CanvasRebuildRegistry.IsRebuildingLayout())
                Canvas.RefreshCanvasesNow();
        }

        // The content box is made at least as large as the view, around a centre its pivot shifts.
        void RefreshBoxes()
        {
            Rect view = viewArea.rect;
            m_ViewBox = new Bounds(new Vector3(view.center.x, view.center.y, 0f), new Vector3(view.width, view.height, 0f));
            m_ContentBox = ContentBoxInView();
            if (m_Scrolled == null)
                return;
            Vector3 size = m_ContentBox.size;
            Vector3 centre = m_ContentBox.center;
            Vector2 pivot = m_Scrolled.pivot;
            Vector3 excess = m_ViewBox.size - size;
            if (excess.x > 0f)
            {
                centre.x -= excess.x * (pivot.x - 0.5f);
                size.x = m_ViewBox.size.x;
            }
            if (excess.y > 0f)
            {
                centre.y -= excess.y * (pivot.y - 0.5f);
                size.y = m_ViewBox.size.y;
            }
            m_ContentBox.size = size;
            m_ContentBox.center = centre;
        }

        Bounds ContentBoxInView()
        {
            if (m_Scrolled == null)
                return new Bounds();
            m_Scrolled.GetCornersWorld(m_CornerScratch);
            Matrix4x4 toView = viewArea.worldToLocalMatrix;
            Vector3 min = new Vector3(float.MaxValue, float.MaxValue, float.MaxValue);
            Vector3 max = new Vector3(-float.MaxValue, -float.MaxValue, -float.MaxValue);
            for (int i = 0; i < 4; ++i)
            {
                Vector3 p = toView.TransformPointAffine(m_CornerScratch[i]);
                min = Vector3.Min(p, min);
                max = Vector3.Max(p, max);
            }
            Bounds box = new Bounds(min, Vector3.zero);
            box.GrowToPoint(max);
            return box;
        }

        // What brings the content moved by delta back inside the view: left and top edges first.
        Vector2 ClampingOffset(Vector2 delta)
        {
            Vector2 offset = Vector2.zero;
            if (m_Limit == ScrollLimit.FreeScroll)
                return offset;
            Vector3 min = m_ContentBox.min, max = m_ContentBox.max;
            Vector3 viewMin = m_ViewBox.min, viewMax = m_ViewBox.max;
            if (m_ScrollsX)
            {
                min.x += delta.x;
                max.x += delta.x;
                if (min.x > viewMin.x)
                    offset.x = viewMin.x - min.x;
                else if (max.x < viewMax.x)
                    offset.x = viewMax.x - max.x;
            }
            if (m_ScrollsY)
            {
                min.y += delta.y;
                max.y += delta.y;
                if (max.y < viewMax.y)
                    offset.y = viewMax.y - max.y;
                else if (min.y > viewMin.y)
                    offset.y = viewMin.y - min.y;
            }
            return offset;
        }

        // Never more than one view size past an edge, however far the pointer pulls.
        public static float SpringDisplacement(float overstretch, float viewSize)
        {
            return (1f - 1f / (Mathf.Abs(overstretch) * 0.55f / viewSize + 1f)) * viewSize * Mathf.Sign(overstretch);
        }

        protected virtual void LateUpdate()
        {
            if (!m_Scrolled)
                return;
            EnsureLayoutReady();
            RefreshBoxes();
            float dt = Time.unscaledDeltaTime;
            Vector2 offset = ClampingOffset(Vector2.zero);
            if (!m_InDrag && (offset != Vector2.zero || m_Speed != Vector2.zero))
            {
                Vector2 position = m_Scrolled.anchoredPosition;
                for (int axis = 0; axis < 2; ++axis)
                {
                    if (m_Limit == ScrollLimit.SpringBack && offset[axis] != 0f)
                    {
                        float velocity = m_Speed[axis];
                        float current = m_Scrolled.anchoredPosition[axis];
                        position[axis] = Mathf.SmoothTowards(current, current + offset[axis], ref velocity, m_SpringTime, float.PositiveInfinity, dt);
                        m_Speed[axis] = velocity;
                    }
                    else if (m_Glides)
                    {
                        float s = m_Speed[axis] * Mathf.Pow(m_GlideDamping, dt);
                        // A NaN speed (from a negative or NaN damping) stops too:
                        // it would block every later move of the content.
                        if (!(Mathf.Abs(s) >= 1f))
                            s = 0f;
                        m_Speed[axis] = s;
                        position[axis] += s * dt;
                    }
                    else
                        m_Speed[axis] = 0f;
                }
                if (m_Speed != Vector2.zero)
                {
                    if (m_Limit == ScrollLimit.HardStop)
                    {
                        offset = ClampingOffset(position - m_Scrolled.anchoredPosition);
                        position += offset;
                    }
                    MoveScrolled(position);
                }
            }
            if (m_InDrag && m_Glides && dt > 0f)
            {
                Vector3 velocity = (m_Scrolled.anchoredPosition - m_LastContentPos) / dt;
                m_Speed = Vector3.Lerp(m_Speed, velocity, dt * 10f);
            }
            if (m_ViewBox != m_LastViewBox || m_ContentBox != m_LastContentBox || m_Scrolled.anchoredPosition != m_LastContentPos)
            {
                Vector2 fraction = scrollFraction;
                SyncScrollbars(offset);
                // A bar's listener may have destroyed this view or its content:
                // the move is still told, where the view had it.
                bool usable = this != null && m_Scrolled != null;
                m_OnScrolled.Invoke(usable ? scrollFraction : fraction);
                if (this != null)
                    RememberFrame();
            }
        }

        void RememberFrame()
        {
            m_LastContentPos = m_Scrolled != null ? m_Scrolled.anchoredPosition : Vector2.zero;
            m_LastViewBox = m_ViewBox;
            m_LastContentBox = m_ContentBox;
        }

        // While the content is stretched past an edge its handle shrinks by the stretch.
        void SyncScrollbars(Vector2 offset)
        {
            m_SyncingBars = true;
            try
            {
                SyncScrollbarsNow(offset);
            }
            finally
            {
                m_SyncingBars = false;
            }
        }

        void SyncScrollbarsNow(Vector2 offset)
        {
            if (m_XScrollbar != null)
            {
                m_XScrollbar.handleSize = m_ContentBox.size.x <= 0f ? 1f
                    : Mathf.ClampZeroOne((m_ViewBox.size.x - Mathf.Abs(offset.x)) / m_ContentBox.size.x);
                m_XScrollbar.level = xFraction;
                // The bar's listener may have destroyed this view.
                if (this == null)
                    return;
            }
            if (m_YScrollbar != null)
            {
                m_YScrollbar.handleSize = m_ContentBox.size.y <= 0f ? 1f
                    : Mathf.ClampZeroOne((m_ViewBox.size.y - Mathf.Abs(offset.y)) / m_ContentBox.size.y);
                m_YScrollbar.level = yFraction;
            }
        }

        public void ScrollToFraction(float value, int axis)
        {
            EnsureLayoutReady();
            RefreshBoxes();
            float hidden = m_ContentBox.size[axis] - m_ViewBox.size[axis];
            float wantedMin = m_ViewBox.min[axis] - value * hidden;
            if (m_Scrolled == null)
                return;
            Vector3 local = m_Scrolled.localPosition;
            float newLocal = local[axis] + wantedMin - m_ContentBox.min[axis];
            // An infinite fraction would put the content at infinity (a NaN one compares false).
            if (!float.IsInfinity(newLocal) && Mathf.Abs(local[axis] - newLocal) > 0.01f)
            {
                local[axis] = newLocal;
                m_Scrolled.localPosition = local;
                m_Speed[axis] = 0f;
                RefreshBoxes();
            }
        }
    }
}
