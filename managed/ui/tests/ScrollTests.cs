// Scrollbars' steps, drags and paging, and the scroll view's spring, glide,
// wheel and change reports.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine.EventSystems;
using QortaEngine.Tests;

namespace QortaEngine.UI.Tests
{
    [TestFixture]
    public class ScrollTests
    {
        ControlScene scene;
        readonly List<float> levels = new List<float>();

        [SetUp]
        public void Make() { scene = new ControlScene(); levels.Clear(); }

        [TearDown]
        public void Clear() { scene.TearDown(); }

        // A vertical 20 x 200 bar centred at (300, 240) (y 140 to 340), its handle in a track filling it.
        Scrollbar MakeBar()
        {
            GameObject root = scene.Rect("Bar", null, 300f, 240f, 20f, 200f);
            Scrollbar bar = root.AddComponent<Scrollbar>();
            bar.orientation = ScrollbarOrientation.IncreasesUp;
            GameObject handle = scene.Rect("Handle", root, 0f, 0f, 0f, 0f);
            RectTransform rect = handle.GetComponent<RectTransform>();
            rect.anchoredPosition = Vector2.zero;
            bar.handle = rect;
            bar.onMoved.AddListener(v => levels.Add(v));
            return bar;
        }

        [Test]
        public void StepsLimitTheLevelAndAnOffStepRawValueStillRaises()
        {
            Scrollbar bar = MakeBar();
            bar.stepCount = 5;
            Assert.AreEqual(0.25f, bar.keyStep);
            var cases = new[] { new { set = 0.1f, level = 0f }, new { set = 0.2f, level = 0.25f }, new { set = 0.6f, level = 0.5f },
                                new { set = 0.9f, level = 1f }, new { set = 0.7f, level = 0.75f } };
            foreach (var c in cases)
            {
                bar.level = c.set;
                Assert.AreEqual(c.level, bar.level, c.set.ToString());
            }
            bar.level = 0.25f;
            levels.Clear();
            bar.level = 0.3f;
            Assert.IsEmpty(levels, "0.25 equals the new stepped value");
            bar.level = 0.26f;
            levels.Clear();
            bar.level = 0.3f;
            CollectionAssert.AreEqual(new[] { 0.25f }, levels, "the old raw 0.26 differs from the stepped 0.25");
            bar.stepCount = 0;
            Assert.AreEqual(0.1f, bar.keyStep);
            bar.level = float.NaN;
            Assert.AreEqual(0f, bar.level);
        }

        [Test]
        public void HoldingTheTrackPagesOneHandleAFrameUntilTheHandleIsUnderThePointer()
        {
            Scrollbar bar = MakeBar();
            bar.level = 1f;
            TestEngine.Frames(1);
            levels.Clear();
            PointerEventData pointer = scene.Pointer(300f, 150f);
            bar.HandlePointerDown(pointer);
            for (int i = 0; i < 6; ++i)
                TestEngine.Frames(1);
            Assert.AreEqual(new[] { 0.8f, 0.6f, 0.4f, 0.2f, 0f }.Length, levels.Count, string.Join(" ", levels.ConvertAll(v => v.ToString()).ToArray()));
            Assert.AreEqual(0f, bar.level, 1e-5f);
            bar.HandlePointerUp(pointer);
            TestEngine.Frames(1);

            // A second press while the first one's paging waits for its frame end replaces it.
            PointerEventData above = scene.Pointer(300f, 330f);
            bar.HandlePointerDown(above);
            bar.HandlePointerDown(above);
            Assert.AreEqual(0.4f, bar.level, 1e-5f, "each press pages at once");
            TestEngine.Frames(1);
            Assert.AreEqual(0.6f, bar.level, 1e-5f, "one paging a frame");
            bar.HandlePointerUp(above);
        }

        // A disabled bar hears no release, so its paging ends with the enable.
        [Test]
        public void ABarDisabledWhileItsTrackIsHeldStopsPaging()
        {
            Scrollbar bar = MakeBar();
            bar.level = 1f;
            TestEngine.Frames(1);
            bar.HandlePointerDown(scene.Pointer(300f, 150f));
            Assert.AreEqual(0.8f, bar.level, 1e-5f, "the press pages at once");
            bar.enabled = false;
            TestEngine.Frames(3);
            Assert.AreEqual(0.8f, bar.level, 1e-5f, "disabled");
            bar.enabled = true;
            TestEngine.Frames(3);
            Assert.AreEqual(0.8f, bar.level, 1e-5f, "enabled again without a press");
            bar.handleSize = float.NaN;
            Assert.AreEqual(0f, bar.handleSize, "a NaN size");
            Assert.IsFalse(float.IsNaN(bar.handle.anchorMin.y) || float.IsNaN(bar.handle.anchorMax.y));
        }

