// How a stored save is rebuilt: entries copied except the ones a writer wrote
// or deleted, a tag renamed in place, and the tag index of a rewritten path.
using System;
using System.Collections.Generic;
using System.IO;
using NUnit.Framework;
using QortaEngine;
using static SaveTests.SaveFixture;

namespace SaveTests
{
    public class SaveRewriteTests
    {
        [SetUp]
        public void Register() { SaveTypeRegistration.RegisterSaveTypes(); }

        static byte[] Stored()
        {
            return Save(w => { w.Write("a", 1); w.Write("bb", "two"); w.WriteList("c", new List<int> { 3 }); });
        }

        static byte[] Copied(Func<TolqReader, TolqWriter, bool> copy, out bool result)
        {
            using (TolqReader reader = Reader(Stored()))
            using (TolqWriter writer = new TolqWriter(Settings(Mode.Plain)))
            {
                result = copy(reader, writer);
                writer.Save(false);
                return writer.stream.ReadAll();
            }
        }

        public static IEnumerable<TestCaseData> Exceptions()
        {
            yield return new TestCaseData((Func<TolqReader, TolqWriter, bool>)((r, w) => r.CopyAllExcept("bb", w)), true, new[] { "a", "c" }).SetName("one tag");
            yield return new TestCaseData((Func<TolqReader, TolqWriter, bool>)((r, w) => r.CopyAllExcept("zz", w)), false, new[] { "a", "bb", "c" }).SetName("absent tag");
            yield return new TestCaseData((Func<TolqReader, TolqWriter, bool>)((r, w) => r.CopyAllExcept(new HashSet<string> { "a", "c", "zz" }, w)), true, new[] { "bb" }).SetName("a set of tags");
            yield return new TestCaseData((Func<TolqReader, TolqWriter, bool>)((r, w) => r.CopyAllExcept(new List<string>(), w)), false, new[] { "a", "bb", "c" }).SetName("no tags");
        }

        [Test, TestCaseSource("Exceptions")]
        public void CopiesEveryEntryExceptTheGivenTags(Func<TolqReader, TolqWriter, bool> copy, bool leftOut, string[] kept)
        {
            bool result;
            byte[] bytes = Copied(copy, out result);
            Assert.AreEqual(leftOut, result);
            using (TolqReader reader = Reader(bytes))
            {
                CollectionAssert.AreEqual(kept, reader.GetTags());
                if (Array.IndexOf(kept, "bb") >= 0)
                    Assert.AreEqual("two", reader.Read<string>("bb"));
                if (Array.IndexOf(kept, "c") >= 0)
                    CollectionAssert.AreEqual(new[] { 3 }, reader.ReadList<int>("c"));
            }
        }

        // The entry's length field is copied unchanged, so the entries after a
        // longer or shorter tag still start where their lengths say.
        [TestCase("a", "a-much-longer-tag"), TestCase("bb", "b"), TestCase("c", "cccc")]
        public void RenamedTagKeepsEveryEntryReadable(string oldTag, string newTag)
        {
            bool renamed;
            byte[] bytes = Copied((r, w) => r.RenameTag(oldTag, newTag, w), out renamed);
            Assert.IsTrue(renamed);
            List<string> tags = new List<string> { "a", "bb", "c" };
            tags[tags.IndexOf(oldTag)] = newTag;
            using (TolqReader reader = Reader(bytes))
            {
                CollectionAssert.AreEqual(tags, reader.GetTags());
                TolqData data = reader.ReadAll();
                Assert.AreEqual(1, data.Load<int>(tags[0]));
                Assert.AreEqual("two", data.Load<string>(tags[1]));
                CollectionAssert.AreEqual(new[] { 3 }, data.LoadList<int>(tags[2]));
            }
        }

        [Test]
        public void RenamingAnAbsentTagWritesNothing()
        {
            bool renamed;
            byte[] bytes = Copied((r, w) => r.RenameTag("zz", "y", w), out renamed);
            Assert.IsFalse(renamed);
            Assert.AreEqual(0, bytes.Length);
        }

