// Reads of the older save format from preference entries and files that the
// Python writer frames: header checks, encrypted values, tags, and data that
// ends early or counts past its end.
using System;
using System.Collections.Generic;
using System.IO;
using System.Security.Cryptography;
using NUnit.Framework;
using QortaEngine;

namespace GameScripts.Tests
{
    [TestFixture]
    public class LegacyReaderTests
    {
        const string kKey = "legacy-test.sav";
        const string kPassword = "legacy-password1";

        static byte[] B(params int[] values)
        {
            byte[] bytes = new byte[values.Length];
            for (int i = 0; i < values.Length; ++i)
                bytes[i] = (byte)values[i];
            return bytes;
        }

        static BrenwickOldSettings Settings(BrenwickOldLocation location, string tag = "")
        {
            BrenwickOldSettings settings = new BrenwickOldSettings();
            settings.saveLocation = location;
            settings.encryptionPassword = kPassword;
            settings.Tag = tag;
            return settings;
        }

        static T FromPrefs<T>(byte[] data, string tag = "")
        {
            PlayerPrefs.SetStringOrThrow(kKey, Convert.ToBase64String(data));
            return BrenwickOldSave.Load<T>(kKey, Settings(BrenwickOldLocation.PlayerPrefs, tag));
        }

        static byte[] Encrypted(byte[] plain)
        {
            byte[] cipher = LegacyWriter.Encrypt("aes128", kPassword, new Durvan.AesPasswordCipher("", Durvan.AesKeySize.Key128).Salt, plain);
            return LegacyWriter.Concat(BitConverter.GetBytes(cipher.Length), cipher);
        }

        [TearDown]
        public void Clear() { PlayerPrefs.DeleteKey(kKey); }

        [Test]
        public void PlainValuesOfEachType()
        {
            Assert.AreEqual(7, FromPrefs<int>(LegacyWriter.Entry("", B(2), BitConverter.GetBytes(7), B(123))));
            Assert.AreEqual("héllo", FromPrefs<string>(LegacyWriter.Entry("", B(1), B(6, 0x68, 0xc3, 0xa9, 0x6c, 0x6c, 0x6f))));
            Assert.AreEqual('é', FromPrefs<char>(LegacyWriter.Entry("", B(19), B(0xc3, 0xa9))));
            Assert.AreEqual(true, FromPrefs<bool>(LegacyWriter.Entry("", B(123, 9), B(5))));
            Assert.AreEqual(-2.5, FromPrefs<double>(LegacyWriter.Entry("", B(8), BitConverter.GetBytes(-2.5))));
            Assert.AreEqual(ulong.MaxValue, FromPrefs<ulong>(LegacyWriter.Entry("", B(20), BitConverter.GetBytes(ulong.MaxValue))));
            byte[] vector = LegacyWriter.Concat(BitConverter.GetBytes(1f), BitConverter.GetBytes(2f), BitConverter.GetBytes(3f));
            Assert.AreEqual(new Vector3(1, 2, 3), FromPrefs<Vector3>(LegacyWriter.Entry("", B(11), vector)));
        }

        [Test]
        public void HeaderMismatchesRaise()
        {
            byte[] entry = LegacyWriter.Entry("", B(2), BitConverter.GetBytes(7), B(123));
            Assert.Throws<FormatException>(() => FromPrefs<float>(entry));
            // The current writer's encrypted single value: 127, 255 and a type hash.
            Assert.Throws<FormatException>(() => FromPrefs<int>(LegacyWriter.Entry("", B(127, 255), BitConverter.GetBytes(12345))));
            // A collection where a single value is asked for.
            Assert.Throws<FormatException>(() => FromPrefs<int>(LegacyWriter.Entry("", B(81, 2), BitConverter.GetBytes(0))));
            Assert.Throws<NotSupportedException>(() => FromPrefs<Color>(LegacyWriter.Entry("", B(13), new byte[16])));
            Assert.Throws<FormatException>(() => FromPrefs<int>(B(125, 0, 4, 0, 0, 0, 2, 0, 0, 0)));
            // A character of four UTF-8 bytes, and a byte that starts none.
            Assert.Throws<FormatException>(() => FromPrefs<char>(LegacyWriter.Entry("", B(19), B(0xf0, 0x9f, 0x98, 0x80))));
            Assert.Throws<FormatException>(() => FromPrefs<char>(LegacyWriter.Entry("", B(19), B(0xff))));
        }

