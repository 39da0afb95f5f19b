// The language chosen at start-up: the device's language the game has texts
// for, a language forced in a debug build, the variant's default for any
// other or for one the text table does not hold; the text table gets the
// choice in place of the one it stored.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace GameScripts.Tests
{
    [TestFixture]
    public class LanguageSelectionTests
    {
        static readonly string[] kAllColumns = {
            LanguageController.English, LanguageController.French, LanguageController.German, LanguageController.Portuguese,
            LanguageController.Russian, LanguageController.Japanese, LanguageController.Korean, LanguageController.Chinese,
            LanguageController.Spanish,
        };

        [SetUp]
        public void Clean() { StartupFixture.Clean(); }

        [TearDown]
        public void Restore() { StartupFixture.Restore(); }

        static void Variant(string defaultLanguage)
        {
            StartupFixture.Variants("com.test.game", new VariantSettings { identifier = "com.test.game", defaultLanguage = defaultLanguage });
        }

        [TestCase(10, LanguageController.English)]
        [TestCase(14, LanguageController.French)]
        [TestCase(15, LanguageController.German)]
        [TestCase(28, LanguageController.Portuguese)]
        [TestCase(30, LanguageController.Russian)]
        [TestCase(22, LanguageController.Japanese)]
        [TestCase(23, LanguageController.Korean)]
        [TestCase(6, LanguageController.Chinese)]
        [TestCase(34, LanguageController.Spanish)]
        [TestCase(29, null)] // Romanian
        [TestCase(11, null)] // Estonian
        [TestCase(12, null)] // Faroese
        [TestCase(13, null)] // Finnish
        [TestCase(40, null)] // unknown
        public void TheDevicesLanguageByItsEngineNumber(int systemLanguage, string column)
        {
            Assert.AreEqual(column, LanguageController.ColumnOfSystemLanguage(systemLanguage));
        }

        // forced: the debug language (null: none); known: the text table's columns.
        [TestCase(LanguageController.German, "English,German", "", LanguageController.German)]
        [TestCase("Klingon", "English,German", "", LanguageController.English)]
        [TestCase("Klingon", "English,German", LanguageController.German, LanguageController.German)]
        [TestCase(LanguageController.German, "English", LanguageController.Spanish, LanguageController.Spanish)]
        public void TheChoiceIsOneTheTextTableHolds(string forced, string known, string defaultLanguage, string chosen)
        {
            Variant(defaultLanguage);
            StartupFixture.knownLanguages = known.Split(',');
            LanguageController controller = StartupFixture.Languages(forced);
            Assert.AreSame(controller, LanguageController.Instance);
            Assert.AreEqual(chosen, controller.language);
            Assert.AreEqual(chosen, StartupFixture.tableLanguage, "the text table's stored language is replaced");
        }

        [Test]
        public void WithoutAForcedLanguageTheDevicesOrTheDefault()
        {
            Variant(LanguageController.Korean);
            StartupFixture.knownLanguages = kAllColumns;
            LanguageController controller = StartupFixture.Languages(null);
            string expected = LanguageController.ColumnOfSystemLanguage(Application.systemLanguage) ?? LanguageController.Korean;
            Assert.AreEqual(expected, controller.language);
            Assert.AreEqual(expected, controller.PickLanguage());
        }

        [Test]
        public void ChoosingAgainFollowsTheForcedLanguage()
        {
            Variant("");
            StartupFixture.knownLanguages = kAllColumns;
            LanguageController controller = StartupFixture.Languages(LanguageController.Japanese);
            controller.debugLanguage = LanguageController.Russian;
            Assert.AreEqual(LanguageController.Japanese, StartupFixture.tableLanguage);
            controller.RefreshLanguage();
            controller.ApplyLanguage();
            Assert.AreEqual(LanguageController.Russian, StartupFixture.tableLanguage);
        }

        // A forced language in a release build is refused at start: an error and a quit.
        [TestCase(true, false)]
        [TestCase(false, true)]
        public void AForcedLanguageInAReleaseBuildQuits(bool debugBuild, bool quits)
        {
            Variant(LanguageController.French);
            StartupFixture.knownLanguages = kAllColumns;
            TestEngine.SetDebugBuild(debugBuild);
            using (LogRecord log = new LogRecord())
            {
                LanguageController controller = StartupFixture.Languages(LanguageController.German);
                TestEngine.Frames(1);
                Assert.AreEqual(quits, TestEngine.TakeQuitRequest());
                Assert.AreEqual(quits ? 1 : 0, log.Count(LogType.Error));
                string byDevice = LanguageController.ColumnOfSystemLanguage(Application.systemLanguage) ?? LanguageController.French;
                Assert.AreEqual(debugBuild ? LanguageController.German : byDevice, controller.language);
            }
        }

        [Test]
        public void ASecondControllerIsRemoved()
        {
            Variant("");
            LanguageController first = StartupFixture.Languages(null);
            using (LogRecord log = new LogRecord())
            {
                GameObject second = new GameObject("second controller");
                second.AddComponent<LanguageController>();
                Assert.IsTrue(second == null);
                Assert.IsTrue(log.Any("a second controller"));
            }
            Assert.AreSame(first, LanguageController.Instance);
        }

        [Test]
        public void AnUnknownVariantStopsTheChoice()
        {
            StartupFixture.Variants("com.unknown", new VariantSettings { identifier = "com.test.game" });
            using (LogRecord log = new LogRecord())
            {
                StartupFixture.Languages(null);
                Assert.IsTrue(log.Any("Error: VariantSettingsTable: no settings for variant \"com.unknown\""));
            }
            Assert.IsTrue(TestEngine.TakeQuitRequest());
            Assert.IsFalse(PlayerPrefs.HasKey(UiLiterals.LanguageKey), "nothing is applied");
        }
    }
}