        [Test]
        public void ADragFollowsTheHandleUnlessItFillsTheTrackOrHasNoTrack()
        {
            Scrollbar bar = MakeBar();
            bar.level = 0f;
            TestEngine.Frames(1);
            // The handle covers y 140 to 180; grabbed at its centre and moved 80 up of the 160 it can travel.
            PointerEventData pointer = scene.Pointer(300f, 160f);
            bar.HandleBeginDrag(pointer);
            pointer.screenPoint = new Vector2(300f, 240f);
            bar.HandleDrag(pointer);
            Assert.AreEqual(0.5f, bar.level, 1e-5f);
            bar.handleSize = 1f;
            pointer.screenPoint = new Vector2(300f, 300f);
            bar.HandleDrag(pointer);
            Assert.AreEqual(0.5f, bar.level, 1e-5f, "handle size 1 leaves no travel");

            RectTransform loose = scene.Root("Loose Handle").GetComponent<RectTransform>();
            Vector2 anchors = loose.anchorMin;
            bar.handleSize = 0.2f;
            bar.handle = loose;
            bar.HandleDrag(pointer);
            Assert.AreEqual(0.5f, bar.level, 1e-5f);
            bar.level = 0.9f;
            Assert.AreEqual(anchors, loose.anchorMin, "no parent, no track");
        }

        // A 200 x 200 view centred at (160, 240) (x 60 to 260), its 400 x 400 content centred on it.
        ScrollView MakeView(ScrollLimit limit, out RectTransform content)
        {
            GameObject view = scene.Rect("View", null, 160f, 240f, 200f, 200f);
            ScrollView scroll = view.AddComponent<ScrollView>();
            GameObject inner = scene.Rect("Content", view, 0f, 0f, 400f, 400f);
            content = inner.GetComponent<RectTransform>();
            content.anchorMin = content.anchorMax = new Vector2(0.5f, 0.5f);
            content.anchoredPosition = Vector2.zero;
            scroll.scrolled = content;
            scroll.limit = limit;
            TestEngine.Frames(1);
            return scroll;
        }

        [Test]
        public void ADragPastAnEdgeStretchesBySpringDisplacementAndSpringsBack()
        {
            Assert.AreEqual(43.14f, ScrollView.SpringDisplacement(100f, 200f), 0.01f);
            Assert.AreEqual(-43.14f, ScrollView.SpringDisplacement(-100f, 200f), 0.01f);
            RectTransform content;
            ScrollView scroll = MakeView(ScrollLimit.SpringBack, out content);
            PointerEventData pointer = scene.Pointer(100f, 240f);
            scroll.HandleInitializePotentialDrag(pointer);
            scroll.HandleBeginDrag(pointer);
            pointer.screenPoint = new Vector2(300f, 240f);
            scroll.HandleDrag(pointer);
            // The content's left edge (-200) would go 100 past the view's (-100).
            float past = -200f + content.anchoredPosition.x - -100f;
            Assert.AreEqual(200f * (1f - 1f / (100f * 0.55f / 200f + 1f)), past, 0.01f);
            scroll.HandleEndDrag(pointer);
            scroll.speed = Vector2.zero;
            TestEngine.Frames(60);
            Assert.AreEqual(100f, content.anchoredPosition.x, 0.01f, "back at the edge");
        }

        [Test]
        public void AFingerHeldPastAnEdgeStaysStretchedUntilItLifts()
        {
            RectTransform content;
            ScrollView scroll = MakeView(ScrollLimit.SpringBack, out content);
            content.gameObject.AddComponent<TestGraphic>();
            TestEngine.Frames(1);
            scene.Touch(0, 160f, 100f);
            scene.Touch(1, 160f, 110f);
            scene.Touch(1, 160f, 310f);
            for (int i = 0; i < 5; ++i)
                scene.Touch(2, 160f, 310f);
            // 200 up from where the drag began: 100 past the lower edge.
            Assert.AreEqual(100f + ScrollView.SpringDisplacement(100f, 200f), content.anchoredPosition.y, 0.01f);
            scene.Touch(3, 160f, 310f);
            scroll.speed = Vector2.zero;
            for (int i = 0; i < 60; ++i)
                scene.Frame();
            Assert.AreEqual(100f, content.anchoredPosition.y, 0.01f, "sprung back once lifted");
        }

        [Test]
        public void AReleasedSpeedDecaysByTheDampingEachSecondAndStopsBelowOne()
        {
            RectTransform content;
            ScrollView scroll = MakeView(ScrollLimit.FreeScroll, out content);
            scroll.speed = new Vector2(1000f, 0f);
            TestEngine.Frames(50, 0.02);
            Assert.AreEqual(135f, scroll.speed.x, 0.5f);
            TestEngine.Frames(200, 0.02);
            Assert.AreEqual(0f, scroll.speed.x);
        }