        [Test]
        public void EncryptedValuesAreDecrypted()
        {
            byte[] payload = Encrypted(BitConverter.GetBytes(424242));
            Assert.AreEqual(424242, FromPrefs<int>(LegacyWriter.Entry("", B(123, 127, 2), payload)));
            // Without the mark the count is read as the plain value.
            Assert.AreEqual(16, FromPrefs<int>(LegacyWriter.Entry("", B(123, 2), payload)));
            PlayerPrefs.SetStringOrThrow(kKey, Convert.ToBase64String(LegacyWriter.Entry("", B(127, 2), payload)));
            BrenwickOldSettings wrong = Settings(BrenwickOldLocation.PlayerPrefs);
            wrong.encryptionPassword = "another-password";
            Assert.Throws<CryptographicException>(() => BrenwickOldSave.Load<int>(kKey, wrong));
        }

        // Preference bytes are read as stored: zeros after the last entry end the
        // data, and a value ending in zero bytes keeps them.
        [Test]
        public void ZeroBytesEndTheDataOnlyWhereAnEntryIsDue()
        {
            byte[] entry = LegacyWriter.Entry("", B(2), BitConverter.GetBytes(256));
            Assert.AreEqual(256, FromPrefs<int>(entry));
            Assert.AreEqual(256, FromPrefs<int>(LegacyWriter.Concat(entry, new byte[5])));
            byte[] padded = LegacyWriter.Concat(LegacyWriter.Entry("a", B(2), BitConverter.GetBytes(1)), B(0, 126, 1, 0x62));
            Assert.Throws<KeyNotFoundException>(() => FromPrefs<int>(padded, "b"));
        }

        [Test]
        public void TagsAreFoundByTheirLengthFieldsAndAMissingTagRaises()
        {
            byte[] data = LegacyWriter.Concat(
                LegacyWriter.Entry("a", B(200, 201), B(255, 255, 255)),   // unreadable if it were read
                LegacyWriter.Entry("b", B(2), BitConverter.GetBytes(99), B(123)));
            string path = Path.Combine(Path.GetTempPath(), "legacy-" + Guid.NewGuid().ToString("N") + ".sav");
            File.WriteAllBytes(path, data);
            try
            {
                Assert.AreEqual(99, BrenwickOldSave.Load<int>(path, Settings(BrenwickOldLocation.File, "b")));
                BrenwickOldSettings streamed = Settings(BrenwickOldLocation.File, "b");
                streamed.streamFromFile = 1;
                Assert.AreEqual(99, BrenwickOldSave.Load<int>(path, streamed));
                Assert.Throws<KeyNotFoundException>(() => BrenwickOldSave.Load<int>(path, Settings(BrenwickOldLocation.File, "c")));
                File.WriteAllBytes(path, new byte[0]);
                Assert.Throws<KeyNotFoundException>(() => BrenwickOldSave.Load<int>(path, Settings(BrenwickOldLocation.File, "b")));
            }
            finally
            {
                File.Delete(path);
            }
            Assert.Throws<FileNotFoundException>(() => BrenwickOldSave.Load<int>(path, Settings(BrenwickOldLocation.File)));
        }

        [Test]
        public void CountsPastTheEndRaise()
        {
            // An entry length, a string length and a ciphertext count larger than the data.
            Assert.Throws<EndOfStreamException>(() => FromPrefs<int>(B(126, 0, 0xff, 0xff, 0xff, 0x7f, 2)));
            Assert.Throws<EndOfStreamException>(() => FromPrefs<int>(B(126, 0x90, 0x4e, 1, 0, 0, 0)));
            Assert.Throws<EndOfStreamException>(() => FromPrefs<string>(LegacyWriter.Entry("", B(1), B(0xff, 0xff, 0x03, 0x41))));
            byte[] hugeCount = LegacyWriter.Entry("", B(127, 2), LegacyWriter.Concat(BitConverter.GetBytes(1 << 30), new byte[16]));
            Assert.Throws<EndOfStreamException>(() => FromPrefs<int>(hugeCount));
            Assert.Throws<EndOfStreamException>(() => FromPrefs<int>(LegacyWriter.Entry("", B(2), B(1, 2))));
            Assert.Throws<FormatException>(() => { PlayerPrefs.SetStringOrThrow(kKey, "***"); BrenwickOldSave.Load<int>(kKey, Settings(BrenwickOldLocation.PlayerPrefs)); });
        }

