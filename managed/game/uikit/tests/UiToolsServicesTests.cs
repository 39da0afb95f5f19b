// The tools' services: interface sounds against the global volume and the
// listener they find or add, file names refused before they reach the
// persistent data path, files replaced whole, and the small helpers.
using System;
using System.IO;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace UiKit.Tests
{
    [TestFixture]
    public class UiToolsSoundTests
    {
        GameObject cameraObject;
        AudioClip clip;
        float volumeBefore;

        [SetUp]
        public void StartAudio()
        {
            Assert.IsTrue(DeviceTestCalls.UseOfflineAudio(true));
            clip = TestEngine.NewToneClip();
            Assert.IsNotNull(clip);
            cameraObject = new GameObject("Main Camera", typeof(Camera));
            cameraObject.tag = "MainCamera";
            volumeBefore = UiTools.volume;
            UiTools.volume = 0.5f;
        }

        [TearDown]
        public void StopAudio()
        {
            UiTools.volume = volumeBefore;
            foreach (AudioListener listener in Object.FindAllOfTypeTyped<AudioListener>())
                Object.DestroyImmediateDefault(listener.gameObject);
            if (cameraObject)
                Object.DestroyImmediateDefault(cameraObject);
            Object.DestroyImmediateDefault(clip);
            DeviceTestCalls.UseOfflineAudio(false);
        }

        // 0.02 × 0.5 is exactly the inaudible limit, which is not above it.
        [TestCase(0.02f, new float[0])]
        [TestCase(0.03f, new[] { 0.015f })]
        [TestCase(float.NaN, new float[0])]
        public void AQuietSoundIsDroppedAndALouderOnePlaysAtTheScaledVolume(float volume, float[] played)
        {
            AudioSource source = UiTools.PlaySound(clip, volume, 1.25f);
            Assert.AreEqual(played.Length == 0, source == null);
            if (source == null)
                return;
            CollectionAssert.AreEqual(played, TestEngine.OneShotVolumes(source));
            Assert.AreEqual(1.25f, source.pitch);
        }

        [Test]
        public void TheFirstSoundAddsAListenerAndASourceToTheMainCamera()
        {
            Assert.IsEmpty(Object.FindAllOfTypeTyped<AudioListener>());
            AudioSource source = UiTools.PlaySound(clip);
            Assert.IsNotNull(source);
            Assert.AreSame(cameraObject, source.gameObject);
            Assert.IsNotNull(cameraObject.GetComponent<AudioListener>());
            Assert.AreSame(source, UiTools.PlaySound(clip));
            Assert.AreEqual(2, TestEngine.OneShotVolumes(source).Length);
            Assert.IsNull(UiTools.PlaySound(null));
        }

        [Test]
        public void AnInactiveListenerIsNotUsedAndNoSecondOneIsAdded()
        {
            Assert.IsNotNull(UiTools.PlaySound(clip));
            cameraObject.SetActive(false);
            Assert.IsNull(UiTools.PlaySound(clip));
            Assert.AreEqual(1, cameraObject.GetComponents<AudioListener>().Length);
            var other = new GameObject("Ear", typeof(AudioListener));
            AudioSource source = UiTools.PlaySound(clip);
            Assert.IsNotNull(source);
            Assert.AreSame(other, source.gameObject);
        }
    }

    [TestFixture]
    public class UiToolsStorageTests
    {
        string Persistent(string name) { return Path.Combine(Application.persistentDataPath, name); }

        [TestCase(null)]
        [TestCase("")]
        [TestCase(".")]
        [TestCase("..")]
        [TestCase("../escape.bin")]
        [TestCase("sub/inner.bin")]
        [TestCase("back\\slash.bin")]
        [TestCase("cut\0.bin")]
        public void UnsafeNamesAreRefusedWithAWarningThatHidesThePath(string name)
        {
            NativeCalls.StartLogCapture();
            Assert.IsFalse(UiTools.WriteFile(name, new byte[] { 1 }));
            Assert.IsNull(UiTools.ReadFile(name));
            string log = NativeCalls.StopLogCapture();
            StringAssert.Contains(UiLiterals.RefusedFileName, log);
            StringAssert.DoesNotContain(Application.persistentDataPath, log);
            Assert.IsFalse(File.Exists(Path.Combine(Path.GetDirectoryName(Application.persistentDataPath), "escape.bin")));
        }

        [Test]
        public void AFileIsReplacedWholeAndNullBytesDeleteIt()
        {
            string name = "kit-" + Guid.NewGuid().ToString("N") + ".bin";
            Directory.CreateDirectory(Application.persistentDataPath);
            Assert.IsNull(UiTools.ReadFile(name));
            Assert.IsTrue(UiTools.WriteFile(name, null));
            Assert.IsFalse(File.Exists(Persistent(name)));
            Assert.IsTrue(UiTools.WriteFile(name, new byte[] { 1, 2, 3, 4 }));
            Assert.IsTrue(UiTools.WriteFile(name, new byte[] { 9 }));
            CollectionAssert.AreEqual(new byte[] { 9 }, UiTools.ReadFile(name));
            Assert.IsFalse(File.Exists(Persistent(name) + UiLiterals.TemporaryFileSuffix));
            Assert.IsTrue(UiTools.WriteFile(name, null));
            Assert.IsFalse(File.Exists(Persistent(name)));
        }

        // Whatever sits at the temporary name, a link to a file elsewhere
        // among it, is replaced rather than written through.
        [Test]
        public void ALinkAtTheTemporaryNameIsNotWrittenThrough()
        {
            string name = "kit-" + Guid.NewGuid().ToString("N") + ".bin";
            string outside = Path.Combine(Path.GetTempPath(), name + ".outside");
            Directory.CreateDirectory(Application.persistentDataPath);
            File.WriteAllBytes(outside, new byte[] { 5 });
            string link = Persistent(name) + UiLiterals.TemporaryFileSuffix;
            var ln = System.Diagnostics.Process.Start("ln", "-s \"" + outside + "\" \"" + link + "\"");
            ln.WaitForExit();
            try
            {
                Assert.AreEqual(0, ln.ExitCode);
                Assert.IsTrue(UiTools.WriteFile(name, new byte[] { 1, 2 }));
                CollectionAssert.AreEqual(new byte[] { 5 }, File.ReadAllBytes(outside));
                CollectionAssert.AreEqual(new byte[] { 1, 2 }, UiTools.ReadFile(name));
                Assert.IsFalse(File.Exists(link));
            }
            finally
            {
                File.Delete(link);
                File.Delete(outside);
                UiTools.WriteFile(name, null);
            }
        }

        [Test]
        public void AWriteThatFailsLeavesTheOldFileAndNoTemporary()
        {
            string name = "kit-" + Guid.NewGuid().ToString("N") + ".bin";
            Directory.CreateDirectory(Application.persistentDataPath);
            Assert.IsTrue(UiTools.WriteFile(name, new byte[] { 7 }));
            // A folder where the temporary file would go makes the write fail.
            Directory.CreateDirectory(Persistent(name) + UiLiterals.TemporaryFileSuffix);
            try
            {
                Assert.Throws<UnauthorizedAccessException>(() => UiTools.WriteFile(name, new byte[] { 8 }));
                CollectionAssert.AreEqual(new byte[] { 7 }, UiTools.ReadFile(name));
            }
            finally
            {
                Directory.Delete(Persistent(name) + UiLiterals.TemporaryFileSuffix);
                UiTools.WriteFile(name, null);
            }
        }
    }

    [TestFixture]
    public class UiToolsHelperTests
    {
        [Test]
        public void PremultiplyLeavesOpaqueColoursAlone()
        {
            Color c = UiTools.Premultiply(new Color(1f, 0.5f, 0f, 0.5f));
            Assert.AreEqual(new[] { 0.5f, 0.25f, 0f, 0.5f }, new[] { c.r, c.g, c.b, c.a });
            var opaque = new Color(0.3f, 0.7f, 0.9f, 1f);
            Assert.AreEqual(opaque, UiTools.Premultiply(opaque));
        }

        [Test]
        public void RandomInclusiveCanGiveItsUpperEnd()
        {
            Assert.AreEqual(3, UiTools.RandomInclusive(3, 3));
            bool sawOne = false, sawTwo = false;
            for (int i = 0; i < 200 && !(sawOne && sawTwo); ++i)
            {
                int v = UiTools.RandomInclusive(1, 2);
                Assert.That(v, Is.InRange(1, 2));
                sawOne |= v == 1;
                sawTwo |= v == 2;
            }
            Assert.IsTrue(sawOne && sawTwo);
        }

        [Test]
        public void MethodLabels()
        {
            Assert.AreEqual(UiLiterals.NullLabel, UiTools.MethodLabel(null, "Run"));
            Assert.AreEqual("UiKit.Tests.UiToolsHelperTests", UiTools.MethodLabel(this, null));
            Assert.AreEqual("UiKit.Tests.UiToolsHelperTests/Run", UiTools.MethodLabel(this, "Run"));
        }

        [Test]
        public void TheClipboardGoesThroughATextEditorAndKeepsItsTextForAnEmptyValue()
        {
            string before = GUIUtility.systemCopyBuffer;
            GUIUtility.systemCopyBuffer = "";
            try
            {
                Assert.AreEqual("", UiTools.clipboard);
                UiTools.clipboard = "copied";
                Assert.AreEqual("copied", GUIUtility.systemCopyBuffer);
                UiTools.clipboard = "";
                Assert.AreEqual("copied", UiTools.clipboard);
            }
            finally
            {
                GUIUtility.systemCopyBuffer = before;
            }
        }

        [Test]
        public void TheVolumeIsStoredInThePreferences()
        {
            float before = UiTools.volume;
            try
            {
                UiTools.volume = 0.25f;
                Assert.AreEqual(0.25f, PlayerPrefs.GetFloat(UiLiterals.SoundVolumeKey, 1f));
            }
            finally
            {
                UiTools.volume = before;
            }
        }

        [Test]
        public void TheRealClockRunsWhileTimeIsStopped()
        {
            float scale = Time.timeScale;
            Time.timeScale = 0f;
            try
            {
                // The clock's first frames after a reset or a pause take nominal steps.
                TestEngine.Frames(3, 0.05);
                float now = UiRealTime.Now();
                Assert.AreEqual(now, UiRealTime.Now());
                TestEngine.Frames(1, 0.05);
                Assert.AreEqual(0.05f, UiRealTime.Delta(), 1e-4f);
                Assert.AreEqual(now + 0.05f, UiRealTime.Now(), 1e-4f);
                Assert.AreEqual(0f, Time.deltaTime);
            }
            finally
            {
                Time.timeScale = scale;
            }
        }
    }
}
