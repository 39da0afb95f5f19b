// Entries whose payload is ciphered or obfuscated: the header stays in the
// clear, the payload is the encryption of exactly the plain payload, and
// every collection kind comes back through tagged reads and through ReadAll.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Security.Cryptography;
using NUnit.Framework;
using QortaEngine;

namespace SaveTests
{
    public class EncryptedEntryTests
    {
        const string kPassword = "secret";

        [SetUp]
        public void Register() { SaveTypeRegistration.RegisterSaveTypes(); }

        // Plain, Cipher and Obfuscate.
        public static readonly object[][] Modes =
        {
            new object[] { false, TolqEncryptionType.Cipher },
            new object[] { true, TolqEncryptionType.Cipher },
            new object[] { true, TolqEncryptionType.Obfuscate },
        };

        static TolqSettings Settings(bool encrypt, TolqEncryptionType type, string password)
        {
            var settings = new TolqSettings(TolqLocation.Memory);
            settings.encrypt = encrypt;
            settings.encryptionType = type;
            settings.encryptionPassword = password;
            return settings;
        }

        static byte[] Image(TolqSettings settings, Action<TolqWriter> write)
        {
            using (TolqWriter writer = TolqWriter.Create(settings))
            {
                write(writer);
                return writer.stream.ReadAll();
            }
        }

        static byte[] Int32Bytes(int value)
        {
            return BitConverter.GetBytes(value);
        }

        static byte[] Concat(params byte[][] parts)
        {
            var all = new List<byte>();
            foreach (byte[] part in parts)
                all.AddRange(part);
            return all.ToArray();
        }

        [Test]
        public void TheHeaderStaysInTheClearBeforeTheEncryptedPayload()
        {
            byte[] hash = Int32Bytes(TolqType.HashOfTypeName(typeof(int)));
            // AES-128-CBC of 05 00 00 00 under the password, made outside this library.
            byte[] ciphered = { 220, 63, 191, 113, 148, 131, 27, 29, 11, 29, 153, 64, 22, 174, 72, 139 };
            byte[] expectedCipher = Concat(new byte[] { 126, 1, 97 }, Int32Bytes(27), new byte[] { 127, 255 }, hash,
                                           Int32Bytes(16), ciphered, new byte[] { 123 });
            CollectionAssert.AreEqual(expectedCipher,
                Image(Settings(true, TolqEncryptionType.Cipher, kPassword), w => w.Write<int>("a", 5)));

            // "secret" as UTF-16: 0x73 0x00 0x65 0x00 ...
            byte[] expectedObfuscated = Concat(new byte[] { 126, 1, 97 }, Int32Bytes(15), new byte[] { 121, 255 }, hash,
                                               Int32Bytes(4), new byte[] { 5 ^ 0x73, 0, 0x65, 0 }, new byte[] { 123 });
            CollectionAssert.AreEqual(expectedObfuscated,
                Image(Settings(true, TolqEncryptionType.Obfuscate, kPassword), w => w.Write<int>("a", 5)));
        }

        static Action<TolqWriter> WriteEveryKind()
        {
            return writer =>
            {
                writer.Write<int>("int", -7);
                writer.Write<string>("text", "grüße");
                writer.WriteArray<float>("array", new[] { 1.5f, -2f, 0f });
                writer.WriteArray<int>("empty", new int[0]);
                writer.WriteDictionary<string, int>("dict", new Dictionary<string, int> { { "one", 1 }, { "two", 2 } });
                writer.WriteList<int>("list", new List<int> { 3, 1, 2 });
                writer.WriteHashSet<string>("set", new HashSet<string> { "x", "y" });
                var queue = new Queue<int>();
                queue.Enqueue(10); queue.Enqueue(20); queue.Enqueue(30);
                writer.WriteQueue<int>("queue", queue);
                var stack = new Stack<int>();
                stack.Push(1); stack.Push(2); stack.Push(3);
                writer.WriteStack<int>("stack", stack);
            };
        }

