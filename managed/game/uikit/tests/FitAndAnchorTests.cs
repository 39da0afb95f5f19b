// Fits and anchors over widgets of known boxes: a frame around its content
// with margins (and around no widgets), a container fit by each style with
// the sprite's padding in atlas pixels, a one-shot fit and anchor that run
// again on a new screen size, a playing animation that postpones both, and
// the region anchor's sides, fractions and missing region.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class FitAndAnchorTests : KitObjects
    {
        // A widget of the size whose lower-left corner is at (x, y) in its parent.
        BorderedWidget Box(string name, Transform parent, float x, float y, int width, int height)
        {
            BorderedWidget w = Add<BorderedWidget>(name, parent);
            w.pivot = WidgetPivot.BottomLeft;
            w.width = width;
            w.height = height;
            w.transform.localPosition = new Vector3(x, y, 0f);
            return w;
        }

        static Rect RectOf(UIWidget w)
        {
            Bounds b = UiMath.LocalWidgetBounds(w.transform.parent, w.transform);
            return new Rect(b.min.x, b.min.y, b.size.x, b.size.y);
        }

        static void Playing(GameObject go)
        {
            Animation animation = go.AddComponent<Animation>();
            var clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.z", AnimationCurve.CreateLinear(0, 0, 100, 0));
            animation.AddClip(clip, "hold");
            animation.PlayByName("hold");
        }

        // ---- fit to content

        [TestCase(true, -60f, -30f, 120f, 60f)]
        [TestCase(false, -10f, -10f, 20f, 20f)]
        public void AFrameEnclosesItsContentWithTheMargins(bool withWidgets, float x, float y, float w, float h)
        {
            Transform parent = Make("Parent").transform;
            Transform content = Make("Content", parent).transform;
            if (withWidgets)
            {
                Box("a", content, -50f, -20f, 40, 20);
                Box("b", content, 20f, 0f, 30, 20);
            }
            BorderedWidget frame = Box("Frame", parent, 0f, 0f, 10, 10);
            UiFitToContent fit = frame.gameObject.AddComponent<UiFitToContent>();
            fit.content = content;
            fit.padLeft = -10f;
            fit.padBottom = -10f;
            fit.padRight = 10f;
            fit.padTop = 10f;
            TestEngine.Frames(1);
            Assert.AreEqual(new Rect(x, y, w, h), RectOf(frame));
        }

        [Test]
        public void AFrameInsideItsOwnContentIsRefused()
        {
            Transform content = Make("Content").transform;
            BorderedWidget frame = Box("Frame", content, 0f, 0f, 10, 10);
            UiFitToContent fit = frame.gameObject.AddComponent<UiFitToContent>();
            fit.content = content;
            NativeCalls.StartLogCapture();
            fit.Fit();
            StringAssert.Contains(UiLiterals.FitInsideContent, NativeCalls.StopLogCapture());
            Assert.AreEqual(10, frame.width);
        }

        // ---- container fit

        UIContainerFit Fitted(UIWidget own, FitStyle style, int containerWidth, int containerHeight)
        {
            Transform parent = own.transform.parent;
            BorderedWidget container = Box("Container", parent, 0f, 0f, containerWidth, containerHeight);
            UIContainerFit fit = own.gameObject.AddComponent<UIContainerFit>();
            fit.boundsSource = container.gameObject;
            fit.fitStyle = style;
            return fit;
        }

        [TestCase(FitStyle.Cover, 1024, 1024)]
        [TestCase(FitStyle.Contain, 768, 768)]
        [TestCase(FitStyle.Width, 1024, 50)]
        [TestCase(FitStyle.WidthAndHeight, 1024, 768)]
        public void AWidgetTakesTheContainersSizeByItsStyle(FitStyle style, int width, int height)
        {
            Transform parent = Make("Parent").transform;
            BorderedWidget own = Box("Own", parent, 0f, 0f, 40, 50);
            Fitted(own, style, 1024, 768);
            TestEngine.Frames(1);
            Assert.AreEqual(width, own.width);
            Assert.AreEqual(height, own.height);
            Assert.AreEqual(Vector3.one, own.transform.localScale);
        }

        [Test]
        public void ASpritesPaddingCountsInAtlasPixels()
        {
            Transform parent = Make("Parent").transform;
            UISpriteWidget own = Add<UISpriteWidget>("Sprite", parent);
            own.atlas = Atlas("Atlas", 16, 16, Sprite("s", 0, 0, 4, 4));
            own.atlas.pixelSize = 2f;
            own.spriteName = "s";
            UIContainerFit fit = Fitted(own, FitStyle.WidthAndHeight, 200, 100);
            fit.edgePadding = new Vector2(10f, 10f);
            TestEngine.Frames(1);
            Assert.AreEqual(180, own.width);
            Assert.AreEqual(80, own.height);
        }

        [Test]
        public void AOneShotFitRunsAgainOnANewScreenSize()
        {
            Transform parent = Make("Parent").transform;
            BorderedWidget own = Box("Own", parent, 0f, 0f, 40, 50);
            UIContainerFit fit = Fitted(own, FitStyle.WidthAndHeight, 300, 200);
            TestEngine.Frames(1);
            Assert.IsFalse(fit.enabled);
            UIWidget container = fit.boundsSource.GetComponent<UIWidget>();
            container.width = 500;
            TestEngine.Frames(1);
            Assert.AreEqual(300, own.width, "switched off, it does not follow");
            UICamera.screenResized();
            Assert.AreEqual(500, own.width);
        }

        [Test]
        public void APlayingAnimationPostponesTheFitAndTheAnchor()
        {
            Transform parent = Make("Parent").transform;
            BorderedWidget own = Box("Own", parent, 0f, 0f, 40, 50);
            Playing(own.gameObject);
            UIContainerFit fit = Fitted(own, FitStyle.WidthAndHeight, 300, 200);
            UIRegionAnchor anchor = Add<UIRegionAnchor>("Anchor");
            Playing(anchor.gameObject);
            anchor.regionObject = fit.boundsSource;
            anchor.attachSide = RegionSide.TopRight;
            TestEngine.Frames(1);
            Assert.AreEqual(40, own.width);
            Assert.IsTrue(fit.enabled);
            Assert.AreEqual(Vector3.zero, anchor.transform.position);
        }

        // ---- region anchor

        [TestCase(RegionSide.TopRight, 0f, 0f, 200f, 100f)]
        [TestCase(RegionSide.BottomLeft, 0.5f, 0f, 100f, 0f)]
        [TestCase(RegionSide.Left, 0f, 0f, 0f, 50f)]
        [TestCase(RegionSide.Center, 0f, 0.5f, 100f, 100f)]
        public void AnAnchorLandsOnItsSideOfTheRegion(RegionSide side, float fx, float fy, float x, float y)
        {
            BorderedWidget region = Box("Region", Make("Parent").transform, 0f, 0f, 200, 100);
            UIRegionAnchor anchor = Add<UIRegionAnchor>("Anchor");
            anchor.regionObject = region.gameObject;
            anchor.attachSide = side;
            anchor.offsetFraction = new Vector2(fx, fy);
            TestEngine.Frames(1);
            Assert.AreEqual(new Vector3(x, y, 0f), anchor.transform.position);
        }

        [Test]
        public void AOneShotAnchorMovesAgainOnlyOnANewScreenSize()
        {
            BorderedWidget region = Box("Region", Make("Parent").transform, 0f, 0f, 200, 100);
            UIRegionAnchor anchor = Add<UIRegionAnchor>("Anchor");
            anchor.regionObject = region.gameObject;
            anchor.attachSide = RegionSide.TopRight;
            TestEngine.Frames(1);
            Assert.IsFalse(anchor.enabled);
            region.width = 300;
            TestEngine.Frames(1);
            Assert.AreEqual(200f, anchor.transform.position.x);
            UICamera.screenResized();
            Assert.AreEqual(300f, anchor.transform.position.x);
        }

        [Test]
        public void WithoutAnyRegionTheAnchorStaysPut()
        {
            UIRegionAnchor anchor = Add<UIRegionAnchor>("Anchor");
            anchor.transform.position = new Vector3(5f, 6f, 7f);
            TestEngine.Frames(1);
            Assert.AreEqual(new Vector3(5f, 6f, 7f), anchor.transform.position);
            Assert.IsTrue(anchor.enabled);
        }
    }
}
