// Textures through their handler: the record's bytes (PNG image, then the
// sampling settings), a new texture with the same pixels and settings read
// back in every storage mode, older and newer property counts, and damaged
// records that raise without leaving a texture behind.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using static SaveTests.SaveFixture;

namespace SaveTests
{
    public class TextureHandlerTests
    {
        readonly List<QortaEngine.Object> m_Made = new List<QortaEngine.Object>();

        [SetUp]
        public void Register() { SaveTypeRegistration.RegisterSaveTypes(); }

        [TearDown]
        public void Destroy()
        {
            foreach (QortaEngine.Object made in m_Made)
                if (made != null)
                    QortaEngine.Object.DestroyImmediateDefault(made);
            m_Made.Clear();
        }

        T Made<T>(T made) where T : QortaEngine.Object
        {
            m_Made.Add(made);
            return made;
        }

        static Color32 Pixel(int i) { return new Color32((byte)(i * 9), (byte)(250 - i * 7), (byte)(i * 31), (byte)(255 - i * 5)); }

        Texture2D Source()
        {
            Texture2D texture = Made(new Texture2D(4, 3, TextureFormat.RGBA32, false));
            Color32[] pixels = new Color32[12];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = Pixel(i);
            texture.SetPixels32(pixels);
            texture.ApplyDefault();
            texture.filterMode = TextureFilter.Trilinear;
            texture.anisoLevel = 4;
            texture.wrapMode = TextureWrap.Clamp;
            texture.mipMapBias = 0.75f;
            return texture;
        }

        static void AssertSourcePixels(Texture2D texture)
        {
            Assert.AreEqual(4, texture.width);
            Assert.AreEqual(3, texture.height);
            Color32[] pixels = texture.GetPixels32();
            for (int i = 0; i < 12; ++i)
                Assert.AreEqual(Pixel(i), pixels[i], "pixel " + i);
        }

        public static readonly object[] Modes = { Mode.Plain, Mode.Cipher, Mode.Obfuscate };

        [Test, TestCaseSource("Modes")]
        public void ComesBackAsANewTextureWithItsPixelsAndSettings(Mode mode)
        {
            Texture2D source = Source();
            byte[] image = Save(w => w.Write("t", source), mode);
            Texture2D read;
            using (TolqReader reader = Reader(image))
                read = Made(reader.Read<Texture2D>("t"));
            Assert.AreNotSame(source, read);
            AssertSourcePixels(read);
            Assert.AreEqual(new object[] { TextureFilter.Trilinear, 4, TextureWrap.Clamp, 0.75f },
                            new object[] { read.filterMode, read.anisoLevel, read.wrapMode, read.mipMapBias });
        }

        [Test]
        public void RecordIsTheImageThenTheSettings()
        {
            Texture2D source = Source();
            byte[] png = source.EncodeToPNG();
            byte[] written;
            using (TolqWriter writer = new TolqWriter(Settings(Mode.Plain)))
            {
                new TolqTexture2DType().Write(source, writer);
                written = writer.stream.ReadAll();
            }
            CollectionAssert.AreEqual(Concat(Bytes(B(5), png.Length, png, 2, 4, 1), BitConverter.GetBytes(0.75f)), written);
        }

        // Older records stop early and keep the engine's defaults; newer ones
        // carry properties this reader leaves unread.
        [TestCase(1, TextureFilter.Bilinear, 1)]
        [TestCase(3, TextureFilter.Point, 9)]
        [TestCase(8, TextureFilter.Point, 9)]
        public void ReadsThePropertiesItsCountNames(int count, TextureFilter filter, int aniso)
        {
            byte[] png = Source().EncodeToPNG();
            byte[] record = Bytes(B(count), png.Length, png, 0, 9, 1, BitConverter.GetBytes(0.5f), 77);
            Texture2D read;
            using (TolqReader reader = Reader(record))
            {
                read = Made(reader.ReadTexture2D());
                Assert.AreEqual(new object[] { filter, aniso }, new object[] { read.filterMode, read.anisoLevel });
                if (count >= 5)
                    Assert.AreEqual(77, reader.ReadInt32(), "the unknown property is left for the caller");
            }
            AssertSourcePixels(read);
        }

        // A record of no properties reads nothing: the texture stays as it was
        // made, empty, and the next byte is the caller's.
        [Test]
        public void RecordWithoutPropertiesIsAnEmptyTexture()
        {
            using (TolqReader reader = Reader(Bytes(B(0), 77)))
            {
                Texture2D read = Made(reader.ReadTexture2D());
                Assert.AreEqual(new[] { 0, 0 }, new[] { read.width, read.height });
                Assert.AreEqual(77, reader.ReadInt32());
            }
        }

        [Test]
        public void DamagedRecordsRaiseAndLeaveNoTexture()
        {
            byte[] png = Source().EncodeToPNG();
            int before = QortaEngine.Object.FindObjectsOfType(typeof(Texture2D)).Length;
            byte[][] damaged =
            {
                Bytes(B(1), png.Length + 1, png),
                Bytes(B(1), -1),
                Bytes(B(2), png.Length, png, 7),
                Bytes(B(4), png.Length, png, 0, 1, 5),
                Bytes(B(3), png.Length, png, 0),
            };
            foreach (byte[] record in damaged)
                using (TolqReader reader = Reader(record))
                    Assert.Catch<Exception>(() => reader.ReadTexture2D());
            Assert.AreEqual(before, QortaEngine.Object.FindObjectsOfType(typeof(Texture2D)).Length);
        }

        [Test]
        public void UnreadableTextureWritesNothing()
        {
            Texture2D locked = Source();
            locked.Apply(false, true);
            using (TolqWriter writer = new TolqWriter(Settings(Mode.Plain)))
            {
                Assert.Throws<QortaException>(() => new TolqTexture2DType().Write(locked, writer));
                Assert.Throws<NullReferenceException>(() => new TolqTexture2DType().Write(null, writer));
                Assert.Throws<InvalidCastException>(() => new TolqTexture2DType().Write("texture", writer));
                Assert.AreEqual(0, writer.stream.ReadAll().Length);
            }
        }
    }
}
