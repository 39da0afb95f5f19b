// The reader on bytes made by hand: older header forms, the ends of a save,
// and damaged lengths, counts and codes. Damage is a format or end-of-data
// error, never an index, null or memory error, and never a hang.
using System;
using System.Collections.Generic;
using System.IO;
using System.Security.Cryptography;
using NUnit.Framework;
using QortaEngine;
using static SaveTests.SaveFixture;

namespace SaveTests
{
    public class SaveReaderDamageTests
    {
        [SetUp]
        public void Register() { SaveTypeRegistration.RegisterSaveTypes(); }

        static readonly int kInt = Hash(typeof(int));
        static readonly int kString = Hash(typeof(string));

        [Test]
        public void LegacyListHeaderNamesItsTypeByKeyByte()
        {
            byte[] bytes = Entry('l', B(83), B(2), B(0), 2, 7, 9);
            using (TolqReader reader = Reader(bytes))
                CollectionAssert.AreEqual(new[] { 7, 9 }, reader.ReadList<int>("l"));
            using (TolqReader reader = Reader(bytes))
                CollectionAssert.AreEqual(new[] { 7, 9 }, reader.ReadAll().LoadList<int>("l"));
        }

        [Test]
        public void LegacyDictionaryHeaderTakesValueThenKeyCode()
        {
            // 82, value code 2 (Int32), key code 1 (String): no hashes follow.
            byte[] bytes = Entry('d', B(82), B(2), B(1), B(0), B(0), 1, B(1), 'k', 7);
            using (TolqReader reader = Reader(bytes))
                Assert.AreEqual(7, reader.ReadDictionary<string, int>("d")["k"]);
        }

        // Codes 87-100 are collection codes without a meaning: listed, not loaded.
        [Test]
        public void ReadAllSkipsCollectionCodesWithoutMeaning()
        {
            byte[] bytes = Concat(Entry('x', B(90), B(255), kInt, 1), Entry('a', B(255), kInt, 5));
            using (TolqReader reader = Reader(bytes))
                CollectionAssert.AreEqual(new[] { "x", "a" }, reader.GetTags());
            using (TolqReader reader = Reader(bytes))
            {
                TolqData data = reader.ReadAll();
                CollectionAssert.AreEqual(new[] { "a" }, data.GetTags());
                Assert.AreEqual(5, data.Load<int>("a"));
            }
        }

        public static IEnumerable<TestCaseData> Ends()
        {
            byte[] entry = Entry('a', B(255), kInt, 5);
            yield return new TestCaseData(new byte[0], new string[0]).SetName("empty save");
            yield return new TestCaseData(new byte[] { 0, 126, 9 }, new string[0]).SetName("first byte 0");
            yield return new TestCaseData(entry, new[] { "a" }).SetName("ends after the terminator");
            yield return new TestCaseData(Concat(entry, new byte[] { 0, 0x41, 0x42 }), new[] { "a" }).SetName("0 byte ends the data");
        }

        [Test, TestCaseSource("Ends")]
        public void FindsTheEntriesUpToTheEnd(byte[] bytes, string[] tags)
        {
            using (TolqReader reader = Reader(bytes))
                CollectionAssert.AreEqual(tags, reader.GetTags());
            using (TolqReader reader = Reader(bytes))
                CollectionAssert.AreEqual(tags, reader.ReadAll().GetTags());
        }

        // Damage in the framing: every way of listing or loading refuses it.
        public static IEnumerable<TestCaseData> DamagedFraming()
        {
            byte[] entry = Entry('a', B(255), kInt, 5);
            yield return new TestCaseData(Concat(entry, new byte[] { 0x41, 1, 2 })).SetName("garbage after the last entry");
            yield return new TestCaseData(Bytes(B(126), B(1), 'a', 0, B(255), kInt, 5, B(123))).SetName("length 0");
            yield return new TestCaseData(Bytes(B(126), B(1), 'a', -5, B(255), kInt, 5, B(123))).SetName("length -5");
            yield return new TestCaseData(Bytes(B(126), B(1), 'a', 11, B(255), kInt, 5, B(123))).SetName("length past the end");
            yield return new TestCaseData(Bytes(B(126), B(0x85), B(0x80), B(0x80), B(0x80), B(0x08), 'a')).SetName("tag length 2^31-1");
            yield return new TestCaseData(Bytes(B(126), B(0x80), B(0x80), B(0x80), B(0x80), B(0x80), B(1))).SetName("tag length of six groups");
        }