        [Test, TestCaseSource("Modes")]
        public void EveryCollectionKindComesBackTagged(bool encrypt, TolqEncryptionType type)
        {
            TolqSettings settings = Settings(encrypt, type, kPassword);
            byte[] image = Image(settings, WriteEveryKind());
            using (TolqReader reader = new TolqReader(image, Settings(false, TolqEncryptionType.Cipher, kPassword)))
            {
                Assert.AreEqual(-7, reader.Read<int>("int"));
                Assert.AreEqual("grüße", reader.Read<string>("text"));
                CollectionAssert.AreEqual(new[] { 1.5f, -2f, 0f }, reader.ReadArray<float>("array"));
                CollectionAssert.IsEmpty(reader.ReadArray<int>("empty"));
                CollectionAssert.AreEqual(new Dictionary<string, int> { { "one", 1 }, { "two", 2 } },
                                          reader.ReadDictionary<string, int>("dict"));
                CollectionAssert.AreEqual(new[] { 3, 1, 2 }, reader.ReadList<int>("list"));
                CollectionAssert.AreEquivalent(new[] { "x", "y" }, reader.ReadHashSet<string>("set"));
                Queue<int> queue = reader.ReadQueue<int>("queue");
                Assert.AreEqual(10, queue.Peek());
                CollectionAssert.AreEqual(new[] { 10, 20, 30 }, queue);
                Stack<int> stack = reader.ReadStack<int>("stack");
                Assert.AreEqual(3, stack.Peek());
                CollectionAssert.AreEqual(new[] { 3, 2, 1 }, stack);
            }
        }

        [Test, TestCaseSource("Modes")]
        public void EveryCollectionKindComesBackThroughReadAll(bool encrypt, TolqEncryptionType type)
        {
            byte[] image = Image(Settings(encrypt, type, kPassword), WriteEveryKind());
            TolqData data;
            using (TolqReader reader = new TolqReader(image, Settings(false, TolqEncryptionType.Cipher, kPassword)))
                data = reader.ReadAll();

            Assert.AreEqual(new[] { "int", "text", "array", "empty", "dict", "list", "set", "queue", "stack" }, data.GetTags());
            Assert.AreEqual(-7, data.Load<int>("int"));
            Assert.AreEqual("grüße", data.Load<string>("text"));
            CollectionAssert.AreEqual(new[] { 1.5f, -2f, 0f }, data.LoadArray<float>("array"));
            CollectionAssert.IsEmpty(data.LoadArray<int>("empty"));
            CollectionAssert.AreEqual(new Dictionary<string, int> { { "one", 1 }, { "two", 2 } }, data.LoadDictionary<string, int>("dict"));
            CollectionAssert.AreEqual(new[] { 3, 1, 2 }, data.LoadList<int>("list"));
            CollectionAssert.AreEquivalent(new[] { "x", "y" }, data.LoadHashSet<string>("set"));
            Queue<int> queue = data.LoadQueue<int>("queue");
            Assert.AreEqual(10, queue.Peek());
            CollectionAssert.AreEqual(new[] { 10, 20, 30 }, queue);
            Stack<int> stack = data.LoadStack<int>("stack");
            Assert.AreEqual(3, stack.Peek());
            CollectionAssert.AreEqual(new[] { 3, 2, 1 }, stack);

            Assert.Throws<InvalidCastException>(() => data.LoadList<string>("list"));
            Assert.Throws<InvalidCastException>(() => data.Load2DArray<float>("array"));
        }

        // One value of every registered value type, with the value a read gives back.
        static object[][] EveryValueType()
        {
            var bone = new BoneWeight();
            bone.boneIndex0 = 1; bone.boneIndex3 = 7; bone.weight0 = 0.25f; bone.weight3 = 0.75f;
            Matrix4x4 matrix = Matrix4x4.identity;
            matrix[1, 3] = 5f;
            return new[]
            {
                new object[] { new Vector2(1, -2), null },
                new object[] { new Vector3(1, 2, 3), null },
                new object[] { new Vector4(1, 2, 3, 4), null },
                new object[] { new Quaternion(0.5f, 0.5f, -0.5f, 0.5f), null },
                new object[] { new Color(0.1f, 0.2f, 0.3f, 0.4f), null },
                new object[] { new Color32(10, 20, 30, 40), null },
                new object[] { new Rect(1, 2, 3, 4), null },
                new object[] { new Bounds(new Vector3(1, 2, 3), new Vector3(4, 5, 6)), null },
                new object[] { true, null },
                new object[] { (byte)200, null },
                new object[] { 'ß', null },
                new object[] { -12.345m, null },
                new object[] { Math.PI, null },
                new object[] { float.NaN, null },
                new object[] { int.MinValue, null },
                new object[] { long.MaxValue, null },
                new object[] { (short)-2, null },
                new object[] { "", null },
                new object[] { "ünïcode", null },
                new object[] { uint.MaxValue, null },
                new object[] { ulong.MaxValue, null },
                new object[] { (ushort)65535, null },
                // An enumeration is stored as its Int32 value.
                new object[] { SendMessageOptions.NoReceiverRequired, (int)SendMessageOptions.NoReceiverRequired },
                new object[] { matrix, null },
                new object[] { bone, null },
                new object[] { (sbyte)-100, null },
            };
        }

