// The hover tip over the uniform table (glyphs 10 wide on a 16 pixel line):
// hiding on an empty text, the right screen edge, the squared fade, the
// growth and slide while it fades in, and the tip an older one's end keeps.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class HoverTipTests : ScreenFixture
    {
        UIHoverTip tip;
        UITextWidget text;

        [SetUp]
        public void Build()
        {
            TextTestFonts.ResetSettings();
            UIFontAsset font = Keep(new GameObject("Uniform")).AddComponent<UIFontAsset>();
            font.glyphData = TextTestFonts.UniformTable();
            tip = Add<UIHoverTip>("Tip");
            text = Add<UITextWidget>("Text", tip.transform);
            text.fontAsset = font;
            text.storedPivot = WidgetPivot.TopLeft;
            text.width = 400;
            text.height = 20;
            TestEngine.Frames(1);
            tip.tipCamera = null;
            tip.tipText = text;
        }

        [TearDown]
        public void Settings() { TextTestFonts.ResetSettings(); }

        [Test]
        public void AnEmptyTextHidesTheTip()
        {
            UIHoverTip.ShowTip("Hello");
            Assert.IsTrue(UIHoverTip.IsShowing());
            UIHoverTip.ShowTip("");
            Assert.IsFalse(UIHoverTip.IsShowing());
            UIHoverTip.ShowTip(null);
            Assert.AreEqual(0f, tip.targetOpacity);
        }

        [Test]
        public void APointerAtTheRightEdgeKeepsTheTipOnTheScreen()
        {
            TestEngine.SetMousePosition(640f, 5f);
            UIHoverTip.ShowTip("Hello");
            Assert.AreEqual(text.measuredSize.x, tip.tipSize.x);
            Assert.Greater(tip.tipSize.x, 0f);
            Assert.AreEqual(320f, tip.restPosition.x + tip.tipSize.x, 1e-3f, "its right side on the edge");
            Assert.AreEqual(tip.tipSize.y - 240f, tip.restPosition.y, 1e-3f, "its bottom on the lower edge");
        }

        [Test]
        public void TheFadeIsSquaredWhileTheTipGrowsAndSlidesIn()
        {
            TestEngine.SetMousePosition(100f, 300f);
            UIHoverTip.ShowTip("Hello");
            TestEngine.Frames(1, 0.02);
            Assert.AreEqual(0.2f, tip.currentOpacity, 1e-4f);
            Assert.AreEqual(0.04f, text.color.a, 1e-3f);
            Assert.AreEqual(1.4f, tip.transform.localScale.x, 1e-4f);
            Vector3 d = tip.tipSize * 0.25f;
            Vector3 expected = Vector3.Lerp(tip.restPosition - new Vector3(d.x, -d.y, 0f), tip.restPosition, 0.2f);
            Assert.AreEqual(expected.x, tip.transform.localPosition.x, 1e-3f);
            Assert.AreEqual(expected.y, tip.transform.localPosition.y, 1e-3f);
            Time.timeScale = 0f;
            TestEngine.Frames(60, 0.02);
            Assert.AreEqual(1f, tip.currentOpacity, "real time runs on at time scale 0");
            Assert.AreEqual(1f, tip.transform.localScale.x, 1e-5f);
            Assert.AreEqual(tip.restPosition, tip.transform.localPosition);
        }

        [Test]
        public void DestroyingAnOlderTipKeepsTheActiveOne()
        {
            UIHoverTip newer = Add<UIHoverTip>("Newer");
            Assert.AreSame(newer, UIHoverTip.activeTip);
            Object.DestroyImmediateDefault(tip.gameObject);
            Assert.AreSame(newer, UIHoverTip.activeTip);
        }
    }
}