        [Test, TestCaseSource("DamagedFraming")]
        public void RefusesDamagedFraming(byte[] bytes)
        {
            using (TolqReader reader = Reader(bytes))
                Assert.Throws<TolqFormatException>(() => reader.GetTags());
            using (TolqReader reader = Reader(bytes))
                Assert.Throws<TolqFormatException>(() => reader.ReadAll());
        }

        [TestCase(101), TestCase(122), TestCase(254)]
        public void RefusesHeaderBytesOutsideTheTable(int code)
        {
            byte[] bytes = Entry('a', B(code), B(255), kInt, 5);
            using (TolqReader reader = Reader(bytes))
                Assert.Throws<TolqFormatException>(() => reader.Read<int>("a"));
            using (TolqReader reader = Reader(bytes))
                Assert.Throws<TolqFormatException>(() => reader.ReadAll());
        }

        // Counts are checked against the bytes left before anything is made
        // (3 Int32 elements, or 10 encrypted bytes, in the 9 bytes left); an
        // encrypted entry's damage is the one decryption error.
        public static IEnumerable<TestCaseData> DamagedCounts()
        {
            foreach (int count in new[] { -1, int.MaxValue, 3 })
            {
                string n = " " + count;
                yield return new TestCaseData(Entry('a', B(81), B(255), kInt, count, 1, 2), typeof(TolqFormatException)).SetName("array count" + n);
                yield return new TestCaseData(Entry('a', B(83), B(255), kInt, B(0), count, 1, 2), typeof(TolqFormatException)).SetName("list count" + n);
                yield return new TestCaseData(Entry('a', B(84), B(255), kInt, B(0), count, 1, 2), typeof(TolqFormatException)).SetName("set count" + n);
                yield return new TestCaseData(Entry('a', B(85), B(255), kInt, B(0), count, 1, 2), typeof(TolqFormatException)).SetName("queue count" + n);
                yield return new TestCaseData(Entry('a', B(86), B(255), kInt, B(0), count, 1, 2), typeof(TolqFormatException)).SetName("stack count" + n);
                yield return new TestCaseData(Entry('a', B(82), B(255), kInt, kInt, B(0), B(0), count, 1, 2), typeof(TolqFormatException)).SetName("dictionary count" + n);
                yield return new TestCaseData(Entry('a', B(127), B(255), kInt, count == 3 ? 10 : count, 1, 2), typeof(TolqDecryptionException)).SetName("encrypted byte count" + n);
            }
            yield return new TestCaseData(Entry('a', B(255), kString, B(0xFF), B(0xFF), B(0xFF), B(0xFF), B(0x07), 'x'), typeof(TolqFormatException)).SetName("string length 2^31-1");
            yield return new TestCaseData(Entry('a', B(255), kString, B(9), 'x'), typeof(TolqFormatException)).SetName("string length past the end");
        }

        [Test, TestCaseSource("DamagedCounts")]
        public void RefusesCountsTheDataCannotHold(byte[] bytes, Type expected)
        {
            using (TolqReader reader = Reader(bytes))
                Assert.Throws(expected, () => reader.ReadAll());
        }

        [TestCase(-2, 0), TestCase(int.MaxValue, 0), TestCase(0, int.MaxValue), TestCase(70000, 70000), TestCase(1, 1)]
        public void RefusesTwoDimensionalBoundsTheDataCannotHold(int upper0, int upper1)
        {
            byte[] bytes = Entry('g', B(81), B(255), kInt, 2, upper0, upper1, 1, 2, 3);
            using (TolqReader reader = Reader(bytes))
                Assert.Throws<TolqFormatException>(() => reader.Read2DArray<int>("g"));
        }

