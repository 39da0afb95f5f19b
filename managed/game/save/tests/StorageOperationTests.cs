// Saves in files through the one-call API: merging tags, deleting and
// renaming tags, files and folders, raw saves, existence and listings, and
// the tag index of a path that such an operation changes.
using System;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Threading;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace SaveTests
{
    [TestFixture]
    public class StorageOperationTests
    {
        SaveFolderFixture m_Saves;

        [SetUp]
        public void MakeFolder() { m_Saves = new SaveFolderFixture(); }

        [TearDown]
        public void RemoveFolder() { m_Saves.Dispose(); }

        [Test]
        public void TagsOfOneFileMergeAndDeletingOneKeepsTheOthersByteForByte()
        {
            Tolq.Save(7, "game.sav?tag=a");
            Tolq.Save("middle", "game.sav?tag=b");
            Tolq.SaveArray(new[] { 1, 2, 3 }, "game.sav?tag=c");
            Tolq.Save(7, "expected.sav?tag=a");
            Tolq.SaveArray(new[] { 1, 2, 3 }, "expected.sav?tag=c");

            // A save writes its entry first and copies the stored ones after it.
            CollectionAssert.AreEqual(new[] { "c", "b", "a" }, Tolq.GetTags("game.sav"));
            Assert.AreEqual("middle", Tolq.Load<string>("game.sav?tag=b"));

            Tolq.Delete("game.sav?tag=b");
            CollectionAssert.AreEqual(m_Saves.Bytes("expected.sav"), m_Saves.Bytes("game.sav"));
            Assert.IsFalse(Tolq.Exists("game.sav?tag=b"));
        }

        [Test]
        public void RenamingATagKeepsItsValueAndAnAbsentTagChangesNothing()
        {
            Tolq.Save(5, "game.sav?tag=a");
            Tolq.Save(6, "game.sav?tag=b");

            Tolq.Rename("game.sav?tag=a", "game.sav?tag=a-much-longer-name");
            CollectionAssert.AreEqual(new[] { "b", "a-much-longer-name" }, Tolq.GetTags("game.sav"));
            Assert.AreEqual(5, Tolq.Load<int>("game.sav?tag=a-much-longer-name"));
            Assert.AreEqual(6, Tolq.Load<int>("game.sav?tag=b"));

            byte[] before = m_Saves.Bytes("game.sav");
            Tolq.Rename("game.sav?tag=absent", "game.sav?tag=other");
            CollectionAssert.AreEqual(before, m_Saves.Bytes("game.sav"));

            // Neither the tag nor the file: nothing appears on disk.
            Tolq.Rename("missing.sav?tag=a", "missing.sav?tag=b");
            Tolq.Delete("missing.sav?tag=a");
            Assert.IsFalse(File.Exists(m_Saves.PathOf("missing.sav")));
        }

        [Test]
        public void RawSavesReplaceAppendAndMayBeEmpty()
        {
            Tolq.Save(1, "raw.sav?tag=a");
            Tolq.SaveRaw(new byte[] { 1, 2, 3 }, "raw.sav");
            CollectionAssert.AreEqual(new byte[] { 1, 2, 3 }, m_Saves.Bytes("raw.sav"));

            Tolq.AppendRaw(new byte[] { 4, 5 }, "raw.sav");
            Tolq.AppendRaw("é", "raw.sav");
            CollectionAssert.AreEqual(new byte[] { 1, 2, 3, 4, 5, 0xC3, 0xA9 }, Tolq.LoadRaw("raw.sav"));

            Tolq.SaveRaw(new byte[0], "raw.sav");
            Assert.IsTrue(File.Exists(m_Saves.PathOf("raw.sav")));
            Assert.AreEqual(0, m_Saves.Bytes("raw.sav").Length);

            Tolq.SaveRaw("text", "new/raw.txt");
            Assert.AreEqual("text", File.ReadAllText(m_Saves.PathOf("new/raw.txt")));
        }

        [Test]
        public void ExistsAnswersByKind()
        {
            Tolq.Save(1, "folder/game.sav?tag=a");
            var cases = new[] {
                new { identifier = "folder/game.sav", expected = true },
                new { identifier = "folder/game.sav?tag=a", expected = true },
                new { identifier = "folder/game.sav?tag=b", expected = false },
                new { identifier = "folder/missing.sav?tag=a", expected = false },
                new { identifier = "folder/", expected = true },
                new { identifier = "folder/game.sav/", expected = false },
                new { identifier = "other/", expected = false },
                new { identifier = "http://example.invalid/game.sav", expected = false },
                new { identifier = "https://example.invalid/game.sav?tag=a", expected = false },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.expected, Tolq.Exists(c.identifier), c.identifier);
        }

        [Test]
        public void FoldersAreDeletedWithEverythingInThem()
        {
            Tolq.Save(1, "keep.sav?tag=a");
            Tolq.Save(1, "gone/a.sav?tag=a");
            Tolq.Save(1, "gone/deeper/b.sav?tag=a");
            Tolq.CacheFile("gone/deeper/b.sav");

            Tolq.Delete("gone/");
            Assert.IsFalse(Directory.Exists(m_Saves.PathOf("gone")));
            Assert.IsNull(TolqTagCache.Get(m_Saves.PathOf("gone/deeper/b.sav")));
            Assert.IsTrue(Tolq.Exists("keep.sav"));

            Tolq.Delete("keep.sav");
            Assert.IsFalse(Tolq.Exists("keep.sav"));
            // Deleting what is not there is no error.
            Tolq.Delete("keep.sav");
            Tolq.Delete("gone/");
        }

        [Test]
        public void RenamingAFileIntoANewFolderCreatesTheFolder()
        {
            Tolq.Save(3, "a.sav?tag=x");
            Tolq.Rename("a.sav", "new/deeper/b.sav");
            Assert.IsFalse(File.Exists(m_Saves.PathOf("a.sav")));
            Assert.AreEqual(3, Tolq.Load<int>("new/deeper/b.sav?tag=x"));

            Tolq.Save(1, "old/c.sav?tag=x");
            Tolq.Rename("old/", "moved/");
            Assert.AreEqual(1, Tolq.Load<int>("moved/c.sav?tag=x"));
            Assert.IsFalse(Directory.Exists(m_Saves.PathOf("old")));
        }

        [Test]
        public void ListingsGiveBareNames()
        {
            Tolq.Save(1, "list/a.sav?tag=x");
            Tolq.Save(1, "list/b.txt?tag=x");
            Tolq.Save(1, "list/sub/c.sav?tag=x");

            string[] files = Tolq.GetFiles("list/");
            Array.Sort(files, StringComparer.Ordinal);
            CollectionAssert.AreEqual(new[] { "a.sav", "b.txt" }, files);
            CollectionAssert.AreEqual(new[] { "a.sav" }, Tolq.GetFiles("list/", "*.sav"));
            CollectionAssert.AreEqual(new[] { "sub" }, Tolq.GetFolders("list/"));

            // A file identifier is reported and still lists its folder.
            using (ErrorLog log = new ErrorLog())
            {
                Assert.AreEqual(2, Tolq.GetFiles("list/a.sav").Length);
                Assert.AreEqual(1, log.Errors.Count);
            }
        }

        // A tag index describes one layout of a file: a later save, rename or
        // delete of the path must not leave it in place.
        [Test]
        public void ACachedFileReadsItsNewContentAfterEveryChange()
        {
            Tolq.Save(1, "c.sav?tag=a");
            Tolq.Save(2, "c.sav?tag=b");
            Tolq.CacheFile("c.sav");

            Tolq.Save("a much longer value that moves the next entry", "c.sav?tag=a");
            Assert.AreEqual(2, Tolq.Load<int>("c.sav?tag=b"));

            Tolq.CacheFile("c.sav");
            Tolq.Save(30, "d.sav?tag=x");
            Tolq.Save(40, "d.sav?tag=b");
            Tolq.Rename("c.sav", "e.sav");
            Assert.IsNull(TolqTagCache.Get(m_Saves.PathOf("c.sav")));
            Tolq.Rename("d.sav", "c.sav");
            Assert.AreEqual(40, Tolq.Load<int>("c.sav?tag=b"));

            Tolq.CacheFile("c.sav");
            Tolq.Delete("c.sav");
            Assert.IsNull(TolqTagCache.Get(m_Saves.PathOf("c.sav")));
            Tolq.Save(50, "c.sav?tag=b");
            Assert.AreEqual(50, Tolq.Load<int>("c.sav?tag=b"));
        }

        [Test]
        public void AnAbsentTagLoadsTheDefaultAndTheCallersSettingsStayAsTheyWere()
        {
            Tolq.Save(9, "s.sav?tag=present");
            TolqSettings settings = new TolqSettings("s.sav?tag=keep");
            settings.bufferSize = 100;
            TolqFilenameData before = settings.filenameData;

            using (ErrorLog log = new ErrorLog())
            {
                Assert.AreEqual(0, Tolq.Load<int>("s.sav?tag=missing", settings));
                Assert.AreEqual(1, log.Errors.Count);
            }
            Assert.AreEqual(9, Tolq.Load<int>("s.sav?tag=present", settings));
            Tolq.Save(4, "s.sav?tag=other&encrypt=true", settings);

            Assert.AreEqual("keep", settings.tag);
            Assert.AreEqual(before.absolutePath, settings.filenameData.absolutePath);
            Assert.IsFalse(settings.encrypt);
            Assert.AreEqual(100, settings.bufferSize);
            // The copy keeps the caller's tag when the identifier names none.
            Tolq.Save(8, "s.sav", settings);
            Assert.AreEqual(8, Tolq.Load<int>("s.sav?tag=keep"));
        }

        [Test]
        public void CollectionsRoundTripThroughOneCall()
        {
            Tolq.SaveList(new System.Collections.Generic.List<int> { 1, 2 }, "col.sav?tag=list");
            Tolq.SaveDictionary(new System.Collections.Generic.Dictionary<string, int> { { "k", 3 } }, "col.sav?tag=dict");
            Tolq.SaveArray(new[] { "x", "y" }, "col.sav?tag=array");
            CollectionAssert.AreEqual(new[] { 1, 2 }, Tolq.LoadList<int>("col.sav?tag=list"));
            Assert.AreEqual(3, Tolq.LoadDictionary<string, int>("col.sav?tag=dict")["k"]);
            CollectionAssert.AreEqual(new[] { "x", "y" }, Tolq.LoadArray<string>("col.sav?tag=array"));
            Assert.AreEqual(3, Tolq.LoadAll("col.sav").GetTags().Length);
        }

        [Test]
        public void PreferenceSavesExistRenameAndDelete()
        {
            string key = "tolq-api-" + Guid.NewGuid().ToString("N") + ".sav";
            string renamed = key + ".renamed";
            try
            {
                Tolq.Save(12, key + "?tag=a&location=playerprefs");
                Assert.IsTrue(PlayerPrefs.HasKey(key));
                Assert.IsTrue(Tolq.Exists(key + "?location=playerprefs"));
                Assert.IsTrue(Tolq.Exists(key + "?tag=a&location=playerprefs"));
                Assert.IsFalse(Tolq.Exists(key + "?tag=b&location=playerprefs"));

                Tolq.Rename(key + "?location=playerprefs", renamed + "?location=playerprefs");
                Assert.IsFalse(PlayerPrefs.HasKey(key));
                Assert.AreEqual(12, Tolq.Load<int>(renamed + "?tag=a&location=playerprefs"));

                Tolq.Delete(renamed + "?location=playerprefs");
                Assert.IsFalse(PlayerPrefs.HasKey(renamed));
            }
            finally
            {
                PlayerPrefs.DeleteKey(key);
                PlayerPrefs.DeleteKey(renamed);
            }
        }

        // Built-in text assets answer Exists (a tag in their bytes, a missing
        // asset false without failing) and refuse changes with an error;
        // memory saves answer from the disk and ignore tagless changes.
        [Test]
        public void ResourcesAndMemoryLocations()
        {
            byte[] image = SaveFixture.Save(w => w.Write("level", 3));
            TestEngine.AddTextResource("levels/start", image);
            var cases = new[] {
                new { identifier = "levels/start.bytes?location=resources", exists = true, errors = 0 },
                new { identifier = "levels/start.bytes?location=resources&tag=level", exists = true, errors = 0 },
                new { identifier = "levels/start.bytes?location=resources&tag=other", exists = false, errors = 0 },
                new { identifier = "levels/none.bytes?location=resources&tag=level", exists = false, errors = 0 },
                new { identifier = "levels/start.txt?location=resources", exists = true, errors = 1 },
                new { identifier = "m.sav?location=memory", exists = true, errors = 0 },
                new { identifier = "gone.sav?location=memory", exists = false, errors = 0 },
            };
            Tolq.SaveRaw(new byte[] { 1 }, "m.sav");
            foreach (var c in cases)
            {
                using (ErrorLog log = new ErrorLog())
                {
                    Assert.AreEqual(c.exists, Tolq.Exists(c.identifier), c.identifier);
                    Assert.AreEqual(c.errors, log.Errors.Count, c.identifier);
                }
            }
            using (ErrorLog log = new ErrorLog())
            {
                Tolq.Delete("levels/start.bytes?location=resources");
                Tolq.Rename("levels/start.bytes?location=resources", "levels/moved.bytes?location=resources");
                Assert.AreEqual(2, log.Errors.Count);
            }
            Assert.IsTrue(Tolq.Exists("levels/start.bytes?location=resources&tag=level"));

            Tolq.Delete("m.sav?location=memory");
            Tolq.Rename("m.sav?location=memory", "n.sav?location=memory");
            CollectionAssert.AreEqual(new byte[] { 1 }, m_Saves.Bytes("m.sav"));

            // A text asset saves its bytes as they are.
            Tolq.SaveRaw(TestEngine.AddTextResource("levels/copy", image), "copy.sav");
            Assert.AreEqual(3, Tolq.Load<int>("copy.sav?tag=level"));
        }

        // A file cached under one spelling of its path and changed under
        // another, or by another program: the index is keyed by the full path
        // and a record is used only when the entry at its place carries the tag.
        static readonly object[][] s_ChangesBesideTheCache =
        {
            // what changes the cached "s.sav": a new entry goes before "a" and "b"
            new object[] { "through ./", (Action<SaveFolderFixture>)(saves => Tolq.Save(9, "./s.sav?tag=c")) },
            new object[] { "through a backslash", (Action<SaveFolderFixture>)(saves => Tolq.Save(9, ".\\s.sav?tag=c")) },
            new object[] { "through its absolute path", (Action<SaveFolderFixture>)(saves => Tolq.Save(9, saves.Folder + "//./s.sav?tag=c")) },
            new object[] { "by another program", (Action<SaveFolderFixture>)(saves =>
                saves.Write("s.sav", SaveFixture.Save(w => { w.Write("c", 9); w.Write("a", 1); w.Write("b", 2); }))) },
        };

        [Test]
        public void ACachedFileReadsRightWhateverChangedItBeside()
        {
            foreach (object[] row in s_ChangesBesideTheCache)
            {
                Tolq.Delete("s.sav");
                Tolq.Save(2, "s.sav?tag=b");
                Tolq.Save(1, "s.sav?tag=a");
                Tolq.CacheFile("s.sav");
                ((Action<SaveFolderFixture>)row[1])(m_Saves);
                string name = (string)row[0];
                Assert.AreEqual(1, Tolq.Load<int>("s.sav?tag=a"), name);
                Assert.AreEqual(2, Tolq.Load<int>("s.sav?tag=b"), name);
                Assert.AreEqual(9, Tolq.Load<int>("s.sav?tag=c"), name);
            }
        }

        // A backslash in an identifier is a folder separator also where the
        // file system would take it as part of a name.
        [Test]
        public void BackslashesSeparateFolders()
        {
            Tolq.Save(5, "slot\\deep\\game.sav?tag=a");
            Assert.IsTrue(File.Exists(m_Saves.PathOf("slot/deep/game.sav")));
            CollectionAssert.AreEqual(new[] { "slot" }, Directory.GetDirectories(m_Saves.Folder).Select(Path.GetFileName));
            Assert.AreEqual(5, Tolq.Load<int>("slot/deep/game.sav?tag=a"));
            CollectionAssert.AreEqual(new[] { "game.sav" }, Tolq.GetFiles("slot\\deep\\"));
            Tolq.Delete("slot\\");
            Assert.IsFalse(Directory.Exists(m_Saves.PathOf("slot")));
        }

        [Test]
        public void KeysReadTheSameUnderATurkishCulture()
        {
            CultureInfo culture = Thread.CurrentThread.CurrentCulture;
            try
            {
                Thread.CurrentThread.CurrentCulture = new CultureInfo("tr-TR");
                using (ErrorLog log = new ErrorLog())
                {
                    Tolq.Save(11, "turkish.sav?TAG=İd&LOCATION=file&SAVEUV=true");
                    Tolq.Save(12, "turkish.sav?Tag=ıd");
                    Assert.AreEqual(0, log.Errors.Count);
                }
                Assert.AreEqual(11, Tolq.Load<int>("turkish.sav?tag=İd"));
                Assert.AreEqual(12, Tolq.Load<int>("turkish.sav?TAG=ıd"));
                CollectionAssert.AreEquivalent(new[] { "İd", "ıd" }, Tolq.GetTags("TURKISH.sav".ToLowerInvariant()));
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = culture;
            }
        }
    }
}
