// Images and sounds as whole files through the static API: a texture saved
// as PNG and loaded back with its pixels, image bytes into a new texture, and
// a WAV file loaded into a clip that plays its samples. Unsuitable file names are
// reported and the operation still goes on.
using System;
using System.IO;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using static SaveTests.SaveFixture;

namespace SaveTests
{
    [TestFixture]
    public class MediaApiTests
    {
        SaveFolderFixture m_Saves;

        [SetUp]
        public void MakeFolder() { m_Saves = new SaveFolderFixture(); }

        [TearDown]
        public void RemoveFolder() { m_Saves.Dispose(); }

        static Texture2D Picture()
        {
            Texture2D texture = new Texture2D(3, 2, TextureFormat.RGBA32, false);
            Color32[] pixels = new Color32[6];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = new Color32((byte)(40 * i), (byte)(255 - 30 * i), (byte)(i * 7), (byte)(255 - i));
            texture.SetPixels32(pixels);
            texture.ApplyDefault();
            return texture;
        }

        [TestCase("picture.png", 0)]
        [TestCase("picture.PNG", 0)]
        [TestCase("picture.sav", 2)]
        public void AnImageSavedAsPngLoadsBackWithItsPixels(string name, int errors)
        {
            Texture2D source = Picture();
            Texture2D read = null, fromBytes = null;
            try
            {
                using (ErrorLog log = new ErrorLog())
                {
                    Tolq.SaveImage(source, name);
                    read = Tolq.LoadImage(name);
                    Assert.AreEqual(errors, log.Errors.Count, string.Join("; ", log.Errors.ToArray()));
                }
                byte[] stored = m_Saves.Bytes(name);
                CollectionAssert.AreEqual(new byte[] { 0x89, (byte)'P', (byte)'N', (byte)'G' }, new[] { stored[0], stored[1], stored[2], stored[3] });
                fromBytes = Tolq.LoadImage(stored);
                foreach (Texture2D loaded in new[] { read, fromBytes })
                {
                    Assert.AreEqual(3, loaded.width);
                    Assert.AreEqual(2, loaded.height);
                    CollectionAssert.AreEqual(source.GetPixels32(), loaded.GetPixels32());
                }
            }
            finally
            {
                foreach (Texture2D texture in new[] { source, read, fromBytes })
                    if (texture != null)
                        QortaEngine.Object.DestroyImmediateDefault(texture);
            }
        }

        // 16-bit mono PCM at 8000 Hz.
        static byte[] Wav(short[] samples)
        {
            using (MemoryStream bytes = new MemoryStream())
            using (BinaryWriter writer = new BinaryWriter(bytes))
            {
                writer.Write(new[] { (byte)'R', (byte)'I', (byte)'F', (byte)'F' });
                writer.Write(36 + samples.Length * 2);
                writer.Write(new[] { (byte)'W', (byte)'A', (byte)'V', (byte)'E', (byte)'f', (byte)'m', (byte)'t', (byte)' ' });
                writer.Write(16);
                writer.Write((short)1);
                writer.Write((short)1);
                writer.Write(8000);
                writer.Write(16000);
                writer.Write((short)2);
                writer.Write((short)16);
                writer.Write(new[] { (byte)'d', (byte)'a', (byte)'t', (byte)'a' });
                writer.Write(samples.Length * 2);
                foreach (short sample in samples)
                    writer.Write(sample);
                writer.Flush();
                return bytes.ToArray();
            }
        }

        // Under the player's web back end, whose connections report only when
        // the main run loop turns: the save kit waits for the file inside one
        // call, so a local file has to be done as soon as it is asked for.
        // Checked on a request of its own first, so that a back end that
        // waits for the run loop fails here instead of hanging the call.
        [Test]
        public void AWavFileLoadsIntoAClip()
        {
            short[] samples = new short[400];
            for (int i = 0; i < samples.Length; ++i)
                samples[i] = (short)((i % 50) * 1000 - 25000);
            m_Saves.Write("beep.wav", Wav(samples));
            AudioClip clip = null;
            TestEngine.UseDeviceDownloads(true);
            try
            {
                Assert.IsTrue(DeviceTestCalls.UseOfflineAudio(true));
                WWW request = new WWW("file://" + m_Saves.PathOf("beep.wav"));
                Assert.IsTrue(request.isDone, "a local file is read at once");
                Assert.IsNull(request.error);
                CollectionAssert.AreEqual(Wav(samples), request.bytes);
                request.Dispose();

                clip = Tolq.LoadAudio("beep.wav");
                Assert.IsTrue(clip != null);
                float[] played = TestEngine.ClipSamples(clip);
                Assert.IsNotNull(played, "the clip has a sound");
                Assert.AreEqual(samples.Length, played.Length);
                for (int i = 0; i < samples.Length; ++i)
                    Assert.AreEqual(samples[i] / 32768f, played[i], 1e-6f, "sample " + i);
            }
            finally
            {
                if (clip != null)
                    QortaEngine.Object.DestroyImmediateDefault(clip);
                DeviceTestCalls.UseOfflineAudio(false);
                TestEngine.UseDeviceDownloads(false);
            }
        }

        [Test]
        public void AMissingSoundFileEndsWithAnErrorInsteadOfWaiting()
        {
            TestEngine.UseDeviceDownloads(true);
            try
            {
                Assert.IsTrue(DeviceTestCalls.UseOfflineAudio(true));
                WWW request = new WWW("file://" + m_Saves.PathOf("missing.wav"));
                Assert.IsTrue(request.isDone);
                Assert.AreEqual("The requested URL was not found on this server.", request.error);
                request.Dispose();

                AudioClip clip = Tolq.LoadAudio("missing.wav");
                if (clip != null)
                {
                    Assert.IsNull(TestEngine.ClipSamples(clip), "nothing to play");
                    QortaEngine.Object.DestroyImmediateDefault(clip);
                }
            }
            finally
            {
                DeviceTestCalls.UseOfflineAudio(false);
                TestEngine.UseDeviceDownloads(false);
            }
        }
    }
}
