// Groups, scroll views and windows from a script's GUI method: clip
// rectangles, wheel scrolling, the IDs a view takes and a window's function
// run by the engine's window pass.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class ImmediateGuiContainerTests : GuiProbeFixture
    {
        GUISkin skin;

        [SetUp]
        public void MakeSkin()
        {
            skin = ScriptableObject.CreateInstance<GUISkin>();
            skin.HorizontalScrollbarStyle.fixedHeight = 16f;
            skin.VerticalScrollbarStyle.fixedWidth = 16f;
        }

        [TearDown]
        public void DropSkin() { Object.DestroyNoDelay(skin); }

        // A row answering a rectangle is called through a delegate, never reflection's invoke.
        static readonly Func<Rect> TopClipRect =
            (Func<Rect>)Delegate.CreateDelegate(typeof(Func<Rect>), typeof(GUIClip).GetMethod("GetTopRect", kAny));

        static object TopView() { return typeof(GUI).GetMethod("TopScrollViewState", kAny).Invoke(null, null); }

        static Rect Field(object record, string name) { return (Rect)record.GetType().GetField(name, kAny).GetValue(record); }

        void InRepaint(Action body) { InRepaint(body, () => GUI.skin = skin); }

        [Test]
        public void AScrollViewClipsItsContentBesideTheBarsItNeeds()
        {
            var cases = new[]
            {
                new { view = new Rect(0f, 0f, 80f, 300f), clip = new Rect(0f, 0f, 84f, 100f), visibleWidth = 84f },
                new { view = new Rect(0f, 0f, 90f, 300f), clip = new Rect(0f, 0f, 84f, 84f), visibleWidth = 84f },
                new { view = new Rect(0f, 0f, 100f, 300f), clip = new Rect(0f, 0f, 84f, 84f), visibleWidth = 84f },
                new { view = new Rect(0f, 0f, 50f, 50f), clip = new Rect(0f, 0f, 100f, 100f), visibleWidth = 100f },
            };
            foreach (var c in cases)
                InRepaint(() =>
                {
                    GUI.BeginScrollViewRect(new Rect(0f, 0f, 100f, 100f), Vector2.zero, c.view);
                    Assert.AreEqual(c.clip, TopClipRect(), "view " + c.view);
                    Assert.AreEqual(c.visibleWidth, Field(TopView(), "shownRect").width, "view " + c.view);
                    GUI.EndScrollViewDefault();
                    Assert.IsNull(TopView());
                    Assert.IsFalse(GUI.ScrollTowardsRect(new Rect(0f, 0f, 1f, 1f), 5f), "no open view");
                });
        }

        [Test]
        public void AnEmptyBarStyleClampsTheScrollAndAnUnneededRealOneResetsIt()
        {
            var cases = new[]
            {
                new { view = new Rect(0f, 0f, 150f, 80f), empty = true, x = 30f, after = 30f },
                new { view = new Rect(0f, 0f, 150f, 80f), empty = true, x = 70f, after = 50f },
                new { view = new Rect(0f, 0f, 80f, 80f), empty = false, x = 30f, after = 0f },
            };
            foreach (var c in cases)
                InRepaint(() =>
                {
                    GUIStyle bar = c.empty ? GUIStyle.none : skin.HorizontalScrollbarStyle;
                    Vector2 now = GUI.BeginScrollViewBars(new Rect(0f, 0f, 100f, 100f), new Vector2(c.x, 0f), c.view, bar, skin.VerticalScrollbarStyle);
                    GUI.EndScrollViewDefault();
                    Assert.AreEqual(c.after, now.x, "from " + c.x + (c.empty ? " with no bar style" : ""));
                });
        }

        [Test]
        public void AWheelStepScrollsTheViewFromItsNextBegin()
        {
            var returned = new List<Vector2>();
            bool wheel = false;
            probe.body = () =>
            {
                GUI.skin = skin;
                Event wheelEvent = null;
                if (wheel && Event.current.type == GUIEventKind.Paint)
                {
                    wheel = false;
                    wheelEvent = new Event();
                    wheelEvent.type = GUIEventKind.WheelScroll;
                    wheelEvent.mousePosition = new Vector2(50f, 50f);
                    wheelEvent.mouseDelta = new Vector2(0f, 3f);
                    Event.current = wheelEvent;
                }
                returned.Add(GUI.BeginScrollViewRect(new Rect(0f, 0f, 100f, 100f), Vector2.zero, new Rect(0f, 0f, 80f, 300f)));
                GUI.EndScrollViewDefault();
                if (wheelEvent != null)
                {
                    Assert.AreEqual(GUIEventKind.Consumed, wheelEvent.type);
                    Event.current = null;
                }
            };
            Frame();
            // The pointer rests over the view: the clip reads the wheel's
            // position back from the frame's own pointer, whatever ran before.
            Touch(50f, 50f, 0);
            wheel = true;
            Touch(50f, 50f, 2);
            returned.Clear();
            Touch(50f, 50f, 3);
            probe.body = null;
            Assert.AreEqual(new Vector2(0f, 60f), returned[0]);
        }

        [Test]
        public void AScrollViewTakesTheSameIDsInLayoutAsLater()
        {
            var after = new Dictionary<GUIEventKind, int>();
            var before = new Dictionary<GUIEventKind, int>();
            probe.body = () =>
            {
                GUI.skin = skin;
                GUIEventKind type = Event.current.type;
                before[type] = GUIUtility.ControlIdForFocus(GUIFocusMode.Unfocusable);
                GUI.BeginScrollViewRect(new Rect(0f, 0f, 100f, 100f), Vector2.zero, new Rect(0f, 0f, 50f, 50f));
                GUI.EndScrollViewDefault();
                after[type] = GUIUtility.ControlIdForFocus(GUIFocusMode.Unfocusable);
            };
            Frame();
            probe.body = null;
            Assert.AreEqual(after[GUIEventKind.LayoutPass] - before[GUIEventKind.LayoutPass], after[GUIEventKind.Paint] - before[GUIEventKind.Paint]);
            Assert.AreEqual(8, after[GUIEventKind.LayoutPass] - before[GUIEventKind.LayoutPass]);
        }

        [Test]
        public void AGuiMethodLeftInsideItsScrollViewLeavesNoViewOpenForTheNextPass()
        {
            probe.body = () =>
            {
                GUI.skin = skin;
                GUI.BeginScrollViewRect(new Rect(0f, 0f, 100f, 100f), Vector2.zero, new Rect(0f, 0f, 80f, 300f));
                GUIUtility.ExitGUI();
            };
            Frame();
            InRepaint(() =>
            {
                Assert.IsNull(TopView(), "a view the earlier passes left open");
                Assert.IsFalse(GUI.ScrollTowardsRect(new Rect(0f, 130f, 10f, 10f), 5f));
            });
        }

        // A behaviour gone mid-pass, from its own GUI method or from its
        // window's function: the engine goes on with the next frames.
        [Test]
        public void ABehaviourDestroyedFromItsOwnGuiOrItsWindowLeavesTheGuiWorking()
        {
            foreach (bool fromWindow in new[] { false, true })
            {
                GuiProbe doomed = TestEngine.AddScript<GuiProbe>("doomed probe");
                doomed.body = () =>
                {
                    GUI.skin = skin;
                    GUI.BeginGroupRect(new Rect(0f, 0f, 50f, 50f));
                    if (fromWindow)
                        GUI.WindowText(3, new Rect(10f, 10f, 60f, 60f), id => Object.DestroyImmediateDefault(doomed), "w");
                    else
                        Object.DestroyImmediateDefault(doomed);
                    GUI.EndGroup();
                };
                Frame();
                Assert.IsNull(doomed.failure, fromWindow ? "from its window" : "from its GUI method");
                Assert.IsTrue(doomed == null, fromWindow ? "from its window" : "from its GUI method");
                Assert.Throws<ArgumentException>(() => { GUISkin outside = GUI.skin; }, "the pass is over");
                InRepaint(() =>
                {
                    Assert.AreEqual(new Vector2(5f, 5f), GUIClip.UnclipPoint(new Vector2(5f, 5f)), "no clip left pushed");
                    GUI.ButtonTextDefaultStyle(new Rect(0f, 0f, 10f, 10f), "b");
                });
            }
        }

        [Test]
        public void AWindowFunctionThrowingInsideAGroupLeavesNoClipForTheNextFrame()
        {
            probe.body = () =>
            {
                GUI.skin = skin;
                GUI.WindowText(4, new Rect(30f, 40f, 60f, 60f), id =>
                {
                    GUI.BeginGroupRect(new Rect(5f, 5f, 20f, 20f));
                    throw new InvalidOperationException("window function failed mid-group");
                }, "w");
            };
            Frame();
            InRepaint(() => Assert.AreEqual(new Vector2(5f, 5f), GUIClip.UnclipPoint(new Vector2(5f, 5f)), "no clip left pushed"));
        }

        [Test]
        public void AGroupMakesItsCornerTheOrigin()
        {
            InRepaint(() =>
            {
                GUI.BeginGroupRect(new Rect(10f, 20f, 50f, 50f));
                Assert.AreEqual(new Vector2(15f, 25f), GUIClip.UnclipPoint(new Vector2(5f, 5f)));
                GUI.EndGroup();
                Assert.AreEqual(new Vector2(5f, 5f), GUIClip.UnclipPoint(new Vector2(5f, 5f)));
            });
        }

        [Test]
        public void ARevealScrollsTheLeastThatShowsTheTarget()
        {
            Type type = typeof(GUI).Assembly.GetType("QortaEngine.GUIScrollViewRecord");
            var cases = new[]
            {
                new { target = new Rect(10f, 10f, 5f, 5f), step = float.PositiveInfinity, moved = Vector2.zero, more = false },
                new { target = new Rect(0f, 130f, 10f, 10f), step = float.PositiveInfinity, moved = new Vector2(0f, 40f), more = true },
                new { target = new Rect(0f, 130f, 10f, 10f), step = 5f, moved = new Vector2(0f, 5f), more = true },
                new { target = new Rect(0f, 130f, 10f, 10f), step = 0f, moved = Vector2.zero, more = true },
                // Beyond the content's end: only up to it (300 - 100).
                new { target = new Rect(0f, 900f, 10f, 10f), step = float.PositiveInfinity, moved = new Vector2(0f, 200f), more = true },
                // Wider than the view: its middle 100 is shown.
                new { target = new Rect(0f, 0f, 140f, 10f), step = float.PositiveInfinity, moved = new Vector2(20f, 0f), more = true },
            };
            foreach (var c in cases)
            {
                object record = Activator.CreateInstance(type, true);
                type.GetField("shownRect").SetValue(record, new Rect(0f, 0f, 100f, 100f));
                type.GetField("contentRect").SetValue(record, new Rect(0f, 0f, 200f, 300f));
                bool more = (bool)type.GetMethod("RevealRectStep").Invoke(record, new object[] { c.target, c.step });
                Assert.AreEqual(c.more, more, c.target + " by " + c.step);
                Assert.AreEqual(c.moved, type.GetField("scrollOffset").GetValue(record), c.target + " by " + c.step);
                Assert.AreEqual(c.moved != Vector2.zero, type.GetField("pendingApply").GetValue(record));
            }
        }

        [Test]
        public void AWindowRunsItsFunctionInItsSkinAndDragsByItsArea()
        {
            GUISkin windowSkin = ScriptableObject.CreateInstance<GUISkin>();
            Rect window = new Rect(20f, 20f, 100f, 80f);
            var seenSkins = new List<GUISkin>();
            int calls = 0;
            probe.body = () =>
            {
                GUI.skin = windowSkin;
                window = GUI.WindowText(7, window, id =>
                {
                    ++calls;
                    Assert.AreEqual(7, id);
                    seenSkins.Add(GUI.skin);
                    GUI.DragWindowAnywhere();
                }, "w");
                GUI.skin = skin;
            };
            Frame();
            Assert.Greater(calls, 0);
            Assert.IsTrue(seenSkins.TrueForAll(s => s == windowSkin));
            Touch(30f, 30f, 0);
            Touch(40f, 45f, 1);
            Touch(40f, 45f, 3);
            Frame();
            probe.body = null;
            Object.DestroyNoDelay(windowSkin);
            Assert.AreEqual(new Rect(30f, 35f, 100f, 80f), window);
        }

        // Two overlapping windows, 1 at (20, 20) and 2 at (60, 60), both 100 x 100:
        // who gets a press inside both, who is painted last (in front), and
        // where a drag goes while a press holds the hot control.
        class TwoWindows
        {
            public readonly List<int> presses = new List<int>(), drags = new List<int>(), painted = new List<int>();
            public Action before;

            public void Body()
            {
                if (before != null && Event.current.type == GUIEventKind.LayoutPass)
                {
                    before();
                    before = null;
                }
                GUI.WindowText(1, new Rect(20f, 20f, 100f, 100f), Record, "one");
                GUI.WindowText(2, new Rect(60f, 60f, 100f, 100f), Record, "two");
            }

            void Record(int id)
            {
                switch (Event.current.type)
                {
                    case GUIEventKind.PointerDown: presses.Add(id); GUIUtility.hotControl = 500 + id; break;
                    case GUIEventKind.PointerDrag: drags.Add(id); break;
                    case GUIEventKind.PointerUp: GUIUtility.hotControl = 0; break;
                    case GUIEventKind.Paint: painted.Add(id); break;
                }
            }
        }

        [Test]
        public void WindowsComeToTheFrontAndGoToTheBackAsAsked()
        {
            var windows = new TwoWindows();
            probe.body = windows.Body;
            Frame();
            var cases = new[]
            {
                new { ask = (Action)(() => GUI.BringWindowToFront(1)), front = 1 },
                new { ask = (Action)(() => GUI.BringWindowToBack(1)), front = 2 },
                new { ask = (Action)(() => GUI.BringWindowToBack(2)), front = 1 },
                new { ask = (Action)(() => GUI.BringWindowToFront(2)), front = 2 },
                // Unknown windows change nothing.
                new { ask = (Action)(() => { GUI.BringWindowToFront(77); GUI.BringWindowToBack(78); }), front = 2 },
            };
            foreach (var c in cases)
            {
                windows.before = c.ask;
                windows.painted.Clear();
                Frame();
                Assert.AreEqual(c.front, windows.painted[windows.painted.Count - 1], "painted last");
                windows.presses.Clear();
                Touch(100f, 100f, 0);
                Touch(100f, 100f, 3);
                Assert.AreEqual(new[] { c.front }, windows.presses.ToArray(), "pressed inside both");
            }
            probe.body = null;
        }

        [Test]
        public void AFocusedWindowTakesTheDragsOfAHeldPressAndAnUnfocusedNoneDoes()
        {
            var windows = new TwoWindows();
            probe.body = windows.Body;
            Frame();
            var cases = new[]
            {
                new { ask = (Action)null, dragged = new[] { 1 } },
                new { ask = (Action)(() => GUI.FocusWindow(2)), dragged = new[] { 2 } },
                new { ask = (Action)(() => GUI.UnfocusWindow()), dragged = new int[0] },
                new { ask = (Action)(() => GUI.FocusWindow(1)), dragged = new[] { 1 } },
            };
            foreach (var c in cases)
            {
                // Pressed inside window 1 only: it takes the focus and the hot control.
                windows.presses.Clear();
                Touch(30f, 30f, 0);
                Assert.AreEqual(new[] { 1 }, windows.presses.ToArray());
                windows.before = c.ask;
                Frame();
                windows.drags.Clear();
                Touch(35f, 35f, 1);
                Assert.AreEqual(c.dragged, windows.drags.ToArray(), c.ask == null ? "as pressed" : "after asking");
                Touch(35f, 35f, 3);
                GUIUtility.hotControl = 0;
            }
            probe.body = null;
        }
    }
}