        [Test, TestCaseSource("Modes")]
        public void EveryRegisteredValueTypeComesBack(bool encrypt, TolqEncryptionType type)
        {
            object[][] values = EveryValueType();
            byte[] image = Image(Settings(encrypt, type, kPassword), writer =>
            {
                for (int i = 0; i < values.Length; i++)
                    writer.Write<object>("v" + i, values[i][0]);
            });

            TolqData data;
            using (TolqReader reader = new TolqReader(image, Settings(false, TolqEncryptionType.Cipher, kPassword)))
                data = reader.ReadAll();
            MethodInfo tagged = null;
            foreach (MethodInfo method in typeof(TolqReader).GetMethods())
                if (method.Name == "Read" && method.IsGenericMethodDefinition && method.GetParameters().Length == 1 &&
                    method.GetParameters()[0].ParameterType == typeof(string))
                    tagged = method;

            using (TolqReader reader = new TolqReader(image, Settings(false, TolqEncryptionType.Cipher, kPassword)))
            {
                for (int i = 0; i < values.Length; i++)
                {
                    object expected = values[i][1] ?? values[i][0];
                    Assert.AreEqual(expected, data.Load<object>("v" + i), "ReadAll of " + values[i][0].GetType().Name);
                    object read = tagged.MakeGenericMethod(values[i][0].GetType()).Invoke(reader, new object[] { "v" + i });
                    Assert.AreEqual(values[i][0], read, "tagged read of " + values[i][0].GetType().Name);
                }
            }
        }

        // What damage to an encrypted save may lead to: a value, the end of
        // the data, a format error or the padding error; never anything else.
        static void ReadAllOfDamaged(byte[] image, string password)
        {
            try
            {
                using (TolqReader reader = new TolqReader(image, Settings(false, TolqEncryptionType.Cipher, password)))
                    reader.ReadAll();
            }
            catch (System.IO.EndOfStreamException) {}
            catch (TolqFormatException) {}
            catch (CryptographicException) {}
        }

        [Test, TestCaseSource("Modes")]
        public void DamagedEncryptedSavesEndInAValueOrAKnownError(bool encrypt, TolqEncryptionType type)
        {
            byte[] image = Image(Settings(encrypt, type, kPassword), WriteEveryKind());
            for (int length = 0; length < image.Length; length++)
            {
                var cut = new byte[length];
                Array.Copy(image, cut, length);
                ReadAllOfDamaged(cut, kPassword);
            }
            var random = new System.Random(29);
            for (int round = 0; round < 300; round++)
            {
                var flipped = (byte[])image.Clone();
                flipped[random.Next(flipped.Length)] ^= (byte)(1 << random.Next(8));
                ReadAllOfDamaged(flipped, kPassword);
            }
        }

