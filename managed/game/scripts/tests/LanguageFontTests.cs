// Labels take the chosen language's font; a language without one, or a scene
// without a font table, leaves a label its own font.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace GameScripts.Tests
{
    [TestFixture]
    public class LanguageFontTests
    {
        UIFontAsset own, german, russian, second;

        [SetUp]
        public void Clean()
        {
            StartupFixture.Clean();
            StartupFixture.Variants("com.test.game", new VariantSettings { identifier = "com.test.game" });
            StartupFixture.knownLanguages = new[] { LanguageController.English, LanguageController.German, LanguageController.Russian };
            GameObject fonts = new GameObject("font assets");
            own = fonts.AddComponent<UIFontAsset>();
            german = fonts.AddComponent<UIFontAsset>();
            russian = fonts.AddComponent<UIFontAsset>();
            second = fonts.AddComponent<UIFontAsset>();
        }

        [TearDown]
        public void Restore()
        {
            StartupFixture.Destroy(own.gameObject);
            StartupFixture.Restore();
        }

        LanguageFontTable Table()
        {
            return StartupFixture.Woken<LanguageFontTable>("fonts", t => t.fonts.AddRange(new[] {
                new LanguageFont { language = LanguageController.German, font = german },
                new LanguageFont { language = LanguageController.Russian, font = russian },
                new LanguageFont { language = LanguageController.German, font = second },
            }));
        }

        UITextWidget Label()
        {
            GameObject gameObject = new GameObject("label");
            UITextWidget label = gameObject.AddComponent<UITextWidget>();
            label.fontAsset = own;
            gameObject.AddComponent<LocalizedFontLabel>();
            return label;
        }

        // Labels before the table in the scene start before it.
        [TestCase(LanguageController.German, "german", false)]
        [TestCase(LanguageController.German, "german", true)]
        [TestCase(LanguageController.Russian, "russian", false)]
        [TestCase(LanguageController.English, "own", true)]
        public void TheLabelTakesTheChosenLanguagesFont(string language, string font, bool labelFirst)
        {
            UIFontAsset expected = font == "german" ? german : font == "russian" ? russian : own;
            StartupFixture.Languages(language);
            LanguageFontTable table;
            UITextWidget label;
            using (LogRecord log = new LogRecord())
            {
                label = labelFirst ? Label() : null;
                table = Table();
                label = label ?? Label();
                TestEngine.Frames(1);
                Assert.IsTrue(log.Any("a second font for language \"German\""), "the first German font wins");
                Assert.AreEqual(expected == own, log.Any("no font for language \"English\""));
            }
            Assert.AreSame(table, LanguageFontTable.Instance);
            Assert.AreSame(expected == own ? null : expected, table.GetFont());
            Assert.AreSame(expected, label.fontAsset);
            Assert.AreSame(label, label.FindComponentTyped<LocalizedFontLabel>().label);
        }

        [Test]
        public void WithoutAFontTableTheLabelKeepsItsFont()
        {
            StartupFixture.Languages(LanguageController.German);
            UITextWidget label = Label();
            TestEngine.Frames(1);
            Assert.AreSame(own, label.fontAsset);
        }

        [Test]
        public void ASecondTableIsRemoved()
        {
            LanguageFontTable first = Table();
            using (LogRecord log = new LogRecord())
            {
                GameObject second = new GameObject("second table");
                second.AddComponent<LanguageFontTable>();
                Assert.IsTrue(second == null);
                Assert.IsTrue(log.Any("a second table"));
            }
            Assert.AreSame(first, LanguageFontTable.Instance);
        }
    }
}
