// The input modules over the host's touches, mouse, keys and axes, with a
// raycaster that reports screen regions: hover, press, click, double
// presses, drags, drops, navigation and several fingers.
using NUnit.Framework;
using QortaEngine.EventSystems;
using QortaEngine.Tests;

namespace QortaEngine.UI.Tests
{
    public class DestroyedOnExit : MonoBehaviour, IPointerExitHandler
    {
        public void HandlePointerExit(PointerEventData d)
        {
            EventLog.Add(this, "exit");
            Object.DestroyImmediateDefault(gameObject);
        }
    }

    public class DestroyedOnDown : MonoBehaviour, IPointerDownHandler
    {
        public void HandlePointerDown(PointerEventData d)
        {
            EventLog.Add(this, "down");
            Object.DestroyImmediateDefault(gameObject);
        }
    }

    [TestFixture]
    public class InputModuleTests
    {
        const int kBegan = 0, kMoved = 1, kEnded = 3;
        const int kMouse0 = 323, kReturn = 13, kEscape = 27, kRight = 275;
        UiEventScene scene;

        [SetUp]
        public void Make() { scene = new UiEventScene(); }

        [TearDown]
        public void Clear() { scene.TearDown(); }

        [Test]
        public void MovesClassifyByDeadZoneAndTheLongerAxis()
        {
            var cases = new[] {
                new { x = 0.5f, y = 0.5f, dead = 0.6f, expected = NavigationMoveDirection.MoveUp },
                new { x = 0.3f, y = 0.3f, dead = 0.6f, expected = NavigationMoveDirection.MoveNone },
                new { x = -1f, y = 0f, dead = 0.6f, expected = NavigationMoveDirection.MoveLeft },
                new { x = 0f, y = -1f, dead = 0.6f, expected = NavigationMoveDirection.MoveDown },
                new { x = 0.7f, y = -0.2f, dead = 0.6f, expected = NavigationMoveDirection.MoveRight },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.expected, InputModuleBase.ClassifyMove(c.x, c.y, c.dead), c.x + "," + c.y);
            Assert.IsTrue(PointerInputModuleBase.DragThresholdPassed(Vector2.zero, new Vector2(3f, 4f), 5f, true));
            Assert.IsFalse(PointerInputModuleBase.DragThresholdPassed(Vector2.zero, new Vector2(3f, 3.9f), 5f, true));
            Assert.IsTrue(PointerInputModuleBase.DragThresholdPassed(Vector2.zero, new Vector2(0f, 0.1f), 5f, false));
            Assert.IsFalse(PointerInputModuleBase.DragThresholdPassed(Vector2.zero, new Vector2(float.NaN, 0f), 5f, true));
        }

        // Parent P over the lower half, its children A (left) and B (right).
        GameObject MakeSiblings(out GameObject a, out GameObject b)
        {
            GameObject p = scene.MakeTarget("P");
            a = scene.MakeTarget("A", p);
            b = scene.MakeTarget("B", p);
            scene.raycaster.Add(0f, 0f, 160f, 240f, a);
            scene.raycaster.Add(160f, 0f, 160f, 240f, b);
            return p;
        }

        DesktopInputModule Desktop()
        {
            DesktopInputModule module = scene.WithModule<DesktopInputModule>();
            module.allowOnThisDevice = true;
            TestEngine.SetMousePosition(10f, 400f);
            scene.Frame();
            scene.Frame();
            Assert.AreSame(module, scene.system.activeModule);
            return module;
        }

        void Mouse(float x, float y, bool? button = null, double seconds = 0.02)
        {
            TestEngine.SetMousePosition(x, y);
            if (button.HasValue)
                TestEngine.SetKeyState(kMouse0, button.Value);
            scene.Frame(seconds);
        }

        [Test]
        public void HoverMovesBetweenSiblingsAndExitsToNothingUpToTheTop()
        {
            Desktop();
            GameObject a, b;
            MakeSiblings(out a, out b);
            Mouse(50f, 100f);
            Assert.AreEqual("A enter, P enter", EventLog.Joined());
            EventLog.lines.Clear();
            Mouse(200f, 100f);
            Assert.AreEqual("A exit, B enter", EventLog.Joined(), "the parent hears neither");
            EventLog.lines.Clear();
            Mouse(200f, 300f);
            Assert.AreEqual("B exit, P exit", EventLog.Joined());
            EventLog.lines.Clear();
            Mouse(200f, 300f);
            Assert.AreEqual("", EventLog.Joined(), "no mouse activity: nothing");
        }

