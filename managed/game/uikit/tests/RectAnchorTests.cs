// Anchor records: offsets rounded half up, the nearest of three sides, a
// capture against a rect target, and a capture against a target another
// camera draws that the next anchor pass reproduces.
using NUnit.Framework;
using QortaEngine;

namespace UiKit.Tests
{
    [TestFixture]
    public class RectAnchorTests : KitObjects
    {
        [TestCase(2.5f, 3)]
        [TestCase(-2.5f, -2)]
        [TestCase(0.49f, 0)]
        public void AssignRoundsTheOffsetHalfUp(float offset, int pixels)
        {
            var a = new RectAnchor();
            a.Assign(0.5f, offset);
            Assert.AreEqual(0.5f, a.fraction);
            Assert.AreEqual(pixels, a.pixels);
        }

        // Ties go to the later candidate.
        [TestCase(-10f, 4f, 4f, 1f, 4)]
        [TestCase(3f, 4f, 5f, 0f, 3)]
        [TestCase(6f, -4f, 5f, 0.5f, -4)]
        [TestCase(2f, 2f, 2f, 1f, 2)]
        public void AssignNearestTakesTheSmallestOffset(float left, float centre, float right, float fraction, int pixels)
        {
            var a = new RectAnchor();
            a.AssignNearest(left, centre, right);
            Assert.AreEqual(fraction, a.fraction);
            Assert.AreEqual(pixels, a.pixels);
        }

        [Test]
        public void ACaptureAgainstARectIsMeasuredFromItsSides()
        {
            GameObject root = Make("Root");
            UIWidget target = Add<UIWidget>("Target", root.transform);
            target.storedPivot = WidgetPivot.BottomLeft;
            target.width = 200;
            UIWidget owner = Add<UIWidget>("Owner", root.transform);
            owner.rightEdge.Assign(target.transform, 1f, 0f);
            owner.ResolveAnchors();
            owner.rightEdge.CaptureHorizontal(owner, root.transform, 190f);
            Assert.AreEqual(-10, owner.rightEdge.pixels);
        }

        [Test]
        public void AWidgetWithoutSidesHasNoTargetSides()
        {
            GameObject plain = Make("Plain");
            var a = new RectAnchor();
            Assert.IsNull(a.TargetSides(null));
            a.Assign(plain.transform, 0f, 0f);
            Assert.IsNull(a.TargetSides(null));
        }

        Camera CameraFor(int layer, Vector3 position, float size)
        {
            Camera c = Add<Camera>("Camera " + layer);
            c.transform.position = position;
            c.orthographic = true;
            c.orthographicSize = size;
            c.cullingMask = 1 << layer;
            return c;
        }

        // The widget's layer and its target's are drawn by different cameras:
        // the capture and the anchor pass both carry the target through them.
        [TestCase(WidgetPivot.Center, 10f, 20f, 60f, 40f)]
        [TestCase(WidgetPivot.TopLeft, -35f, 5f, 81f, 17f)]
        public void PlacingAndThenAnchoringReproducesTheEdgesThroughASecondCamera(WidgetPivot pivot, float x, float y, float w, float h)
        {
            const int WidgetLayer = 8, TargetLayer = 9;
            CameraFor(WidgetLayer, new Vector3(0f, 0f, -10f), 1f);
            CameraFor(TargetLayer, new Vector3(100f, 0f, -10f), 5f);
            GameObject root = Make("Root");
            root.transform.localScale = new Vector3(0.01f, 0.01f, 0.01f);
            GameObject target = Make("Target");
            target.layer = TargetLayer;
            target.transform.position = new Vector3(103f, 2f, 0f);
            UIWidget widget = Add<UIWidget>("Anchored", root.transform);
            widget.gameObject.layer = WidgetLayer;
            widget.storedPivot = pivot;
            widget.AnchorToTransform(target.transform);

            widget.PlaceRectangle(x, y, w, h);
            widget.ReanchorNow();
            Vector3[] corners = widget.LocalCornerPoints();
            Vector3 p = widget.transform.localPosition;
            Assert.AreEqual(x, p.x + corners[0].x, 1e-3f);
            Assert.AreEqual(y, p.y + corners[0].y, 1e-3f);
            Assert.AreEqual(Mathf.RoundToInt(w), widget.width);
            Assert.AreEqual(Mathf.RoundToInt(h), widget.height);
        }

        // A camera target has sides (its view) and no rect: the capture
        // measures from those sides, as the anchor pass does.
        [TestCase(WidgetPivot.Center, 10f, 20f, 60f, 40f)]
        [TestCase(WidgetPivot.BottomRight, -7f, 3f, 31f, 12f)]
        public void PlacingAndThenAnchoringToACameraReproducesTheEdges(WidgetPivot pivot, float x, float y, float w, float h)
        {
            Camera view = CameraFor(8, new Vector3(2f, 1f, -10f), 1f);
            GameObject root = Make("Root");
            UIWidget widget = Add<UIWidget>("Anchored", root.transform);
            widget.gameObject.layer = 8;
            widget.storedPivot = pivot;
            widget.AnchorToTransform(view.transform);

            widget.PlaceRectangle(x, y, w, h);
            widget.ReanchorNow();
            Vector3[] corners = widget.LocalCornerPoints();
            Vector3 p = widget.transform.localPosition;
            Assert.AreEqual(Mathf.FloorToInt(x + 0.5f), p.x + corners[0].x, 1.01f);
            Assert.AreEqual(Mathf.FloorToInt(y + 0.5f), p.y + corners[0].y, 1.01f);
            Assert.AreEqual(System.Math.Max(2, Mathf.RoundToInt(w)), widget.width);
            Assert.AreEqual(System.Math.Max(2, Mathf.RoundToInt(h)), widget.height);
        }
    }
}
