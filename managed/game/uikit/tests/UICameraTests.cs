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
                    Object.DestroyImmediate(go);
            made.Clear();
            int w, h;
            TestEngine.SetScreenSize(oldWidth, oldHeight, out w, out h);
            TestEngine.SetPlatform(-1, false);
            // A finger left down holds the emulated mouse button.
            TestEngine.ResetTouches();
            TestEngine.ForgetFingers();
            TestEngine.SetKeyState(323, false);
            TestEngine.InputFrame();
            UICamera.focusObject = null;
            UICamera.pendingFocus = null;
            UICamera.hoverTarget = null;
            UICamera.eventMirror = null;
            UICamera.missTarget = null;
            UICamera.touchPointers.Clear();
            for (int i = 0; i < 3; ++i)
                UICamera.mousePointers[i] = new UICamera.MouseOrTouch();
            UICamera.padPointer = new UICamera.MouseOrTouch();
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

        // A square widget of the given side centred at (x, y) in screen pixels.
        GameObject MakeWidget(string name, float x, float y, float side, int depth, bool widget = true)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            go.transform.position = new Vector3(x, y, 0f);
            if (widget)
            {
                UIWidget w = go.AddComponent<UIWidget>();
                w.depth = depth;
            }
            BoxCollider2D box = go.AddComponent<BoxCollider2D>();
            box.size = new Vector2(side, side);
            box.isTrigger = true;
            go.AddComponent<UiEventLog>();
            return go;
        }

        static GameObject Probe(float x, float y)
        {
            UICamera.probeResult = null;
            return UICamera.ProbeScreenPoint(new Vector3(x, y, 0f)) ? UICamera.probeResult : null;
        }

        // A finger step in screen pixels (the view is 1:1 with y downward).
        void Touch(int finger, TouchPhase phase, float x, float y)
        {
            touchTime += 0.02;
            TestEngine.FeedTouch(finger, (int)phase, x, kHeight - y, touchTime, 1);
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
            Assert.AreSame(high.GetComponent<Camera>(), UICamera.activeEngineCamera);
            high.GetComponent<Camera>().cullingMask = 0;
            Assert.AreSame(a, Probe(100f, 100f));
            Assert.AreSame(low.GetComponent<Camera>(), UICamera.activeEngineCamera);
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

        // Overlapping hits: the deepest pick depth wins; an object with no
        // widget wins alone but loses to a deeper widget; one whose widgets
        // are all off is never chosen among several.
        [TestCase(3, 7, "B")]
        [TestCase(7, 3, "A")]
        public void ThePickDepthChoosesAmongSeveralHits(int depthA, int depthB, string winner)
        {
            MakeCamera(0f);
            MakeWidget("A", 100f, 100f, 40f, depthA);
            MakeWidget("B", 100f, 100f, 40f, depthB);
            TestEngine.InputFrame();
            Assert.AreEqual(winner, Probe(100f, 100f).name);
        }

        [Test]
        public void EqualDepthsGoToTheFirstPhysicsResult()
        {
            MakeCamera(0f);
            MakeWidget("A", 100f, 100f, 40f, 4);
            MakeWidget("B", 100f, 100f, 40f, 4);
            TestEngine.InputFrame();
            Collider2D[] all = Physics2D.OverlapPointAll(new Vector2(100f, 100f));
            Assert.AreEqual(2, all.Length);
            Assert.AreSame(all[0].gameObject, Probe(100f, 100f));
        }

        [Test]
        public void ObjectsWithoutWidgets()
        {
            MakeCamera(0f);
            GameObject bare = MakeWidget("Bare", 100f, 100f, 40f, 0, false);
            TestEngine.InputFrame();
            Assert.AreSame(bare, Probe(100f, 100f));

            GameObject a = MakeWidget("A", 100f, 100f, 40f, 3);
            TestEngine.InputFrame();
            Assert.AreSame(a, Probe(100f, 100f));

            GameObject off = MakeWidget("Off", 200f, 100f, 40f, 0, false);
            GameObject child = new GameObject("Disabled widget");
            child.transform.parent = off.transform;
            child.AddComponent<UIWidget>().enabled = false;
            MakeWidget("Low", 200f, 100f, 40f, -5);
            TestEngine.InputFrame();
            Assert.AreEqual("Low", Probe(200f, 100f).name);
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

        [Test]
        public void ATapPressesSelectsAndClicks()
        {
            MakeCamera(0f);
            MakeWidget("A", 100f, 100f, 80f, 0);
            TestEngine.InputFrame();
            Touch(0, TouchPhase.Began, 100f, 100f);
            TestEngine.InputFrame();
            Touch(0, TouchPhase.Moved, 130f, 100f);
            TestEngine.InputFrame();
            Touch(0, TouchPhase.Ended, 130f, 100f);
            TestEngine.InputFrame();
            CollectionAssert.AreEqual(new[] { "A OnUiPress(True)", "A OnUiSelect(True)", "A OnUiPress(False)", "A OnUiClick" }, UiEventLog.lines);
            Assert.AreEqual(0, UiEventLog.pointers[0]);
        }

        [Test]
        public void ADragFromAToBDropsOnB()
        {
            MakeCamera(0f);
            MakeWidget("A", 60f, 100f, 40f, 0);
            MakeWidget("B", 160f, 100f, 40f, 0);
            TestEngine.InputFrame();
            Touch(0, TouchPhase.Began, 60f, 100f);
            TestEngine.InputFrame();
            Touch(0, TouchPhase.Moved, 160f, 100f);
            TestEngine.InputFrame();
            Touch(0, TouchPhase.Ended, 160f, 100f);
            TestEngine.InputFrame();
            CollectionAssert.AreEqual(new[]
            {
                "A OnUiPress(True)", "A OnUiSelect(True)",
                "A OnUiDragBegin", "A OnUiDragEnter(A)", "A OnUiDragLeave(A)", "B OnUiDragEnter(A)", "A OnUiDrag",
                "B OnUiDragLeave(A)", "A OnUiDragFinish", "A OnUiPress(False)", "B OnUiDrop(A)",
            }, UiEventLog.lines);
        }

        [Test]
        public void WithoutMultiTouchOnlyTheFirstFingerCountsAsPointerOne()
        {
            UICamera cam = MakeCamera(0f);
            cam.multiTouchOn = false;
            MakeWidget("A", 60f, 100f, 40f, 0);
            MakeWidget("B", 160f, 100f, 40f, 0);
            TestEngine.InputFrame();
            Touch(0, TouchPhase.Began, 60f, 100f);
            Touch(1, TouchPhase.Began, 160f, 100f);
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
            Touch(0, TouchPhase.Began, 100f, 100f);
            TestEngine.InputFrame();
            Touch(0, TouchPhase.Ended, 100f, 100f);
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
            Touch(0, TouchPhase.Began, 100f, 100f);
            TestEngine.InputFrame();
            cam.SendMessage("OnApplicationPause", true);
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
            Touch(0, TouchPhase.Began, 100f, 100f);
            TestEngine.InputFrame();
            Assert.AreEqual(UiButtonState.Pushed, button.State);
            Assert.AreEqual(button.pushedColor, a.GetComponent<UIWidget>().color);
            Touch(0, TouchPhase.Ended, 100f, 100f);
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
            go.SendMessage(UICamera.ClickMessage);
            Assert.AreEqual(0, clicks);
        }
    }
}