        // A scan finds the first of two entries under one tag, and so do the
        // tag cache and ReadAll.
        [Test]
        public void FirstOfTwoEntriesUnderOneTagWins()
        {
            byte[] bytes = Save(w => { w.Write("a", 1); w.Write("a", 2); w.Write("b", 3); });
            TolqSettings settings = Settings(Mode.Plain);
            settings.filenameData.absolutePath = "/saves/first-wins";
            using (TolqReader reader = new TolqReader(bytes, settings))
            {
                Assert.AreEqual(1, reader.Read<int>("a"));
                Assert.AreEqual(1, reader.ReadAll().Load<int>("a"));
                reader.FillTagCache();
                Assert.AreEqual(1, reader.Read<int>("a"));
                Assert.AreEqual(3, reader.Read<int>("b"));
            }
            TolqTagCache.Remove("/saves/first-wins");
        }

        // A save rewrites the whole image; positions cached for its path would
        // lead into the old layout.
        [Test]
        public void SavingDropsThePathsTagIndex()
        {
            TolqSettings settings = Settings(Mode.Plain);
            settings.filenameData.absolutePath = "/saves/rewritten";
            TolqTagCache.Create("/saves/rewritten").Add("a", 0, 4, 20);
            using (TolqWriter writer = new TolqWriter(settings))
            {
                writer.Write("b", 1);
                Assert.IsNotNull(TolqTagCache.Get("/saves/rewritten"));
                writer.Save();
            }
            Assert.IsNull(TolqTagCache.Get("/saves/rewritten"));
        }

        [Test]
        public void ReadBytesFillsTheCountOrRaisesEndOfData()
        {
            TolqMemoryStream stream = TolqStream.CreateMemory(new byte[] { 1, 2, 3 });
            CollectionAssert.AreEqual(new byte[] { 1, 2 }, stream.ReadBytes(2));
            Assert.Throws<EndOfStreamException>(() => stream.ReadBytes(2));
            stream.position = 0;
            CollectionAssert.AreEqual(new byte[] { 1, 2, 3 }, stream.ReadBytes(3));
        }

        // Memory never merges; the stored image outlives reading the stream.
        [Test]
        public void MemoryStreamKeepsTheStoredImage()
        {
            TolqMemoryStream stream = new TolqMemoryStream(Settings(Mode.Plain));
            Assert.IsFalse(stream.HasStoredData());
            stream.stream.Write(new byte[] { 1, 2, 3 }, 0, 3);
            stream.Store();
            stream.stream.WriteByte(4);
            CollectionAssert.AreEqual(new byte[] { 1, 2, 3 }, stream.ReadAll());
            using (TolqReader reader = new TolqReader(Settings(Mode.Plain)))
                Assert.AreEqual(0, reader.GetLength());
        }

        [Test]
        public void SettingsStartFromTheDefaults()
        {
            TolqSettings settings = new TolqSettings(TolqLocation.Memory);
            CollectionAssert.AreEqual(new byte[] { 7, 1, 1, 1, 1, 1, 1, 1 }, settings.GetMeshFlagBytes());
            settings.saveSkinning = false;
            settings.SetMeshFlags(new byte[] { 0, 1, 0, 1 });
            CollectionAssert.AreEqual(new byte[] { 7, 0, 1, 0, 1, 1, 0, 1 }, settings.GetMeshFlagBytes());
            settings.bufferSize = 17;
            settings.encrypt = true;
            TolqSettings clone = settings.Clone();
            Assert.AreEqual(4098, clone.bufferSize);
            Assert.IsTrue(clone.encrypt);
            Assert.AreEqual(TolqLocation.Memory, clone.saveLocation);
            CollectionAssert.AreEqual(settings.GetMeshFlagBytes(), clone.GetMeshFlagBytes());
        }

        [Test]
        public void StoredDefaultLocationHoldsOffWebPlayers()
        {
            TolqLocation before = TolqDefaults.defaultLocation;
            try
            {
                TolqDefaults.defaultLocation = TolqLocation.Memory;
                bool webLike = Application.isWebPlayer || Application.platform == 3 || Application.platform == 5;
                Assert.AreEqual(webLike ? TolqLocation.PlayerPrefs : TolqLocation.Memory, TolqDefaults.defaultLocation);
                Assert.AreEqual(TolqDefaults.defaultLocation, new TolqSettings().saveLocation);
            }
            finally
            {
                TolqDefaults.defaultLocation = before;
            }
        }
    }
}
