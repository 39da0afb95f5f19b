// What the control tests share: an overlay canvas over a 320 x 480 screen
// with the canvas raycaster, an event system with the touch module, pointer
// records made by hand, and touches fed to the host a frame at a time.
using System.Collections.Generic;
using QortaEngine.EventSystems;
using QortaEngine.Tests;

namespace QortaEngine.UI.Tests
{
    public class ControlScene : GraphicScene
    {
        public UIEventSystem system;
        double touchTime = 80.0;

        public ControlScene()
        {
            TestEngine.ResetTouches();
            raycaster = canvas.gameObject.AddComponent<CanvasGraphicRaycaster>();
            GameObject events = Root("Event System");
            system = events.AddComponent<UIEventSystem>();
            events.AddComponent<TouchScreenInputModule>();
            TestEngine.Frames(1);
        }

        public CanvasGraphicRaycaster raycaster;

        // A control of type T over a graphic of its own, centred at (x, y).
        public T Control<T>(string name, GameObject parent, float x, float y, float width, float height) where T : Component
        {
            TestGraphic graphic = Graphic(name, parent, x, y, width, height);
            return graphic.gameObject.AddComponent<T>();
        }

        public PointerEventData Pointer(float x, float y, PointerButton button = PointerButton.PrimaryButton)
        {
            PointerEventData data = new PointerEventData(system);
            data.screenPoint = new Vector2(x, y);
            data.pressedButton = button;
            return data;
        }

        public MoveEventData Move(NavigationMoveDirection direction)
        {
            MoveEventData data = new MoveEventData(system);
            data.direction = direction;
            return data;
        }

        // A finger step in screen pixels, y from the bottom, then one frame.
        public void Touch(int phase, float x, float y, double seconds = 0.02)
        {
            touchTime += seconds;
            TestEngine.FeedTouch(0, phase, x, kHeight - y, touchTime, 1);
            TestEngine.InputFrame(seconds);
        }

        // A frame with the touch table advanced: a lifted finger is gone.
        public void Frame(double seconds = 0.02) { TestEngine.InputFrame(seconds); }

        public static Color RendererColor(Graphic graphic) { return graphic.GetCanvasRenderer().GetColor(); }

        // A tween's last step lands on its target within float rounding.
        public static void AssertColor(Color expected, Color actual, string message)
        {
            for (int i = 0; i < 4; ++i)
                NUnit.Framework.Assert.AreEqual(expected[i], actual[i], 1e-5f, message + " (" + expected + " against " + actual + ")");
        }

        public new void TearDown()
        {
            base.TearDown();
            TestEngine.ResetTouches();
            TestEngine.ForgetFingers();
            TestEngine.InputFrame();
        }
    }
}
