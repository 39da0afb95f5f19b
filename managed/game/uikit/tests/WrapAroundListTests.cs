// An endless horizontal list of ten items at a spacing of 100 inside a
// 400 x 200 clipped view: the first wrap reports every item, a moved view
// wraps and reports only the item that jumped (by the whole ring, 1000), an
// item a finger holds is never switched off, and the area stops springing.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class WrapAroundListTests : KitObjects
    {
        struct Report
        {
            public string name;
            public int wrapIndex, realIndex;
        }

        UIPanel panel;
        ScrollableArea area;
        WrapAroundList list;
        List<Report> reports;

        [SetUp]
        public void BuildList()
        {
            panel = Add<UIPanel>("View");
            panel.clipMode = PanelClipMode.ConstrainOnly;
            panel.clipRect = new Vector4(0f, 0f, 400f, 200f);
            area = panel.gameObject.AddComponent<ScrollableArea>();
            area.axes = ScrollAxes.HorizontalOnly;
            area.releaseBehaviour = ReleaseBehaviour.CoastAndSpring;
            list = Add<WrapAroundList>("List", panel.transform);
            for (int i = 0; i < 10; ++i)
                Make("item" + i, list.transform).transform.localPosition = new Vector3(1000f - i, 0f, 0f);
            reports = new List<Report>();
            list.itemInitCallback = (go, wrap, real) => reports.Add(new Report { name = go.name, wrapIndex = wrap, realIndex = real });
        }

        [TearDown]
        public void ReleasePointer() { UICamera.MousePointer(0).pressTarget = null; }

        Transform Item(int i) { return list.transform.Find("item" + i); }

        [Test]
        public void TheFirstWrapReportsAllThenOnlyTheItemsThatJump()
        {
            TestEngine.Frames(1);
            // Sorted by x (the later children stood further left), lined up at 0..900.
            Assert.AreEqual(10, reports.Count);
            Assert.AreEqual(500f, Item(4).localPosition.x, "item4 stays within half the ring");
            Assert.AreEqual(-100f, Item(0).localPosition.x, "item0 at 900 lies over 500 ahead and wraps back");
            reports.Clear();
            panel.clipShift = new Vector2(150f, 0f);
            // Only item3 (at -400, 550 behind the new centre) jumps by 1000.
            Assert.AreEqual(1, reports.Count);
            Assert.AreEqual("item3", reports[0].name);
            Assert.AreEqual(600f, Item(3).localPosition.x);
            Assert.AreEqual(6, reports[0].realIndex);
        }

        // A destroyed item keeps its slot; scrolling wraps the others.
        [Test]
        public void AnItemTheGameDestroyedIsPassedOver()
        {
            TestEngine.Frames(1);
            Object.DestroyImmediateDefault(Item(5).gameObject);
            reports.Clear();
            panel.clipShift = new Vector2(150f, 0f);
            Assert.AreEqual(1, reports.Count);
            Assert.AreEqual(600f, Item(3).localPosition.x);
        }

        // The view spans -200..200, so items beyond 300 are switched off.
        [Test]
        public void ItemsOutsideTheViewGoOffUnlessAFingerHoldsThem()
        {
            UICamera.MousePointer(0).pressTarget = Item(5).gameObject;
            TestEngine.Frames(1);
            Assert.IsTrue(Item(9).gameObject.activeSelf, "item9 at 0");
            Assert.IsFalse(Item(4).gameObject.activeSelf, "item4 at 500");
            Assert.IsTrue(Item(5).gameObject.activeSelf, "item5 at 400 is held");
        }

        [Test]
        public void TheAreaCoastsWithoutSpringingBack()
        {
            TestEngine.Frames(1);
            Assert.AreEqual(ReleaseBehaviour.Coast, area.releaseBehaviour);
            Assert.IsFalse(area.keepContentInside);
        }
    }
}
