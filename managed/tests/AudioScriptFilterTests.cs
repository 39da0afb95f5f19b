// A script's OnAudioFilterRead on a playing source over an offline kit: it
// gets the mixer's blocks (whole stereo blocks of interleaved floats) and
// what it writes is heard (what is not finite as silence); one that throws is
// logged and leaves the block as it came; a disabled one is passed by.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class HalvingAudioFilter : MonoBehaviour
    {
        public int blocks;
        public int length;
        public int channels;
        void OnAudioFilterRead(float[] data, int channelCount)
        {
            ++blocks;
            length = data.Length;
            channels = channelCount;
            for (int i = 0; i < data.Length; ++i)
                data[i] *= 0.5f;
        }
    }

    public class ThrowingAudioFilter : MonoBehaviour
    {
        public int calls;
        void OnAudioFilterRead(float[] data, int channelCount)
        {
            ++calls;
            for (int i = 0; i < data.Length; ++i)
                data[i] = 0f;
            throw new InvalidOperationException("the filter gave up");
        }
    }

    // Writes samples that are not numbers, or infinite, among the block's.
    public class PoisoningAudioFilter : MonoBehaviour
    {
        public float poison;
        public int blocks;
        void OnAudioFilterRead(float[] data, int channelCount)
        {
            ++blocks;
            for (int i = 0; i < data.Length; i += 64)
                data[i] = poison;
        }
    }

    public class AudioScriptFilterTests
    {
        AudioClip m_Clip;
        AudioSource m_Source;

        [SetUp]
        public void PlayTone()
        {
            Assert.IsTrue(DeviceTestCalls.UseOfflineAudio(true));
            int rate = AudioSettings.outputSampleRate, frames = rate;
            m_Clip = AudioClip.Create("filtered tone", frames, 1, rate, false, false);
            float[] samples = new float[frames];
            for (int i = 0; i < frames; ++i)
                samples[i] = 0.5f * (float)Math.Sin(2.0 * Math.PI * 440.0 * i / rate);
            m_Clip.SetData(samples, 0);
            GameObject go = new GameObject("filtered source");
            m_Source = go.AddComponent<AudioSource>();
            m_Source.playOnAwake = false;
            m_Source.clip = m_Clip;
            m_Source.loop = true;
            m_Source.PlayNoDelay();
            AudioListener.GetOutputData(1024, 0);
        }

        [TearDown]
        public void Stop()
        {
            Object.DestroyImmediateDefault(m_Source.gameObject);
            Object.DestroyImmediateDefault(m_Clip);
            DeviceTestCalls.UseOfflineAudio(false);
        }

        // The loudest of the mix's latest samples after a frame (which hangs
        // new filters on the source) and some mixing.
        static float MixedPeak()
        {
            TestEngine.Frames(1);
            MicrophoneTestCalls.RenderAudio(8192);
            float peak = 0f;
            foreach (float s in AudioListener.GetOutputData(1024, 0))
                peak = Math.Max(peak, Math.Abs(s));
            return peak;
        }

        [Test]
        public void WhatTheFilterWritesIsHeardAndADisabledOneIsPassedBy()
        {
            float plain = MixedPeak();
            Assert.Greater(plain, 0.1f, "the tone is heard");
            HalvingAudioFilter filter = m_Source.gameObject.AddComponent<HalvingAudioFilter>();
            float halved = MixedPeak();
            Assert.Greater(filter.blocks, 0);
            Assert.AreEqual(2, filter.channels, "the mixer's stereo");
            Assert.AreEqual(0, filter.length % 2, "whole frames");
            Assert.AreEqual(plain * 0.5f, halved, plain * 0.03f);
            filter.enabled = false;
            int blocks = filter.blocks;
            Assert.AreEqual(plain, MixedPeak(), plain * 0.03f, "bypassed while disabled");
            Assert.AreEqual(blocks, filter.blocks);
        }

        [Test]
        public void AFilterThatThrowsIsLoggedAndLeavesTheBlockAsItCame()
        {
            float plain = MixedPeak();
            var errors = new List<string>();
            Application.RegisterLogCallback((message, stack, type) =>
            {
                if (type == LogType.Exception || type == LogType.Error)
                    errors.Add(message);
            });
            try
            {
                ThrowingAudioFilter filter = m_Source.gameObject.AddComponent<ThrowingAudioFilter>();
                float peak = MixedPeak();
                TestEngine.Frames(1); // the mixer's exceptions are logged on the main thread
                Assert.Greater(filter.calls, 0);
                Assert.AreEqual(plain, peak, plain * 0.03f, "the zeroed block is not written");
                Assert.IsTrue(errors.Exists(e => e.Contains("the filter gave up")), string.Join("\n", errors.ToArray()));
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
        }

        // What a script's filter writes that is not finite is heard as
        // silence: the rest of the block, and the mix, keep their samples.
        [Test]
        public void SamplesAFilterWritesThatAreNotFiniteAreSilence()
        {
            AudioListener.GetSpectrumData(256, 0, 0); // the kit keeps the latest samples from the first ask on
            float plain = MixedPeak();
            PoisoningAudioFilter filter = m_Source.gameObject.AddComponent<PoisoningAudioFilter>();
            foreach (float poison in new[] { float.NaN, float.PositiveInfinity, float.NegativeInfinity })
            {
                filter.poison = poison;
                float peak = MixedPeak();
                Assert.Greater(filter.blocks, 0);
                float[] mixed = AudioListener.GetOutputData(1024, 0);
                Assert.IsTrue(Array.TrueForAll(mixed, s => !float.IsNaN(s) && !float.IsInfinity(s)), "mix, " + poison);
                Assert.IsTrue(Array.TrueForAll(AudioListener.GetSpectrumData(256, 0, 0), s => !float.IsNaN(s) && !float.IsInfinity(s)),
                              "spectrum, " + poison);
                Assert.AreEqual(plain, peak, plain * 0.03f, "the tone is still heard, " + poison);
            }
        }
    }
}
