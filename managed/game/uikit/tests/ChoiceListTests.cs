// Choice lists built in code under a panel, with an atlas of two sprites and
// a bitmap font of native size 32: the value at start and its reports, the
// guard against callbacks that set the value, the rows of a scaled font,
// opening above in the lower half of the view, keys and escape, the instant
// list, and the label that shows a localised choice.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class ChoiceListTests : TableFixture
    {
        protected override string Csv { get { return "KEY,English\r\nfruit_a,Apple\r\nfruit_b,Banana\r\nfruit_c,Cherry\r\n"; } }

        UIFontAsset font;
        List<string> heard;

        [SetUp]
        public void MakeFont()
        {
            BitmapFontData table = TextTestFonts.UniformTable();
            table.size = 32;
            font = TextTestFonts.NewFont("Native 32", table);
            heard = new List<string>();
        }

        [TearDown]
        public void DropFont() { TextTestFonts.Destroy(font); }

        UIChoiceList List(float y = 0f, params string[] items)
        {
            UIPanel panel = Add<UIPanel>("Panel", root);
            BorderedWidget button = Add<BorderedWidget>("Button", panel.transform);
            button.width = 100;
            button.height = 20;
            button.transform.localPosition = new Vector3(0f, y, 0f);
            UIChoiceList list = button.gameObject.AddComponent<UIChoiceList>();
            list.atlas = Atlas("Atlas", 64, 64, Sprite("bg", 0, 0, 8, 8), Sprite("hl", 8, 0, 8, 8));
            list.backgroundSpriteName = "bg";
            list.highlightSpriteName = "hl";
            list.bitmapFont = font;
            list.items.AddRange(items.Length > 0 ? items : new[] { "fruit_a", "fruit_b", "fruit_c" });
            EventHandlerRef.AddCallback(list.onChange, () => heard.Add(UIChoiceList.current.value));
            return list;
        }

        static void Key(UIChoiceList list, int key) { list.SendMessageWithValue("OnUiKey", key); }

        [Test]
        public void AnEmptyValueStartsOnTheFirstItemReportedOnceAndOpensThere()
        {
            UIChoiceList list = List();
            TestEngine.Frames(1);
            Assert.AreEqual(new[] { "fruit_a" }, heard.ToArray());
            list.OpenList();
            Assert.IsTrue(list.IsOpen());
            Assert.AreSame(list.itemLabels[0], list.highlightedLabel);
        }

        [Test]
        public void TheSameValueReportsAgainAndNullIsStoredSilently()
        {
            UIChoiceList list = List();
            TestEngine.Frames(1);
            heard.Clear();
            list.value = "fruit_a";
            list.value = null;
            Assert.AreEqual(new[] { "fruit_a" }, heard.ToArray());
            Assert.IsNull(list.value);
        }

        [Test]
        public void ACallbackThatSetsTheValueDoesNotReportItAgain()
        {
            UIChoiceList list = List();
            TestEngine.Frames(1);
            heard.Clear();
            EventHandlerRef.AddCallback(list.onChange, () => list.value = "fruit_c");
            list.value = "fruit_b";
            Assert.AreEqual(new[] { "fruit_b" }, heard.ToArray());
            Assert.AreEqual("fruit_c", list.value);
            Assert.IsNull(UIChoiceList.current);
        }

        // Native 32 at size 16: labels drawn at 32 and scaled by a half; rows
        // 16 high with the 4-pixel gap above each. A font stored without a
        // native size keeps its labels unscaled in rows of 16.
        [TestCase(32, 0.5f)]
        [TestCase(0, 1f)]
        public void AScaledBitmapFontGivesHalfScaleLabelsAndRowsOfSixteen(int native, float scale)
        {
            UIChoiceList list = List();
            list.isAnimated = false;
            font.glyphData.size = native;
            TestEngine.Frames(1);
            list.OpenList();
            Assert.AreEqual(scale, list.ActiveFontScale());
            for (int i = 0; i < 3; ++i)
            {
                UITextWidget label = list.itemLabels[i];
                Assert.AreEqual(native, label.requestedSize);
                Assert.AreEqual(new Vector3(scale, scale, scale), label.transform.localScale);
                Assert.AreEqual(-4f - 20f * i, label.transform.localPosition.y, 1e-4f, "row " + i);
            }
        }

        // The view is 480 high about the origin: y -100 is in its lower half.
        [TestCase(-100f, true)]
        [TestCase(100f, false)]
        public void AnAutomaticListOpensUpwardInTheLowerHalf(float y, bool above)
        {
            GameObject eye = Make("Eye");
            eye.transform.position = new Vector3(0f, 0f, -10f);
            Camera camera = eye.AddComponent<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = 240f;
            eye.AddComponent<UICamera>();
            UIChoiceList list = List(y);
            list.isAnimated = false;
            TestEngine.Frames(1);
            list.OpenList();
            // Bounds of the button: y - 10 .. y + 10; three rows take 64 with the gaps.
            float rootY = list.listRoot.transform.localPosition.y;
            Assert.AreEqual(above ? y + 10f + 64f : y - 10f, rootY, 1e-4f);
        }

        [Test]
        public void TheArrowsStopAtTheEndsAndEscapeCloses()
        {
            UIChoiceList list = List();
            TestEngine.Frames(1);
            list.OpenList();
            Key(list, KeyNavigation.KeyUp);
            Assert.AreEqual("fruit_a", list.value);
            Key(list, KeyNavigation.KeyDown);
            Key(list, KeyNavigation.KeyDown);
            Key(list, KeyNavigation.KeyDown);
            Assert.AreEqual("fruit_c", list.value);
            Assert.AreSame(list.itemLabels[2], list.highlightedLabel);
            Key(list, KeyNavigation.KeyEscape);
            Assert.IsFalse(list.IsOpen());
        }

        [TestCase(true)]
        [TestCase(false)]
        public void AnimationFadesInAndOutUnlessSwitchedOff(bool animated)
        {
            UIChoiceList list = List();
            list.isAnimated = animated;
            TestEngine.Frames(1);
            list.OpenList();
            GameObject opened = list.listRoot;
            Assert.AreEqual(animated, list.listBackground.FindComponentTyped<UIScaleTween>() != null);
            Assert.AreEqual(animated ? 0f : 1f, list.itemLabels[1].color.a);
            list.CloseList();
            Assert.IsNull(list.listRoot);
            TestEngine.Frames(1);
            Assert.AreEqual(animated, opened != null, "an animated list fades for 0.15 s before it goes");
        }

        // The list hangs beside the control, so it must go with it.
        [Test]
        public void AControlDestroyedWhileOpenTakesItsListAlong()
        {
            UIChoiceList list = List();
            TestEngine.Frames(1);
            list.OpenList();
            GameObject opened = list.listRoot;
            Object.DestroyImmediateDefault(list.gameObject);
            TestEngine.Frames(1);
            Assert.IsTrue(opened == null);
        }

        [Test]
        public void ALabelShowsTheLocalisedChoice()
        {
            TextTable.CurrentLanguage = "English";
            UIChoiceList list = List();
            list.isLocalized = true;
            UITextWidget shown = Add<UITextWidget>("Shown", root);
            shown.fontAsset = font;
            EventHandlerRef.AddCallback(list.onChange, shown.ShowNotifyingSelection);
            TestEngine.Frames(1);
            Assert.AreEqual("Apple", shown.sourceText);
            list.value = "fruit_b";
            Assert.AreEqual("Banana", shown.sourceText);
            shown.sourceText = "kept";
            shown.ShowNotifyingSelection();
            Assert.AreEqual("kept", shown.sourceText, "no list is reporting");
        }
    }
}
