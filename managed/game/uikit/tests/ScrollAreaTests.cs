// Scrollable areas, the panel glide and child centring built in code: bar
// values and sizes at the content's edges (and for content that fits), the
// allowed axes of a drag, release with a spring-back or a halt, the wheel's
// signs, the bars' own writes, coasting at two frame rates, glide arrival and
// retargeting, and paging to a neighbour.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    public class ScrollFixture : ScreenFixture
    {
        // A 400 x 200 view without a soft edge; content of the size about the centre.
        protected ScrollableArea Area(ScrollAxes axes, int contentWidth, int contentHeight)
        {
            UIPanel panel = Add<UIPanel>("View");
            panel.clipMode = PanelClipMode.ConstrainOnly;
            panel.clipRect = new Vector4(0f, 0f, 400f, 200f);
            ScrollableArea area = panel.gameObject.AddComponent<ScrollableArea>();
            area.axes = axes;
            area.gradualDragStart = false;
            BorderedWidget content = Add<BorderedWidget>("Content", panel.transform);
            content.width = contentWidth;
            content.height = contentHeight;
            return area;
        }

        protected ScrollBarControl ScrollBar(BarFillDirection direction)
        {
            ScrollBarControl bar = Add<ScrollBarControl>("Bar" + direction);
            BorderedWidget handle = Add<BorderedWidget>("Handle", bar.transform);
            handle.width = 100;
            handle.height = 100;
            bar.SetForeground(handle);
            bar.SetFillDirection(direction);
            return bar;
        }

        protected static void PointAt(Vector3 world)
        {
            Vector3 s = UICamera.activeEngineCamera.WorldToScreenPoint(world);
            if (UICamera.activePointer == null)
                UICamera.activePointer = new UICamera.MouseOrTouch();
            UICamera.activePointer.screenPos = new Vector2(s.x, s.y);
            UICamera.lastHitWorldPos = world;
        }

        protected static Vector4 ViewEdges(ScrollableArea area)
        {
            Vector4 c = area.GetClipPanel().EffectiveClipRect();
            return new Vector4(c.x - c.z * 0.5f, c.y - c.w * 0.5f, c.x + c.z * 0.5f, c.y + c.w * 0.5f);
        }
    }

    [TestFixture]
    public class ScrollAreaTests : ScrollFixture
    {
        // 1000 x 600 content in a 400 x 200 view.
        [TestCase(0f, 0f, -500f, 300f)]
        [TestCase(1f, 1f, 500f, -300f)]
        public void FractionsShowTheContentsEdgesAndTheBarsFollow(float x, float y, float shownX, float shownY)
        {
            ScrollableArea area = Area(ScrollAxes.BothAxes, 1000, 600);
            area.horizontalBar = ScrollBar(BarFillDirection.LeftToRight);
            area.verticalBar = ScrollBar(BarFillDirection.TopToBottom);
            area.SetScrollFraction(x, y, false);
            area.RefreshBars(true);
            Vector4 edges = ViewEdges(area);
            Assert.AreEqual(shownX, x == 0f ? edges.x : edges.z, 1e-3f);
            Assert.AreEqual(shownY, y == 0f ? edges.w : edges.y, 1e-3f);
            Assert.AreEqual(x, area.horizontalBar.value, 1e-5f);
            Assert.AreEqual(y, area.verticalBar.value, 1e-5f);
            Assert.AreEqual(0.4f, ((ScrollBarControl)area.horizontalBar).GetBarSize(), 1e-5f);
            Assert.AreEqual(1f / 3f, ((ScrollBarControl)area.verticalBar).GetBarSize(), 1e-5f);
        }

        // Centred in the 400 wide view: the value from the equal margins, the
        // handle full length however wide the margins are.
        [TestCase(300)]
        [TestCase(200)]
        public void ContentThatFitsGivesAFullHandle(int width)
        {
            ScrollableArea area = Area(ScrollAxes.HorizontalOnly, width, 100);
            var bar = ScrollBar(BarFillDirection.LeftToRight);
            area.horizontalBar = bar;
            area.RefreshBars(true);
            Assert.AreEqual(0.5f, bar.value, 1e-5f);
            Assert.AreEqual(1f, bar.GetBarSize(), 1e-5f);
        }

        [Test]
        public void BarWritesOfTheAreaMoveNoContentButTheUsersDo()
        {
            ScrollableArea area = Area(ScrollAxes.BothAxes, 1000, 600);
            var bar = ScrollBar(BarFillDirection.LeftToRight);
            area.horizontalBar = bar;
            TestEngine.Frames(1);
            Vector3 before = area.transform.localPosition;
            area.SetScrollFraction(0.25f, 0.5f, true);
            Assert.AreEqual(0.25f, bar.value, 1e-4f);
            Assert.AreEqual(before, area.transform.localPosition);
            bar.ValueSetter(1f);
            Assert.AreEqual(500f, ViewEdges(area).z, 1e-3f);
        }

        // A drag of (30, 40) on the screen.
        [TestCase(ScrollAxes.VerticalOnly, 1f, 0f, 0f, 40f)]
        [TestCase(ScrollAxes.HorizontalOnly, 1f, 0f, 30f, 0f)]
        [TestCase(ScrollAxes.BothAxes, 1f, 0f, 30f, 40f)]
        [TestCase(ScrollAxes.WeightedAxes, 0.5f, 0f, 15f, 0f)]
        public void ADragMovesAlongTheAllowedAxes(ScrollAxes axes, float wx, float wy, float dx, float dy)
        {
            Eye();
            ScrollableArea area = Area(axes, 1000, 600);
            area.axisWeights = new Vector2(wx, wy);
            PointAt(Vector3.zero);
            area.ApplyPress(true);
            PointAt(new Vector3(30f, 40f, 0f));
            area.ApplyDrag();
            Vector3 p = area.transform.localPosition;
            Assert.AreEqual(dx, p.x, 1e-3f);
            Assert.AreEqual(dy, p.y, 1e-3f);
            Vector2 shift = area.GetClipPanel().clipShift;
            Assert.AreEqual(-dx, shift.x, 1e-3f);
            Assert.AreEqual(-dy, shift.y, 1e-3f);
        }

        [Test]
        public void ContentThatFitsCannotBeDraggedWhenOnlyOverflowDrags()
        {
            Eye();
            ScrollableArea area = Area(ScrollAxes.HorizontalOnly, 300, 100);
            area.dragOnlyWhenOverflowing = true;
            PointAt(Vector3.zero);
            area.ApplyPress(true);
            PointAt(new Vector3(30f, 0f, 0f));
            area.ApplyDrag();
            Assert.IsFalse(area.IsBeingDragged());
            Assert.AreEqual(Vector3.zero, area.transform.localPosition);
        }

        // The content's top 200 above the view's, pushed 300 down: it comes back 100.
        [Test]
        public void ASpringingReleaseGlidesBackAndThenRests()
        {
            ScrollableArea area = Area(ScrollAxes.VerticalOnly, 1000, 600);
            int rested = 0;
            bool glidingAtRest = true;
            area.restedCallback = () => { ++rested; glidingAtRest = area.FindComponentTyped<PanelGlide>().enabled; };
            area.ApplyPress(true);
            area.MoveBy(new Vector3(0f, -300f, 0f));
            area.ApplyPress(false);
            PanelGlide glide = area.FindComponentTyped<PanelGlide>();
            Assert.IsTrue(glide.enabled);
            Assert.AreEqual(8f, glide.glideStiffness);
            Assert.AreEqual(-200f, glide.glideTarget.y);
            for (int i = 0; i < 600 && rested == 0; ++i)
                TestEngine.Frames(1);
            Assert.AreEqual(1, rested);
            Assert.IsFalse(glidingAtRest);
            Assert.AreEqual(-200f, area.transform.localPosition.y, 1e-3f);
            Assert.AreEqual(300f, ViewEdges(area).w, 0.01f);
            TestEngine.Frames(3);
            Assert.AreEqual(1, rested);
        }

        [Test]
        public void AHaltingReleaseSnapsBackAtOnce()
        {
            ScrollableArea area = Area(ScrollAxes.VerticalOnly, 1000, 600);
            area.releaseBehaviour = ReleaseBehaviour.Halt;
            area.ApplyPress(true);
            area.MoveBy(new Vector3(0f, -300f, 0f));
            area.ApplyPress(false);
            Assert.AreEqual(-200f, area.transform.localPosition.y, 1e-3f);
            Assert.AreEqual(300f, ViewEdges(area).w, 1e-3f);
            Assert.IsNull(area.FindComponentTyped<PanelGlide>());
            TestEngine.Frames(3);
            Assert.AreEqual(-200f, area.transform.localPosition.y, 1e-3f);
            Assert.AreEqual(Vector3.zero, area.GetVelocity());
        }

        [Test]
        public void WheelTurnsOfAlternatingSignNeverAddUp()
        {
            ScrollableArea area = Area(ScrollAxes.VerticalOnly, 1000, 600);
            float[] deltas = { 1f, 1f, -1f, -1f, 1f, 0f };
            float[] impulses = { 0.25f, 0.5f, -0.25f, -0.5f, 0.25f, 0.25f };
            for (int i = 0; i < deltas.Length; ++i)
            {
                area.ApplyWheel(deltas[i]);
                Assert.AreEqual(impulses[i], area.GetWheelImpulse(), 1e-6f, "turn " + i);
            }
        }

        [Test]
        public void AnAreaWithoutItsPanelTakesInputAndFramesQuietly()
        {
            ScrollableArea area = Add<ScrollableArea>("No Panel");
            area.ApplyPress(true);
            area.ApplyDrag();
            area.ApplyWheel(1f);
            area.ApplyPress(false);
            area.SetScrollFraction(1f, 1f, true);
            area.SetVelocity(new Vector3(5f, 0f, 0f));
            TestEngine.Frames(2);
            Assert.AreEqual(Vector3.zero, area.transform.localPosition);
        }

        float CoastFor(int frames, double seconds)
        {
            ScrollableArea area = Area(ScrollAxes.HorizontalOnly, 4000, 100);
            area.keepContentInside = false;
            TestEngine.Frames(1);
            area.SetVelocity(new Vector3(10f, 0f, 0f));
            TestEngine.Frames(frames, seconds);
            float x = area.transform.localPosition.x;
            DestroyMade();
            return x;
        }

        [Test]
        public void CoastingTravelsAsFarAtThirtyAndSixtyFramesASecond()
        {
            float at30 = CoastFor(30, 1.0 / 30.0);
            float at60 = CoastFor(60, 1.0 / 60.0);
            Assert.Greater(at30, 10f);
            Assert.AreEqual(at30, at60, 0.5f);
        }
    }

    [TestFixture]
    public class PanelGlideTests : ScrollFixture
    {
        [Test]
        public void ATargetWithinATenthArrivesAtOnceAndReportsOnce()
        {
            UIPanel panel = Add<UIPanel>("Glider");
            PanelGlide glide = PanelGlide.PanelGlideBegin(panel.gameObject, new Vector3(0.05f, 0f, 0f), 10f);
            int arrivals = 0;
            PanelGlide during = null;
            glide.onArrived = () => { ++arrivals; during = PanelGlide.activeGlide; };
            glide.PanelGlideAdvance();
            Assert.AreEqual(0.05f, panel.transform.localPosition.x);
            Assert.IsFalse(glide.enabled);
            Assert.AreEqual(1, arrivals);
            Assert.AreSame(glide, during);
            Assert.IsNull(PanelGlide.activeGlide);
            TestEngine.Frames(2);
            Assert.AreEqual(1, arrivals);
        }

        // The window stays where it is on screen while the object moves.
        [Test]
        public void GlidingByThirtyShiftsTheClipBackByThirty()
        {
            UIPanel panel = Add<UIPanel>("Glider");
            panel.clipMode = PanelClipMode.Soft;
            PanelGlide glide = PanelGlide.PanelGlideBegin(panel.gameObject, new Vector3(30f, 0f, 0f), 10f);
            for (int i = 0; i < 600 && glide.enabled; ++i)
                TestEngine.Frames(1);
            Assert.IsFalse(glide.enabled);
            Assert.AreEqual(30f, panel.transform.localPosition.x);
            Assert.AreEqual(-30f, panel.clipShift.x, 0.01f);
            Assert.AreEqual(0f, panel.transform.localPosition.x + panel.clipShift.x, 0.01f);
        }

        [Test]
        public void ANewBeginRetargetsTheSameGlideAndDropsItsCallback()
        {
            UIPanel panel = Add<UIPanel>("Glider");
            PanelGlide first = PanelGlide.PanelGlideBegin(panel.gameObject, new Vector3(30f, 0f, 0f), 10f);
            first.onArrived = () => { };
            PanelGlide second = PanelGlide.PanelGlideBegin(panel.gameObject, new Vector3(-30f, 5f, 0f), 4f);
            Assert.AreSame(first, second);
            Assert.IsNull(second.onArrived);
            Assert.IsTrue(second.enabled);
            Assert.AreEqual(4f, second.glideStiffness);
            Assert.AreEqual(-30f, second.glideTarget.x);
        }

        [Test]
        public void AGlideMovesWhileTheGameIsPaused()
        {
            UIPanel panel = Add<UIPanel>("Glider");
            PanelGlide.PanelGlideBegin(panel.gameObject, new Vector3(30f, 0f, 0f), 10f);
            Time.timeScale = 0f;
            TestEngine.Frames(5);
            Assert.Greater(panel.transform.localPosition.x, 1f);
        }
    }

    [TestFixture]
    public class ChildCentringTests : ScrollFixture
    {
        ChildCentering List(ScrollableArea area, float[] xs, int inactive = -1)
        {
            GameObject list = Make("List", area.transform);
            for (int i = 0; i < xs.Length; ++i)
            {
                GameObject item = Make("Item" + i, list.transform);
                item.transform.localPosition = new Vector3(xs[i], 0f, 0f);
                if (i == inactive)
                    item.SetActive(false);
            }
            return list.AddComponent<ChildCentering>();
        }

        [Test]
        public void TheChildNearestTheCentreIsCentredAndReported()
        {
            ScrollableArea area = Area(ScrollAxes.HorizontalOnly, 1000, 100);
            GameObject reported = null;
            ChildCentering centring = List(area, new[] { -100f, 40f, 150f });
            centring.centeredCallback = go => reported = go;
            centring.SnapToNearestChild();
            Assert.AreEqual("Item1", centring.centeredObject.name);
            Assert.AreSame(centring.centeredObject, reported);
            Assert.AreEqual(-40f, area.FindComponentTyped<PanelGlide>().glideTarget.x, 1e-4f);
            Assert.AreEqual(8f, area.FindComponentTyped<PanelGlide>().glideStiffness);
        }

        [Test]
        public void InactiveChildrenAreNeverChosen()
        {
            ScrollableArea area = Area(ScrollAxes.HorizontalOnly, 1000, 100);
            ChildCentering centring = List(area, new[] { -100f, 0f, 60f }, 1);
            Assert.AreEqual("Item2", centring.centeredObject.name);
        }

        // The swipe's total x movement at the release; threshold 50.
        [TestCase(new[] { -100f, 0f, 100f }, 60f, "Item0")]
        [TestCase(new[] { -100f, 0f, 100f }, -60f, "Item2")]
        [TestCase(new[] { -100f, 0f, 100f }, 30f, "Item1")]
        [TestCase(new[] { 0f, 100f, 200f }, 60f, "Item0")]
        [TestCase(new[] { -200f, -100f, 0f }, -60f, "Item2")]
        public void ALongSwipePagesToTheNeighbour(float[] xs, float swipe, string centred)
        {
            ScrollableArea area = Area(ScrollAxes.HorizontalOnly, 1000, 100);
            ChildCentering centring = List(area, xs);
            centring.pageThreshold = 50f;
            UICamera.activePointer = new UICamera.MouseOrTouch();
            UICamera.activePointer.accumDelta = new Vector2(swipe, 0f);
            centring.SnapToNearestChild();
            Assert.AreEqual(centred, centring.centeredObject.name);
        }

        [Test]
        public void ADragEndSnapsThroughTheAreasCallback()
        {
            ScrollableArea area = Area(ScrollAxes.HorizontalOnly, 1000, 100);
            ChildCentering centring = List(area, new[] { -100f, 0f, 100f });
            Transform items = area.transform.GetChild(1);
            items.GetChild(0).localPosition = new Vector3(-50f, 0f, 0f);
            items.GetChild(1).localPosition = new Vector3(300f, 0f, 0f);
            area.ApplyPress(true);
            area.ApplyPress(false);
            Assert.AreEqual("Item0", centring.centeredObject.name);
        }
    }
}
