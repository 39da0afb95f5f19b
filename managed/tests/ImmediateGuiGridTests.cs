// Button grids, sliders and scrollbars from a script's GUI method, pressed
// and dragged through touches, the paging clock scripted.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class ImmediateGuiGridTests : GuiProbeFixture
    {
        DateTime clock;
        FieldInfo clockSource = typeof(GUI).Assembly.GetType("QortaEngine.SystemClock").GetField("s_Source", kAny);

        [SetUp]
        public void ScriptTheClock()
        {
            clock = new DateTime(2020, 1, 1);
            clockSource.SetValue(null, (Func<DateTime>)(() => clock));
        }

        [TearDown]
        public void FreeTheClock() { clockSource.SetValue(null, null); }

        static object Call(string name, params object[] arguments)
        {
            try
            {
                return typeof(GUI).GetMethod(name, kAny).Invoke(null, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        static GUIStyle Margins(int left, int right, int top, int bottom)
        {
            GUIStyle style = new GUIStyle();
            style.margin = new RectOffset(left, right, top, bottom);
            return style;
        }

        [Test]
        public void GridCellsShareTheRectangleLessTheMargins()
        {
            GUIStyle s = Margins(4, 4, 2, 2);
            Assert.AreEqual(8, Call("SegmentSpacingTotal", 3, s, s, s, s));
            Assert.AreEqual(4, Call("SegmentSpacingTotal", 2, s, s, s, s));
            Assert.AreEqual(0, Call("SegmentSpacingTotal", 1, s, s, s, s));
            // Five in rows of three inside 98 x 52: cells of (98 - 8) / 3 by (52 - 2) / 2.
            Rect[] rects = (Rect[])Call("ButtonGridRects", new Rect(0f, 0f, 98f, 52f), 5, 3, 30f, 25f, s, s, s, s, false);
            Assert.AreEqual(new Rect(0f, 0f, 30f, 25f), rects[0]);
            Assert.AreEqual(new Rect(34f, 0f, 30f, 25f), rects[1]);
            Assert.AreEqual(new Rect(68f, 0f, 30f, 25f), rects[2]);
            Assert.AreEqual(new Rect(0f, 27f, 30f, 25f), rects[3]);
            Assert.AreEqual(new Rect(34f, 27f, 30f, 25f), rects[4]);
        }

        [Test]
        public void AGridFindsTheCellUnderOrNearestThePoint()
        {
            Rect[] rects = { new Rect(0f, 0f, 10f, 10f), new Rect(20f, 0f, 10f, 10f) };
            var cases = new[]
            {
                new { x = 5f, nearest = false, hit = 0 },
                new { x = 25f, nearest = false, hit = 1 },
                new { x = 15f, nearest = false, hit = -1 },
                new { x = 15f, nearest = true, hit = 0 },
                new { x = 16f, nearest = true, hit = 1 },
                new { x = 500f, nearest = true, hit = 1 },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.hit, Call("ButtonGridHit", rects, new Vector2(c.x, 5f), c.nearest), c.x + " " + c.nearest);
        }

        [Test]
        public void AToolbarReleasedBetweenButtonsPicksTheNearestAndMarksAChange()
        {
            GUIStyle style = Margins(4, 4, 0, 0);
            int selected = 0;
            bool changedOnRelease = false;
            probe.body = () =>
            {
                bool release = Event.current.type == GUIEventKind.PointerUp;
                GUI.changed = false;
                int now = GUI.ToolbarTextsWithStyle(new Rect(0f, 0f, 100f, 20f), selected, new[] { "a", "b" }, style);
                if (release && GUI.changed)
                {
                    changedOnRelease = true;
                    selected = now;
                }
            };
            // Cells 0-48 and 52-100: the press at 50 is as near to both.
            Touch(50f, 10f, 0);
            Touch(51f, 10f, 1);
            Touch(51f, 10f, 3);
            Assert.IsTrue(changedOnRelease);
            Assert.AreEqual(1, selected);
            probe.body = null;
        }

        [Test]
        public void AScrollbarStaysInsideItsRangeAndItsButtonsFollowTheDirection()
        {
            GUIStyle track = new GUIStyle(), thumb = new GUIStyle(), first = new GUIStyle(), second = new GUIStyle();
            first.fixedWidth = 10f;
            second.fixedWidth = 10f;
            thumb.fixedWidth = 4f;
            var cases = new[]
            {
                new { left = 0f, right = 100f, start = 95f, after = 90f },
                new { left = 100f, right = 0f, start = 50f, after = 60f },
                new { left = 0f, right = 100f, start = 50f, after = 40f },
            };
            foreach (var c in cases)
            {
                float value = c.start;
                bool pressed = c.start != 95f;
                probe.body = () =>
                {
                    value = (float)Call("ScrollerCore", new Rect(0f, 0f, 120f, 20f), value, 10f, c.left, c.right, track, thumb, first, second, true);
                };
                if (pressed)
                {
                    Touch(5f, 10f, 0);
                    Touch(5f, 10f, 3);
                }
                else
                    Frame();
                Assert.AreEqual(c.after, value, c.left + ".." + c.right + " from " + c.start);
                probe.body = null;
                TestEngine.Frames(1);
            }
        }

        [Test]
        public void AHeldEndButtonStepsAtOnceThenAfter250ThenEvery30Milliseconds()
        {
            GUIStyle track = new GUIStyle(), thumb = new GUIStyle(), first = new GUIStyle(), second = new GUIStyle();
            first.fixedWidth = 10f;
            second.fixedWidth = 10f;
            float value = 50f;
            probe.body = () =>
            {
                value = (float)Call("ScrollerCore", new Rect(0f, 0f, 120f, 20f), value, 0f, 0f, 100f, track, thumb, first, second, true);
            };
            Touch(5f, 10f, 0);
            Assert.AreEqual(40f, value, "the press steps at once");
            var steps = new[] { new { ms = 100, value = 40f }, new { ms = 150, value = 30f }, new { ms = 20, value = 30f },
                                new { ms = 10, value = 20f }, new { ms = 30, value = 10f } };
            foreach (var s in steps)
            {
                clock = clock.AddMilliseconds(s.ms);
                Touch(5f, 10f, 2);
                Assert.AreEqual(s.value, value, "after " + s.ms + " ms more");
            }
            Touch(5f, 10f, 3);
            probe.body = null;
        }

        [Test]
        public void SlidersDragByPixelsAndATrackNoLongerThanItsThumbKeepsItsValue()
        {
            GUIStyle track = new GUIStyle(), thumb = new GUIStyle();
            thumb.fixedWidth = 10f;
            var cases = new[]
            {
                // 110 wide, thumb 10, range 50: two pixels a value; the thumb of 25 starts at 50.
                new { width = 110f, start = 0f, end = 50f, value = 25f, press = 55f, drag = 65f, after = 30f },
                // The thumb is narrower than 12: a press 1 pixel before it still grabs it.
                new { width = 110f, start = 0f, end = 50f, value = 25f, press = 49f, drag = 59f, after = 30f },
                // An empty slider ignores the press.
                new { width = 110f, start = 5f, end = 5f, value = 5f, press = 55f, drag = 80f, after = 5f },
                // The thumb fills the track: no pixels per value, the value stays.
                new { width = 10f, start = 0f, end = 50f, value = 25f, press = 5f, drag = 8f, after = 25f },
            };
            foreach (var c in cases)
            {
                float value = c.value;
                probe.body = () =>
                {
                    value = GUI.HorizontalSliderWithStyles(new Rect(0f, 0f, c.width, 20f), value, c.start, c.end, track, thumb);
                };
                Touch(c.press, 10f, 0);
                Touch(c.drag, 10f, 1);
                Touch(c.drag, 10f, 3);
                Assert.AreEqual(c.after, value, "width " + c.width + " press " + c.press);
                Assert.IsFalse(float.IsNaN(value) || float.IsInfinity(value));
                probe.body = null;
                TestEngine.Frames(1);
                TestEngine.ResetTouches();
            }
        }

        [Test]
        public void APressBesideTheThumbPagesByNineTenthsOfItThenRepeatsWhileHeld()
        {
            GUIStyle track = new GUIStyle(), thumb = new GUIStyle(), first = new GUIStyle(), second = new GUIStyle();
            first.fixedWidth = 10f;
            second.fixedWidth = 10f;
            float value = 0f;
            probe.body = () =>
            {
                value = (float)Call("ScrollerCore", new Rect(0f, 0f, 120f, 20f), value, 10f, 0f, 100f, track, thumb, first, second, true);
            };
            // The track (10, 0, 100, 20) shows one pixel a value: the thumb covers 10-20.
            Touch(80f, 10f, 0);
            Assert.AreEqual(9f, value, 1e-4f);
            var steps = new[] { new { ms = 100, value = 9f }, new { ms = 150, value = 18f }, new { ms = 20, value = 18f },
                                new { ms = 10, value = 27f } };
            foreach (var s in steps)
            {
                clock = clock.AddMilliseconds(s.ms);
                Touch(80f, 10f, 2);
                Assert.AreEqual(s.value, value, 1e-4f, "after " + s.ms + " ms more");
            }
            Touch(80f, 10f, 3);
            probe.body = null;
        }
    }
}
