// The UI camera over widgets with trigger box colliders under one
// orthographic camera whose world units are screen pixels: probing by camera
// and pick depth, and scenarios told as the event logs the widgets receive.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace UiKit.Tests
{
    // Logs every UI event its object receives: "<object> <message>(<argument>)".
    public class UiEventLog : MonoBehaviour
    {
        public static List<string> lines = new List<string>();
        public static List<int> pointers = new List<int>();
        public System.Action onClick;

        void Record(string message, object argument)
        {
            string text = argument is GameObject ? ((GameObject)argument).name : argument != null ? argument.ToString() : null;
            lines.Add(name + " " + message + (text != null ? "(" + text + ")" : ""));
            pointers.Add(UICamera.activePointerId);
        }

        void OnUiHover(bool over) { Record("OnUiHover", over); }
        void OnUiPress(bool down) { Record("OnUiPress", down); }
        void OnUiSelect(bool selected) { Record("OnUiSelect", selected); }
        void OnUiClick() { Record("OnUiClick", null); if (onClick != null) onClick(); }
        void OnUiDoubleClick() { Record("OnUiDoubleClick", null); }
        void OnUiDragBegin() { Record("OnUiDragBegin", null); }
        void OnUiDrag(Vector2 delta) { Record("OnUiDrag", null); }
        void OnUiDragEnter(GameObject source) { Record("OnUiDragEnter", source); }
        void OnUiDragLeave(GameObject source) { Record("OnUiDragLeave", source); }
        void OnUiDragFinish() { Record("OnUiDragFinish", null); }
        void OnUiDrop(GameObject source) { Record("OnUiDrop", source); }
        void OnUiKey(int key) { Record("OnUiKey", key); }
        void OnUiTip(bool show) { Record("OnUiTip", show); }
    }

    [TestFixture]
    public class UICameraTests
    {
        const int kWidth = 320, kHeight = 480;
        List<GameObject> made = new List<GameObject>();
        int oldWidth, oldHeight;
        double touchTime = 100.0;

        [SetUp]
        public void MakeScreen()
        {
            TestEngine.SetScreenSize(kWidth, kHeight, out oldWidth, out oldHeight);
            TestEngine.ResetTouches();
            UiEventLog.lines.Clear();
            UiEventLog.pointers.Clear();
        }

        [TearDown]
        public void Clear()
        {
            foreach (GameObject go in made)
                if (go)
                    Object.DestroyImmediateDefault(go);
            made.Clear();
            int w, h;
            TestEngine.SetScreenSize(oldWidth, oldHeight, out w, out h);
            TestEngine.SetPlatform(-1, false);
            // A finger left down holds an emulated mouse button: the second
            // finger the right one, the third the middle one.
            TestEngine.ResetTouches();
            TestEngine.ForgetFingers();
            for (int button = 0; button < 3; ++button)
                TestEngine.SetKeyState(323 + button, false);
            TestEngine.InputFrame();
            UICamera.focusObject = null;
            UICamera.pendingFocus = null;
            UICamera.hoverTarget = null;
            UICamera.eventMirror = null;
            UICamera.missTarget = null;
            UICamera.touchPointers.Clear();
            UICamera.isTextEntry = UITextEntry.IsTextEntry;
            UICamera.textEntryFocused = false;
            UICamera.nextAxisRepeat = 0f;
            TestEngine.ClearAxes();
            TestEngine.SetJoystickPosition(1, 1, 0f);
            for (int i = 0; i < 3; ++i)
                UICamera.mousePointers[i] = new UICamera.MouseOrTouch();
            UICamera.padPointer = new UICamera.MouseOrTouch();
            // The scheme a test's keys or pad switched to would keep the next
            // test's mouse from hovering.
            UICamera.inputMode = UIInputMode.MouseInput;
            UICamera.pendingFocusMode = UIInputMode.PadInput;
            UICamera.activePointerId = -1;
            UICamera.activeKeyCode = 0;
            UICamera.activePointer = null;
            UICamera.lastPointerScreenPos = Vector2.zero;
            UICamera.tipsEnabled = true;
        }

        UICamera MakeCamera(float depth, UIHitMode mode = UIHitMode.Widgets2D)
        {
            GameObject go = new GameObject("Camera " + depth);
            made.Add(go);
            go.transform.position = new Vector3(kWidth / 2f, kHeight / 2f, -100f);
            Camera camera = go.AddComponent<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = kHeight / 2f;
            camera.depth = depth;
            UICamera ui = go.AddComponent<UICamera>();
            ui.hitMode = mode;
            return ui;
        }

        // A square widget of the given side centred at (x, y, z) in screen
        // pixels, with a trigger box for the 2D modes or a unit box scaled to
        // the side (one pixel deep) for the 3D ones.
        GameObject MakeWidget(string name, float x, float y, float side, int depth, bool widget = true, bool solid = false, float z = 0f)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            go.transform.position = new Vector3(x, y, z);
            if (widget)
            {
                UIWidget w = go.AddComponent<UIWidget>();
                w.depth = depth;
            }
            if (solid)
            {
                go.transform.localScale = new Vector3(side, side, 1f);
                go.AddComponent("BoxCollider");
            }
            else
            {
                BoxCollider2D box = go.AddComponent<BoxCollider2D>();
                box.size = new Vector2(side, side);
                box.isTrigger = true;
            }
            go.AddComponent<UiEventLog>();
            return go;
        }

        static bool Solid(UIHitMode mode) { return mode == UIHitMode.Widgets3D || mode == UIHitMode.Scene3D; }

        // Objects over one point from a description: "Name:7" a widget of
        // depth 7, "Name" a collider without any widget, "Name:off" one whose
        // only widget (on a child) is disabled.
        void MakeStack(string stack, UIHitMode mode)
        {
            foreach (string item in stack.Split(' '))
            {
                string[] parts = item.Split(':');
                bool widget = parts.Length > 1 && parts[1] != "off";
                GameObject go = MakeWidget(parts[0], 100f, 100f, 40f, widget ? int.Parse(parts[1]) : 0, widget, Solid(mode));
                if (parts.Length > 1 && parts[1] == "off")
                {
                    GameObject child = new GameObject("Disabled widget");
                    child.transform.parent = go.transform;
                    child.AddComponent<UIWidget>().enabled = false;
                }
            }
        }

        static GameObject Probe(float x, float y)
        {
            UICamera.probeResult = null;
            return UICamera.ProbeScreenPoint(new Vector3(x, y, 0f)) ? UICamera.probeResult : null;
        }

        // A finger step in screen pixels (the view is 1:1 with y downward).
        void Touch(int finger, TouchStage phase, float x, float y, int taps = 1)
        {
            touchTime += 0.02;
            TestEngine.FeedTouch(finger, (int)phase, x, kHeight - y, touchTime, taps);
        }

        // A finger down for one frame and up the next.
        void Tap(float x, float y, int taps)
        {
            Touch(0, TouchStage.Began, x, y, taps);
            TestEngine.InputFrame();
            Touch(0, TouchStage.Ended, x, y, taps);
            TestEngine.InputFrame();
        }

        [Test]
        public void TheHigherCameraIsProbedFirstAndTheNextWhenItMisses()
        {
            UICamera low = MakeCamera(0f);
            UICamera high = MakeCamera(10f);
            GameObject a = MakeWidget("A", 100f, 100f, 40f, 0);
            TestEngine.InputFrame();
            Assert.AreSame(high, UICamera.activeCameras.items[0]);
            Assert.AreSame(a, Probe(100f, 100f));
            Assert.AreSame(high.FindComponentTyped<Camera>(), UICamera.activeEngineCamera);
            high.FindComponentTyped<Camera>().cullingMask = 0;
            Assert.AreSame(a, Probe(100f, 100f));
            Assert.AreSame(low.FindComponentTyped<Camera>(), UICamera.activeEngineCamera);
            Assert.IsNull(Probe(kWidth + 1f, 100f));
        }

        [Test]
        public void CamerasOfEqualDepthKeepTheirEnablingOrder()
        {
            UICamera first = MakeCamera(5f);
            UICamera second = MakeCamera(5f);
            Assert.AreSame(first, UICamera.activeCameras.items[0]);
            Assert.AreSame(second, UICamera.activeCameras.items[1]);
            first.enabled = false;
            first.enabled = true;
            Assert.AreSame(second, UICamera.activeCameras.items[0]);
        }

        // Overlapping hits: the deepest pick depth wins. An object with no
        // widget on it or below it wins alone but is never chosen among
        // several, not even over a widget of negative depth; neither is one
        // whose widgets are all off.
        [TestCase(UIHitMode.Widgets2D, "A:3 B:7", "B")]
        [TestCase(UIHitMode.Widgets2D, "A:7 B:3", "A")]
        [TestCase(UIHitMode.Widgets2D, "Bare", "Bare")]
        [TestCase(UIHitMode.Widgets2D, "Bare A:3", "A")]
        [TestCase(UIHitMode.Widgets2D, "Bare Low:-5", "Low")]
        [TestCase(UIHitMode.Widgets2D, "Bare Other", null)]
        [TestCase(UIHitMode.Widgets2D, "Off:off Low:-5", "Low")]
        [TestCase(UIHitMode.Widgets3D, "A:3 B:7", "B")]
        [TestCase(UIHitMode.Widgets3D, "A:7 B:3", "A")]
        [TestCase(UIHitMode.Widgets3D, "Bare", "Bare")]
        [TestCase(UIHitMode.Widgets3D, "Bare Low:-5", "Low")]
        [TestCase(UIHitMode.Widgets3D, "Bare Other", null)]
        [TestCase(UIHitMode.Widgets3D, "Off:off Low:-5", "Low")]
        public void ThePickDepthChoosesAmongSeveralHits(UIHitMode mode, string stack, string winner)
        {
            MakeCamera(0f, mode);
            MakeStack(stack, mode);
            TestEngine.InputFrame();
            GameObject hit = Probe(100f, 100f);
            Assert.AreEqual(winner, hit ? hit.name : null);
        }

        [TestCase(UIHitMode.Widgets2D)]
        [TestCase(UIHitMode.Widgets3D)]
        public void EqualDepthsGoToTheFirstPhysicsResult(UIHitMode mode)
        {
            UICamera cam = MakeCamera(0f, mode);
            MakeStack("A:4 B:4", mode);
            TestEngine.InputFrame();
            GameObject first;
            if (mode == UIHitMode.Widgets3D)
            {
                RaycastHit[] all = Physics.RaycastAllAlongRayDefaults(cam.FindComponentTyped<Camera>().ScreenPointToRay(new Vector3(100f, 100f, 0f)));
                Assert.AreEqual(2, all.Length);
                first = all[0].collider.gameObject;
            }
            else
            {
                Collider2D[] all = Physics2D.OverlapPointAllDefaults(new Vector2(100f, 100f));
                Assert.AreEqual(2, all.Length);
                first = all[0].gameObject;
            }
            Assert.AreSame(first, Probe(100f, 100f));
        }

        // The scene modes take what physics finds: the nearest 3D hit, the 2D
        // collider at the point, with no widget checks (a faded widget counts).
        [TestCase(UIHitMode.Scene2D)]
        [TestCase(UIHitMode.Scene3D)]
        public void SceneModesTakeThePhysicsHitWithoutWidgetChecks(UIHitMode mode)
        {
            MakeCamera(0f, mode);
            GameObject faded = MakeWidget("Faded", 100f, 100f, 40f, 0, true, Solid(mode), -10f);
            faded.GetComponent<UIWidget>().alpha = 0f;
            if (mode == UIHitMode.Scene3D)
                MakeWidget("Behind", 100f, 100f, 40f, 9, true, true, 10f);
            TestEngine.InputFrame();
            Assert.AreSame(faded, Probe(100f, 100f));
            Assert.IsNull(Probe(200f, 300f));
        }

        // The camera stands 100 in front of the boxes; 0 means far minus near.
        [TestCase(0f, true)]
        [TestCase(5f, false)]
        [TestCase(150f, true)]
        public void TheHitRangeLimitsThe3DProbe(float range, bool hits)
        {
            UICamera cam = MakeCamera(0f, UIHitMode.Widgets3D);
            cam.hitRange = range;
            GameObject a = MakeWidget("A", 100f, 100f, 40f, 0, true, true);
            TestEngine.InputFrame();
            Assert.AreEqual(hits ? a : null, Probe(100f, 100f));
        }

        // A panel under a camera that probes with 3D rays gets one kinematic,
        // gravity-free body, kept when the panel registers again; a tap on a
        // widget with a box collider in it reaches the widget. A camera that
        // probes in 2D adds none.
        [TestCase(UIHitMode.Scene3D, 1)]
        [TestCase(UIHitMode.Widgets3D, 1)]
        [TestCase(UIHitMode.Widgets2D, 0)]
        public void APanelProbedByPhysicsGetsOneKinematicBody(UIHitMode mode, int bodies)
        {
            MakeCamera(0f, mode);
            GameObject panelObject = new GameObject("Panel");
            made.Add(panelObject);
            UIPanel panel = panelObject.AddComponent<UIPanel>();
            GameObject a = MakeWidget("A", 100f, 100f, 80f, 0, true, Solid(mode));
            a.transform.parent = panelObject.transform;
            TestEngine.Frames(1);
            panel.enabled = false;
            panel.enabled = true;
            TestEngine.Frames(1);
            Rigidbody[] found = panelObject.GetComponents<Rigidbody>();
            Assert.AreEqual(bodies, found.Length);
            if (bodies == 0)
                return;
            Assert.IsTrue(found[0].isKinematic);
            Assert.IsFalse(found[0].useGravity);
            UiEventLog.lines.Clear();
            Touch(0, TouchStage.Began, 100f, 100f);
            TestEngine.InputFrame();
            Touch(0, TouchStage.Ended, 100f, 100f);
            TestEngine.InputFrame();
            CollectionAssert.Contains(UiEventLog.lines, "A OnUiClick");
        }

        [Test]
        public void AHitThatItsClippingPanelHidesGivesWayToTheNext()
        {
            MakeCamera(0f);
            GameObject panelObject = new GameObject("Panel");
            made.Add(panelObject);
            panelObject.transform.position = new Vector3(0f, 0f, 0f);
            UIPanel panel = panelObject.AddComponent<UIPanel>();
            panel.clipMode = PanelClipMode.Soft;
            panel.clipRect = new Vector4(50f, 50f, 40f, 40f);
            GameObject clipped = MakeWidget("Clipped", 100f, 100f, 40f, 9);
            clipped.transform.parent = panelObject.transform;
            MakeWidget("Below", 100f, 100f, 40f, 1);
            TestEngine.InputFrame();
            Assert.AreEqual("Below", Probe(100f, 100f).name);
            panel.clipRect = new Vector4(100f, 100f, 40f, 40f);
            Assert.AreEqual("Clipped", Probe(100f, 100f).name);
        }

        // No double click either: the entry "UiKit.FirstClickOfARun" runs
        // this test first in a host of its own, its click within the run's
        // first 0.35 s of real time.
        [Test]
        public void ATapPressesSelectsAndClicks()
        {
            MakeCamera(0f);
            MakeWidget("A", 100f, 100f, 80f, 0);
            TestEngine.InputFrame();
            Touch(0, TouchStage.Began, 100f, 100f);
            TestEngine.InputFrame();
            Touch(0, TouchStage.Moved, 130f, 100f);
            TestEngine.InputFrame();
            Touch(0, TouchStage.Ended, 130f, 100f);
            TestEngine.InputFrame();
            CollectionAssert.AreEqual(new[] { "A OnUiPress(True)", "A OnUiSelect(True)", "A OnUiPress(False)", "A OnUiClick" }, UiEventLog.lines);
            Assert.AreEqual(0, UiEventLog.pointers[0]);
        }

        // A finger's record goes at its release, so a touch's double click
        // comes from the device's tap count: a second tap counted as the
        // second (or third) is one, a tap counted as a first is not, however
        // soon after the last it comes.
        [TestCase(1, false)]
        [TestCase(2, true)]
        [TestCase(3, true)]
        public void ATapCountedAsARepeatIsADoubleClick(int taps, bool doubleClick)
        {
            MakeCamera(0f);
            MakeWidget("A", 100f, 100f, 80f, 0);
            TestEngine.InputFrame();
            Tap(100f, 100f, 1);
            UiEventLog.lines.Clear();
            Tap(100f, 100f, taps);
            var expected = new List<string> { "A OnUiPress(True)", "A OnUiPress(False)", "A OnUiClick" };
            if (doubleClick)
                expected.Add("A OnUiDoubleClick");
            CollectionAssert.AreEqual(expected, UiEventLog.lines);
        }

        // A touch slid from A onto B (B 100 px away, or 30 px away beside a
        // narrower B): the drag starts as it reaches B; released there it
        // drops on B after 40 px or more, while a shorter slide counts as a
        // release on A (which keeps the focus) with neither drop nor click.
        [TestCase(160f, 40f, true)]
        [TestCase(90f, 20f, false)]
        public void ADragFromAToBDropsOnBOnlyPastTheDragDistance(float bx, float bSide, bool drops)
        {
            MakeCamera(0f);
            MakeWidget("A", 60f, 100f, 40f, 0);
            MakeWidget("B", bx, 100f, bSide, 0);
            TestEngine.InputFrame();
            Touch(0, TouchStage.Began, 60f, 100f);
            TestEngine.InputFrame();
            Touch(0, TouchStage.Moved, bx, 100f);
            TestEngine.InputFrame();
            Touch(0, TouchStage.Ended, bx, 100f);
            TestEngine.InputFrame();
            var expected = new List<string>
            {
                "A OnUiPress(True)", "A OnUiSelect(True)",
                "A OnUiDragBegin", "A OnUiDragEnter(A)", "A OnUiDragLeave(A)", "B OnUiDragEnter(A)", "A OnUiDrag",
                "B OnUiDragLeave(A)", "A OnUiDragFinish", "A OnUiPress(False)",
            };
            if (drops)
                expected.Add("B OnUiDrop(A)");
            CollectionAssert.AreEqual(expected, UiEventLog.lines);
            TestEngine.InputFrame();
            Assert.AreEqual("A", UICamera.focusObject.name);
        }

        [Test]
        public void WithoutMultiTouchOnlyTheFirstFingerCountsAsPointerOne()
        {
            UICamera cam = MakeCamera(0f);
            cam.multiTouchOn = false;
            MakeWidget("A", 60f, 100f, 40f, 0);
            MakeWidget("B", 160f, 100f, 40f, 0);
            TestEngine.InputFrame();
            Touch(0, TouchStage.Began, 60f, 100f);
            Touch(1, TouchStage.Began, 160f, 100f);
            TestEngine.InputFrame();
            CollectionAssert.AreEqual(new[] { "A OnUiPress(True)", "A OnUiSelect(True)" }, UiEventLog.lines);
            Assert.AreEqual(1, UiEventLog.pointers[0]);
        }

        [Test]
        public void EventsRaisedInAHandlerAreDroppedAndTheMirrorGetsCopies()
        {
            MakeCamera(0f);
            GameObject a = MakeWidget("A", 100f, 100f, 80f, 0);
            GameObject other = MakeWidget("Other", 250f, 300f, 20f, 0);
            GameObject mirror = new GameObject("Mirror");
            made.Add(mirror);
            mirror.AddComponent<UiEventLog>();
            UICamera.eventMirror = mirror;
            a.GetComponent<UiEventLog>().onClick = () => UICamera.SendUiEvent(other, UICamera.ClickMessage, null);
            TestEngine.InputFrame();
            Touch(0, TouchStage.Began, 100f, 100f);
            TestEngine.InputFrame();
            Touch(0, TouchStage.Ended, 100f, 100f);
            TestEngine.InputFrame();
            CollectionAssert.AreEqual(new[]
            {
                "A OnUiPress(True)", "Mirror OnUiPress(True)", "A OnUiSelect(True)", "Mirror OnUiSelect(True)",
                "A OnUiPress(False)", "Mirror OnUiPress(False)", "A OnUiClick", "Mirror OnUiClick",
            }, UiEventLog.lines);
        }

        [Test]
        public void APauseReleasesHeldPointersWithoutAClick()
        {
            UICamera cam = MakeCamera(0f);
            MakeWidget("A", 100f, 100f, 80f, 0);
            TestEngine.InputFrame();
            Touch(0, TouchStage.Began, 100f, 100f);
            TestEngine.InputFrame();
            cam.SendMessageWithValue("OnApplicationPause", true);
            CollectionAssert.AreEqual(new[] { "A OnUiPress(True)", "A OnUiSelect(True)", "A OnUiPress(False)" }, UiEventLog.lines);
            Assert.AreEqual(0, UICamera.PressedPointerCount());
        }

        // The mouse scheme (a desktop platform): hover, press with the
        // end-of-frame select, release with hover and click, and a second
        // click within 0.35 s as a double click.
        [Test]
        public void AMouseClickHoversPressesSelectsAndDoubleClicks()
        {
            TestEngine.SetPlatform(2, false);
            MakeCamera(0f);
            MakeWidget("A", 100f, 100f, 80f, 0);
            TestEngine.SetMousePosition(100f, 100f);
            TestEngine.InputFrame();
            for (int click = 0; click < 2; ++click)
            {
                TestEngine.SetKeyState(323, true);
                TestEngine.InputFrame();
                TestEngine.SetKeyState(323, false);
                TestEngine.InputFrame();
            }
            CollectionAssert.AreEqual(new[]
            {
                "A OnUiHover(True)", "A OnUiPress(True)", "A OnUiSelect(True)", "A OnUiPress(False)", "A OnUiHover(True)", "A OnUiClick",
                "A OnUiPress(True)", "A OnUiPress(False)", "A OnUiHover(True)", "A OnUiClick", "A OnUiDoubleClick",
            }, UiEventLog.lines);
            Assert.AreEqual(-1, UiEventLog.pointers[1]);
        }

        // A press that moves 3 px stays under the drag distance (4) and
        // clicks; 3 then 8 more starts the drag on the second step and, past
        // the click distance (10), ends without a click.
        [TestCase(new[] { 3f }, new[] { "A OnUiPress(False)", "A OnUiHover(True)", "A OnUiClick" })]
        [TestCase(new[] { 3f, 8f }, new[]
        {
            "A OnUiDragBegin", "A OnUiDragEnter(A)", "A OnUiDrag",
            "A OnUiDragLeave(A)", "A OnUiDragFinish", "A OnUiPress(False)", "A OnUiHover(True)",
        })]
        public void AMousePressClicksOnlyWhileItStaysStill(float[] moves, string[] afterPress)
        {
            TestEngine.SetPlatform(2, false);
            MakeCamera(0f);
            MakeWidget("A", 100f, 100f, 80f, 0);
            float x = 100f;
            TestEngine.SetMousePosition(x, 100f);
            TestEngine.InputFrame();
            TestEngine.SetKeyState(323, true);
            TestEngine.InputFrame();
            UiEventLog.lines.RemoveRange(0, 3);
            foreach (float move in moves)
            {
                x += move;
                TestEngine.SetMousePosition(x, 100f);
                TestEngine.InputFrame();
            }
            TestEngine.SetKeyState(323, false);
            TestEngine.InputFrame();
            CollectionAssert.AreEqual(afterPress, UiEventLog.lines);
        }

        // A focused object on a desktop (keys accepted) and its log emptied.
        GameObject Focused(UICamera cam)
        {
            GameObject a = MakeWidget("A", 100f, 100f, 80f, 0);
            TestEngine.InputFrame();
            UICamera.FocusObject = a;
            TestEngine.InputFrame();
            Assert.AreSame(a, UICamera.focusObject);
            UiEventLog.lines.Clear();
            return a;
        }

        void TapKey(int code)
        {
            TestEngine.SetKeyState(code, true);
            TestEngine.InputFrame();
            TestEngine.SetKeyState(code, false);
            TestEngine.InputFrame();
        }

        // W, A, S, D navigate unless the focus is a text entry; the arrows
        // always do.
        [TestCase(false, 119, 273)]
        [TestCase(false, 115, 274)]
        [TestCase(false, 100, 275)]
        [TestCase(false, 97, 276)]
        [TestCase(true, 119, 0)]
        [TestCase(true, 97, 0)]
        [TestCase(true, 273, 273)]
        [TestCase(true, 276, 276)]
        public void NavigationKeysGoToTheFocus(bool textEntry, int key, int sent)
        {
            TestEngine.SetPlatform(2, false);
            UICamera cam = MakeCamera(0f);
            UICamera.isTextEntry = g => textEntry;
            Focused(cam);
            Assert.AreEqual(textEntry, UICamera.textEntryFocused);
            TapKey(key);
            CollectionAssert.AreEqual(sent != 0 ? new[] { "A OnUiKey(" + sent + ")" } : new string[0], UiEventLog.lines);
        }

        // Held at 0.8 (past 0.75) the pad's vertical axis sends one key at
        // once and then one each time 0.25 s have passed: frames of 0.1 s
        // send on the first, fourth and seventh.
        [Test]
        public void AHeldAxisRepeatsEveryQuarterSecond()
        {
            TestEngine.SetPlatform(2, false);
            UICamera cam = MakeCamera(0f);
            Focused(cam);
            TestEngine.AddPadAxis("Vertical", 1);
            TestEngine.SetJoystickPosition(1, 1, 0.8f);
            List<int> sentAt = new List<int>();
            for (int frame = 0; frame < 8; ++frame)
            {
                int before = UiEventLog.lines.Count;
                TestEngine.InputFrame(0.1);
                if (UiEventLog.lines.Count > before)
                    sentAt.Add(frame);
            }
            CollectionAssert.AreEqual(new[] { 0, 3, 6 }, sentAt);
            CollectionAssert.AreEqual(new[] { "A OnUiKey(273)", "A OnUiKey(273)", "A OnUiKey(273)" }, UiEventLog.lines);
        }

        // Either back key sends Escape to the focus and clears it at the end
        // of the frame.
        [TestCase(27)]
        [TestCase(331)]
        public void ABackKeyClearsTheFocus(int key)
        {
            TestEngine.SetPlatform(2, false);
            UICamera cam = MakeCamera(0f);
            Focused(cam);
            TapKey(key);
            CollectionAssert.AreEqual(new[] { "A OnUiKey(27)", "A OnUiSelect(False)" }, UiEventLog.lines);
            Assert.IsNull(UICamera.focusObject);
        }

        // Frames of 1/8 s: the tooltip shows in the first frame past the
        // delay (0.45 s), or at once while a shift key is held; moving off
        // hides it.
        [TestCase(0, 4)]
        [TestCase(304, 0)]
        [TestCase(303, 0)]
        public void TheTooltipShowsAfterTheDelay(int shiftKey, int shownAt)
        {
            TestEngine.SetPlatform(2, false);
            UICamera cam = MakeCamera(0f);
            cam.tipDelay = 0.45f;
            MakeWidget("A", 100f, 100f, 80f, 0);
            TestEngine.SetMousePosition(300f, 400f);
            TestEngine.InputFrame(0.125);
            if (shiftKey != 0)
                TestEngine.SetKeyState(shiftKey, true);
            TestEngine.SetMousePosition(100f, 100f);
            int frame = 0;
            for (; frame < 10 && !UiEventLog.lines.Contains("A OnUiTip(True)"); ++frame)
                TestEngine.InputFrame(0.125);
            if (shiftKey != 0)
                TestEngine.SetKeyState(shiftKey, false);
            Assert.AreEqual(shownAt, frame - 1);
            TestEngine.SetMousePosition(300f, 400f);
            TestEngine.InputFrame(0.125);
            CollectionAssert.AreEqual(new[] { "A OnUiHover(True)", "A OnUiTip(True)", "A OnUiTip(False)", "A OnUiHover(False)" }, UiEventLog.lines);
        }

        // Mouse: hover, press, release give Highlighted, Pushed, Highlighted;
        // moving off gives Idle. A touch release gives Idle.
        [Test]
        public void APushButtonFollowsThePointer()
        {
            TestEngine.SetPlatform(2, false);
            MakeCamera(0f);
            GameObject a = MakeWidget("A", 100f, 100f, 80f, 0);
            UiPushButton button = a.AddComponent<UiPushButton>();
            int clicks = 0;
            EventHandlerRef.AddCallback(button.clickHandlers, () => ++clicks);
            List<UiButtonState> states = new List<UiButtonState>();
            TestEngine.SetMousePosition(100f, 100f);
            TestEngine.InputFrame();
            states.Add(button.State);
            TestEngine.SetKeyState(323, true);
            TestEngine.InputFrame();
            states.Add(button.State);
            TestEngine.SetKeyState(323, false);
            TestEngine.InputFrame();
            states.Add(button.State);
            TestEngine.SetMousePosition(300f, 400f);
            TestEngine.InputFrame();
            states.Add(button.State);
            CollectionAssert.AreEqual(new[] { UiButtonState.Highlighted, UiButtonState.Pushed, UiButtonState.Highlighted, UiButtonState.Idle }, states);
            Assert.AreEqual(1, clicks);
        }

        [Test]
        public void APushButtonUnderATouchReturnsToIdleAndTintsWhenOff()
        {
            MakeCamera(0f);
            GameObject a = MakeWidget("A", 100f, 100f, 80f, 0);
            UiPushButton button = a.AddComponent<UiPushButton>();
            button.tweenDuration = 0f;
            TestEngine.InputFrame();
            Touch(0, TouchStage.Began, 100f, 100f);
            TestEngine.InputFrame();
            Assert.AreEqual(UiButtonState.Pushed, button.State);
            Assert.AreEqual(button.pushedColor, a.GetComponent<UIWidget>().color);
            Touch(0, TouchStage.Ended, 100f, 100f);
            TestEngine.InputFrame();
            Assert.AreEqual(UiButtonState.Idle, button.State);

            button.isEnabled = false;
            Assert.IsFalse(a.GetComponent<Collider2D>().enabled);
            Assert.AreEqual(UiButtonState.Inactive, button.State);
            Assert.AreEqual(button.inactiveColor, a.GetComponent<UIWidget>().color);
        }

        [Test]
        public void AButtonWithoutAColliderIgnoresClicks()
        {
            GameObject go = new GameObject("Bare button");
            made.Add(go);
            go.AddComponent<UIWidget>();
            UiPushButton button = go.AddComponent<UiPushButton>();
            int clicks = 0;
            EventHandlerRef.AddCallback(button.clickHandlers, () => ++clicks);
            Assert.IsFalse(button.isEnabled);
            go.SendMessageNameOnly(UICamera.ClickMessage);
            Assert.AreEqual(0, clicks);
        }
    }
}
