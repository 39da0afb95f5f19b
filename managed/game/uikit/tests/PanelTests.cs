// Panels: depth above all, clamped alpha, ignored clip drift, the clip
// rectangle set from a rectangle and from anchors, hit points at a faded or
// constrain-only panel, content pulled into view, and the pool destroyed with
// the last panel.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class PanelTests : PanelFixture
    {
        [TestCase(new int[0], 0)]
        [TestCase(new[] { 3, 7 }, 8)]
        [TestCase(new[] { -4, -9 }, -3)]
        public void DepthAboveAllIsOneOverTheHighest(int[] depths, int expected)
        {
            foreach (int d in depths)
                Panel("p" + d, d);
            TestEngine.Frames(1);
            Assert.AreEqual(depths.Length, UIPanel.allPanels.count);
            Assert.AreEqual(expected, UIPanel.DepthAboveAll());
        }

        [Test]
        public void EqualDepthsOrderByInstanceIdAndAPanelEqualsItself()
        {
            UIPanel a = Panel("a"), b = Panel("b");
            int expected = a.instanceId < b.instanceId ? -1 : 1;
            Assert.AreEqual(expected, UIPanel.ComparePanels(a, b));
            Assert.AreEqual(-expected, UIPanel.ComparePanels(b, a));
            Assert.AreEqual(0, UIPanel.ComparePanels(a, a));
            Assert.AreEqual(0, UIPanel.ComparePanels(a, null));
        }

        [TestCase(1.5f, 1f)]
        [TestCase(-2f, 0f)]
        [TestCase(0.25f, 0.25f)]
        public void AlphaIsClampedAndTheSameValueMarksNothing(float set, float stored)
        {
            UIPanel p = Panel("p");
            p.alpha = 0.5f;
            p.alpha = set;
            Assert.AreEqual(stored, p.alpha);
            Assert.IsTrue(p.recheckWidgets);
            p.recheckWidgets = false;
            p.alpha = set;
            Assert.IsFalse(p.recheckWidgets);
        }

        // A NaN would count as a change on every call and reach the batches'
        // clipping and the touch test; the old value stays.
        [Test]
        public void AnAlphaThatIsNoNumberIsRefused()
        {
            UIPanel p = Panel("p");
            p.alpha = 0f;
            p.recheckWidgets = false;
            var logged = TestEngine.Logged(() => p.alpha = float.NaN);
            Assert.AreEqual(1, logged.Count);
            Assert.AreEqual(0f, p.alpha);
            Assert.IsFalse(p.recheckWidgets);
            Assert.IsFalse(p.PointInView(Vector3.zero));
        }

        // Placing rounds the size (a NaN size becomes the smallest, as for
        // widgets) but takes the corner as the centre.
        [TestCase(false, float.NaN, 0f, 100f, 50f)]
        [TestCase(false, 0f, float.PositiveInfinity, 100f, 50f)]
        [TestCase(false, 0f, 0f, float.NaN, 50f)]
        [TestCase(false, 0f, 0f, 100f, float.NegativeInfinity)]
        [TestCase(true, float.NaN, 0f, 100f, 50f)]
        [TestCase(true, 0f, float.NegativeInfinity, 100f, 50f)]
        public void AClipRectangleThatIsNoNumberIsRefused(bool placed, float x, float y, float w, float h)
        {
            UIPanel p = Panel("p");
            p.clipMode = PanelClipMode.Soft;
            p.SetClipRect(10f, 20f, 100f, 50f);
            int calls = 0;
            p.onClipChanged = panel => ++calls;
            p.recheckWidgets = false;
            var logged = TestEngine.Logged(() => {
                if (placed)
                    p.PlaceRectangle(x, y, w, h);
                else
                    p.clipRect = new Vector4(x, y, w, h);
            });
            Assert.AreEqual(1, logged.Count);
            Assert.AreEqual(new Vector4(10f, 20f, 100f, 50f), p.clipRect);
            Assert.AreEqual(0, calls);
            Assert.IsFalse(p.recheckWidgets);
        }

        [TestCase(0.0005f, false)]
        [TestCase(0.002f, true)]
        public void ClipChangesOfAThousandthOrLessAreIgnored(float drift, bool changes)
        {
            UIPanel p = Panel("p");
            p.clipMode = PanelClipMode.Soft;
            p.SetClipRect(10f, 20f, 100f, 50f);
            int calls = 0;
            p.onClipChanged = panel => ++calls;
            p.recheckWidgets = false;
            p.SetClipRect(10f + drift, 20f - drift, 100f + drift, 50f - drift);
            Assert.AreEqual(changes ? 1 : 0, calls);
            Assert.AreEqual(changes, p.recheckWidgets);
            Assert.AreEqual(changes ? 10f + drift : 10f, p.clipRect.x);
        }

        // Sizes round to even numbers of at least 2; the corner becomes the centre.
        [TestCase(10.4f, 20.6f, 101f, 0f, 10f, 21f, 100f, 2f)]
        [TestCase(-3.5f, 2.5f, 7f, 9.6f, -3f, 3f, 6f, 10f)]
        public void SetRectangleRoundsTheClipRectangle(float x, float y, float w, float h,
                                                       float cx, float cy, float cw, float ch)
        {
            UIPanel p = Panel("p");
            p.clipMode = PanelClipMode.Soft;
            p.PlaceRectangle(x, y, w, h);
            Assert.AreEqual(new Vector4(cx, cy, cw, ch), p.clipRect);
        }

        [Test]
        public void AnchoredSidesOneApartGiveTheFeatherWidth()
        {
            UIPanel p = Panel("p");
            p.clipMode = PanelClipMode.Soft;
            p.clipFeather = new Vector2(4f, 4f);
            Transform target = Made("target").transform;
            p.AnchorToObjectWithOffsets(target.gameObject, 0, 0, 1, 10);
            Assert.AreEqual(4f, p.clipRect.z);
            Assert.AreEqual(10f, p.clipRect.w);
        }

        [TestCase(0.0005f, PanelClipMode.Soft, 0f, 0f, false)]
        [TestCase(1f, PanelClipMode.Soft, 0f, 0f, true)]
        [TestCase(1f, PanelClipMode.Soft, 500f, 0f, false)]
        [TestCase(1f, PanelClipMode.ConstrainOnly, 500f, -900f, true)]
        [TestCase(1f, PanelClipMode.Off, 5000f, 0f, true)]
        public void PointInViewRejectsFadedPanelsAndClipsOnlyInClippingModes(float alpha, PanelClipMode mode, float x, float y,
                                                                        bool inside)
        {
            UIPanel p = Panel("p");
            p.clipMode = mode;
            p.SetClipRect(0f, 0f, 100f, 100f);
            p.alpha = alpha;
            Assert.AreEqual(inside, p.PointInView(new Vector3(x, y, 0f)));
        }

        // A 10-wide widget at x against a soft view of 100 with a feather of 4: inside is -46..46.
        [TestCase(60f, true, true, 41f)]
        [TestCase(-60f, true, true, -41f)]
        [TestCase(20f, true, false, 20f)]
        [TestCase(60f, false, true, 60f)]
        public void PullIntoViewMovesContentInsideTheFeather(float x, bool immediate, bool moves, float placed)
        {
            UIPanel p = Panel("p");
            p.clipMode = PanelClipMode.Soft;
            p.SetClipRect(0f, 0f, 100f, 100f);
            p.clipFeather = new Vector2(4f, 4f);
            QuadWidget w = Widget(p, 'X', 0);
            w.transform.localPosition = new Vector3(x, 0f, 0f);
            Assert.AreEqual(moves, p.PullIntoView(w.transform, immediate));
            Assert.AreEqual(placed, w.transform.localPosition.x, 1e-4f);
            UISpringToTarget spring = w.FindComponentTyped<UISpringToTarget>();
            Assert.AreEqual(moves && !immediate, spring != null);
            if (spring != null)
            {
                Assert.AreEqual(41f, spring.destination.x, 1e-4f);
                Assert.IsFalse(spring.moveInWorld);
                Assert.IsTrue(spring.useRealTime);
            }
        }

        [Test]
        public void DisablingTheLastPanelDestroysThePooledBatchesToo()
        {
            UIPanel a = Panel("a"), b = Panel("b", 1);
            Widgets(a, "X");
            Widgets(b, "XY");
            TestEngine.Frames(1);
            Assert.AreEqual(3, DrawBatch.activeBatches.count);
            a.enabled = false;
            Assert.AreEqual(1, DrawBatch.idleBatches.count);
            Assert.AreEqual(2, DrawBatch.activeBatches.count);
            b.enabled = false;
            Assert.AreEqual(0, DrawBatch.activeBatches.count + DrawBatch.idleBatches.count);
            Assert.AreEqual(-1, UIPanel.lastRunFrame);
            b.enabled = true;
            TestEngine.Frames(1);
            Assert.AreEqual(2, DrawBatch.activeBatches.count);
            Assert.AreEqual(0, DrawBatch.idleBatches.count);
        }
    }
}
