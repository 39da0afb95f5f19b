// The localised value component on labels and sprites (its first text as the
// key, empty texts, a language change before start) and the label's handlers
// that show the notifying bar's value.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class LocalizedValueTests : TableFixture
    {
        protected override string Csv { get { return "KEY,English,Russian\nHello,Hello,Privet\nEmpty,,\nIcon,icon_en,icon_ru\n"; } }

        [SetUp]
        public void ChooseEnglish() { TextTable.CurrentLanguage = "English"; }

        UILocalizedValue Localised(string text)
        {
            UITextWidget label = Add<UITextWidget>("Label", root);
            label.sourceText = text;
            return label.gameObject.AddComponent<UILocalizedValue>();
        }

        [Test]
        public void ALabelWithoutAKeyKeepsItsFirstTextAsTheKey()
        {
            UILocalizedValue value = Localised("Hello");
            TestEngine.Frames(1);
            Assert.AreEqual("Hello", value.localizationKey);
            TextTable.CurrentLanguage = "Russian";
            Assert.AreEqual("Privet", value.FindComponentTyped<UITextWidget>().sourceText);
            TextTable.CurrentLanguage = "English";
            Assert.AreEqual("Hello", value.FindComponentTyped<UITextWidget>().sourceText);
            Assert.AreEqual("Hello", value.localizationKey);
        }

        [Test]
        public void AnEmptyTextLeavesTheWidgetAlone()
        {
            UILocalizedValue value = Localised("Shown");
            value.localizationKey = "Empty";
            TestEngine.Frames(1);
            Assert.AreEqual("Shown", value.FindComponentTyped<UITextWidget>().sourceText);
        }

        [Test]
        public void BeforeStartALanguageChangeDoesNothing()
        {
            UILocalizedValue value = Localised("Hello");
            value.localizationKey = "Hello";
            TextTable.CurrentLanguage = "Russian";
            Assert.AreEqual("Hello", value.FindComponentTyped<UITextWidget>().sourceText);
            TestEngine.Frames(1);
            Assert.AreEqual("Privet", value.FindComponentTyped<UITextWidget>().sourceText);
        }

        [Test]
        public void ASpriteTakesTheTextAsItsName()
        {
            UISpriteWidget sprite = Add<UISpriteWidget>("Sprite", root);
            sprite.gameObject.AddComponent<UILocalizedValue>().localizationKey = "Icon";
            TestEngine.Frames(1);
            Assert.AreEqual("icon_en", sprite.spriteName);
            TextTable.CurrentLanguage = "Russian";
            Assert.AreEqual("icon_ru", sprite.spriteName);
        }

        [TestCase(false, "0.25")]
        [TestCase(true, "25%")]
        public void ALabelShowsTheNotifyingBarsValue(bool percent, string shown)
        {
            UITextWidget label = Add<UITextWidget>("Readout", root);
            ValueBar bar = Add<ValueBar>("Bar");
            EventHandlerRef.AddCallback(bar.onChange, percent ? (HandlerCallback)label.ShowNotifyingPercent : label.ShowNotifyingValue);
            bar.ValueSetter(0.25f);
            Assert.AreEqual(shown, label.sourceText);
            label.sourceText = "idle";
            label.ShowNotifyingValue();
            label.ShowNotifyingPercent();
            Assert.AreEqual("idle", label.sourceText);
        }
    }
}
