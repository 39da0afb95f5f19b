// The managed immediate-mode GUI from scripts' GUI methods, driven through the
// engine's dispatcher by touches fed between frames.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class GuiProbe : MonoBehaviour
    {
        public List<EventType> seen = new List<EventType>();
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

    public class ImmediateGuiTests
    {
        const BindingFlags kAny = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;
        GuiProbe probe;

        [SetUp]
        public void MakeProbe() { probe = TestEngine.AddScript<GuiProbe>("gui probe"); }

        [TearDown]
        public void DropProbe()
        {
            Object.Destroy(probe);
            TestEngine.Frames(1);
        }

        // A frame with nothing queued: layout and repaint.
        void Frame()
        {
            TestEngine.Frames(1);
            if (probe.failure != null)
                throw probe.failure;
        }

        void Tap(float x, float y, int phase)
        {
            TestEngine.FeedTouch(phase, x, Screen.height - y, TestEngine.ClockSeconds(), 1);
            TestEngine.AdvanceTouches();
            Frame();
        }

        [Test]
        public void ProbeSeesEvents()
        {
            Frame();
            Assert.Contains(EventType.Repaint, probe.seen);
            probe.seen.Clear();
            Tap(10f, 10f, 0);
            Assert.Contains(EventType.MouseDown, probe.seen, string.Join(",", probe.seen.ConvertAll(t => t.ToString()).ToArray()));
        }
    }
}