        [Test]
        public void AnObjectThatDestroysItselfOnExitStillLetsItsParentHearTheExit()
        {
            Desktop();
            GameObject p = scene.MakeTarget("P");
            GameObject a = scene.Make("A", p);
            a.AddComponent<DestroyedOnExit>();
            scene.raycaster.Add(0f, 0f, 160f, 240f, a);
            Mouse(50f, 100f);
            Assert.AreEqual("P enter", EventLog.Joined());
            EventLog.lines.Clear();
            Mouse(200f, 300f);
            Assert.AreEqual("A exit, P exit", EventLog.Joined());
            Assert.IsFalse(a, "destroyed");
        }

        [Test]
        public void PressesOnOneTargetCountUpInsideTheDoublePressWindow()
        {
            Desktop();
            GameObject a, b;
            MakeSiblings(out a, out b);
            PointerLog log = a.GetComponent<PointerLog>();
            Mouse(50f, 100f);
            Mouse(50f, 100f, true);
            Mouse(50f, 100f, false);
            Assert.AreEqual(1, log.lastPressCount);
            Mouse(50f, 100f, true, 0.23);
            Mouse(50f, 100f, false);
            Assert.AreEqual(2, log.lastPressCount, "0.25 s after the first press");
            Mouse(50f, 100f, true, 0.33);
            Mouse(50f, 100f, false);
            Assert.AreEqual(1, log.lastPressCount, "0.35 s after the last press");
            StringAssert.Contains("A down, A up, A click", EventLog.Joined());
        }

        [Test]
        public void AConsumedUpdateBlocksNavigation()
        {
            TestEngine.AddAxis(DesktopInputModule.kDefaultSubmitButton, 0f, 0, kReturn);
            TestEngine.AddAxis(DesktopInputModule.kDefaultCancelButton, 0f, 0, kEscape);
            Desktop();
            GameObject s = scene.Make("S");
            SelectionLog log = s.AddComponent<SelectionLog>();
            scene.system.SetSelection(s);
            log.consumeUpdate = true;
            EventLog.lines.Clear();
            TestEngine.SetKeyState(kReturn, true);
            TestEngine.SetKeyState(kEscape, true);
            scene.Frame();
            Assert.AreEqual("S update", EventLog.Joined());
            TestEngine.SetKeyState(kReturn, false);
            TestEngine.SetKeyState(kEscape, false);
            scene.Frame();
            log.consumeUpdate = false;
            EventLog.lines.Clear();
            TestEngine.SetKeyState(kReturn, true);
            TestEngine.SetKeyState(kEscape, true);
            scene.Frame();
            Assert.AreEqual("S update, S submit, S cancel", EventLog.Joined());
        }

        [Test]
        public void HeldAxesRepeatAtTheActionRateAndAFreshPressMovesAWholeStep()
        {
            TestEngine.AddAxis(DesktopInputModule.kDefaultHorizontalAxis, 0f, 0, kRight);
            Desktop();
            GameObject s = scene.Make("S");
            s.AddComponent<SelectionLog>();
            scene.system.SetSelection(s);
            EventLog.lines.Clear();
            TestEngine.SetKeyState(kRight, true);
            for (int i = 0; i < 9; ++i)
                scene.Frame(0.03);
            Assert.AreEqual("S update, S move MoveRight 1,0", EventLog.lines[0] + ", " + EventLog.lines[1]);
            Assert.AreEqual(3, EventLog.lines.FindAll(line => line.StartsWith("S move")).Count, "at 0, 0.12 and 0.24 s");
            TestEngine.SetKeyState(kRight, false);
            scene.Frame();

            // A pad at 0.4 with the axis's key pressed and let go within the frame.
            TestEngine.AddPadAxis(DesktopInputModule.kDefaultHorizontalAxis, 0);
            TestEngine.SetJoystickPosition(1, 0, 0.4f);
            scene.Frame(1.0);
            EventLog.lines.Clear();
            TestEngine.SetKeyState(kRight, true);
            TestEngine.SetKeyState(kRight, false);
            scene.Frame();
            TestEngine.SetJoystickPosition(1, 0, 0f);
            Assert.AreEqual("S update, S move MoveRight 1,0", EventLog.Joined());
        }

