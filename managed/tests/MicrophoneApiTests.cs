// Microphone as scripts use it, over stand-in record devices of an offline
// kit: distinct device names, refused lengths, and a recording that advances
// with the mixed audio.
using System.Runtime.CompilerServices;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    static class MicrophoneTestCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseTestMicrophones(int count);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RenderAudio(int frames);
    }

    public class MicrophoneApiTests
    {
        [SetUp]
        public void Devices()
        {
            MicrophoneTestCalls.UseTestMicrophones(2);
            Assert.IsTrue(DeviceTestCalls.UseOfflineAudio(true));
        }

        [TearDown]
        public void NoDevices()
        {
            DeviceTestCalls.UseOfflineAudio(false);
            MicrophoneTestCalls.UseTestMicrophones(0);
        }

        [Test]
        public void DevicesAreListedByDistinctNamesWithTheirRanges()
        {
            CollectionAssert.AreEqual(new[] { "Mic", "Mic 1" }, Microphone.devices);
            int low, high;
            Microphone.GetDeviceCaps("Mic 1", out low, out high);
            Assert.AreEqual(8000, low);
            Assert.AreEqual(48000, high);
        }

        [Test]
        public void RecordingFillsAClipAsTheAudioMixes()
        {
            AudioClip clip = Microphone.Start("Mic 1", false, 1, 48000);
            Assert.IsNotNull(clip);
            try
            {
                Assert.AreEqual("Microphone", clip.name);
                Assert.IsTrue(Microphone.IsRecording("Mic 1"));
                Assert.IsFalse(Microphone.IsRecording("Mic"));
                int before = Microphone.GetPosition("Mic 1");
                MicrophoneTestCalls.RenderAudio(4800);
                Assert.Greater(Microphone.GetPosition("Mic 1"), before);
                Microphone.End("Mic 1");
                Assert.IsFalse(Microphone.IsRecording("Mic 1"));
            }
            finally
            {
                Object.DestroyImmediateDefault(clip);
            }
        }

        [Test]
        public void AZeroLengthOrAnUnknownNameStillAnswers()
        {
            NativeCalls.StartLogCapture();
            Assert.IsNull(Microphone.Start(null, true, 0, 44100));
            StringAssert.Contains("Length of the recording must be greater than zero (0)", NativeCalls.StopLogCapture());
            AudioClip clip = Microphone.Start("Headset", true, 1, 8000);
            Assert.IsNotNull(clip, "an unknown name records from the first device");
            Assert.IsTrue(Microphone.IsRecording("Mic"));
            Object.DestroyImmediateDefault(clip);
            Assert.IsFalse(Microphone.IsRecording("Mic"), "destroying the clip ends its recording");
        }
    }
}

namespace QortaEngine.Tests
{
    // Filters and zones as scripts set them, on a source's game object.
    public class AudioFilterApiTests
    {
        [SetUp]
        public void Kit() { Assert.IsTrue(DeviceTestCalls.UseOfflineAudio(true)); }

        [TearDown]
        public void NoKit() { DeviceTestCalls.UseOfflineAudio(false); }

