// A quiet panel whose scan visits no widget: every kind of change made after
// several such frames still reaches the batches in the next frame, and a
// widget's alpha asked in a skipped frame answers as after a visit.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class PanelSkippedScanTests : PanelFixture
    {
        const int QuietFrames = 4;

        static int Quads(UIPanel p) { return p.batchList.count == 0 ? 0 : p.batchList[0].triangleCount / 2; }
        static float FirstX(UIPanel p, int quad) { return p.batchList[0].positions[quad * 4].x; }
        static Color32 FirstColor(UIPanel p, int quad) { return p.batchList[0].colors[quad * 4]; }

        // Each case changes the middle one of three settled widgets, or the
        // panel, and names what the next frame must draw.
        [TestCase("colour")]
        [TestCase("width")]
        [TestCase("move")]
        [TestCase("added")]
        [TestCase("disabled")]
        [TestCase("destroyed")]
        [TestCase("reparented")]
        [TestCase("depth")]
        [TestCase("panel alpha")]
        [TestCase("mark set directly")]
        [TestCase("alpha asked, then colour")]
        public void AChangeAfterQuietFramesIsDrawnInTheNextFrame(string change)
        {
            UIPanel p = Panel("p");
            UIPanel other = Panel("other", 1);
            QuadWidget[] widgets = Widgets(p, "XXX");
            TestEngine.Frames(QuietFrames);
            Assert.AreEqual(3, Quads(p));
            QuadWidget w = widgets[1];
            float x = FirstX(p, 1);
            switch (change)
            {
                case "colour":
                    w.color = Color.red;
                    TestEngine.Frames(1);
                    Assert.AreEqual(new Color32(255, 0, 0, 255), FirstColor(p, 1));
                    break;
                case "width":
                    w.width = 20;
                    TestEngine.Frames(1);
                    Assert.AreEqual(x - 5f, FirstX(p, 1), 1e-4f);
                    break;
                case "move":
                    w.transform.localPosition += new Vector3(7f, 0f, 0f);
                    TestEngine.Frames(1);
                    Assert.AreEqual(x + 7f, FirstX(p, 1), 1e-4f);
                    break;
                case "added":
                    Widget(p, 'X', 3);
                    TestEngine.Frames(1);
                    Assert.AreEqual(4, Quads(p));
                    break;
                case "disabled":
                    w.enabled = false;
                    TestEngine.Frames(1);
                    Assert.AreEqual(2, Quads(p));
                    break;
                case "destroyed":
                    Object.DestroyImmediateDefault(w.gameObject);
                    TestEngine.Frames(1);
                    Assert.AreEqual(2, Quads(p));
                    break;
                case "reparented":
                    w.transform.parent = other.transform;
                    TestEngine.Frames(1);
                    Assert.AreEqual(2, Quads(p));
                    Assert.AreEqual(1, Quads(other));
                    break;
                case "depth":
                    w.depth = 5;
                    TestEngine.Frames(1);
                    Assert.AreEqual(x, FirstX(p, 2), 1e-4f, "drawn last");
                    break;
                case "panel alpha":
                    p.alpha = 0f;
                    TestEngine.Frames(1);
                    Assert.AreEqual(0, Quads(p));
                    break;
                case "mark set directly":
                    p.batchList[0].positions.items[4].x = x + 100f;
                    w.rectChanged = true;
                    TestEngine.Frames(1);
                    Assert.AreEqual(x, FirstX(p, 1), 1e-4f);
                    break;
                case "alpha asked, then colour":
                    TestEngine.Frames(1);
                    Assert.AreEqual(1f, w.CombinedAlphaFor(Time.frameCount));
                    TestEngine.Frames(QuietFrames);
                    w.color = Color.green;
                    TestEngine.Frames(1);
                    Assert.AreEqual(new Color32(0, 255, 0, 255), FirstColor(p, 1));
                    break;
                default:
                    Assert.Fail("no such case: " + change);
                    break;
            }
        }

        // A sprite widget sets its mark again in every frame its anchors
        // refresh while the mark is set; one that no scan clears (without a
        // panel, or of a panel switched off) must not move the count, or no
        // quiet panel anywhere would skip. A mark set afresh still counts once,
        // and a change on the quiet panel is still drawn in the next frame.
        [TestCase("without a panel")]
        [TestCase("of a switched-off panel")]
        public void AMarkSetAgainWhileSetLeavesTheCount(string where)
        {
            UIPanel p = Panel("p");
            QuadWidget[] widgets = Widgets(p, "XX");
            UISpriteWidget s;
            if (where == "without a panel")
                s = Made("loose").AddComponent<UISpriteWidget>();
            else
            {
                UIPanel off = Panel("off", 1);
                s = Made("s", off.transform).AddComponent<UISpriteWidget>();
                TestEngine.Frames(1);
                s.color = Color.red;
                off.enabled = false;
            }
            TestEngine.Frames(QuietFrames);
            Assert.IsTrue(s.rectChanged, "no scan cleared it");
            int marks = AnchoredRect.changeMarks;
            TestEngine.Frames(QuietFrames);
            Assert.AreEqual(marks, AnchoredRect.changeMarks, "set again while set");
            widgets[1].rectChanged = true;
            widgets[1].rectChanged = true;
            Assert.AreEqual(marks + 1, AnchoredRect.changeMarks, "set afresh");
            widgets[1].color = Color.green;
            TestEngine.Frames(1);
            Assert.AreEqual(new Color32(0, 255, 0, 255), FirstColor(p, 1));
        }

        // In a skipped frame the cached alpha answers, as a visit's stamp
        // would make it: the parent's alpha changed after the panels' update
        // without marking the widget below does not reach it in this frame.
        [Test]
        public void AWidgetsAlphaInASkippedFrameIsTheCachedOne()
        {
            UIPanel p = Panel("p");
            QuadWidget parent = Widget(p, 'X', 0);
            QuadWidget child = Made("child", parent.transform).AddComponent<QuadWidget>();
            child.quadMaterial = materialX;
            child.depth = 1;
            TestEngine.Frames(QuietFrames);
            parent.SetVisibility(false, true);
            parent.RefreshEffectiveAlpha(Time.frameCount);
            Assert.AreEqual(0f, parent.CombinedAlphaFor(Time.frameCount));
            Assert.AreEqual(1f, child.CombinedAlphaFor(Time.frameCount), "this frame's cached alpha");
        }
    }
}
