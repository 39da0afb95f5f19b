// The automatic layout under scripts that misuse it: events that disagree on
// their controls, unbalanced groups, very deep nesting, hints that are not
// numbers and windows that come and go between events. None may break the
// next frame.
using System;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class GuiLayoutAbuseTests : GuiProbeFixture
    {
        static bool Finite(Rect r)
        {
            return !float.IsNaN(r.x) && !float.IsNaN(r.y) && !float.IsNaN(r.width) && !float.IsNaN(r.height) &&
                   !float.IsInfinity(r.x) && !float.IsInfinity(r.y) && !float.IsInfinity(r.width) && !float.IsInfinity(r.height);
        }

        // After any abuse a plain frame lays out again.
        void ExpectAPlainFrameWorks(string after)
        {
            probe.failure = null;
            Rect seen = new Rect();
            InRepaint(() => { GUILayoutControls.ButtonFromText("x", GUILayoutControls.ExactWidth(30f)); seen = GUILayoutUtility.LastReservedRect(); }, () =>
            {
                if (Event.current.type != GUIEventKind.Paint)
                    GUILayoutControls.ButtonFromText("x", GUILayoutControls.ExactWidth(30f));
            });
            Assert.IsNull(probe.failure, after);
            Assert.Greater(seen.width, 0f, after);
        }

        [Test]
        public void EventsThatDisagreeOrUnbalanceTheGroupsFailOnlyThatEvent()
        {
            var cases = new[]
            {
                new { name = "a group fewer on repaint", body = (Action)(() =>
                {
                    if (Event.current.type == GUIEventKind.LayoutPass)
                        GUILayoutControls.BeginVertical();
                    GUILayoutControls.LabelFromText("a");
                    if (Event.current.type == GUIEventKind.LayoutPass)
                        GUILayoutControls.EndVertical();
                }) },
                new { name = "an end without a begin", body = (Action)(() => { GUILayoutControls.LabelFromText("a"); GUILayoutControls.EndVertical(); }) },
                new { name = "two ends for one begin", body = (Action)(() => { GUILayoutControls.BeginHorizontal(); GUILayoutControls.EndHorizontal(); GUILayoutControls.EndHorizontal(); }) },
                new { name = "a begin never ended", body = (Action)(() => { GUILayoutControls.BeginHorizontal(); GUILayoutControls.LabelFromText("a"); }) },
                new { name = "an area never ended", body = (Action)(() => { GUILayoutControls.BeginArea(new Rect(0f, 0f, 50f, 50f)); GUILayoutControls.LabelFromText("a"); }) },
                new { name = "an end of area without one", body = (Action)(() => GUILayoutControls.EndArea()) },
                new { name = "three controls, then none", body = (Action)(() =>
                {
                    if (Event.current.type == GUIEventKind.LayoutPass)
                        for (int i = 0; i < 3; ++i)
                            GUILayoutControls.ButtonFromText("b");
                }) },
            };
            foreach (var c in cases)
            {
                probe.failure = null;
                probe.body = c.body;
                try { Frame(); }
                catch (Exception e) { Assert.IsTrue(e is ArgumentException || e is InvalidOperationException, c.name + ": " + e); }
                probe.failure = null;
                probe.body = null;
                Frame();
                ExpectAPlainFrameWorks(c.name);
            }
        }

        [Test]
        public void GroupsThousandsDeepLayOutTheirInnermostControl()
        {
            const int depth = 3000;
            Rect inner = new Rect();
            Action nest = () =>
            {
                for (int i = 0; i < depth; ++i)
                {
                    if (i % 2 == 0) GUILayoutControls.BeginVertical(); else GUILayoutControls.BeginHorizontal();
                }
                GUILayoutControls.ButtonFromText("deep", GUILayoutControls.ExactWidth(30f), GUILayoutControls.ExactHeight(10f));
                if (Event.current.type == GUIEventKind.Paint)
                    inner = GUILayoutUtility.LastReservedRect();
                for (int i = depth - 1; i >= 0; --i)
                {
                    if (i % 2 == 0) GUILayoutControls.EndVertical(); else GUILayoutControls.EndHorizontal();
                }
            };
            probe.body = nest;
            Frame();
            probe.body = null;
            Assert.AreEqual(30f, inner.width);
            Assert.AreEqual(10f, inner.height);
            ExpectAPlainFrameWorks("deep groups");
        }

        [Test]
        public void HintsThatAreNoNumbersOrNegativeLeaveTheirNeighboursPlaced()
        {
            GUILayoutHint[][] hostile =
            {
                new[] { GUILayoutControls.ExactWidth(float.NaN) },
                new[] { GUILayoutControls.ExactHeight(float.NaN) },
                new[] { GUILayoutControls.ExactWidth(-50f), GUILayoutControls.ExactHeight(-20f) },
                new[] { GUILayoutControls.LeastWidth(float.PositiveInfinity) },
                new[] { GUILayoutControls.MostWidth(float.NegativeInfinity), GUILayoutControls.MostHeight(float.NaN) },
                new[] { GUILayoutControls.LeastWidth(100f), GUILayoutControls.MostWidth(-100f) },
            };
            foreach (GUILayoutHint[] hints in hostile)
            {
                Rect after = new Rect();
                InRepaint(() =>
                {
                    GUILayoutControls.BeginVertical();
                    GUILayoutControls.ButtonFromText("bad", hints);
                    GUILayoutControls.ButtonFromText("next");
                    after = GUILayoutUtility.LastReservedRect();
                    GUILayoutControls.EndVertical();
                }, () =>
                {
                    if (Event.current.type == GUIEventKind.Paint)
                        return;
                    GUILayoutControls.BeginVertical();
                    GUILayoutControls.ButtonFromText("bad", hints);
                    GUILayoutControls.ButtonFromText("next");
                    GUILayoutControls.EndVertical();
                });
                Assert.IsNull(probe.failure, hints[0].kind + " " + hints[0].value);
                Assert.IsTrue(Finite(after), hints[0].kind + " " + hints[0].value + ": " + after);
            }
        }

        [Test]
        public void AWindowThatComesOrGoesBetweenEventsBreaksNothing()
        {
            Rect window = new Rect(10f, 10f, 100f, 80f);
            var cases = new[]
            {
                new { name = "closed after the layout event", shown = (Func<GUIEventKind, bool>)(t => t == GUIEventKind.LayoutPass) },
                new { name = "opened after the layout event", shown = (Func<GUIEventKind, bool>)(t => t != GUIEventKind.LayoutPass) },
                new { name = "closes itself in its function", shown = (Func<GUIEventKind, bool>)(t => true) },
            };
            foreach (var c in cases)
            {
                bool selfClosing = c.name.StartsWith("closes");
                bool open = true;
                probe.failure = null;
                probe.body = () =>
                {
                    if (!open || !c.shown(Event.current.type))
                        return;
                    window = GUILayoutControls.Window(9, window, id =>
                    {
                        GUILayoutControls.ButtonFromText("in");
                        if (selfClosing && Event.current.type == GUIEventKind.LayoutPass)
                            open = false;
                        GUILayoutControls.ButtonFromText("in too");
                    }, "w");
                };
                for (int frame = 0; frame < 3; ++frame)
                {
                    try { Frame(); }
                    catch (ArgumentException) { probe.failure = null; }
                }
                probe.body = null;
                Assert.IsTrue(Finite(window), c.name + ": " + window);
                ExpectAPlainFrameWorks(c.name);
            }
        }
    }
}