        // An empty dimension makes the array empty whatever the other bound says.
        [TestCase(-1, int.MaxValue - 1), TestCase(int.MaxValue - 1, -1)]
        public void AnEmptyDimensionReadsAsAnEmptyArray(int upper0, int upper1)
        {
            byte[] bytes = Entry('g', B(81), B(255), kInt, 2, upper0, upper1);
            using (TolqReader reader = Reader(bytes))
                Assert.AreEqual(0, reader.Read2DArray<int>("g").Length);
        }

        // A save with one entry of every kind, plain and encrypted, cut at every
        // length: each prefix loads, or fails with the format's own errors.
        [Test]
        public void EveryTruncationEndsInAValueOrAFormatError()
        {
            byte[] plain = Save(WriteOfEveryKind);
            byte[] cipher = Save(WriteOfEveryKind, Mode.Cipher);
            byte[] obfuscated = Save(WriteOfEveryKind, Mode.Obfuscate);
            int loaded = 0;
            foreach (byte[] save in new[] { plain, cipher, obfuscated })
            {
                for (int size = 0; size < save.Length; ++size)
                {
                    byte[] prefix = new byte[size];
                    Array.Copy(save, prefix, size);
                    if (LoadsOrFailsCleanly(prefix, r => r.ReadAll()))
                        ++loaded;
                    LoadsOrFailsCleanly(prefix, r => r.GetTags());
                    LoadsOrFailsCleanly(prefix, r => r.ReadList<string>("list"));
                }
            }
            Assert.Greater(loaded, 0);
        }

        // Each byte of a save replaced by values that mean something to the
        // framing (0, the marker, the cipher codes, a count's top byte).
        [Test]
        public void EveryChangedByteEndsInAValueOrAFormatError()
        {
            byte[] save = Save(WriteOfEveryKind);
            foreach (byte value in new byte[] { 0, 0x7F, 0x80, 0xFF, 126, 121, 81, 82 })
            {
                for (int i = 0; i < save.Length; ++i)
                {
                    byte[] changed = (byte[])save.Clone();
                    changed[i] = value;
                    LoadsOrFailsCleanly(changed, r => r.ReadAll());
                    LoadsOrFailsCleanly(changed, r => r.GetTags());
                }
            }
        }

        static void WriteOfEveryKind(TolqWriter writer)
        {
            writer.Write("int", 5);
            writer.Write("text", "héllo");
            writer.Write("vector", new Vector3(1, 2, 3));
            writer.WriteArray("array", new[] { 1.5f, 2.5f });
            writer.WriteList("list", new List<string> { "a", "bc" });
            writer.WriteDictionary("map", new Dictionary<string, int> { { "k", 1 }, { "l", 2 } });
            writer.WriteStack("stack", new Stack<long>(new long[] { 1, 2 }));
            writer.Write("decimal", 1.25m);
            writer.Write("char", '€');
        }

        static bool LoadsOrFailsCleanly(byte[] bytes, Action<TolqReader> load)
        {
            try
            {
                using (TolqReader reader = Reader(bytes))
                    load(reader);
                return true;
            }
            catch (TolqFormatException) {}
            catch (EndOfStreamException) {}
            catch (CryptographicException) {}
            // A repeated dictionary key: the plain error, not its null or range kin.
            catch (ArgumentException e) when (e.GetType() == typeof(ArgumentException)) {}
            return false;
        }

        [Test]
        public void RefusesCharactersAndDecimalsOutsideTheirEncodings()
        {
            int charHash = Hash(typeof(char));
            foreach (byte[] bytes in new[] {
                Entry('c', B(255), charHash, B(0xF0), B(0x9F), B(0x98), B(0x80)),
                Entry('c', B(255), charHash, B(0xC3), B(0x41)),
                Entry('c', B(255), charHash, B(0x80)) })
            {
                using (TolqReader reader = Reader(bytes))
                    Assert.Throws<TolqFormatException>(() => reader.Read<char>("c"));
            }
            byte[] decimalBytes = Entry('m', B(255), Hash(typeof(decimal)), 1, 0, 0, 0x00FF0000);
            using (TolqReader reader = Reader(decimalBytes))
                Assert.Throws<TolqFormatException>(() => reader.Read<decimal>("m"));
        }
    }
}
