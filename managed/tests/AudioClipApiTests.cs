// Clips, output data and spectra as scripts use them over an offline kit:
// made clips' checks, sample reads and writes at their edges, a clip that
// reports no channels, the mix's and a source's latest samples and a tone's
// spectrum peak, and a clip played at a point on an object of its own.
using System;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class AudioClipApiTests
    {
        [SetUp]
        public void Offline() { Assert.IsTrue(DeviceTestCalls.UseOfflineAudio(true)); }

        [TearDown]
        public void Online() { DeviceTestCalls.UseOfflineAudio(false); }

        [Test]
        public void CreateRefusesANullNameAndSizesOfZero()
        {
            Assert.Throws<NullReferenceException>(() => AudioClip.Create(null, 10, 1, 44100, false, false));
            var refused = new[] { new[] { 0, 1, 44100 }, new[] { 10, 0, 44100 }, new[] { 10, 1, -1 } };
            foreach (int[] c in refused)
                Assert.Throws<ArgumentException>(() => AudioClip.Create("bad", c[0], c[1], c[2], false, false),
                                                 string.Join(" ", c));
            AudioClip clip = AudioClip.Create("tone", 441, 2, 44100, false, false);
            try
            {
                Assert.AreEqual("tone", clip.name);
                Assert.AreEqual(441, clip.samples);
                Assert.AreEqual(2, clip.channels);
                Assert.AreEqual(44100, clip.frequency);
                Assert.AreEqual(0.01f, clip.length, 1e-6f);
            }
            finally
            {
                Object.DestroyImmediateDefault(clip);
            }
        }

        [Test]
        public void SamplesAreWrittenAndReadInWholeFramesWithinTheClip()
        {
            AudioClip clip = AudioClip.Create("frames", 4, 2, 44100, false, false);
            try
            {
                var offsets = new[] { -1, 4 };
                foreach (int offset in offsets)
                {
                    var e = Assert.Throws<ArgumentException>(() => clip.SetData(new float[2], offset));
                    Assert.AreEqual("AudioClip.SetData failed; invalid offsetSamples", e.Message, "offset " + offset);
                }
                foreach (float[] data in new[] { new float[0], null })
                    Assert.AreEqual("AudioClip.SetData failed; invalid data",
                                    Assert.Throws<ArgumentException>(() => clip.SetData(data, 0)).Message);
                Assert.IsTrue(clip.SetData(new[] { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f }, 0));
                // The last frame as offset with one frame writes just that frame.
                Assert.IsTrue(clip.SetData(new[] { 0.7f, 0.8f }, 3));
                float[] read = { 9f, 9f, 9f, 9f, 9f };
                Assert.IsTrue(clip.GetData(read, 1));
                CollectionAssert.AreEqual(new[] { 0.3f, 0.4f, 0.5f, 0.6f, 9f }, read, "two whole frames of five floats");
                float[] last = new float[2];
                Assert.IsTrue(clip.GetData(last, 3));
                CollectionAssert.AreEqual(new[] { 0.7f, 0.8f }, last);
            }
            finally
            {
                Object.DestroyImmediateDefault(clip);
            }
        }

        // A script's samples that are not finite are kept as silence, from
        // SetData and from a reader alike: one would poison the whole mix.
        [Test]
        public void SamplesThatAreNotFiniteAreKeptAsSilence()
        {
            float[] given = { 0.5f, float.NaN, float.PositiveInfinity, float.NegativeInfinity, -0.25f };
            float[] kept = { 0.5f, 0f, 0f, 0f, -0.25f };
            AudioClip set = AudioClip.Create("set", given.Length, 1, 44100, false, false);
            AudioClip read = AudioClip.Create("read", given.Length, 1, 44100, false, false,
                                              data => Array.Copy(given, data, Math.Min(given.Length, data.Length)));
            try
            {
                Assert.IsTrue(set.SetData(given, 0));
                foreach (AudioClip clip in new[] { set, read })
                {
                    float[] samples = new float[given.Length];
                    Assert.IsTrue(clip.GetData(samples, 0));
                    CollectionAssert.AreEqual(kept, samples, clip.name);
                }
            }
            finally
            {
                Object.DestroyImmediateDefault(set);
                Object.DestroyImmediateDefault(read);
            }
        }

        // A channel count past 16 bits wraps to none in the engine's clip: a
        // read says so instead of dividing by zero.
        [Test]
        public void AClipWithoutChannelsReadsAndWritesNothing()
        {
            AudioClip clip = AudioClip.Create("none", 8, 65536, 44100, false, false);
            var errors = new System.Collections.Generic.List<string>();
            Application.RegisterLogCallback((message, stack, type) =>
            {
                if (type == LogType.Error)
                    errors.Add(message);
            });
            try
            {
                Assert.AreEqual(0, clip.channels);
                Assert.IsFalse(clip.GetData(new float[4], 0));
                CollectionAssert.AreEqual(new[] { "The AudioClip has no channels: it holds no samples to read or write." },
                                          errors);
                // It has no frames either, so no offset is one of its own.
                Assert.Throws<ArgumentException>(() => clip.SetData(new float[4], 0));
            }
            finally
            {
                Application.RegisterLogCallback(null);
                Object.DestroyImmediateDefault(clip);
            }
        }

        // Sizes the clip cannot take (past the kit's 32-bit byte count, or
        // channel counts that narrow to none or below) are refused at
        // creation with a message naming them, and sizes the kit refuses with
        // the kit's reason; a streamed clip's samples are refused as a
        // failure, not a success.
        [Test]
        public void UnmakeableClipsAreReportedAndStreamedSamplesRefused()
        {
            var errors = new System.Collections.Generic.List<string>();
            Application.RegisterLogCallback((message, stack, type) =>
            {
                if (type == LogType.Error)
                    errors.Add(message);
            });
            var made = new System.Collections.Generic.List<AudioClip>();
            try
            {
                var cases = new[] { new[] { int.MaxValue, 2, 2 }, new[] { 8, 65536, 0 }, new[] { 8, 65535, -1 } };
                foreach (int[] c in cases)
                {
                    errors.Clear();
                    made.Add(AudioClip.Create("unmade", c[0], c[1], 44100, false, false));
                    CollectionAssert.AreEqual(
                        new[] { "Cannot create the AudioClip unmade: " + c[2] + " channel(s) of " + c[0] + " sample(s)" },
                        errors, c[0] + " x " + c[1]);
                }
                // Sizes the kit itself refuses: more than a sample may take,
                // more channels than it mixes. The clip holds no samples.
                var refusedByKit = new[] {
                    new { frames = 1000000000, channels = 1, reason = "Not enough memory." },
                    new { frames = 8, channels = 1000, reason = "A parameter is not valid." },
                };
                foreach (var c in refusedByKit)
                {
                    errors.Clear();
                    AudioClip clip = AudioClip.Create("unmade", c.frames, c.channels, 44100, false, false);
                    made.Add(clip);
                    CollectionAssert.AreEqual(new[] { "Cannot create the AudioClip unmade: " + c.reason }, errors,
                                              c.frames + " x " + c.channels);
                    Assert.AreEqual(0, clip.samples, c.frames + " x " + c.channels);
                }
                AudioClip streamed = AudioClip.Create("streamed", 8, 2, 44100, false, true);
                made.Add(streamed);
                errors.Clear();
                Assert.IsFalse(streamed.GetData(new float[4], 0));
                Assert.IsFalse(streamed.SetData(new float[4], 0));
                CollectionAssert.AreEqual(
                    new[] { "Cannot get data from streamed sample", "Cannot set data on streamed sample" }, errors);
            }
            finally
            {
                Application.RegisterLogCallback(null);
                foreach (AudioClip clip in made)
                    Object.DestroyImmediateDefault(clip);
            }
        }

        static AudioSource PlayTone(float hertz, int frames, out AudioClip clip)
        {
            int rate = AudioSettings.outputSampleRate;
            clip = AudioClip.Create("sine", frames, 1, rate, false, false);
            float[] samples = new float[frames];
            for (int i = 0; i < frames; ++i)
                samples[i] = 0.5f * (float)Math.Sin(2f * (float)Math.PI * hertz * i / rate);
            clip.SetData(samples, 0);
            AudioSource source = new GameObject("tone source").AddComponent<AudioSource>();
            source.clip = clip;
            source.loop = true;
            source.PlayNoDelay();
            return source;
        }

        [Test]
        public void TheMixsSpectrumPeaksAtTheTonesBandAndItsSamplesCarryIt()
        {
            AudioClip clip;
            AudioSource source = PlayTone(1000f, 44100, out clip);
            try
            {
                // The kit keeps the latest samples from the first ask on.
                AudioListener.GetSpectrumData(1024, 0, 5);
                source.GetOutputData(256, 0);
                MicrophoneTestCalls.RenderAudio(8192);
                const int bands = 1024;
                float[] spectrum = AudioListener.GetSpectrumData(bands, 0, 5);
                int peak = 0;
                for (int i = 1; i < bands; ++i)
                    if (spectrum[i] > spectrum[peak])
                        peak = i;
                // The bands split half the output rate.
                float band = 1000f * 2f * bands / AudioSettings.outputSampleRate;
                Assert.LessOrEqual(Math.Abs(peak - band), 1f, "peak band " + peak + " for " + band);
                float mixed = 0f, played = 0f;
                foreach (float s in AudioListener.GetOutputData(256, 0))
                    mixed = Math.Max(mixed, Math.Abs(s));
                foreach (float s in source.GetOutputData(256, 0))
                    played = Math.Max(played, Math.Abs(s));
                Assert.Greater(mixed, 0.1f, "the mix holds the tone");
                Assert.Greater(played, 0.1f, "the source's channel holds the tone");
                float[] untouched = { 7f, 7f };
                source.Stop();
                MicrophoneTestCalls.RenderAudio(1024);
                source.GetOutputData(untouched, 0);
                CollectionAssert.AreEqual(new[] { 7f, 7f }, untouched, "no channel: the array stays");
                Assert.Throws<NullReferenceException>(() => AudioListener.GetOutputData(null, 0));
            }
            finally
            {
                Object.DestroyImmediateDefault(source.gameObject);
                Object.DestroyImmediateDefault(clip);
            }
        }

        [Test]
        public void AClipPlayedAtAPointPlaysThereOnAnObjectThatGoesWhenItEnds()
        {
            AudioClip clip = AudioClip.Create("blip", 4410, 1, 44100, false, false);
            // A fresh time manager's first frames add no time or a nominal
            // step: frames run until one is the 0.05 s counted below,
            // whichever test ran first.
            for (int i = 0; i < 10 && Mathf.Abs(Time.deltaTime - 0.05f) > 1e-6f; ++i)
                TestEngine.Frames(1, 0.05);
            try
            {
                AudioSource.PlayClipAtPoint(clip, new Vector3(1f, 2f, 3f), 0.5f);
                GameObject made = GameObject.Find("One shot audio");
                Assert.IsNotNull(made);
                Assert.AreEqual(new Vector3(1f, 2f, 3f), made.transform.position);
                AudioSource source = made.GetComponent<AudioSource>();
                Assert.AreSame(clip, source.clip);
                Assert.AreEqual(0.5f, source.volume);
                Assert.IsTrue(source.isPlaying);
                TestEngine.Frames(1, 0.05);
                Assert.IsTrue(made != null, "still there within the clip's 0.1 s");
                TestEngine.Frames(2, 0.05);
                Assert.IsTrue(made == null, "gone once it has played");
                // No clip: the exception comes before any object is made.
                Assert.Throws<NullReferenceException>(() => AudioSource.PlayClipAtPoint(null, Vector3.zero));
                Assert.IsNull(GameObject.Find("One shot audio"), "no object left behind");
            }
            finally
            {
                Object.DestroyImmediateDefault(clip);
            }
        }
    }
}
