// The panels' frame update: render queues across panels in each queue mode,
// the batching rule, a widget placed into an existing batch by its depth slot,
// detaching at a depth edge or inside, the half extents handed to the
// batches, and one driver run however many panels receive LateUpdate.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class PanelBatchingTests : PanelFixture
    {
        // Alternating materials give one batch a widget.
        static string Alternating(int batches)
        {
            var kinds = new char[batches];
            for (int i = 0; i < batches; ++i)
                kinds[i] = i % 2 == 0 ? 'X' : 'Y';
            return new string(kinds);
        }

        [Test]
        public void SequentialPanelsNumberTheirBatchesOneAfterAnother()
        {
            UIPanel a = Panel("a", 0), b = Panel("b", 1), c = Panel("c", 2);
            Widgets(a, Alternating(2));
            Widgets(c, Alternating(3));
            TestEngine.Frames(1);
            CollectionAssert.AreEqual(new[] { 3000, 3001 }, Queues(a));
            CollectionAssert.IsEmpty(Queues(b));
            CollectionAssert.AreEqual(new[] { 3002, 3003, 3004 }, Queues(c));
        }

        [TestCase(PanelQueueMode.FromStart, 5000, 2, new[] { 5000, 5001 }, 5002)]
        [TestCase(PanelQueueMode.Fixed, 4000, 3, new[] { 4000, 4000, 4000 }, 4001)]
        [TestCase(PanelQueueMode.Fixed, 2000, 2, new[] { 2000, 2000 }, 3000)]
        public void OwnNumbersPushLaterSequentialPanelsBehindThem(PanelQueueMode mode, int start, int batches,
                                                                  int[] queues, int following)
        {
            UIPanel own = Panel("own", 0), next = Panel("next", 1);
            own.queueMode = mode;
            own.queueStart = start;
            Widgets(own, Alternating(batches));
            Widgets(next, "X");
            TestEngine.Frames(1);
            CollectionAssert.AreEqual(queues, Queues(own));
            CollectionAssert.AreEqual(new[] { following }, Queues(next));
            Assert.AreEqual(following, next.batchList[0].effectiveQueue);
        }

        // Widgets that are not drawn do not break a batch.
        [TestCase("XYX", 3)]
        [TestCase("XXYY", 2)]
        [TestCase("XyX", 1)]
        public void ABatchHoldsNeighboursOfOneTriple(string kinds, int batches)
        {
            UIPanel p = Panel("p");
            Widgets(p, kinds);
            TestEngine.Frames(1);
            Assert.AreEqual(batches, p.batchList.count);
        }

        // Batches over depths 0-5 and 10-12: depth 7 lies in the first slot.
        [TestCase('X', 2, 0, 5, 10, 3)]
        [TestCase('Y', 2, 0, 5, 7, 2)]
        public void AWidgetInADepthSlotJoinsItsBatchOrRebuilds(char kind, int batches, int firstFrom, int firstTo,
                                                               int secondFrom, int firstQuads)
        {
            UIPanel p = Panel("p");
            Widget(p, 'X', 0);
            Widget(p, 'X', 5);
            Widget(p, 'Y', 10);
            Widget(p, 'Y', 12);
            TestEngine.Frames(1);
            Assert.AreEqual(2, p.batchList.count);
            Widget(p, kind, 7);
            TestEngine.Frames(1);
            Assert.AreEqual(batches, p.batchList.count);
            Assert.AreEqual(firstFrom, p.batchList[0].firstDepth);
            Assert.AreEqual(firstTo, p.batchList[0].lastDepth);
            Assert.AreEqual(secondFrom, p.batchList[1].firstDepth);
            Assert.AreEqual(firstQuads * 2, p.batchList[0].triangleCount);
        }

        [TestCase(0, true)]
        [TestCase(3, false)]
        [TestCase(5, true)]
        public void DetachingAtADepthEdgeRebuildsAndInsideMarksTheBatch(int depth, bool rebuild)
        {
            UIPanel p = Panel("p");
            QuadWidget[] w = { Widget(p, 'X', 0), Widget(p, 'X', 3), Widget(p, 'X', 5) };
            TestEngine.Frames(1);
            DrawBatch b = p.batchList[0];
            QuadWidget gone = depth == 0 ? w[0] : depth == 3 ? w[1] : w[2];
            p.DetachWidget(gone);
            Assert.AreEqual(rebuild, p.fullRebuild);
            Assert.IsTrue(b.isDirty);
            Assert.IsNull(gone.drawBatch);
            Assert.AreEqual(2, p.widgetList.count);
        }

        [Test]
        public void AWidgetBetweenOthersOfEqualOrderKeepsItsArrival()
        {
            UIPanel p = Panel("p");
            QuadWidget first = Widget(p, 'X', 1), second = Widget(p, 'X', 1), low = Widget(p, 'X', 0);
            TestEngine.Frames(1);
            CollectionAssert.AreEqual(new UIWidget[] { low, first, second }, p.widgetList.ToArray());
        }

        // A clip size of 0 counts as no clipping for the extents: half the screen (640 x 480).
        [TestCase(PanelClipMode.Off, 0f, 0f, 300f, 200f, 0f, 0f, 320f, 240f)]
        [TestCase(PanelClipMode.Soft, 10f, 20f, 0f, 0f, 10f, 20f, 320f, 240f)]
        [TestCase(PanelClipMode.Soft, 10f, 20f, 100f, 50f, 10f, 20f, 50f, 25f)]
        public void BatchesGetTheClipCentreAndHalfExtents(PanelClipMode mode, float x, float y, float w, float h,
                                                          float cx, float cy, float hw, float hh)
        {
            UIPanel p = Panel("p");
            p.clipMode = mode;
            p.SetClipRect(x, y, w, h);
            Widgets(p, "X");
            TestEngine.Frames(1);
            Assert.AreEqual(new Vector4(cx, cy, hw, hh), p.shaderClipRect);
        }

        // A panel switched off by its own widgets' change callback keeps no
        // batch of that frame, and the panel after it is still refreshed.
        [Test]
        public void APanelSwitchedOffDuringItsRefreshDrawsNothingAndTheNextStillRuns()
        {
            UIPanel first = Panel("first", 0), second = Panel("second", 1);
            Widgets(first, "X");
            QuadWidget later = Widgets(second, "X")[0];
            TestEngine.Frames(1);
            first.onWidgetsChanged = () => first.enabled = false;
            first.RequestFullRebuild();
            first.widgetList[0].color = Color.red;
            later.color = Color.green;
            TestEngine.Frames(1);
            Assert.AreEqual(0, first.batchList.count);
            Assert.AreEqual(0, DrawBatch.CountForPanel(first));
            Assert.AreEqual(1, DrawBatch.activeBatches.count);
            Assert.IsFalse(later.rectChanged);
        }

        // A widget moved into another panel by its own placement callback is
        // drawn by the new panel, not given a batch of the old one.
        [TestCase(1, true)]
        [TestCase(-1, true)]
        [TestCase(-1, false)]
        public void AWidgetReparentedDuringTheScanIsDrawnByItsNewPanel(int toDepth, bool toHasWidget)
        {
            UIPanel from = Panel("from", 0), to = Panel("to", toDepth);
            QuadWidget moved = Widget(from, 'X', 0);
            Widget(from, 'X', 1);
            if (toHasWidget)
                Widget(to, 'X', 0);
            TestEngine.Frames(1);
            Assert.AreEqual(2, from.batchList[0].triangleCount / 2);
            moved.onPlacementChanged = () => { moved.onPlacementChanged = null; moved.transform.parent = to.transform; };
            moved.transform.localPosition = new Vector3(3f, 0f, 0f);
            TestEngine.Frames(3);
            Assert.AreSame(to, moved.panel);
            Assert.AreSame(to.batchList[0], moved.drawBatch);
            Assert.AreEqual(toHasWidget ? 2 : 1, to.batchList[0].triangleCount / 2);
            Assert.AreEqual(1, from.batchList[0].triangleCount / 2);
        }

        // The batch of a destroyed panel is no batch of the widget's next
        // panel, even when the widget was hidden as it moved there.
        [Test]
        public void AWidgetOfADestroyedPanelIsDrawnByTheNextPanelUp()
        {
            UIPanel outer = Panel("outer", 0);
            Widget(outer, 'X', 0);
            UIPanel inner = Panel("inner", 1, outer.transform);
            QuadWidget w = Widget(inner, 'X', 1);
            TestEngine.Frames(1);
            Assert.IsNotNull(w.drawBatch);
            w.alpha = 0f;
            Object.DestroyNoDelay(inner);
            TestEngine.Frames(1);
            Assert.AreSame(outer, w.panel);
            w.alpha = 1f;
            TestEngine.Frames(2);
            Assert.AreSame(outer.batchList[0], w.drawBatch);
            Assert.AreEqual(2, outer.batchList[0].triangleCount / 2);
        }

        [Test]
        public void FiveLateUpdatesInAFrameRunTheDriverOnce()
        {
            var panels = new UIPanel[5];
            for (int i = 0; i < panels.Length; ++i)
                panels[i] = Panel("p" + i, i);
            QuadWidget w = Widgets(panels[2], "X")[0];
            int scans = 0;
            panels[2].onWidgetsChanged = () => ++scans;
            TestEngine.Frames(1);
            Assert.AreEqual(1, scans);
            Assert.AreEqual(Time.frameCount, UIPanel.lastRunFrame);
            w.color = Color.red;
            foreach (UIPanel p in panels)
                p.SendMessageNameOnly(UiLiterals.LateUpdateMessage);
            Assert.AreEqual(1, scans);
            TestEngine.Frames(1);
            Assert.AreEqual(2, scans);
        }
    }
}
