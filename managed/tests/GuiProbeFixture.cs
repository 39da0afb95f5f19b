// What the GUI tests share: a behaviour whose GUI method runs a test's body
// (keeping what it threw), a screen the touch view's size so touch points are
// GUI points, and frames and touches that surface the body's failure.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class GuiProbe : MonoBehaviour
    {
        public List<GUIEventKind> seen = new List<GUIEventKind>();
        public Action body;
        public Exception failure;

        void OnGUI()
        {
            seen.Add(Event.current.type);
            if (body == null)
                return;
            try { body(); }
            catch (GUIExitSignal) { throw; }
            catch (Exception e) { failure = e; }
        }
    }

    public class GuiProbeFixture
    {
        protected const BindingFlags kAny = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;
        protected GuiProbe probe;
        int oldWidth, oldHeight;

        [SetUp]
        public void MakeProbe()
        {
            TestEngine.SetScreenSize(320, 480, out oldWidth, out oldHeight);
            probe = TestEngine.AddScript<GuiProbe>("gui probe");
        }

        [TearDown]
        public void DropProbe()
        {
            Object.DestroyNoDelay(probe);
            TestEngine.Frames(1);
            TestEngine.ResetTouches();
            // The controls as the test found them: a touched text field keeps
            // the hot control (its release never comes to it), and the next
            // test's controls must not start held or focused.
            GUIUtility.hotControl = 0;
            GUIUtility.keyboardControl = 0;
            GUI.HotTextField = -1;
            TestEngine.SetScreenSize(oldWidth, oldHeight, out oldWidth, out oldHeight);
        }

        // A frame with nothing queued: layout and repaint.
        protected void Frame()
        {
            TestEngine.Frames(1);
            if (probe.failure != null)
                throw probe.failure;
        }

        // A touch of the phase (0 began, 1 moved, 2 held, 3 ended), then a frame.
        protected void Touch(float x, float y, int phase)
        {
            TestEngine.FeedTouch(phase, x, y, TestEngine.ClockSeconds(), 1);
            TestEngine.AdvanceTouches();
            Frame();
        }

        // Runs the body in the next repaint, after the prelude in every event.
        protected void InRepaint(Action body, Action prelude = null)
        {
            bool ran = false;
            probe.body = () =>
            {
                if (prelude != null)
                    prelude();
                if (Event.current.type != GUIEventKind.Paint)
                    return;
                ran = true;
                body();
            };
            Frame();
            probe.body = null;
            Assert.IsTrue(ran, "no repaint reached the behaviour");
        }
    }
}