        // A wrong password never gives a value back: the cipher's padding
        // refuses about 255 tries of 256, and for the rest the decoded payload
        // does not hold exactly one value of the entry's type. Obfuscation has
        // no padding; a payload whose length or text it garbles is refused
        // the same way (a fixed-size number it garbles cannot be told apart).
        static readonly object[][] s_WrongPasswordReads =
        {
            // encryption, what is written, how it is read back
            new object[] { TolqEncryptionType.Cipher, (Action<TolqWriter>)(w => w.Write<int>("v", 5)), (Action<TolqReader>)(r => r.Read<int>("v")) },
            new object[] { TolqEncryptionType.Cipher, (Action<TolqWriter>)(w => w.Write<string>("v", "grüße")), (Action<TolqReader>)(r => r.Read<string>("v")) },
            new object[] { TolqEncryptionType.Cipher, (Action<TolqWriter>)(w => w.WriteList<int>("v", new List<int> { 1, 2, 3 })), (Action<TolqReader>)(r => r.ReadList<int>("v")) },
            new object[] { TolqEncryptionType.Cipher, (Action<TolqWriter>)(w => w.Write<int>("v", 5)), (Action<TolqReader>)(r => r.ReadAll()) },
            new object[] { TolqEncryptionType.Obfuscate, (Action<TolqWriter>)(w => w.Write<string>("v", "grüße")), (Action<TolqReader>)(r => r.Read<string>("v")) },
            new object[] { TolqEncryptionType.Obfuscate, (Action<TolqWriter>)(w => w.WriteList<int>("v", new List<int> { 1, 2, 3 })), (Action<TolqReader>)(r => r.ReadAll()) },
        };

        [Test]
        public void AWrongPasswordIsTheDecryptionErrorNeverAValue()
        {
            int cipheredPastThePadding = 0;
            foreach (object[] row in s_WrongPasswordReads)
            {
                byte[] image = Image(Settings(true, (TolqEncryptionType)row[0], kPassword), (Action<TolqWriter>)row[1]);
                var read = (Action<TolqReader>)row[2];
                for (int i = 0; i < 1000; i++)
                {
                    using (TolqReader reader = new TolqReader(image, Settings(false, TolqEncryptionType.Cipher, "wrong " + i)))
                    {
                        var error = Assert.Throws<TolqDecryptionException>(() => read(reader), row[0] + " " + row[1] + ", try " + i);
                        StringAssert.Contains("password is wrong", error.Message);
                        if ((TolqEncryptionType)row[0] == TolqEncryptionType.Cipher && !(error.InnerException is CryptographicException))
                            ++cipheredPastThePadding;
                    }
                }
            }
            Assert.Greater(cipheredPastThePadding, 0, "some wrong keys give a padding that looks right");
        }

        [Test]
        public void ObfuscatedEntriesReadBackOnlyWithTheirPassword()
        {
            byte[] image = Image(Settings(true, TolqEncryptionType.Obfuscate, kPassword), w => w.Write<int>("n", 0x01020304));
            using (TolqReader reader = new TolqReader(image, Settings(false, TolqEncryptionType.Cipher, "other!")))
                Assert.AreNotEqual(0x01020304, reader.Read<int>("n"));
        }

        // No writer can obfuscate a payload without a password, so a reader
        // without one refuses such an entry as undecodable instead of failing
        // inside the obfuscation; so is an entry whose payload is too short.
        [TestCase(""), TestCase(null)]
        public void AnObfuscatedEntryReadWithoutAPasswordIsTheDecryptionError(string password)
        {
            byte[] image = Image(Settings(true, TolqEncryptionType.Obfuscate, kPassword), w =>
            {
                w.Write<int>("n", 7);
                w.WriteList<int>("list", new List<int> { 1, 2 });
            });
            foreach (Action<TolqReader> read in new Action<TolqReader>[] {
                         r => r.Read<int>("n"), r => r.ReadList<int>("list"), r => r.ReadAll() })
            {
                using (TolqReader reader = new TolqReader(image, Settings(false, TolqEncryptionType.Cipher, password)))
                    Assert.Throws<TolqDecryptionException>(() => read(reader));
            }

            byte[] hash = Int32Bytes(TolqType.HashOfTypeName(typeof(int)));
            byte[] emptyPayload = Concat(new byte[] { 126, 1, 97 }, Int32Bytes(11), new byte[] { 121, 255 }, hash,
                                         Int32Bytes(0), new byte[] { 123 });
            using (TolqReader reader = new TolqReader(emptyPayload, Settings(false, TolqEncryptionType.Cipher, password)))
                Assert.Throws<TolqDecryptionException>(() => reader.Read<int>("a"));
        }
    }
}
