// The serializer's start-up: the first settings object (or an explicit
// Tolq.Init) instantiates the start-up prefab, whose TolqDefaults sets the
// defaults and whose TolqStartup registers the handlers and then goes away.
using System;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace SaveTests
{
    [TestFixture]
    public class StartupTests
    {
        GameObject m_Prefab;
        TolqDefaults m_Configured;

        [SetUp]
        public void WritePrefab()
        {
            TestEngine.ClearResources();
            m_Prefab = TestEngine.AddResourcePrefab(Tolq.kStartupPrefab, new[] { typeof(TolqDefaults), typeof(TolqStartup) });
            m_Configured = (TolqDefaults)m_Prefab.GetComponent(typeof(TolqDefaults));
            m_Configured.encrypt = true;
            m_Configured.encryptionType = (int)TolqEncryptionType.Obfuscate;
            m_Configured.encryptionPassword = "configured password";
            m_Configured.webUsername = "configured user";
            m_Configured.streamToFile = 1;
            m_Configured.bufferSize = 9000;

            TolqDefaults.defaultLocation = TolqLocation.Memory;
            TolqDefaults.defaultEncrypt = false;
            TolqDefaults.defaultEncryptionPassword = "";
            TolqDefaults.defaultStreamToFile = 0;
            TolqDefaults.defaultBufferSize = 4098;
            TolqTypeRegistry.types = null;
            TolqTypeRegistry.lastFound = null;
            Tolq.initialised = false;
        }

        [TearDown]
        public void Restore()
        {
            TestEngine.SetPlatform(-1, false);
            TestEngine.ClearResources();
            TolqDefaults.defaultLocation = TolqLocation.File;
            TolqDefaults.defaultEncrypt = false;
            TolqDefaults.defaultEncryptionType = TolqEncryptionType.Cipher;
            TolqDefaults.defaultEncryptionPassword = "";
            TolqDefaults.defaultWebUsername = "";
            TolqDefaults.defaultStreamToFile = 0;
            TolqDefaults.defaultBufferSize = 4098;
            Tolq.initialised = true;
            if (TolqTypeRegistry.types == null)
                SaveTypeRegistration.RegisterSaveTypes();
            TestEngine.Frames(2);
        }

        [Test]
        public void TheFirstSettingsObjectCarriesThePrefabsValuesButTheOldBufferSize()
        {
            string webFilename = TolqDefaults.defaultWebFilename;
            TolqSettings first = new TolqSettings();

            Assert.IsTrue(Tolq.initialised);
            Assert.IsTrue(first.encrypt);
            Assert.AreEqual(TolqEncryptionType.Obfuscate, first.encryptionType);
            Assert.AreEqual("configured password", first.encryptionPassword);
            Assert.AreEqual("configured user", first.webUsername);
            Assert.AreEqual(1, first.streamToFile);
            Assert.AreEqual(TolqLocation.File, first.saveLocation);
            Assert.AreEqual(4098, first.bufferSize);
            Assert.AreEqual(webFilename, first.webFilename);
            Assert.AreEqual(webFilename, TolqDefaults.defaultWebFilename);

            Assert.AreEqual(9000, new TolqSettings().bufferSize);
            Assert.IsNotNull(TolqTypeRegistry.GetType(typeof(int)));
        }

        [Test]
        public void ASecondInitOverwritesTheDefaults()
        {
            Tolq.Init();
            Assert.AreEqual("configured password", TolqDefaults.defaultEncryptionPassword);
            TolqDefaults.defaultEncryptionPassword = "changed by a script";
            TolqDefaults.defaultLocation = TolqLocation.Memory;
            m_Configured.encryptionPassword = "second";

            Tolq.Init();
            Assert.AreEqual("second", TolqDefaults.defaultEncryptionPassword);
            Assert.AreEqual(TolqLocation.File, TolqDefaults.defaultLocation);
            Assert.AreEqual(2, LiveObjectCount(typeof(TolqStartup)));
        }

        [Test]
        public void WebPlayerPlatformsReadPreferencesWhateverWasStored()
        {
            var cases = new[] {
                new { platform = 3, webPlayer = false, expected = TolqLocation.PlayerPrefs },
                new { platform = 5, webPlayer = false, expected = TolqLocation.PlayerPrefs },
                new { platform = 8, webPlayer = true, expected = TolqLocation.PlayerPrefs },
                new { platform = 8, webPlayer = false, expected = TolqLocation.File },
            };
            foreach (var c in cases)
            {
                TestEngine.SetPlatform(c.platform, c.webPlayer);
                TolqDefaults.defaultLocation = TolqLocation.File;
                Assert.AreEqual(c.expected, TolqDefaults.defaultLocation, "platform " + c.platform + ", web player " + c.webPlayer);
                Assert.AreEqual(c.expected, new TolqSettings().saveLocation, "platform " + c.platform);
            }

            // The prefab stores the preference store as the location on those
            // platforms; it stays when the code later reads otherwise.
            TestEngine.SetPlatform(5, false);
            Tolq.Init();
            TestEngine.SetPlatform(8, false);
            Assert.AreEqual(TolqLocation.PlayerPrefs, TolqDefaults.defaultLocation);
        }

        [Test]
        public void AMissingPrefabRaisesTheArgumentErrorAndLeavesNoHandlers()
        {
            TestEngine.ClearResources();
            Assert.Throws<ArgumentException>(() => new TolqSettings());
            Assert.IsTrue(Tolq.initialised);
            Assert.IsFalse(TolqDefaults.defaultEncrypt);
            Assert.IsNull(TolqTypeRegistry.GetType(typeof(int)));
            Assert.IsNull(TolqTypeRegistry.GetTypeByHash(TolqType.HashOfTypeName(typeof(int))));
        }

        // A handler lookup may be the first use: it runs the start-up once.
        [Test]
        public void TheFirstHandlerLookupRunsTheStartup()
        {
            Assert.IsNotNull(TolqTypeRegistry.GetType(typeof(int)));
            Assert.IsTrue(Tolq.initialised);
            Assert.IsTrue(TolqDefaults.defaultEncrypt);

            TolqTypeRegistry.types = null;
            Tolq.initialised = false;
            TestEngine.ClearResources();
            Assert.Throws<ArgumentException>(() => TolqTypeRegistry.GetTypeByHash(TolqType.HashOfTypeName(typeof(int))));
            Assert.IsNull(TolqTypeRegistry.GetType((byte)1));
            Assert.IsNull(TolqTypeRegistry.GetType(typeof(int)));
        }

        [Test]
        public void TheStartupBehaviourRegistersOnceAndIsGoneTheNextFrame()
        {
            Tolq.Init();
            TolqTypeTable registered = TolqTypeRegistry.types;
            Assert.IsNotNull(registered);
            Assert.AreEqual(1, LiveObjectCount(typeof(TolqStartup)));

            TestEngine.Frames(2);
            Assert.AreSame(registered, TolqTypeRegistry.types);
            Assert.AreEqual(0, LiveObjectCount(typeof(TolqStartup)));
            // The prefab itself is untouched: a later set-up finds it again.
            Assert.IsNotNull(Resources.LoadDefaultType(Tolq.kStartupPrefab));
        }

        [Test]
        public void LegacyDefaultsAreTakenWhenSettingsAreMade()
        {
            GameObject legacy = TestEngine.AddResourcePrefab("legacy defaults", new[] { typeof(BrenwickOldDefaults) });
            BrenwickOldDefaults configured = (BrenwickOldDefaults)legacy.GetComponent(typeof(BrenwickOldDefaults));
            configured.encryptionPassword = "deployment password";
            configured.saveLocation = BrenwickOldLocation.File;
            configured.streamFromFile = 1;

            BrenwickOldSettings before = new BrenwickOldSettings();
            GameObject woken = (GameObject)Object.Instantiate(legacy);
            BrenwickOldSettings after = new BrenwickOldSettings("data/save1.txt");

            Assert.AreEqual("deployment password", after.encryptionPassword);
            Assert.AreEqual(BrenwickOldLocation.File, after.saveLocation);
            Assert.AreEqual(1, after.streamFromFile);
            Assert.AreNotEqual("deployment password", before.encryptionPassword);
            Object.DestroyImmediateDefault(woken);
        }

        // Once the prefab has run, each step is one call in the folder it
        // configured.
        [Test]
        public void AScriptSavesReloadsListsRenamesAndDeletesAfterTheFirstCall()
        {
            string folder = System.IO.Path.Combine(System.IO.Path.GetTempPath(), "tolq-startup-" + Guid.NewGuid().ToString("N"));
            m_Configured.firstPlatformFolder = folder;
            m_Configured.encrypt = false;
            m_Configured.streamToFile = 0;
            TestEngine.SetPlatform(2, false);
            try
            {
                Tolq.Save(42, "progress/player.sav?tag=score");
                Assert.AreEqual(folder, TolqDefaults.defaultFirstPlatformFolder);
                Assert.IsTrue(System.IO.File.Exists(folder + "/progress/player.sav"));
                Assert.AreEqual(42, Tolq.Load<int>("progress/player.sav?tag=score"));
                CollectionAssert.AreEqual(new[] { "player.sav" }, Tolq.GetFiles("progress/"));
                Tolq.Rename("progress/player.sav", "progress/renamed.sav");
                Assert.AreEqual(42, Tolq.Load<int>("progress/renamed.sav?tag=score"));
                Tolq.Delete("progress/renamed.sav");
                Assert.IsFalse(Tolq.Exists("progress/renamed.sav"));
            }
            finally
            {
                TolqDefaults.defaultFirstPlatformFolder = "";
                if (System.IO.Directory.Exists(folder))
                    System.IO.Directory.Delete(folder, true);
            }
        }

        // Live scene objects only: the prefab belongs to no scene.
        static int LiveObjectCount(Type type)
        {
            int count = 0;
            foreach (Object found in Object.FindObjectsOfType(type))
            {
                if (found != null && ((Component)found).gameObject.activeInHierarchy)
                    ++count;
            }
            return count;
        }
    }
}
