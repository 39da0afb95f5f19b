// The automatic GUI layout: hints on items, the arithmetic of groups, and the
// layout caches and controls driven from a script's GUI method.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class GuiLayoutArithmeticTests
    {
        static GUIStyle Style(int margin = 0, bool stretch = false, float fixedWidth = 0f)
        {
            var style = new GUIStyle();
            style.margin = new RectOffset(margin, margin, margin, margin);
            style.stretchWidth = stretch;
            style.stretchHeight = false;
            style.fixedWidth = fixedWidth;
            return style;
        }

        static GUILayoutItem Button(GUIStyle style) { return new GUILayoutItem(50f, 80f, 20f, 20f, style, null); }

        static GUILayoutItemGroup Group(bool vertical, GUIStyle style, params GUILayoutItem[] items)
        {
            var g = new GUILayoutItemGroup(style, null);
            g.stacksVertically = vertical;
            foreach (GUILayoutItem item in items)
                g.Append(item);
            return g;
        }

        static void Lay(GUILayoutItem g, float width, float height)
        {
            g.MeasureWidth();
            g.PlaceHorizontally(0f, width);
            g.MeasureHeight();
            g.PlaceVertically(0f, height);
        }

        [Test]
        public void HintsApplyInOrderAndAStyleOfFixedWidthNeverStretches()
        {
            var cases = new[]
            {
                new { hints = new[] { GUILayoutControls.LeastWidth(100f), GUILayoutControls.MostWidth(50f) }, style = Style(), least = 50f, most = 50f, grow = 0 },
                new { hints = new[] { GUILayoutControls.MostWidth(50f), GUILayoutControls.LeastWidth(100f) }, style = Style(), least = 100f, most = 100f, grow = 0 },
                new { hints = new[] { GUILayoutControls.GrowWidth(false) }, style = Style(stretch: true), least = 0f, most = 0f, grow = 0 },
                new { hints = new[] { GUILayoutControls.GrowWidth(true) }, style = Style(), least = 0f, most = 0f, grow = 1 },
                new { hints = new GUILayoutHint[0], style = Style(stretch: true), least = 0f, most = 0f, grow = 1 },
                new { hints = new GUILayoutHint[0], style = Style(stretch: true, fixedWidth: 30f), least = 0f, most = 0f, grow = 0 },
                new { hints = new[] { GUILayoutControls.ExactWidth(40f) }, style = Style(stretch: true), least = 40f, most = 40f, grow = 0 },
            };
            foreach (var c in cases)
            {
                var item = new GUILayoutItem(0f, 0f, 0f, 0f, c.style, c.hints);
                string name = c.hints.Length + " hints, style fixed " + c.style.fixedWidth;
                Assert.AreEqual(c.least, item.leastWidth, name);
                Assert.AreEqual(c.most, item.mostWidth, name);
                Assert.AreEqual(c.grow, item.growWidth, name);
            }
            var wrong = new GUILayoutItem(0f, 0f, 0f, 0f, Style(), null);
            Assert.Throws<InvalidCastException>(() => wrong.ApplyHints(new[] { GUILayoutControls.ExactHeight(5f), new GUILayoutHint(GUILayoutHintKind.ExactWidth, 3.0) }));
            Assert.AreEqual(5f, wrong.leastHeight, "the hints before the bad one stay applied");
        }

        [Test]
        public void AGridCountsItsRowsAndAddsItsCellMarginsToBothWidths()
        {
            GUIContent[] five = { new GUIContent("a"), new GUIContent("b"), new GUIContent("c"), new GUIContent("d"), new GUIContent("e") };
            GUIStyle cells = Style();
            cells.fixedWidth = 30f;
            cells.fixedHeight = 10f;
            var grid = new GUILayoutGridItem(five, 2, cells, null);
            Assert.AreEqual(3, grid.RowCount());
            Assert.AreEqual(60f, grid.leastWidth);
            Assert.AreEqual(30f, grid.leastHeight);

            var none = new GUILayoutGridItem(five, 0, cells, new[] { GUILayoutControls.ExactWidth(70f) });
            Assert.AreEqual(70f, none.leastWidth, "no columns: the hints' sizes");
            Assert.AreEqual(0f, none.leastHeight);

            GUIStyle spaced = Style();
            spaced.fixedWidth = 30f;
            spaced.fixedHeight = 10f;
            spaced.margin = new RectOffset(4, 6, 0, 0);
            var plain = new GUILayoutGridItem(five, 3, cells, null);
            var wide = new GUILayoutGridItem(five, 3, spaced, null);
            Assert.AreEqual(plain.leastWidth + 12f, wide.leastWidth);
            Assert.AreEqual(plain.mostWidth + 12f, wide.mostWidth);
        }

        [Test]
        public void AnAspectItemOfNoUsableRatioKeepsItsHintsHeights()
        {
            foreach (float ratio in new[] { 0f, float.NaN, float.PositiveInfinity, float.NegativeInfinity })
            {
                var item = new GUILayoutAspectItem(ratio, new[] { GUILayoutControls.LeastHeight(20f), GUILayoutControls.MostHeight(40f) });
                var column = Group(true, GUIStyle.none, item);
                Lay(column, 100f, 100f);
                Assert.AreEqual(20f, item.leastHeight, "ratio " + ratio);
                Assert.AreEqual(40f, item.mostHeight, "ratio " + ratio);
                Assert.IsFalse(float.IsNaN(column.leastHeight) || float.IsInfinity(column.mostHeight), "ratio " + ratio);
            }
            var square = new GUILayoutAspectItem(2f, new[] { GUILayoutControls.ExactWidth(60f) });
            Lay(Group(true, GUIStyle.none, square), 100f, 100f);
            Assert.AreEqual(30f, square.placedRect.height);
        }

        [Test]
        public void ARowShrinksItsChildrenInProportionAndGivesTheRestToTheStretchingOnes()
        {
            GUIStyle margin4 = Style(4);
            GUILayoutItem a = Button(margin4), b = Button(margin4);
            var row = Group(false, GUIStyle.none, a, b);
            Lay(row, 200f, 20f);
            Assert.AreEqual(104f, row.contentLeastWidth);
            Assert.AreEqual(164f, row.contentMostWidth);
            Assert.AreEqual(4, row.OuterMargin.left);
            Assert.AreEqual(4, row.OuterMargin.right);
            Assert.AreEqual(new Rect(0f, 0f, 80f, 20f), a.placedRect);
            Assert.AreEqual(new Rect(84f, 0f, 80f, 20f), b.placedRect);

            GUILayoutItem c = Button(margin4), d = Button(margin4);
            d.growWidth = 1;
            Lay(Group(false, GUIStyle.none, c, d), 400f, 20f);
            Assert.AreEqual(80f, c.placedRect.width);
            Assert.AreEqual(316f, d.placedRect.width);

            // A flexible space of weight 10000 between two stretching buttons takes
            // 10000/10002 of the room beyond the maxima, and adds no margin itself.
            GUILayoutItem e = Button(margin4), f = Button(margin4);
            e.growWidth = f.growWidth = 1;
            var space = new GUILayoutItem(0f, 0f, 0f, 0f, GUILayoutUtility.SpacerStyle, null);
            space.growWidth = 10000;
            Lay(Group(false, GUIStyle.none, e, space, f), 164f + 10002f, 20f);
            Assert.AreEqual(10000f, space.placedRect.width);
            Assert.AreEqual(81f, e.placedRect.width);
            Assert.AreEqual(81f + 10000f + 4f, f.placedRect.x);
        }

        [Test]
        public void GroupsPadWithTheirChildrensMarginsAndKeepTheirHints()
        {
            GUIStyle padded = Style();
            padded.padding = new RectOffset(3, 3, 3, 3);
            var empty = Group(true, padded);
            Lay(empty, 100f, 100f);
            Assert.AreEqual(6f, empty.leastWidth);
            Assert.AreEqual(6f, empty.mostHeight);

            GUIStyle boxed = Style();
            boxed.padding = new RectOffset(0, 0, 1, 0);
            GUIStyle top2 = Style(), top6 = Style();
            top2.margin = new RectOffset(0, 0, 2, 0);
            top6.margin = new RectOffset(0, 0, 6, 0);
            GUILayoutItem low = Button(top2), high = Button(top6);
            var row = Group(false, boxed, low, high);
            Lay(row, 200f, 100f);
            Assert.AreEqual(20f, row.contentLeastHeight, "the children's top margins stay out of the content");
            Assert.AreEqual(22f, row.leastHeight, "the top pads with the smaller margin");
            Assert.AreEqual(2f, low.placedRect.y);
            Assert.AreEqual(6f, high.placedRect.y);

            GUILayoutItem stretching = Button(Style());
            stretching.growWidth = 1;
            var capped = new GUILayoutItemGroup(GUIStyle.none, new[] { GUILayoutControls.MostWidth(100f) });
            capped.Append(stretching);
            capped.MeasureWidth();
            Assert.AreEqual(0, capped.growWidth);
            Assert.IsTrue(capped.absorbMarginsY);
        }

        [Test]
        public void AScrollingGroupPlacesTallContentAtFullHeightInsideItsView()
        {
            GUIStyle bar = Style();
            bar.fixedWidth = 16f;
            bar.fixedHeight = 16f;
            var view = new GUILayoutScrollingGroup();
            view.resetOrigin = true;
            view.growWidth = view.growHeight = 1;
            view.horizontalBarStyle = view.verticalBarStyle = bar;
            var tall = new GUILayoutItem(50f, 50f, 500f, 500f, Style(), null);
            view.Append(tall);
            Lay(view, 200f, 300f);
            Assert.AreEqual(500f, view.innerHeight);
            Assert.AreEqual(300f, view.placedRect.height);
            Assert.AreEqual(500f, tall.placedRect.height);
            Assert.AreEqual(184f, view.innerWidth, "the vertical bar takes its width");
            Assert.AreEqual(200f, view.placedRect.width);
        }

        [Test]
        public void ReadingPastTheChildrenThrowsAndTheLastRectBeforeAnyIsThePlaceholder()
        {
            // Also where no event was ever current (layout called before any GUI event), as the
            // first test of a run meets it.
            FieldInfo currentField = typeof(Event).GetField("s_Current", BindingFlags.NonPublic | BindingFlags.Static);
            Assert.IsNotNull(currentField);
            object saved = currentField.GetValue(null);
            try
            {
                foreach (bool withEvent in new[] { true, false })
                {
                    if (withEvent)
                        Event.current = null;
                    else
                        currentField.SetValue(null, null);
                    var g = Group(true, GUIStyle.none, Button(Style()));
                    Assert.AreEqual(new Rect(0f, 0f, 1f, 1f), g.LastTakenRect());
                    g.TakeNext();
                    Assert.Throws<ArgumentException>(() => g.TakeNext(), withEvent ? "with an event" : "with none");
                    Assert.Throws<ArgumentException>(() => g.PeekNextRect(), withEvent ? "with an event" : "with none");
                }
            }
            finally
            {
                if (saved != null)
                    Event.current = (Event)saved;
                else
                    currentField.SetValue(null, null);
            }
        }

        [Test]
        public void OwnersAndWindowsOfOneNumberKeepTheirOwnCachesAndTheSpacerStyleStaysRigid()
        {
            Assert.AreNotSame(GUILayoutUtility.SelectCacheForId(7, false), GUILayoutUtility.SelectCacheForId(7, true));
            Assert.AreSame(GUILayoutUtility.SelectCacheForId(7, true), GUILayoutUtility.SelectCacheForId(7, true));
            GUIStyle spacer = GUILayoutUtility.SpacerStyle;
            spacer.stretchWidth = true;
            Assert.AreSame(spacer, GUILayoutUtility.SpacerStyle);
            Assert.IsFalse(spacer.stretchWidth);
        }
    }

    public class GuiLayoutControlTests : GuiProbeFixture
    {
        GUISkin skin;

        [SetUp]
        public void MakeSkin()
        {
            skin = ScriptableObject.CreateInstance<GUISkin>();
            // The skin names its button style "button"; the segments are found by that name.
            skin.ButtonStyle = Fixed("button", 40f, 20f);
            skin.CustomStyles = new[] { Fixed("buttonleft", 50f, 20f), Fixed("buttonmid", 20f, 20f), Fixed("buttonright", 30f, 20f) };
            skin.TextFieldStyle = Fixed("field", 70f, 20f);
        }

        [TearDown]
        public void DropSkin() { Object.DestroyNoDelay(skin); }

        static GUIStyle Fixed(string name, float width, float height)
        {
            var style = new GUIStyle();
            style.name = name;
            style.fixedWidth = width;
            style.fixedHeight = height;
            style.stretchWidth = false;
            style.margin = new RectOffset(0, 0, 0, 0);
            return style;
        }

        void UseSkin() { GUI.skin = skin; }

        Rect RepaintRect(Action draw)
        {
            Rect seen = new Rect();
            InRepaint(() => { draw(); seen = GUILayoutUtility.LastReservedRect(); }, () => { UseSkin(); if (Event.current.type != GUIEventKind.Paint) draw(); });
            return seen;
        }

        // Every behaviour with a GUI method gets a layout cache of its own; a
        // destroyed one's cache goes once a new owner comes, so spawning and
        // destroying GUI behaviours keeps as many caches as live.
        [Test]
        public void TheLayoutCachesOfDestroyedBehavioursGo()
        {
            Frame();
            int baseline = GUILayoutUtility.ownerCacheCount;
            for (int round = 0; round < 3; ++round)
            {
                var spawned = new List<GuiProbe>();
                for (int i = 0; i < 4; ++i)
                    spawned.Add(TestEngine.AddScript<GuiProbe>("spawned " + i));
                Frame();
                Assert.AreEqual(baseline + 4, GUILayoutUtility.ownerCacheCount, "round " + round + ": one cache a live owner");
                foreach (GuiProbe p in spawned)
                    Object.DestroyNoDelay(p);
                // The destruction is carried out in the next frame.
                Frame();
                Frame();
            }
            GuiProbe next = TestEngine.AddScript<GuiProbe>("next");
            Frame();
            Assert.AreEqual(baseline + 1, GUILayoutUtility.ownerCacheCount, "the destroyed owners' caches are gone");
            Object.DestroyNoDelay(next);
            Frame();
            Frame();
        }

        // The layout keeps what it reads of styles between frames: each kind of
        // change made between two frames must reach the next frame's rectangles,
        // and an item reused from an earlier frame keeps nothing of it.
        [Test]
        public void AStyleChangedBetweenFramesMovesTheNextFramesControls()
        {
            Func<GUILayoutHint[], Rect> second = hints =>
            {
                Rect seen = new Rect();
                RepaintRect(() =>
                {
                    GUILayoutControls.BeginHorizontal();
                    GUILayoutControls.ButtonFromText("a", hints);
                    GUILayoutControls.ButtonFromText("b");
                    if (Event.current.type == GUIEventKind.Paint)
                        seen = GUILayoutUtility.LastReservedRect();
                    GUILayoutControls.EndHorizontal();
                });
                return seen;
            };
            Assert.AreEqual(new Rect(40f, 0f, 40f, 20f), second(new GUILayoutHint[0]));
            Assert.AreEqual(new Rect(100f, 0f, 40f, 20f), second(new[] { GUILayoutControls.ExactWidth(100f) }));
            Assert.AreEqual(new Rect(40f, 0f, 40f, 20f), second(new GUILayoutHint[0]), "a reused item drops the last frame's hint");

            skin.ButtonStyle.margin.left = 7;
            Assert.AreEqual(new Rect(47f, 0f, 40f, 20f), second(new GUILayoutHint[0]), "an offset inside the style");
            skin.ButtonStyle.fixedWidth = 60f;
            Assert.AreEqual(new Rect(67f, 0f, 60f, 20f), second(new GUILayoutHint[0]), "a fixed size");
            skin.ButtonStyle.margin = new RectOffset(3, 3, 0, 0);
            Assert.AreEqual(new Rect(63f, 0f, 60f, 20f), second(new GUILayoutHint[0]), "an offset set assigned");
            skin.ButtonStyle.fixedHeight = 30f;
            Assert.AreEqual(new Rect(63f, 0f, 60f, 30f), second(new GUILayoutHint[0]), "a fixed height");
        }

        [Test]
        public void ARepaintWithOneControlMoreThrowsAndOneFewerDoesNot()
        {
            probe.body = () =>
            {
                GUILayoutControls.LabelFromText("a");
                if (Event.current.type == GUIEventKind.Paint)
                    GUILayoutControls.LabelFromText("b");
            };
            Assert.Throws<ArgumentException>(Frame);
            probe.failure = null;
            probe.body = () =>
            {
                GUILayoutControls.LabelFromText("a");
                if (Event.current.type == GUIEventKind.LayoutPass)
                    GUILayoutControls.LabelFromText("b");
            };
            Frame();
            probe.body = () =>
            {
                if (Event.current.type == GUIEventKind.LayoutPass)
                    GUILayoutControls.LabelFromText("a");
                else
                    GUILayoutControls.BeginHorizontal();
            };
            var mismatch = Assert.Throws<ArgumentException>(Frame);
            StringAssert.Contains("Paint", mismatch.Message);
            probe.failure = null;
            probe.body = null;
        }

        [Test]
        public void AnAreaKeepsItsSizeAndItsSpacesAndFlexibleSpacesPlaceTheControls()
        {
            Rect area = new Rect();
            Rect centred = new Rect(), across = new Rect(), down = new Rect();
            InRepaint(() => { }, () =>
            {
                UseSkin();
                GUILayoutControls.BeginArea(new Rect(10f, 20f, 300f, 200f));
                area = GUILayoutUtility.CurrentGroup.placedRect;
                GUILayoutControls.ButtonFromText("wide", GUILayoutControls.ExactWidth(500f), GUILayoutControls.ExactHeight(400f));
                GUILayoutControls.BeginHorizontal();
                GUILayoutControls.FlexibleSpace();
                GUILayoutControls.ButtonFromText("mid");
                centred = GUILayoutUtility.LastReservedRect();
                GUILayoutControls.FlexibleSpace();
                GUILayoutControls.Space(10f);
                across = GUILayoutUtility.LastReservedRect();
                GUILayoutControls.EndHorizontal();
                GUILayoutControls.Space(10f);
                down = GUILayoutUtility.LastReservedRect();
                GUILayoutControls.EndArea();
            });
            Assert.AreEqual(new Rect(10f, 20f, 300f, 200f), area);
            Assert.AreEqual(new Rect(125f, 400f, 40f, 20f), centred, "between two flexible spaces");
            Assert.AreEqual(10f, across.width);
            Assert.AreEqual(0f, across.height);
            Assert.AreEqual(10f, down.height);
            Assert.AreEqual(0f, down.width);
        }

        [Test]
        public void AToolbarMeasuresEachTextInItsSegmentStyle()
        {
            var cases = new[]
            {
                new { texts = new[] { "a" }, width = 40f },
                new { texts = new[] { "a", "b" }, width = 2 * 30f },
                new { texts = new[] { "a", "b", "c", "d" }, width = 4 * 50f },
            };
            foreach (var c in cases)
            {
                Rect rect = RepaintRect(() => GUILayoutControls.Toolbar(0, c.texts));
                Assert.AreEqual(c.width, rect.width, c.texts.Length + " texts");
            }
        }

        [Test]
        public void APasswordFieldReservesWithTheSkinsTextField()
        {
            GUIStyle big = Fixed("big", 150f, 50f);
            Rect rect = RepaintRect(() => GUILayoutControls.PasswordField("secret", '*', big));
            Assert.AreEqual(70f, rect.width);
            Assert.AreEqual(20f, rect.height);
        }

        [Test]
        public void EndingAnAreaOnAUsedEventLeavesTheGroupsAlone()
        {
            bool same = false;
            InRepaint(() =>
            {
                GUILayoutControls.BeginArea(new Rect(0f, 0f, 50f, 50f));
                object open = GUILayoutUtility.CurrentGroup;
                Event.current.Use();
                GUILayoutControls.EndArea();
                same = ReferenceEquals(open, GUILayoutUtility.CurrentGroup);
                GUI.EndGroup();
            }, () =>
            {
                UseSkin();
                if (Event.current.type == GUIEventKind.LayoutPass)
                {
                    GUILayoutControls.BeginArea(new Rect(0f, 0f, 50f, 50f));
                    GUILayoutControls.EndArea();
                }
            });
            Assert.IsTrue(same);
        }

        [Test]
        public void ALaidOutWindowPlacesItsControlsInsideItsForcedRectangle()
        {
            Rect window = new Rect(20f, 30f, 200f, 120f);
            Rect button = new Rect();
            Rect top = new Rect();
            int calls = 0;
            probe.body = () =>
            {
                UseSkin();
                window = GUILayoutControls.Window(5, window, id =>
                {
                    ++calls;
                    GUILayoutControls.ButtonFromText("in");
                    if (Event.current.type == GUIEventKind.Paint)
                    {
                        button = GUILayoutUtility.LastReservedRect();
                        top = GUILayoutUtility.CurrentGroup.placedRect;
                    }
                }, "w");
            };
            Frame();
            probe.body = null;
            Assert.Greater(calls, 1, "the layout event and the repaint");
            Assert.AreEqual(new Rect(20f, 30f, 200f, 120f), top, "the window's group takes the window's size");
            Assert.AreEqual(new Rect(0f, 0f, 40f, 20f), button, "the skin's 40 x 20 button at the window's corner");
        }

        [Test]
        public void ALaidOutScrollViewGetsItsContentsFullSize()
        {
            GUIStyle bar = Fixed("bar", 16f, 16f);
            Rect view = new Rect();
            InRepaint(() => { }, () =>
            {
                UseSkin();
                skin.VerticalScrollbarStyle = bar;
                skin.HorizontalScrollbarStyle = bar;
                GUILayoutControls.BeginArea(new Rect(0f, 0f, 200f, 300f));
                GUILayoutControls.BeginScrollView(Vector2.zero);
                GUILayoutControls.ButtonFromText("tall", GUILayoutControls.ExactWidth(50f), GUILayoutControls.ExactHeight(500f));
                if (Event.current.type == GUIEventKind.Paint)
                    view = GUI.TopScrollViewState().contentRect;
                GUILayoutControls.EndScrollView();
                GUILayoutControls.EndArea();
            });
            Assert.AreEqual(500f, view.height);
            Assert.AreEqual(184f, view.width);
        }
    }

    public class GuiLayoutTextEntryTests : GuiProbeFixture
    {
        [SetUp]
        public void UseKeyboard() { SensorTestCalls.UseShellKeyboardAndMovies(); }

        [TearDown]
        public void DropKeyboard()
        {
            SensorTestCalls.DropShellKeyboardAndMovies();
        }

        [Test]
        public void EveryLaidOutFormKeepsItsFamilysLineMode()
        {
            GUIStyle style = new GUIStyle();
            GUILayoutHint[] size = { GUILayoutControls.ExactWidth(100f), GUILayoutControls.ExactHeight(30f) };
            var cases = new[]
            {
                new { draw = (Action)(() => GUILayoutControls.TextField("t", size)), multiline = false },
                new { draw = (Action)(() => GUILayoutControls.TextField("t", 5, style, size)), multiline = false },
                new { draw = (Action)(() => GUILayoutControls.TextArea("t", size)), multiline = true },
                new { draw = (Action)(() => GUILayoutControls.TextArea("t", 5, style, size)), multiline = true },
            };
            foreach (var c in cases)
            {
                probe.body = () =>
                {
                    GUILayoutControls.BeginArea(new Rect(0f, 0f, 100f, 30f));
                    c.draw();
                    GUILayoutControls.EndArea();
                };
                Touch(10f, 10f, 0);
                Touch(10f, 10f, 3);
                var editor = (TextEditor)GUIUtility.QueryStateObject(typeof(TextEditor), GUI.HotTextField);
                Assert.AreEqual(c.multiline, editor.isMultiline);
                // The next fixtures start with no keyboard up.
                var keyboard = (TouchScreenKeyboard)editor.touchKeyboard;
                editor.touchKeyboard = null;
                keyboard.active = false;
                keyboard.Destroy();
                probe.body = null;
                Frame();
            }
        }
    }
}
