// The variant table's lookups, and the start-up loader handing the
// credentials over, starting the game-data check and loading the variant's
// scene; a variant the build does not know stops start-up before any of it.
using System;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
        // Whether a script asked to quit since the last call.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool TakeQuitRequest();
        // A build of "Main" and the named level, whose one root is "<name> root".
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AddLevelToBuild(string name);
    }
}

namespace GameScripts.Tests
{
    // The start-up scene's pieces made in code, and a text table whose
    // columns are the test's languages.
    static class StartupFixture
    {
        public static string[] knownLanguages = { LanguageController.English };
        public static string tableLanguage { get { return TextTable.CurrentLanguage; } }

        public static void Clean()
        {
            AppConfigHolder.Reset();
            VariantSettingsTable.Reset();
            knownLanguages = new[] { LanguageController.English };
            TestTexts.Columns(() => knownLanguages);
            TestEngine.SetDebugBuild(true);
            TestEngine.TakeQuitRequest();
        }

        public static void Restore()
        {
            TestTexts.Restore();
            TestEngine.TakeQuitRequest();
            VariantSettingsTable.Reset();
            foreach (string name in new[] { "variants", "languages", "fonts", "label", "loader", "remote data" })
                Destroy(GameObject.Find(name));
        }

        public static void Destroy(GameObject gameObject)
        {
            if (gameObject != null)
                QortaEngine.Object.DestroyImmediateDefault(gameObject);
        }

        // Made inactive, filled, then woken: the scene's stored fields are there before the wake-up.
        public static T Woken<T>(string name, Action<T> fill) where T : MonoBehaviour
        {
            GameObject gameObject = new GameObject(name);
            gameObject.SetActive(false);
            T behaviour = gameObject.AddComponent<T>();
            fill(behaviour);
            gameObject.SetActive(true);
            return behaviour;
        }

        public static VariantSettingsTable Variants(string active, params VariantSettings[] variants)
        {
            ScriptTestSetUp.Config(active);
            return Woken<VariantSettingsTable>("variants", t => t.variants.AddRange(variants));
        }

        public static LanguageController Languages(string forced)
        {
            return Woken<LanguageController>("languages", c => { c.useDebugLanguage = forced != null; c.debugLanguage = forced; });
        }
    }

    [TestFixture]
    public class VariantStartupTests
    {
        static readonly VariantSettings[] kVariants = {
            new VariantSettings { identifier = "com.meadow", creaturePrefix = "Meadow", altCreaturePrefix = "" },
            new VariantSettings { identifier = "com.dunes", sceneName = "Dunes", creaturePrefix = "sand", altCreaturePrefix = "sand_b",
                                  defaultLanguage = LanguageController.French, canRoam = false, artFacesRight = 1 },
            new VariantSettings { identifier = "com.meadow", sceneName = "Second", creaturePrefix = "later" },
        };

        [SetUp]
        public void Clean() { StartupFixture.Clean(); }

        [TearDown]
        public void Restore() { StartupFixture.Restore(); }

        [TestCase("com.meadow", "Meadow", true, "Meadow", "", LanguageController.English, 0)]
        [TestCase("com.dunes", "Dunes", false, "sand", "sand_b", LanguageController.French, 1)]
        public void LookupsOfTheActiveVariant(string active, string scene, bool roams, string prefix, string alt, string language, int facesRight)
        {
            using (LogRecord log = new LogRecord())
            {
                VariantSettingsTable table = StartupFixture.Variants(active, kVariants);
                Assert.AreSame(table, VariantSettingsTable.Instance);
                Assert.AreEqual(1, log.Count(LogType.Warning), "the second com.meadow is skipped");
            }
            Assert.AreEqual(scene, VariantSettingsTable.GetSceneName(active), "an empty scene name is the creature prefix");
            Assert.AreEqual(roams, VariantSettingsTable.GetCanRoam(active));
            Assert.AreEqual(prefix, VariantSettingsTable.GetCreaturePrefix(active));
            Assert.AreEqual(alt, VariantSettingsTable.GetAltCreaturePrefix(active));
            Assert.AreEqual(language, VariantSettingsTable.GetDefaultLanguage(), "an empty default language is English");
            Assert.AreEqual(facesRight, VariantSettingsTable.GetArtFacesRight());
        }

        [Test]
        public void ASecondTableIsRemoved()
        {
            VariantSettingsTable first = StartupFixture.Variants("com.meadow", kVariants[0]);
            using (LogRecord log = new LogRecord())
            {
                GameObject second = new GameObject("second table");
                second.AddComponent<VariantSettingsTable>();
                Assert.IsTrue(second == null);
                Assert.IsTrue(log.Any("a second table"));
            }
            Assert.AreSame(first, VariantSettingsTable.Instance);
        }

