// A pointer's record, kept by its input module for as long as the pointer
// lives: the targets of its press, hover and drag, its hits, positions and
// click count carry from frame to frame.
namespace QortaEngine.EventSystems
{
    public class PointerEventData : BaseEventData
    {
        GameObject m_PressTarget;
        GameObject m_HoverTarget;
        GameObject m_PreviousPressTarget;
        GameObject m_RawPressTarget;
        GameObject m_DragTarget;
        RaycastResult m_CurrentRaycast;
        RaycastResult m_PressRaycast;
        bool m_ClickEligible;
        int m_PointerKey = -1;
        Vector2 m_ScreenPoint;
        Vector2 m_MoveDelta;
        Vector2 m_PressPoint;
        Vector3 m_HitWorldPoint;
        Vector3 m_HitWorldNormal;
        float m_LastPressTime;
        int m_PressCount;
        Vector2 m_ScrollAmount;
        bool m_ApplyDragThreshold = true;
        bool m_IsDragging;
        PointerButton m_PressedButton = PointerButton.PrimaryButton;

        public PointerEventData(UIEventSystem eventSystem) : base(eventSystem) {}

        // A change keeps the old target as the previous one (double clicks compare with it).
        public GameObject pressTarget
        {
            get { return m_PressTarget; }
            set
            {
                if (m_PressTarget == value)
                    return;
                m_PreviousPressTarget = m_PressTarget;
                m_PressTarget = value;
            }
        }
        public GameObject hoverTarget { get { return m_HoverTarget; } set { m_HoverTarget = value; } }
        public GameObject previousPressTarget { get { return m_PreviousPressTarget; } set { m_PreviousPressTarget = value; } }
        public GameObject rawPressTarget { get { return m_RawPressTarget; } set { m_RawPressTarget = value; } }
        public GameObject dragTarget { get { return m_DragTarget; } set { m_DragTarget = value; } }
        public RaycastResult currentRaycast { get { return m_CurrentRaycast; } set { m_CurrentRaycast = value; } }
        public RaycastResult pressRaycast { get { return m_PressRaycast; } set { m_PressRaycast = value; } }
        public bool clickEligible { get { return m_ClickEligible; } set { m_ClickEligible = value; } }
        public int pointerKey { get { return m_PointerKey; } set { m_PointerKey = value; } }
        public Vector2 screenPoint { get { return m_ScreenPoint; } set { m_ScreenPoint = value; } }
        public Vector2 moveDelta { get { return m_MoveDelta; } set { m_MoveDelta = value; } }
        public Vector2 pressPoint { get { return m_PressPoint; } set { m_PressPoint = value; } }
        public Vector3 hitWorldPoint { get { return m_HitWorldPoint; } set { m_HitWorldPoint = value; } }
        public Vector3 hitWorldNormal { get { return m_HitWorldNormal; } set { m_HitWorldNormal = value; } }
        public float lastPressTime { get { return m_LastPressTime; } set { m_LastPressTime = value; } }
        public int pressCount { get { return m_PressCount; } set { m_PressCount = value; } }
        public Vector2 scrollAmount { get { return m_ScrollAmount; } set { m_ScrollAmount = value; } }
        public bool applyDragThreshold { get { return m_ApplyDragThreshold; } set { m_ApplyDragThreshold = value; } }
        public bool isDragging { get { return m_IsDragging; } set { m_IsDragging = value; } }
        public PointerButton pressedButton { get { return m_PressedButton; } set { m_PressedButton = value; } }

        public bool HasMoved() { return m_MoveDelta.lengthSquared > 0f; }
        public bool HasScroll() { return m_ScrollAmount.lengthSquared > 0f; }

        public Camera hoverCamera { get { return CameraOf(m_CurrentRaycast.raycaster); } }
        public Camera pressCamera { get { return CameraOf(m_PressRaycast.raycaster); } }

        static Camera CameraOf(RaycasterBase raycaster) { return raycaster == null ? null : raycaster.viewCamera; }

        public override string ToString()
        {
            return "screen point: " + m_ScreenPoint + "\n" +
                   "move delta: " + m_MoveDelta + "\n" +
                   "click eligible: " + m_ClickEligible + "\n" +
                   "hover target: " + m_HoverTarget + "\n" +
                   "press target: " + m_PressTarget + "\n" +
                   "previous press target: " + m_PreviousPressTarget + "\n" +
                   "drag target: " + m_DragTarget + "\n" +
                   "drag threshold applied: " + m_ApplyDragThreshold;
        }
    }
}
