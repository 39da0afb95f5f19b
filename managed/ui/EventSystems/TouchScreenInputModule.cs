// The input module for touch screens: one pointer record a finger, turned
// into press, release, click, hover, drag and drop; a finger that lifts is
// forgotten. It sends no navigation events.
using System.Collections.Generic;
using System.Text;

namespace QortaEngine.EventSystems
{
    public class TouchScreenInputModule : PointerInputModuleBase
    {
        // Kept each frame for subclasses; the touch steps do not read them.
        protected Vector2 m_PrevMousePoint;
        protected Vector2 m_MousePoint;
        [SerializeField] bool m_AllowWithoutTouch;

        protected TouchScreenInputModule() {}

        // Stored only: the module is supported everywhere.
        public bool allowWithoutTouch { get { return m_AllowWithoutTouch; } set { m_AllowWithoutTouch = value; } }

        public override void TickModule()
        {
            m_PrevMousePoint = m_MousePoint;
            m_MousePoint = Input.mousePosition;
        }

        public override bool IsSupportedHere() { return true; }

        public override bool WantsActivation()
        {
            if (!base.WantsActivation())
                return false;
            for (int i = 0; i < Input.touchCount; ++i)
            {
                TouchStage phase = Input.GetTouch(i).phase;
                if (phase == TouchStage.Began || phase == TouchStage.Moved || phase == TouchStage.Stationary)
                    return true;
            }
            return false;
        }

        public override void OnModuleDeactivated() { DropAllHoverAndSelection(); }

        public override void ProcessFrame() { ProcessTouches(); }

        public void ProcessTouches()
        {
            // Touches are polled once a frame: handlers cannot change the count.
            int count = Input.touchCount;
            for (int i = 0; i < count; ++i)
            {
                bool pressed, released;
                PointerEventData data = TouchPointerData(Input.GetTouch(i), out pressed, out released);
                ProcessTouchPressRelease(data, pressed, released);
                if (!released)
                {
                    UpdatePointerHover(data);
                    UpdatePointerDrag(data);
                }
                else
                    DropPointerData(data);
            }
        }

        public void ProcessTouchPressRelease(PointerEventData pointerData, bool pressed, bool released)
        {
            ProcessPressRelease(pointerData, pressed, released, true);
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder("touch input module");
            text.AppendLine();
            foreach (KeyValuePair<int, PointerEventData> entry in m_Pointers)
                text.AppendLine(entry.Value.ToString());
            return text.ToString();
        }
    }
}
