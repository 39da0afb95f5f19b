// The first settings object of a process runs the one-time set-up and takes
// the defaults the start-up prefab configured, all but the buffer size.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace SaveTests
{
    // Stands for the prefab's defaults behaviour: configures while armed, and
    // makes a settings object of its own as the real behaviours may.
    public class StartupProbe : MonoBehaviour
    {
        public static bool armed;
        public static readonly List<StartupProbe> instances = new List<StartupProbe>();
        public static TolqSettings madeDuringAwake;

        void Awake()
        {
            instances.Add(this);
            if (!armed)
                return;
            madeDuringAwake = new TolqSettings();
            TolqDefaults.defaultEncrypt = true;
            TolqDefaults.defaultStreamToFile = 1;
            TolqDefaults.defaultBufferSize = 77;
        }
    }

    [TestFixture]
    public class SettingsStartupTests
    {
        [Test]
        public void FirstSettingsTakeTheConfiguredDefaults()
        {
            bool encrypt = TolqDefaults.defaultEncrypt;
            int streamToFile = TolqDefaults.defaultStreamToFile;
            int bufferSize = TolqDefaults.defaultBufferSize;
            StartupProbe prefab = TestEngine.AddScript<StartupProbe>("startup prefab");
            TestEngine.AddResource(Tolq.kStartupPrefab, prefab.gameObject);
            try
            {
                Tolq.initialised = false;
                StartupProbe.armed = true;
                TolqSettings first = new TolqSettings("game.sav");
                Assert.IsTrue(Tolq.initialised);
                Assert.IsTrue(first.encrypt);
                Assert.AreEqual(1, first.streamToFile);
                Assert.AreEqual(bufferSize, first.bufferSize, "the buffer size in force before the set-up");
                Assert.AreEqual("game.sav", first.filenameData.relativePath);
                Assert.AreEqual(2, StartupProbe.instances.Count, "one copy instantiated, no second set-up from within");
                Assert.IsFalse(StartupProbe.madeDuringAwake.encrypt, "made before the prefab configured");
                Assert.AreEqual(77, new TolqSettings().bufferSize);
            }
            finally
            {
                StartupProbe.armed = false;
                Tolq.initialised = true;
                TolqDefaults.defaultEncrypt = encrypt;
                TolqDefaults.defaultStreamToFile = streamToFile;
                TolqDefaults.defaultBufferSize = bufferSize;
                foreach (StartupProbe probe in StartupProbe.instances)
                    Object.DestroyImmediateDefault(probe.gameObject);
                StartupProbe.instances.Clear();
            }
        }
    }
}