        // A speed made NaN by a negative damping stops rather than blocking
        // the spring-back; an infinite fraction leaves the content where it is.
        [Test]
        public void ANaNSpeedStopsAndAnInfiniteFractionIsIgnored()
        {
            RectTransform content;
            ScrollView scroll = MakeView(ScrollLimit.SpringBack, out content);
            scroll.glideDamping = -0.5f;
            scroll.speed = new Vector2(0f, 100f);
            content.anchoredPosition = new Vector2(150f, 0f);
            TestEngine.Frames(60);
            Assert.AreEqual(100f, content.anchoredPosition.x, 0.01f, "sprung back to the edge");
            Assert.AreEqual(0f, scroll.speed.y, "the NaN speed stopped");
            Vector2 rest = content.anchoredPosition;
            scroll.yFraction = float.PositiveInfinity;
            scroll.xFraction = float.NegativeInfinity;
            Assert.AreEqual(rest, content.anchoredPosition);
        }

        [Test]
        public void TheWheelStopsHardAtTheEdgesOrScrollsFreelyAndTurnsToTheOnlyAxis()
        {
            var cases = new[] {
                new { limit = ScrollLimit.HardStop, onlyY = false, wheel = new Vector2(0f, -500f), expected = new Vector2(0f, 100f) },
                new { limit = ScrollLimit.FreeScroll, onlyY = false, wheel = new Vector2(0f, -500f), expected = new Vector2(0f, 500f) },
                new { limit = ScrollLimit.FreeScroll, onlyY = true, wheel = new Vector2(30f, 0f), expected = new Vector2(0f, 30f) },
            };
            foreach (var c in cases)
            {
                RectTransform content;
                ScrollView scroll = MakeView(c.limit, out content);
                scroll.scrollsX = !c.onlyY;
                PointerEventData pointer = scene.Pointer(160f, 240f);
                pointer.scrollAmount = c.wheel;
                scroll.HandleScroll(pointer);
                Assert.AreEqual(c.expected, content.anchoredPosition, c.limit + " " + c.wheel);
                QortaEngine.Object.DestroyImmediateDefault(scroll.gameObject);
            }
        }

        [Test]
        public void ASmallFractionChangeKeepsTheSpeedAndAViewResizeIsReported()
        {
            RectTransform content;
            ScrollView scroll = MakeView(ScrollLimit.FreeScroll, out content);
            Assert.AreEqual(0.5f, scroll.yFraction, 1e-5f);
            scroll.speed = new Vector2(0f, 0.5f);
            scroll.yFraction = 0.50001f;
            Assert.AreEqual(new Vector2(0f, 0.5f), scroll.speed);
            Assert.AreEqual(Vector2.zero, content.anchoredPosition);
            scroll.yFraction = 1f;
            Assert.AreEqual(-100f, content.anchoredPosition.y, 1e-3f, "the top end shows the content's top");
            scroll.speed = Vector2.zero;
            TestEngine.Frames(2);
            int reports = 0;
            scroll.onScrolled.AddListener(v => ++reports);
            TestEngine.Frames(2);
            Assert.AreEqual(0, reports, "nothing changed");
            scroll.FindComponentTyped<RectTransform>().sizeDelta = new Vector2(200f, 180f);
            TestEngine.Frames(1);
            Assert.AreEqual(1, reports);
        }

        [Test]
        public void ALinkedScrollbarFollowsTheContentAndMovesIt()
        {
            RectTransform content;
            ScrollView scroll = MakeView(ScrollLimit.FreeScroll, out content);
            Scrollbar bar = MakeBar();
            scroll.yScrollbar = bar;
            TestEngine.Frames(1);
            content.anchoredPosition = new Vector2(0f, -100f);
            TestEngine.Frames(1);
            Assert.AreEqual(1f, bar.level, 1e-5f);
            Assert.AreEqual(0.5f, bar.handleSize, 1e-5f);
            bar.level = 0f;
            Assert.AreEqual(100f, content.anchoredPosition.y, 1e-3f);

            // Free scrolling from the top, dragged 400 up: 200 past the lower edge. The
            // bar's level going from 1 to 0 does not pull the content back onto the edge.
            bar.level = 1f;
            Assert.AreEqual(-100f, content.anchoredPosition.y, 1e-3f);
            PointerEventData pointer = scene.Pointer(160f, 40f);
            scroll.HandleBeginDrag(pointer);
            pointer.screenPoint = new Vector2(160f, 440f);
            scroll.HandleDrag(pointer);
            TestEngine.Frames(2);
            Assert.AreEqual(0f, bar.level);
            Assert.AreEqual(300f, content.anchoredPosition.y, 0.01f);
        }
    }
}
