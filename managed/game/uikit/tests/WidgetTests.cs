// The widget base: the size rules (smallest size, anchored edges about the
// pivot, aspect locks), placing a rectangle, the stored-layout upgrade, change
// marks of colour and alpha, a pivot change that keeps the drawn rectangle,
// creeping motion, the rebuild of a transparent widget and the panel order.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class WidgetTests : KitObjects
    {
        UIPanel panel;

        [SetUp]
        public void MakePanel() { panel = Add<UIPanel>("Panel"); }

        UIWidget Widget() { return Add<UIWidget>("Widget", panel.transform); }

        [TestCase(1, 2)]
        [TestCase(100, 100)]
        [TestCase(37, 37)]
        public void AnUnanchoredWidthKeepsTheSmallestSize(int wanted, int width)
        {
            UIWidget w = Widget();
            w.width = wanted;
            Assert.AreEqual(width, w.width);
        }

        // Both horizontal edges anchored to a rect: a centred widget grows by
        // the even part of the difference, shared by both sides.
        [TestCase(1, 100, 0f)]
        [TestCase(3, 102, 0f)]
        [TestCase(-1, 98, 0f)]
        [TestCase(-3, 96, 0f)]
        public void ACentredWidgetAnchoredOnBothSidesGrowsEvenly(int change, int width, float x)
        {
            UIWidget target = Widget();
            target.width = 300;
            UIWidget w = Add<UIWidget>("Anchored", panel.transform);
            w.leftEdge.Assign(target.transform, 0.5f, -50f);
            w.rightEdge.Assign(target.transform, 0.5f, 50f);
            w.ResolveAnchors();
            w.width = w.width + change;
            Assert.AreEqual(width, w.width);
            Assert.AreEqual(x, w.transform.localPosition.x);
            Assert.AreEqual(-width / 2, w.leftEdge.pixels);
            Assert.AreEqual(width / 2, w.rightEdge.pixels);
        }

        [Test]
        public void AWidthThatFollowsTheHeightIsSetThroughTheHeight()
        {
            UIWidget w = Widget();
            w.aspectLock = AspectLock.WidthFollowsHeight;
            w.widthPerHeight = 1.5f;
            w.width = 40;
            Assert.AreEqual(100, w.width);
            w.height = 31;
            Assert.AreEqual(new Vector2(46f, 31f), new Vector2(w.width, w.height));
        }

        [TestCase(WidgetPivot.Center, 51f, 30f, 50, 30, 26f, 15f)]
        [TestCase(WidgetPivot.BottomLeft, 51f, 30f, 51, 30, 0f, 0f)]
        [TestCase(WidgetPivot.TopRight, 20.4f, 9.6f, 20, 10, 20f, 10f)]
        public void PlacingARectangleRoundsItsSize(WidgetPivot pivot, float w, float h, int width, int height, float x, float y)
        {
            UIWidget widget = Widget();
            widget.storedPivot = pivot;
            widget.PlaceRectangle(0f, 0f, w, h);
            Assert.AreEqual(width, widget.width);
            Assert.AreEqual(height, widget.height);
            Assert.AreEqual(new Vector3(x, y, 0f), widget.transform.localPosition);
        }

        // Widgets stored when sized by their scale take it as their size.
        [TestCase(200f, 50f, 200, 50, 1f)]
        [TestCase(5f, 5f, 100, 100, 5f)]
        public void AStoredScaleBecomesTheSize(float sx, float sy, int width, int height, float scale)
        {
            GameObject go = Make("Stored", panel.transform);
            go.transform.localScale = new Vector3(sx, sy, 1f);
            UIWidget w = go.AddComponent<UIWidget>();
            TestEngine.Frames(1);
            Assert.AreEqual(width, w.width);
            Assert.AreEqual(height, w.height);
            Assert.AreEqual(scale, go.transform.localScale.x);
        }

        [TestCase(0.5f, 1f, true, false)]
        [TestCase(1f, 0.5f, true, true)]
        public void AColourChangeMarksTheChildrenOnlyForAlpha(float red, float alpha, bool self, bool child)
        {
            UIWidget w = Attached<UIWidget>(panel);
            UIWidget below = Add<UIWidget>("Below", w.transform);
            TestEngine.Frames(1);
            Assert.AreSame(w, below.UiRectParentLookup());
            w.rectChanged = below.rectChanged = false;
            w.color = new Color(red, 1f, 1f, alpha);
            Assert.AreEqual(self, w.rectChanged);
            Assert.AreEqual(child, below.rectChanged);
        }

        [Test]
        public void APivotChangeKeepsTheDrawnRectangleOnWholeUnits()
        {
            UIWidget w = Widget();
            w.width = 51;
            w.transform.localPosition = new Vector3(10f, 20f, 3f);
            Vector3 before = w.WorldCornerPoints()[0];
            w.pivot = WidgetPivot.TopLeft;
            Vector3 after = w.WorldCornerPoints()[0];
            Assert.AreEqual(before.y, after.y, 1e-4f);
            Assert.AreEqual(before.x, after.x, 0.5f + 1e-4f);
            // -15.5 goes to the even neighbour.
            Assert.AreEqual(new Vector3(-16f, 70f, 3f), w.transform.localPosition);
        }

        [Test]
        public void CreepingMotionIsSeenOnceItsSumPassesTheThreshold()
        {
            UIWidget w = Attached<UIWidget>(panel);
            int frame = Time.frameCount;
            w.placementMoved = false;
            w.rectChanged = false;
            w.transform.hasChanged = true;
            w.CheckMoved(frame);
            w.placementMoved = false;
            int seen = 0;
            for (int i = 1; i <= 4; ++i)
            {
                w.transform.localPosition = new Vector3(i * 0.0004f, 0f, 0f);
                if (w.CheckMoved(frame))
                {
                    seen = i;
                    break;
                }
            }
            Assert.AreEqual(3, seen);
        }

        [Test]
        public void ATransparentWidgetClearsItsGeometryOnce()
        {
            UIWidget w = Attached<UIWidget>(panel);
            w.geometryBuffer.localPositions.Add(Vector3.zero);
            w.color = new Color(1f, 1f, 1f, 0f);
            int frame = Time.frameCount + 1;
            Assert.IsTrue(w.RebuildGeometry(frame));
            Assert.IsFalse(w.HasVertices());
            Assert.IsFalse(w.RebuildGeometry(frame));
        }

        [Test]
        public void EqualDepthsSortByMaterialWithTheMaterialFirst()
        {
            UIWidget plain = Widget();
            UISpriteWidget a = Add<UISpriteWidget>("A", panel.transform);
            UISpriteWidget b = Add<UISpriteWidget>("B", panel.transform);
            UISpriteAtlas atlas = Atlas("Atlas", 4, 4, Sprite("s", 0, 0, 2, 2));
            a.atlas = atlas;
            b.atlas = atlas;
            Assert.AreEqual(1, UIWidget.CompareInPanel(plain, a));
            Assert.AreEqual(-1, UIWidget.CompareInPanel(a, plain));
            Assert.AreEqual(0, UIWidget.CompareInPanel(a, b));
            plain.depth = -1;
            Assert.AreEqual(-1, UIWidget.CompareInPanel(plain, a));
        }

        [Test]
        public void TheDrawnPartStartsAtItsFractions()
        {
            UIWidget w = Widget();
            w.drawnPart = new Vector4(0.25f, 0f, 1f, 1f);
            Assert.AreEqual(new Vector4(-25f, -50f, 50f, 50f), w.DrawnRectangle());
        }

        [Test]
        public void TheBaseWidgetRefusesAMaterial()
        {
            UIWidget w = Widget();
            var error = Assert.Throws<System.NotSupportedException>(() => w.material = null);
            StringAssert.StartsWith("UIWidget ", error.Message);
        }
    }
}
