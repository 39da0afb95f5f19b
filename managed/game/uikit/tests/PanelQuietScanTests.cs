// The widget scan after a quiet frame: the transforms' raise count read in
// place, and the changes a scan that carries quiet widgets must still see in
// the frame they happen (a move, a mark a script set directly, a move made by
// an earlier widget's callback during the scan, a parent panel's alpha that
// marks no widget).
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class PanelQuietScanTests : PanelFixture
    {
        QuadWidget[] SettledWidgets(UIPanel p, string kinds)
        {
            QuadWidget[] widgets = Widgets(p, kinds);
            TestEngine.Frames(3);
            return widgets;
        }

        static float FirstX(UIPanel p, int quad) { return p.batchList[0].positions[quad * 4].x; }

        [Test]
        public void TheRaiseCountMovesWhenACheckedFlagIsSetAgain()
        {
            Transform t = Made("t").transform;
            t.hasChanged = true;
            long before = Transform.changedFlagRaiseCount;
            t.localPosition = new Vector3(1f, 0f, 0f);
            Assert.AreEqual(before, Transform.changedFlagRaiseCount, "a flag nobody cleared stays set");
            t.hasChanged = false;
            t.localPosition = new Vector3(2f, 0f, 0f);
            Assert.AreEqual(before + 1, Transform.changedFlagRaiseCount);
        }

        [TestCase(0)]
        [TestCase(2)]
        public void AMovedWidgetShowsInTheNextFrame(int moved)
        {
            UIPanel p = Panel("p");
            QuadWidget[] widgets = SettledWidgets(p, "XXX");
            float x = FirstX(p, moved);
            widgets[moved].transform.localPosition += new Vector3(7f, 0f, 0f);
            TestEngine.Frames(1);
            Assert.AreEqual(x + 7f, FirstX(p, moved), 1e-4f);
        }

        // A script may set either mark itself; the batch is refilled from the
        // widgets' geometry then, which the test sees by spoiling its copy first.
        [TestCase(0, false)]
        [TestCase(1, false)]
        [TestCase(4, false)]
        [TestCase(0, true)]
        [TestCase(4, true)]
        public void AMarkSetDirectlyIsSeenInTheNextFrame(int marked, bool placement)
        {
            UIPanel p = Panel("p");
            QuadWidget[] widgets = SettledWidgets(p, "XXXXX");
            float x = FirstX(p, marked);
            p.batchList[0].positions.items[marked * 4].x = x + 100f;
            if (placement)
                widgets[marked].placementMoved = true;
            else
                widgets[marked].rectChanged = true;
            TestEngine.Frames(1);
            Assert.AreEqual(x, FirstX(p, marked), 1e-4f);
        }

        [Test]
        public void AnUnmarkedQuietPanelLeavesItsBatchAsItIs()
        {
            UIPanel p = Panel("p");
            SettledWidgets(p, "XXXXX");
            float x = FirstX(p, 4);
            p.batchList[0].positions.items[16].x = x + 100f;
            TestEngine.Frames(1);
            Assert.AreEqual(x + 100f, FirstX(p, 4), 1e-4f);
        }

        [Test]
        public void AWidgetMovedByAnEarlierWidgetsCallbackShowsInTheSameFrame()
        {
            UIPanel p = Panel("p");
            QuadWidget[] widgets = SettledWidgets(p, "XXX");
            float x0 = FirstX(p, 0), x2 = FirstX(p, 2);
            bool once = false;
            widgets[0].onPlacementChanged = () =>
            {
                if (once)
                    return;
                once = true;
                widgets[2].transform.localPosition += new Vector3(5f, 0f, 0f);
            };
            widgets[0].transform.localPosition += new Vector3(3f, 0f, 0f);
            TestEngine.Frames(1);
            Assert.AreEqual(x0 + 3f, FirstX(p, 0), 1e-4f);
            Assert.AreEqual(x2 + 5f, FirstX(p, 2), 1e-4f, "seen by the same scan");
        }

        [Test]
        public void AnOuterPanelsAlphaHidesTheWidgetsOfAQuietInnerPanelAtOnce()
        {
            UIPanel outer = Panel("outer");
            UIPanel inner = Panel("inner", 1, outer.transform);
            SettledWidgets(inner, "XX");
            Assert.AreEqual(1, inner.batchList.count);
            outer.alpha = 0f;
            TestEngine.Frames(1);
            Assert.AreEqual(0, inner.batchList.count);
        }
    }
}