        [Test]
        public void SettersStoreAsTheFiltersAndZonesDefine()
        {
            GameObject holder = new GameObject("filters");
            try
            {
                holder.AddComponent<AudioSource>();
                AudioEchoFilter echo = holder.AddComponent<AudioEchoFilter>();
                echo.delay = 12.7f;
                Assert.AreEqual(12f, echo.delay);
                echo.delay = -3f;
                Assert.AreEqual(0f, echo.delay);
                AudioHighPassFilter high = holder.AddComponent<AudioHighPassFilter>();
                high.cutoffFrequency = 30000f;
                Assert.AreEqual(30000f, high.cutoffFrequency, "stored as given");
                AudioReverbFilter reverb = holder.AddComponent<AudioReverbFilter>();
                reverb.reverbPreset = ReverbRoomPreset.Generic;
                reverb.room = -500f;
                Assert.AreEqual(-1000f, reverb.room, "the preset's room");
                AudioChorusFilter chorus = holder.AddComponent<AudioChorusFilter>();
                chorus.feedback = 0.7f;
                Assert.AreEqual(0f, chorus.feedback);
                AudioReverbZone zone = holder.AddComponent<AudioReverbZone>();
                Assert.AreEqual(ReverbRoomPreset.Generic, zone.reverbPreset);
                zone.reverbDelay = 0.5f;
                Assert.AreEqual(0.1f, zone.reverbDelay, 1e-6f);
                zone.minDistance = 10f;
                zone.maxDistance = 5f;
                Assert.AreEqual(10f, zone.maxDistance);
                Object.DestroyImmediateDefault(echo);
                Assert.Throws<System.NullReferenceException>(() => { float d = echo.delay; });
            }
            finally
            {
                Object.DestroyImmediateDefault(holder);
            }
        }
    }
}

namespace QortaEngine.Tests
{
    public class AudioSettingsApiTests
    {
        [SetUp]
        public void Kit() { Assert.IsTrue(DeviceTestCalls.UseOfflineAudio(true)); }

        [TearDown]
        public void NoKit() { DeviceTestCalls.UseOfflineAudio(false); }

        [Test]
        public void BufferSizesAreClampedAndTheSameRateKeepsTheKitRunning()
        {
            int length, count;
            AudioSettings.SetDSPBufferSize(10, 4);
            AudioSettings.GetDSPBufferSize(out length, out count);
            Assert.AreEqual(64, length);
            Assert.AreEqual(4, count);
            AudioSettings.SetDSPBufferSize(100000, 2);
            AudioSettings.GetDSPBufferSize(out length, out count);
            Assert.AreEqual(4096, length);
            MicrophoneTestCalls.RenderAudio(4800);
            double before = AudioSettings.dspTime;
            Assert.Greater(before, 0.0);
            AudioSettings.outputSampleRate = AudioSettings.outputSampleRate;
            Assert.AreEqual(before, AudioSettings.dspTime, "no restart: the clock goes on");
            Assert.AreEqual(SpeakerLayout.Stereo, AudioSettings.speakerMode);
        }
    }
}

namespace QortaEngine.Tests
{
    public class AudioSourcePlayTimeTests
    {
        [SetUp]
        public void Kit()
        {
            MicrophoneTestCalls.UseTestMicrophones(1);
            Assert.IsTrue(DeviceTestCalls.UseOfflineAudio(true));
        }

        [TearDown]
        public void NoKit()
        {
            DeviceTestCalls.UseOfflineAudio(false);
            MicrophoneTestCalls.UseTestMicrophones(0);
        }

        [Test]
        public void DelaysCountFromNowAndPastOrNegativeTimesPlayAtOnce()
        {
            AudioClip clip = Microphone.Start("Mic", true, 5, 48000);
            GameObject holder = new GameObject("player");
            try
            {
                AudioSource source = holder.AddComponent<AudioSource>();
                source.clip = clip;
                source.loop = true;
                // Two seconds of clock first: a delay taken as an absolute time would lie in the past.
                MicrophoneTestCalls.RenderAudio(2 * AudioSettings.outputSampleRate);
                source.PlayDelayed(1f);
                MicrophoneTestCalls.RenderAudio(AudioSettings.outputSampleRate / 10);
                Assert.AreEqual(0f, source.time, "still waiting for its delay");
                source.Stop();
                foreach (System.Action play in new System.Action[] { () => source.PlayDelayed(-1f), () => source.PlayScheduled(-5.0) })
                {
                    play();
                    MicrophoneTestCalls.RenderAudio(AudioSettings.outputSampleRate / 10);
                    Assert.Greater(source.time, 0f, "plays now");
                    source.Stop();
                }
            }
            finally
            {
                Object.DestroyImmediateDefault(holder);
                Object.DestroyImmediateDefault(clip);
            }
        }
    }
}
