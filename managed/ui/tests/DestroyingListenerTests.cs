// Listeners and filters that destroy the very element whose engine code
// called them: a raycast filter destroying its graphic or canvas, a bar's
// listener destroying its scroll view, a submit listener destroying its text
// field. The engine code checks what is still usable after each call, so it
// raises nothing, and every other element still gets its turn.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine.EventSystems;
using QortaEngine.Tests;

namespace QortaEngine.UI.Tests
{
    // Destroys its victim the first time it is asked, then accepts.
    public class DestroyingHitFilter : MonoBehaviour, IScreenPointRaycastFilter
    {
        public GameObject victim;
        public int asked;
        public bool AcceptsRaycastAt(Vector2 screenPoint, Camera eventCamera)
        {
            ++asked;
            if (victim != null)
                Object.DestroyImmediateDefault(victim);
            return true;
        }
    }

    public class PressCounter : MonoBehaviour, IPointerDownHandler
    {
        public int presses;
        public void HandlePointerDown(PointerEventData eventData) { ++presses; }
    }

    public class DestroyingListenerTests
    {
        ControlScene scene;

        [SetUp]
        public void Make() { scene = new ControlScene(); }

        [TearDown]
        public void Clear() { scene.TearDown(); }

        static void AssertNothingRaised(string log, string what)
        {
            StringAssert.DoesNotContain("Exception", log, what);
        }

        // Two fingers down in one frame, one on each graphic: the first
        // graphic's filter destroys it (or the whole canvas); the other
        // finger's press still arrives when its graphic is left.
        [TestCase(false), TestCase(true)]
        public void ARaycastFilterThatDestroysItsGraphicOrCanvasLosesNoOtherInput(bool destroyCanvas)
        {
            TestGraphic doomed = scene.Graphic("Doomed", null, 80f, 240f, 100f, 100f);
            TestGraphic other = scene.Graphic("Other", null, 240f, 240f, 100f, 100f);
            DestroyingHitFilter filter = doomed.gameObject.AddComponent<DestroyingHitFilter>();
            filter.victim = destroyCanvas ? scene.canvas.gameObject : doomed.gameObject;
            PressCounter counter = other.gameObject.AddComponent<PressCounter>();
            TestEngine.Frames(1);
            NativeCalls.StartLogCapture();
            TestEngine.FeedTouch(0, 0, 80f, 480f - 240f, 90.0, 1);
            TestEngine.FeedTouch(1, 0, 240f, 480f - 240f, 90.0, 1);
            TestEngine.InputFrame(0.02);
            TestEngine.FeedTouch(0, 3, 80f, 480f - 240f, 90.02, 1);
            TestEngine.FeedTouch(1, 3, 240f, 480f - 240f, 90.02, 1);
            TestEngine.InputFrame(0.02);
            string log = NativeCalls.StopLogCapture();
            Assert.Greater(filter.asked, 0, "the filter was asked");
            Assert.IsTrue(doomed == null, "the filter destroyed its graphic");
            AssertNothingRaised(log, destroyCanvas ? "canvas" : "graphic");
            if (!destroyCanvas)
                Assert.AreEqual(1, counter.presses, "the other finger's press arrived");
        }

        // The bar's listener closes the panel the scroll view is on.
        [TestCase(false), TestCase(true)]
        public void ABarListenerThatDestroysItsScrollViewLeavesTheMoveTold(bool bothBars)
        {
            GameObject view = scene.Rect("View", null, 160f, 240f, 200f, 200f);
            ScrollView scroll = view.AddComponent<ScrollView>();
            RectTransform content = scene.Rect("Content", view, 0f, 0f, 400f, 400f).GetComponent<RectTransform>();
            content.anchorMin = content.anchorMax = new Vector2(0.5f, 0.5f);
            content.anchoredPosition = Vector2.zero;
            scroll.scrolled = content;
            scroll.limit = ScrollLimit.FreeScroll;
            Scrollbar xBar = scene.Rect("X bar", null, 160f, 100f, 200f, 20f).AddComponent<Scrollbar>();
            scroll.xScrollbar = xBar;
            Scrollbar yBar = null;
            if (bothBars)
            {
                yBar = scene.Rect("Y bar", view, 90f, 0f, 20f, 200f).AddComponent<Scrollbar>();
                scroll.yScrollbar = yBar;
            }
            TestEngine.Frames(1);
            var told = new List<Vector2>();
            scroll.onScrolled.AddListener(v => told.Add(v));
            xBar.onMoved.AddListener(v => Object.DestroyImmediateDefault(view));
            content.anchoredPosition = new Vector2(-100f, 0f);
            NativeCalls.StartLogCapture();
            TestEngine.Frames(1);
            string log = NativeCalls.StopLogCapture();
            Assert.IsTrue(scroll == null, "the listener destroyed the view");
            AssertNothingRaised(log, bothBars ? "two bars" : "one bar");
            Assert.AreEqual(1, told.Count, "the view's own listeners heard the move");
            Assert.AreEqual(1f, told[0].x, 1e-4f, "the content's left edge 200 left of the view's");
            Object.DestroyImmediateDefault(xBar.gameObject);
        }
    }
}