        TouchScreenInputModule Touches()
        {
            TouchScreenInputModule module = scene.WithModule<TouchScreenInputModule>();
            Assert.IsFalse(module.WantsActivation(), "no touches");
            scene.Frame();
            Assert.AreSame(module, scene.system.activeModule, "supported everywhere");
            return module;
        }

        [Test]
        public void ATapEntersPressesClicksAndExits()
        {
            Touches();
            GameObject a, b;
            MakeSiblings(out a, out b);
            scene.Touch(0, kBegan, 50f, 100f);
            scene.Frame();
            scene.Touch(0, kEnded, 50f, 100f);
            scene.Frame();
            Assert.AreEqual("A enter, P enter, A down, A up, A click, A exit", EventLog.Joined());
        }

        // The pressed object dies in its own down handler: its other handler
        // is not called on the dead component, and the release finds no one
        // to tell.
        [Test]
        public void AnObjectDestroyedByItsDownHandlerHearsNothingMore()
        {
            Touches();
            GameObject a, b;
            MakeSiblings(out a, out b);
            Object.DestroyImmediateDefault(a.GetComponent<PointerLog>());
            a.AddComponent<DestroyedOnDown>();
            a.AddComponent<PointerLog>();
            NativeCalls.StartLogCapture();
            scene.Touch(0, kBegan, 50f, 100f);
            scene.Frame();
            scene.Touch(0, kEnded, 50f, 100f);
            scene.Frame();
            string log = NativeCalls.StopLogCapture();
            Assert.AreEqual("A enter, P enter, A down", EventLog.Joined());
            Assert.AreEqual("", log);
        }

        [Test]
        public void TwoFingersAreTwoPointersAndASlideOffClicksNothing()
        {
            Touches();
            GameObject a, b;
            MakeSiblings(out a, out b);
            scene.Touch(0, kBegan, 50f, 100f);
            scene.Touch(1, kBegan, 250f, 100f);
            scene.Frame();
            scene.Touch(0, kEnded, 50f, 100f);
            scene.Touch(1, kEnded, 250f, 100f);
            scene.Frame();
            string log = EventLog.Joined();
            StringAssert.Contains("A click", log);
            StringAssert.Contains("B click", log);

            EventLog.lines.Clear();
            scene.Touch(2, kBegan, 50f, 100f);
            scene.Frame();
            scene.Touch(2, kMoved, 50f, 300f);
            scene.Frame();
            scene.Touch(2, kEnded, 50f, 300f);
            scene.Frame();
            Assert.AreEqual("A enter, P enter, A down, A exit, P exit, A up", EventLog.Joined());
        }

        [Test]
        public void DragsStartPastTheThresholdAndAReleaseElsewhereDrops()
        {
            Desktop();
            GameObject d = scene.MakeTarget("D");
            d.AddComponent<DragLog>();
            GameObject e = scene.Make("E");
            e.AddComponent<DragLog>();
            scene.raycaster.Add(0f, 0f, 160f, 240f, d);
            scene.raycaster.Add(160f, 0f, 160f, 240f, e);
            Mouse(50f, 100f);
            Mouse(50f, 100f, true);
            EventLog.lines.Clear();
            Mouse(53f, 103.9f);
            Assert.AreEqual("", EventLog.Joined(), "(3, 3.9) from the press");
            Mouse(53f, 104f);
            Assert.AreEqual("D begin drag, D drag", EventLog.Joined(), "(3, 4) from the press");
            EventLog.lines.Clear();
            Mouse(250f, 100f);
            Mouse(250f, 100f, false);
            Assert.AreEqual("D exit, D drag, D up, E drop, D end drag", EventLog.Joined(), "no click");
        }
    }
}
