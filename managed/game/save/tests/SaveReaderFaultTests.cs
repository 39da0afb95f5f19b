// What a tagged read does when the entry is not what was asked for, how each
// entry's own header decides its decryption, and how the writer refuses a
// value it cannot store.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using static SaveTests.SaveFixture;

namespace SaveTests
{
    public class SaveReaderFaultTests
    {
        [SetUp]
        public void Register() { SaveTypeRegistration.RegisterSaveTypes(); }

        // The last entry's value is never handed out for an absent tag.
        [Test]
        public void AbsentTagGivesTheDefaultAndReadsNothing()
        {
            byte[] bytes = Save(w => { w.Write("first", 3); w.Write("last", 7); w.WriteList("list", new List<int> { 1 }); });
            using (ErrorLog log = new ErrorLog())
            using (TolqReader reader = Reader(bytes))
            {
                Assert.AreEqual(0, reader.Read<int>("missing"));
                Assert.IsNull(reader.ReadList<int>("missing"));
                Assert.AreEqual(2, log.Errors.Count);
                Assert.AreEqual(7, reader.Read<int>("last"));
            }
        }

        public static IEnumerable<TestCaseData> Mismatches()
        {
            yield return new TestCaseData((Func<TolqReader, object>)(r => r.ReadList<int>("a"))).SetName("list asked, single stored");
            yield return new TestCaseData((Func<TolqReader, object>)(r => r.Read<float>("a"))).SetName("Single asked, Int32 stored");
            yield return new TestCaseData((Func<TolqReader, object>)(r => r.ReadArray<int>("l"))).SetName("array asked, list stored");
            yield return new TestCaseData((Func<TolqReader, object>)(r => r.ReadDictionary<int, int>("d"))).SetName("Int32 keys asked, String keys stored");
            yield return new TestCaseData((Func<TolqReader, object>)(r => r.Read<object>("a"))).SetName("type without handler asked");
        }

        // Logged, then the read stops with the default instead of taking the
        // payload for something it is not.
        [Test, TestCaseSource("Mismatches")]
        public void MismatchIsLoggedAndGivesTheDefault(Func<TolqReader, object> read)
        {
            byte[] bytes = Save(w =>
            {
                w.Write("a", 1065353216);
                w.WriteList("l", new List<int> { 5, 6 });
                w.WriteDictionary("d", new Dictionary<string, int> { { "k", 1 } });
            });
            using (ErrorLog log = new ErrorLog())
            using (TolqReader reader = Reader(bytes))
            {
                object value = read(reader);
                Assert.IsTrue(value == null || value.Equals(0f), "got " + value);
                Assert.IsNotEmpty(log.Errors);
            }
        }

        // Each entry says how it is encrypted; the caller's settings stay as
        // they were, whatever the reader met.
        [TestCase(false, TolqEncryptionType.Cipher), TestCase(true, TolqEncryptionType.Cipher), TestCase(true, TolqEncryptionType.Obfuscate)]
        public void EachEntryIsDecryptedAsItsHeaderSays(bool callerEncrypt, TolqEncryptionType callerType)
        {
            byte[] bytes = Concat(Save(w => w.Write("cipher", 1), Mode.Cipher),
                                  Save(w => w.Write("plain", 2)),
                                  Save(w => w.WriteList("obfuscated", new List<string> { "x" }), Mode.Obfuscate));
            TolqSettings settings = Settings(Mode.Plain);
            settings.encrypt = callerEncrypt;
            settings.encryptionType = callerType;
            using (TolqReader reader = new TolqReader(bytes, settings))
            {
                Assert.AreEqual(1, reader.Read<int>("cipher"));
                Assert.AreEqual(2, reader.Read<int>("plain"));
                CollectionAssert.AreEqual(new[] { "x" }, reader.ReadList<string>("obfuscated"));
                Assert.AreEqual(1, reader.Read<int>("cipher"));
            }
            Assert.AreEqual(callerEncrypt, settings.encrypt);
            Assert.AreEqual(callerType, settings.encryptionType);
        }

        [Test]
        public void WrongPasswordIsTheDecryptionError()
        {
            byte[] bytes = Save(w => w.Write("a", "secret text"), Mode.Cipher);
            TolqSettings settings = Settings(Mode.Plain);
            settings.encryptionPassword = "another password";
            using (TolqReader reader = new TolqReader(bytes, settings))
                Assert.Throws<TolqDecryptionException>(() => reader.Read<string>("a"));
        }

        // Refused before the header: the save holds only the entries around it.
        [Test]
        public void UnsupportedTypeLeavesNoEntry()
        {
            byte[] expected = Save(w => { w.Write("a", 1); w.Write("b", 2); });
            using (ErrorLog log = new ErrorLog())
            {
                byte[] bytes = Save(w =>
                {
                    w.Write("a", 1);
                    w.Write("x", new object());
                    w.WriteList("y", new List<object> { 1 });
                    w.WriteDictionary("z", new Dictionary<object, int>());
                    w.Write("b", 2);
                    CollectionAssert.AreEqual(new[] { "a", "b" }, w.writtenTags);
                });
                CollectionAssert.AreEqual(expected, bytes);
                Assert.AreEqual(3, log.Errors.Count);
                StringAssert.Contains("System.Object", log.Errors[0]);
            }
        }

        // A handler that refuses the value after the header was written: the
        // entry is taken back and the next one is framed correctly.
        [TestCase(Mode.Plain), TestCase(Mode.Cipher)]
        public void RefusedValueTakesItsEntryBack(Mode mode)
        {
            TolqType int32 = TolqTypeRegistry.GetType(typeof(int));
            byte[] expected = Save(w => w.Write("b", 2), mode);
            byte[] bytes = Save(w =>
            {
                Assert.Throws<InvalidCastException>(() => w.Write("a", (short)5, int32));
                Assert.Throws<InvalidCastException>(() => w.WriteList("l", new List<object> { 1, "two" }, int32));
                w.Write("b", 2);
            }, mode);
            if (mode == Mode.Plain)
                CollectionAssert.AreEqual(expected, bytes);
            using (TolqReader reader = Reader(bytes))
            {
                CollectionAssert.AreEqual(new[] { "b" }, reader.GetTags());
                reader.Reset();
                Assert.AreEqual(2, reader.Read<int>("b"));
            }
        }

        [Test]
        public void NoLengthIsPatchedWithoutAnOpenEntry()
        {
            using (TolqWriter writer = new TolqWriter(Settings(Mode.Plain)))
            {
                writer.Write(5);
                Assert.Throws<InvalidOperationException>(() => writer.WriteLength());
            }
        }
    }
}