        [Test]
        public void AnUnknownVariantStopsWithAnError()
        {
            StartupFixture.Variants("com.elsewhere", kVariants);
            Func<object>[] lookups = {
                () => VariantSettingsTable.GetSceneName("com.elsewhere"), () => VariantSettingsTable.GetCanRoam("com.elsewhere"),
                () => VariantSettingsTable.GetCreaturePrefix("com.elsewhere"), () => VariantSettingsTable.GetAltCreaturePrefix("com.elsewhere"),
                () => VariantSettingsTable.GetDefaultLanguage(), () => VariantSettingsTable.GetArtFacesRight(),
            };
            foreach (Func<object> lookup in lookups)
            {
                using (LogRecord log = new LogRecord())
                {
                    Assert.Throws<InvalidOperationException>(() => lookup());
                    Assert.IsTrue(log.Any("Error: VariantSettingsTable: no settings for variant \"com.elsewhere\""));
                }
                Assert.IsTrue(TestEngine.TakeQuitRequest());
            }
        }

        [Test]
        public void TheLoaderHandsOverTheCredentialsChecksTheDataAndLoadsTheScene()
        {
            StartupFixture.Variants("com.meadow", kVariants);
            AppConfig config = AppConfigHolder.ActiveConfig();
            config.backendAppId = "meadow-app";
            config.backendApiKey = "meadow-key";
            TestEngine.AddLevelToBuild("Meadow");
            TestEngine.SetReachabilityFlags(0);
            int offline = 0;
            Action heard = () => ++offline;
            RemoteDataController.OnOffline += heard;
            RemoteDataController remote = TestEngine.AddScript<RemoteDataController>("remote data");
            try
            {
                TestEngine.AddScript<StartupLoader>("loader");
                TestEngine.Frames(1);
                Assert.AreEqual("meadow-app", ParseRestClient.Instance.applicationId);
                Assert.AreEqual("meadow-key", ParseRestClient.Instance.apiKey);
                Assert.AreEqual(1, offline, "the data check ran (offline here)");
                // The level is read on the loading thread, however long it
                // takes (the bound only fails a load that never ends).
                var bound = System.Diagnostics.Stopwatch.StartNew();
                while (GameObject.Find("Meadow root") == null && bound.Elapsed.TotalSeconds < 120.0)
                {
                    TestEngine.Frames(1);
                    System.Threading.Thread.Sleep(1);
                }
                Assert.IsNotNull(GameObject.Find("Meadow root"));
                Assert.IsNull(GameObject.Find("loader"), "the start-up scene is replaced");
                Assert.IsFalse(TestEngine.TakeQuitRequest());
            }
            finally
            {
                RemoteDataController.OnOffline -= heard;
                TestEngine.SetReachabilityFlags(2);
                StartupFixture.Destroy(remote.gameObject);
                StartupFixture.Destroy(GameObject.Find("Meadow root"));
                TestEngine.SettleClockAfterLoad();
            }
        }

        [Test]
        public void AnUnknownVariantStartsNothing()
        {
            StartupFixture.Variants("com.elsewhere", kVariants);
            AppConfigHolder.ActiveConfig().backendAppId = "elsewhere-app";
            TestEngine.AddLevelToBuild("Meadow");
            TestEngine.SetReachabilityFlags(0);
            int offline = 0;
            Action heard = () => ++offline;
            RemoteDataController.OnOffline += heard;
            RemoteDataController remote = TestEngine.AddScript<RemoteDataController>("remote data");
            try
            {
                using (LogRecord log = new LogRecord())
                {
                    TestEngine.AddScript<StartupLoader>("loader");
                    TestEngine.Frames(5);
                    Assert.IsTrue(log.Any("Error: VariantSettingsTable: no settings for variant \"com.elsewhere\""));
                }
                Assert.IsTrue(TestEngine.TakeQuitRequest());
                Assert.AreEqual(0, offline, "no data check");
                Assert.AreNotEqual("elsewhere-app", ParseRestClient.Instance.applicationId);
                Assert.IsNull(GameObject.Find("Meadow root"));
                Assert.IsNotNull(GameObject.Find("loader"), "no scene load");
            }
            finally
            {
                RemoteDataController.OnOffline -= heard;
                TestEngine.SetReachabilityFlags(2);
                StartupFixture.Destroy(remote.gameObject);
            }
        }
    }
}
