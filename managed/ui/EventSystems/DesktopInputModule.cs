// The input module for mouse, keys and pad axes: each frame it sends
// update-selected to the selection, turns the two axes into repeated
// navigation moves and two buttons into submit and cancel, and processes the
// mouse's three buttons as pointers.
namespace QortaEngine.EventSystems
{
    public class DesktopInputModule : PointerInputModuleBase
    {
        // The names the input manager's default set-up stores.
        public const string kDefaultHorizontalAxis = "Horizontal";
        public const string kDefaultVerticalAxis = "Vertical";
        public const string kDefaultSubmitButton = "Submit";
        public const string kDefaultCancelButton = "Cancel";

        [SerializeField] string m_HorizontalAxisName = kDefaultHorizontalAxis;
        [SerializeField] string m_VerticalAxisName = kDefaultVerticalAxis;
        [SerializeField] string m_SubmitButtonName = kDefaultSubmitButton;
        [SerializeField] string m_CancelButtonName = kDefaultCancelButton;
        float m_NextMoveTime;
        Vector2 m_PrevMousePoint;
        Vector2 m_MousePoint;
        [SerializeField] float m_ActionsPerSecond = 10f;
        [SerializeField] bool m_AllowOnThisDevice;

        protected DesktopInputModule() {}

        public string horizontalAxisName { get { return m_HorizontalAxisName; } set { m_HorizontalAxisName = value; } }
        public string verticalAxisName { get { return m_VerticalAxisName; } set { m_VerticalAxisName = value; } }
        public string submitButtonName { get { return m_SubmitButtonName; } set { m_SubmitButtonName = value; } }
        public string cancelButtonName { get { return m_CancelButtonName; } set { m_CancelButtonName = value; } }
        public float actionsPerSecond { get { return m_ActionsPerSecond; } set { m_ActionsPerSecond = value; } }
        public bool allowOnThisDevice { get { return m_AllowOnThisDevice; } set { m_AllowOnThisDevice = value; } }
        // The module reads the mouse and nothing else.
        public int inputMode { get { return 0; } }

        public override void TickModule()
        {
            m_PrevMousePoint = m_MousePoint;
            m_MousePoint = Input.mousePosition;
        }

        public override bool IsSupportedHere() { return m_AllowOnThisDevice; }

        public override bool WantsActivation()
        {
            if (!base.WantsActivation())
                return false;
            bool wants = Input.GetButtonDown(m_SubmitButtonName);
            wants |= Input.GetButtonDown(m_CancelButtonName);
            wants |= !Mathf.NearlyEqual(Input.GetAxisRaw(m_HorizontalAxisName), 0f);
            wants |= !Mathf.NearlyEqual(Input.GetAxisRaw(m_VerticalAxisName), 0f);
            wants |= (m_MousePoint - m_PrevMousePoint).lengthSquared > 0f;
            wants |= Input.GetMouseButtonDown(0);
            return wants;
        }

        public override void OnModuleActivated()
        {
            base.OnModuleActivated();
            m_MousePoint = Input.mousePosition;
            m_PrevMousePoint = m_MousePoint;
            GameObject restore = system.selection;
            if (restore == null)
                restore = system.previousSelection;
            if (restore == null)
                restore = system.initialSelection;
            system.SetSelection(restore, AcquireBaseEventData());
        }

        public override void OnModuleDeactivated() { DropAllHoverAndSelection(); }

        public override void ProcessFrame()
        {
            bool used = SendUpdateToSelection();
            if (system.navigationEnabled)
            {
                if (!used)
                    used = SendMoveToSelection();
                if (!used)
                    SendSubmitCancelToSelection();
            }
            ProcessMouse();
        }

        public bool SendUpdateToSelection()
        {
            if (system.selection == null)
                return false;
            BaseEventData data = AcquireBaseEventData();
            EventExecutor.Execute(system.selection, data, EventExecutor.updateSelectedCall);
            return data.consumed;
        }

        public bool SendSubmitCancelToSelection()
        {
            if (system.selection == null)
                return false;
            BaseEventData data = AcquireBaseEventData();
            if (Input.GetButtonDown(m_SubmitButtonName))
                EventExecutor.Execute(system.selection, data, EventExecutor.submitCall);
            if (Input.GetButtonDown(m_CancelButtonName))
                EventExecutor.Execute(system.selection, data, EventExecutor.cancelCall);
            return data.consumed;
        }

        public bool MoveRepeatDue(float time)
        {
            return Input.GetButtonDown(m_HorizontalAxisName) || Input.GetButtonDown(m_VerticalAxisName) || time > m_NextMoveTime;
        }

        // A fresh press of an axis moves a whole step, however far the axis is.
        public Vector2 ReadMoveAxes()
        {
            Vector2 move = new Vector2(Input.GetAxisRaw(m_HorizontalAxisName), Input.GetAxisRaw(m_VerticalAxisName));
            if (Input.GetButtonDown(m_HorizontalAxisName))
                move.x = move.x < 0f ? -1f : move.x > 0f ? 1f : 0f;
            if (Input.GetButtonDown(m_VerticalAxisName))
                move.y = move.y < 0f ? -1f : move.y > 0f ? 1f : 0f;
            return move;
        }

        public bool SendMoveToSelection()
        {
            float time = Time.unscaledTime;
            if (!MoveRepeatDue(time))
                return false;
            Vector2 move = ReadMoveAxes();
            MoveEventData data = AcquireMoveEventData(move.x, move.y, 0.6f);
            if (!Mathf.NearlyEqual(data.rawMove.x, 0f) || !Mathf.NearlyEqual(data.rawMove.y, 0f))
                EventExecutor.Execute(system.selection, data, EventExecutor.moveCall);
            m_NextMoveTime = time + 1f / m_ActionsPerSecond;
            return data.consumed;
        }

        public static bool MouseNeedsProcessing(bool pressed, bool released, PointerEventData pointerData)
        {
            return pressed || released || pointerData.HasMoved() || pointerData.HasScroll();
        }

        // Only the primary button drives hover.
        public void ProcessMouse()
        {
            MouseButtonSet buttons = MousePointerData();
            bool pressed = buttons.AnyPressedThisFrame();
            bool released = buttons.AnyReleasedThisFrame();
            MouseButtonFrame left = buttons.GetSlot(0).frame;
            if (!MouseNeedsProcessing(pressed, released, left.pointerData))
                return;
            ProcessMouseButton(left);
            UpdatePointerHover(left.pointerData);
            UpdatePointerDrag(left.pointerData);
            for (int button = 1; button <= 2; ++button)
            {
                MouseButtonFrame frame = buttons.GetSlot(button).frame;
                ProcessMouseButton(frame);
                UpdatePointerDrag(frame.pointerData);
            }
            if (!Mathf.NearlyEqual(left.pointerData.scrollAmount.lengthSquared, 0f))
            {
                GameObject target = EventExecutor.FindHandler<IScrollHandler>(left.pointerData.currentRaycast.hitObject);
                EventExecutor.Execute(target, left.pointerData, EventExecutor.scrollCall);
            }
        }

        public void ProcessMouseButton(MouseButtonFrame frame)
        {
            ProcessPressRelease(frame.pointerData, frame.PressedThisFrame(), frame.ReleasedThisFrame(), false);
        }
    }
}
