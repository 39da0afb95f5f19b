// The region camera under an orthographic eye of one unit per pixel on a
// 640 x 480 screen: full screen, the lower half, a missing marker, crossed
// markers.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class RegionCameraTests : ScreenFixture
    {
        [TestCase(-320f, 240f, 320f, -240f, 0f, 0f, 1f, 1f)]
        [TestCase(-320f, 0f, 320f, -240f, 0f, 0f, 1f, 0.5f)]
        [TestCase(0f, 120f, 160f, -120f, 0.5f, 0.25f, 0.25f, 0.5f)]
        [TestCase(160f, -120f, 0f, 120f, 0.75f, 0.75f, -0.25f, -0.5f)]
        public void TheViewportFollowsTheMarkers(float lx, float ty, float rx, float by, float x, float y, float w, float h)
        {
            Camera eye = Eye();
            Camera region = Add<Camera>("Region");
            region.orthographic = true;
            UIRegionCamera fit = region.gameObject.AddComponent<UIRegionCamera>();
            fit.viewingCamera = eye;
            fit.sizeAtFullHeight = 3f;
            fit.upperLeftMark = Make("Top Left").transform;
            fit.upperLeftMark.position = new Vector3(lx, ty, 0f);
            fit.lowerRightMark = Make("Bottom Right").transform;
            fit.lowerRightMark.position = new Vector3(rx, by, 0f);
            TestEngine.Frames(1);
            Rect r = region.rect;
            Assert.AreEqual(x, r.x, 1e-4f);
            Assert.AreEqual(y, r.y, 1e-4f);
            Assert.AreEqual(w, r.width, 1e-4f);
            Assert.AreEqual(h, r.height, 1e-4f);
            Assert.AreEqual(3f * h, region.orthographicSize, 1e-4f);
        }

        [Test]
        public void AMissingMarkerLeavesTheCameraAsItWas()
        {
            Camera eye = Eye();
            Camera region = Add<Camera>("Region");
            region.orthographicSize = 7f;
            region.rect = new Rect(0.1f, 0.2f, 0.3f, 0.4f);
            UIRegionCamera fit = region.gameObject.AddComponent<UIRegionCamera>();
            fit.viewingCamera = eye;
            fit.upperLeftMark = Make("Top Left").transform;
            TestEngine.Frames(1);
            Assert.AreEqual(new Rect(0.1f, 0.2f, 0.3f, 0.4f), region.rect);
            Assert.AreEqual(7f, region.orthographicSize);
        }
    }
}