        static byte[] TextureRecord(int count, byte[] image, params byte[][] settings)
        {
            byte[][] parts = new byte[settings.Length + 3][];
            parts[0] = B(count);
            parts[1] = BitConverter.GetBytes(image.Length);
            parts[2] = image;
            settings.CopyTo(parts, 3);
            return LegacyWriter.Concat(parts);
        }

        // Property count, then the settings expected back: filter, aniso, wrap, bias
        // (the engine's defaults where the record stops).
        public static readonly object[][] TextureCounts =
        {
            new object[] { 5, TextureFilter.Point, 3, TextureWrap.Clamp, -0.5f },
            new object[] { 2, TextureFilter.Point, 1, TextureWrap.Repeat, 0f },
            // Properties past the five known ones are not read.
            new object[] { 9, TextureFilter.Point, 3, TextureWrap.Clamp, -0.5f },
        };

        [Test, TestCaseSource("TextureCounts")]
        public void TexturesTakeTheImageAndTheSettingsTheirCountNames(int count, TextureFilter filter, int aniso, TextureWrap wrap, float bias)
        {
            byte[] record = TextureRecord(count, LegacyWriter.Png(3, 2), BitConverter.GetBytes(0), BitConverter.GetBytes(3),
                                          BitConverter.GetBytes(1), BitConverter.GetBytes(-0.5f));
            Texture2D texture = FromPrefs<Texture2D>(LegacyWriter.Entry("", B(17), record));
            try
            {
                LegacyWriter.AssertFixturePixels(texture, 3, 2);
                Assert.AreEqual(new object[] { filter, aniso, wrap, bias },
                                new object[] { texture.filterMode, texture.anisoLevel, texture.wrapMode, texture.mipMapBias });
            }
            finally
            {
                QortaEngine.Object.DestroyImmediateDefault(texture);
            }
        }

        [Test]
        public void DamagedTexturesRaiseAndLeaveNoTexture()
        {
            int before = QortaEngine.Object.FindObjectsOfType(typeof(Texture2D)).Length;
            byte[] png = LegacyWriter.Png(2, 2);
            byte[] longImage = LegacyWriter.Concat(B(1), BitConverter.GetBytes(png.Length + 1), png);
            Assert.Throws<EndOfStreamException>(() => FromPrefs<Texture2D>(LegacyWriter.Entry("", B(17), longImage)));
            byte[] badFilter = TextureRecord(2, png, BitConverter.GetBytes(9));
            Assert.Throws<FormatException>(() => FromPrefs<Texture2D>(LegacyWriter.Entry("", B(17), badFilter)));
            Assert.Throws<EndOfStreamException>(() => FromPrefs<Texture2D>(LegacyWriter.Entry("", B(17), TextureRecord(3, png, BitConverter.GetBytes(0)))));
            Assert.AreEqual(before, QortaEngine.Object.FindObjectsOfType(typeof(Texture2D)).Length);
        }

        [Test]
        public void TheCallersSettingsStayUnchanged()
        {
            BrenwickOldSettings settings = Settings(BrenwickOldLocation.PlayerPrefs);
            PlayerPrefs.SetStringOrThrow(kKey, Convert.ToBase64String(LegacyWriter.Entry("", B(127, 2), Encrypted(BitConverter.GetBytes(5)))));
            Assert.AreEqual(5, BrenwickOldSave.Load<int>(kKey, settings));
            Assert.IsFalse(settings.encrypted);
            Assert.AreEqual(124, settings.valueCode);
        }

        [TestCase(typeof(int), 124, 2, 124)]
        [TestCase(typeof(string[]), 81, 1, 124)]
        [TestCase(typeof(Dictionary<string, float>), 82, 1, 6)]
        [TestCase(typeof(Queue<long>), 85, 7, 124)]
        [TestCase(typeof(HashSet<Vector2>), 84, 10, 124)]
        [TestCase(typeof(DayOfWeek), 124, 124, 124)]
        [TestCase(typeof(KeyValuePair<int, int>), 0, 0, 0)]
        public void Descriptors(Type type, int collection, int value, int third)
        {
            BrenwickOldTypeCode[] descriptor = BrenwickOldTypeCodes.DescriptorOf(type);
            CollectionAssert.AreEqual(new[] { collection, value, third }, Array.ConvertAll(descriptor, c => (int)c));
        }
    }
}
