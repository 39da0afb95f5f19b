// The managed audio source and listener over the engine's: settings read
// back, a refused pitch, the retired settings, one-shots at their scale, and
// the listener's global volume and pause.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace UiKit.Tests
{
    [TestFixture]
    public class AudioBindingTests
    {
        GameObject go;
        AudioSource source;

        [SetUp]
        public void MakeSource()
        {
            Assert.IsTrue(DeviceTestCalls.UseOfflineAudio(true));
            go = new GameObject("Speaker");
            source = go.AddComponent<AudioSource>();
        }

        [TearDown]
        public void DestroySource()
        {
            Object.DestroyImmediateDefault(go);
            DeviceTestCalls.UseOfflineAudio(false);
        }

        [Test]
        public void SettingsReadBack()
        {
            source.volume = 0.25f;
            source.pitch = 1.5f;
            source.loop = true;
            source.mute = true;
            source.priority = 7;
            source.minDistance = 2f;
            source.maxDistance = 40f;
            source.pan = -0.5f;
            source.dopplerLevel = 0.5f;
            source.rolloffMode = 1;
            source.playOnAwake = false;
            source.bypassEffects = true;
            source.ignoreListenerPause = true;
            source.ignoreListenerVolume = true;
            source.velocityUpdateMode = 2;
            source.panLevel = 0.75f;
            source.spread = 90f;
            Assert.AreEqual(new object[] { 0.25f, 1.5f, true, true, 7, 2f, 40f, -0.5f, 0.5f, 1, false, true, true, true, 2, 0.75f, 90f },
                new object[] { source.volume, source.pitch, source.loop, source.mute, source.priority, source.minDistance,
                    source.maxDistance, source.pan, source.dopplerLevel, source.rolloffMode, source.playOnAwake,
                    source.bypassEffects, source.ignoreListenerPause, source.ignoreListenerVolume,
                    source.velocityUpdateMode, source.panLevel, source.spread });
            Assert.AreSame(source, go.GetComponent<AudioSource>());
        }

        [TestCase(float.PositiveInfinity, "infinite")]
        [TestCase(float.NaN, "NaN")]
        public void ABadPitchIsRefusedWithAWarning(float pitch, string word)
        {
            source.pitch = 2f;
            NativeCalls.StartLogCapture();
            source.pitch = pitch;
            StringAssert.Contains("Attempt to set pitch to " + word + " value from script ignored!", NativeCalls.StopLogCapture());
            Assert.AreEqual(2f, source.pitch);
        }

        // The audio kit refuses a NaN volume, so it would leave channels at
        // their clip's full default: the binding refuses it first.
        [Test]
        public void ANaNVolumeAndANonFiniteOneShotScaleAreRefused()
        {
            AudioClip clip = TestEngine.NewToneClip();
            float listenerVolume = AudioListener.volume;
            try
            {
                source.volume = 0.25f;
                NativeCalls.StartLogCapture();
                source.volume = float.NaN;
                source.PlayOneShot(clip, float.NaN);
                source.PlayOneShot(clip, float.PositiveInfinity);
                AudioListener.volume = float.NaN;
                string log = NativeCalls.StopLogCapture();
                Assert.AreEqual(0.25f, source.volume);
                CollectionAssert.IsEmpty(TestEngine.OneShotVolumes(source));
                Assert.AreEqual(listenerVolume, AudioListener.volume);
                StringAssert.Contains("Attempt to set volume to NaN value from script ignored!", log);
                StringAssert.Contains("infinite or NaN volume scale", log);
                StringAssert.Contains("listener volume to an infinite or NaN value", log);
                source.volume = float.PositiveInfinity;
                Assert.AreEqual(1f, source.volume);
            }
            finally
            {
                source.Stop();
                AudioListener.volume = listenerVolume;
                Object.DestroyImmediateDefault(clip);
            }
        }

        [Test]
        public void RetiredSettingsReadZeroAndSaySo()
        {
            NativeCalls.StartLogCapture();
            source.minVolume = 0.5f;
            Assert.AreEqual(0f, source.minVolume);
            Assert.AreEqual(0f, source.maxVolume);
            Assert.AreEqual(0f, source.rolloffFactor);
            string log = NativeCalls.StopLogCapture();
            StringAssert.Contains("minVolume is not supported anymore.", log);
            StringAssert.Contains("maxVolume is not supported anymore.", log);
            StringAssert.Contains("rolloffFactor is not supported anymore.", log);
        }

        [Test]
        public void PlayingAClipAndOneShots()
        {
            AudioClip clip = TestEngine.NewToneClip();
            try
            {
                source.clip = clip;
                Assert.AreSame(clip, source.clip);
                NativeCalls.StartLogCapture();
                source.PlayNoDelay();
                Assert.AreEqual("", NativeCalls.StopLogCapture());
                Assert.IsTrue(source.isPlaying);
                source.Stop();
                Assert.IsFalse(source.isPlaying);
                source.PlayOneShotScaleOne(clip);
                source.PlayOneShot(clip, 0.5f);
                source.PlayOneShot(null, 0.5f);
                CollectionAssert.AreEqual(new[] { 1f, 0.5f }, TestEngine.OneShotVolumes(source));
                Assert.AreSame(clip, source.clip);
                NativeCalls.StartLogCapture();
                source.Play(44100UL);
                StringAssert.Contains("Use PlayDelayed instead!", NativeCalls.StopLogCapture());
                source.Pause();
                Assert.IsFalse(source.isPlaying);
            }
            finally
            {
                source.Stop();
                Object.DestroyImmediateDefault(clip);
            }
        }

        [Test]
        public void TheListenersVolumeAndPauseAreGlobal()
        {
            AudioListener listener = go.AddComponent<AudioListener>();
            listener.velocityUpdateMode = 1;
            Assert.AreEqual(1, listener.velocityUpdateMode);
            float volume = AudioListener.volume;
            try
            {
                AudioListener.volume = 0.5f;
                Assert.AreEqual(0.5f, AudioListener.volume);
                AudioListener.pause = true;
                Assert.IsTrue(AudioListener.pause);
            }
            finally
            {
                AudioListener.pause = false;
                AudioListener.volume = volume;
            }
        }

        [Test]
        public void ADestroyedSourceRaisesTheNullReference()
        {
            Object.DestroyImmediateDefault(source);
            Assert.Throws<System.NullReferenceException>(() => source.volume = 1f);
            Assert.Throws<System.NullReferenceException>(() => { float v = source.pitch; });
        }
    }
}
