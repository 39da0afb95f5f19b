// Storage streams: where a writer's image goes for each location, what a
// reader sees, and that a failed file store leaves the old save as it was.
using System;
using System.IO;
using System.Linq;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace SaveTests
{
    [TestFixture]
    public class SaveStreamTests
    {
        string m_Folder;

        [SetUp]
        public void MakeFolder()
        {
            SaveTypeRegistration.RegisterSaveTypes();
            m_Folder = Path.Combine(Path.GetTempPath(), "qorta-save-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(m_Folder);
        }

        [TearDown]
        public void RemoveFolder()
        {
            TestEngine.SetPlatform(-1, false);
            Directory.Delete(m_Folder, true);
        }

        string PathOf(string name) { return m_Folder + "/" + name; }

        TolqSettings FileSettings(string name, int streamToFile, int fileMode = 0)
        {
            TolqSettings settings = new TolqSettings(PathOf(name));
            settings.saveLocation = TolqLocation.File;
            settings.streamToFile = streamToFile;
            settings.fileMode = fileMode;
            return settings;
        }

        static byte[] Image(Action<TolqWriter> write)
        {
            return SaveFixture.Save(write);
        }

        string[] LeftFiles() { return Directory.GetFileSystemEntries(m_Folder).Select(Path.GetFileName).OrderBy(n => n).ToArray(); }

        // The target keeps its old bytes until the store; no temporary file is left.
        [Test]
        public void FileStoreReplacesTheTargetWhole([Values(0, 1)] int streamToFile)
        {
            byte[] old = { 9, 9, 9 };
            File.WriteAllBytes(PathOf("game.sav"), old);
            TolqSettings settings = FileSettings("game.sav", streamToFile);
            using (TolqWriter writer = new TolqWriter(settings))
            {
                writer.Write("score", 42);
                writer.Write("name", "Ada");
                CollectionAssert.AreEqual(old, File.ReadAllBytes(PathOf("game.sav")));
                writer.Save(false);
            }
            byte[] expected = Image(w => { w.Write("score", 42); w.Write("name", "Ada"); });
            CollectionAssert.AreEqual(expected, File.ReadAllBytes(PathOf("game.sav")));
            CollectionAssert.AreEqual(new[] { "game.sav" }, LeftFiles());
            using (TolqReader reader = new TolqReader(FileSettings("game.sav", streamToFile)))
                Assert.AreEqual(42, reader.Read<int>("score"));
        }

        [Test]
        public void FileStoreMakesTheFolder()
        {
            TolqSettings settings = FileSettings("deep/er/game.sav", 0);
            using (TolqWriter writer = new TolqWriter(settings))
            {
                writer.Write("score", 1);
                writer.Save();
            }
            Assert.IsTrue(File.Exists(PathOf("deep/er/game.sav")));
        }

        [Test]
        public void FileAppendAddsTheImage([Values(0, 1)] int streamToFile)
        {
            byte[] first = Image(w => w.Write("a", 1));
            File.WriteAllBytes(PathOf("log.sav"), first);
            using (TolqWriter writer = new TolqWriter(FileSettings("log.sav", streamToFile, 1)))
            {
                writer.Write("b", 2);
                writer.Save(false);
            }
            CollectionAssert.AreEqual(SaveFixture.Concat(first, Image(w => w.Write("b", 2))), File.ReadAllBytes(PathOf("log.sav")));
            CollectionAssert.AreEqual(new[] { "log.sav" }, LeftFiles());
        }

        // A failed store leaves the old save byte for byte (a full disk:
        // FileStoreFaultTests); a folder named as the temporary file once
        // was is no obstacle and stays as it is.
        [Test]
        public void AFolderNamedLikeATemporaryFileIsLeftAlone([Values(0, 1)] int streamToFile)
        {
            File.WriteAllBytes(PathOf("game.sav"), Image(w => w.Write("a", 1)));
            Directory.CreateDirectory(PathOf("game.sav" + TolqFileStream.kTemporarySuffix));
            using (TolqWriter writer = new TolqWriter(FileSettings("game.sav", streamToFile)))
            {
                writer.Write("a", 2);
                writer.Save();
            }
            CollectionAssert.AreEqual(Image(w => w.Write("a", 2)), File.ReadAllBytes(PathOf("game.sav")));
            CollectionAssert.AreEqual(new[] { "game.sav", "game.sav" + TolqFileStream.kTemporarySuffix }, LeftFiles());
        }

        // A failure after the image was written (the target is a directory):
        // the temporary file is removed again.
        [Test]
        public void FailedReplaceRemovesTheImage([Values(0, 1)] int streamToFile)
        {
            Directory.CreateDirectory(PathOf("game.sav"));
            File.WriteAllBytes(PathOf("game.sav/inside"), new byte[] { 1 });
            using (TolqWriter writer = new TolqWriter(FileSettings("game.sav", streamToFile)))
            {
                writer.Write("a", 2);
                Assert.That(() => writer.Save(false), Throws.InstanceOf<Exception>());
            }
            CollectionAssert.AreEqual(new[] { "game.sav" }, LeftFiles());
            Assert.IsTrue(File.Exists(PathOf("game.sav/inside")));
        }

        // A writer streaming to the file that goes unsaved (dropped, or its
        // merge raised over bytes that are no save) leaves no temporary file,
        // and the old file stays as it was.
        [Test]
        public void UnsavedStreamingWriterLeavesNoImage()
        {
            byte[] old = { 9, 9, 9 };
            File.WriteAllBytes(PathOf("game.sav"), old);
            using (TolqWriter writer = new TolqWriter(FileSettings("game.sav", 1)))
                writer.Write("a", 1);
            CollectionAssert.AreEqual(new[] { "game.sav" }, LeftFiles());
            using (TolqWriter writer = new TolqWriter(FileSettings("game.sav", 1)))
            {
                writer.Write("a", 1);
                Assert.That(() => writer.Save(), Throws.InstanceOf<Exception>());
            }
            CollectionAssert.AreEqual(new[] { "game.sav" }, LeftFiles());
            CollectionAssert.AreEqual(old, File.ReadAllBytes(PathOf("game.sav")));
        }

        [Test]
        public void ReadingAMissingFileFails([Values(0, 1)] int streamToFile)
        {
            Assert.That(() => new TolqReader(FileSettings("none.sav", streamToFile)), Throws.InstanceOf<FileNotFoundException>());
        }

        [Test]
        public void FileWrappers()
        {
            using (FileStream created = TolqFile.Open(PathOf("new"), 1))
                Assert.AreEqual(0, created.Position);
            Assert.IsTrue(TolqFile.Exists(PathOf("new")));
            Assert.That(() => TolqFile.Open(PathOf("missing"), 2), Throws.InstanceOf<FileNotFoundException>());
            TolqDirectory.CreateDirectory(PathOf("sub"));
            CollectionAssert.AreEqual(new[] { PathOf("new") }, TolqDirectory.GetFiles(m_Folder, "*"));
            CollectionAssert.AreEqual(new[] { PathOf("sub") }, TolqDirectory.GetDirectories(m_Folder));
        }

        // ---- preference store

        static TolqSettings PrefsSettings(string identifier, int fileMode = 0)
        {
            TolqSettings settings = new TolqSettings(identifier);
            settings.saveLocation = TolqLocation.PlayerPrefs;
            settings.fileMode = fileMode;
            return settings;
        }

        static void StoreBytes(TolqSettings settings, params byte[] bytes)
        {
            TolqStream stream = TolqStream.Create(settings, true);
            stream.stream.Write(bytes, 0, bytes.Length);
            stream.Store();
        }

        static byte[] LoadBytes(TolqSettings settings) { return TolqStream.Create(settings, false).ReadAll(); }

        [Test]
        public void PreferencesHoldBase64()
        {
            const string key = "tests/prefs.sav";
            PlayerPrefs.DeleteKey(key);
            StoreBytes(PrefsSettings(key), 1, 2, 3);
            Assert.AreEqual(Convert.ToBase64String(new byte[] { 1, 2, 3 }), PlayerPrefs.GetStringOrEmpty(key));
            CollectionAssert.AreEqual(new byte[] { 1, 2, 3 }, LoadBytes(PrefsSettings(key)));
            StoreBytes(PrefsSettings(key, 1), 4, 5);
            CollectionAssert.AreEqual(new byte[] { 1, 2, 3, 4, 5 }, LoadBytes(PrefsSettings(key)));
            StoreBytes(PrefsSettings(key), 6);
            CollectionAssert.AreEqual(new byte[] { 6 }, LoadBytes(PrefsSettings(key)));
            // Raw saves ending in zero bytes come back whole.
            StoreBytes(PrefsSettings(key), 7, 0, 0);
            CollectionAssert.AreEqual(new byte[] { 7, 0, 0 }, LoadBytes(PrefsSettings(key)));
            PlayerPrefs.DeleteKey(key);
            CollectionAssert.IsEmpty(LoadBytes(PrefsSettings(key)));
            StoreBytes(PrefsSettings(key, 1), 8);
            CollectionAssert.AreEqual(new byte[] { 8 }, LoadBytes(PrefsSettings(key)));
            PlayerPrefs.DeleteKey(key);
        }

        // Entries followed by zero bytes still read: the zero ends the scan.
        [Test]
        public void ZeroAfterTheLastEntryEndsTheScan()
        {
            const string key = "tests/padded.sav";
            byte[] image = SaveFixture.Concat(Image(w => { w.Write("a", 1); w.Write("b", 2); }), new byte[] { 0, 0 });
            PlayerPrefs.SetStringOrThrow(key, Convert.ToBase64String(image));
            using (TolqReader reader = new TolqReader(PrefsSettings(key)))
                Assert.AreEqual(2, reader.Read<int>("b"));
            using (TolqReader reader = new TolqReader(PrefsSettings(key)))
                CollectionAssert.AreEqual(new[] { "a", "b" }, reader.GetTags());
            PlayerPrefs.DeleteKey(key);
        }

        [Test]
        public void TaglessPreferenceSavesNeverMerge()
        {
            const string key = "tests/merge.sav";
            PlayerPrefs.SetStringOrThrow(key, Convert.ToBase64String(Image(w => w.Write("old", 1))));
            Assert.IsFalse(TolqStream.Create(PrefsSettings(key), true).HasStoredData());
            Assert.IsTrue(TolqStream.Create(PrefsSettings(key + "?tag=new"), true).HasStoredData());
            using (TolqWriter writer = new TolqWriter(PrefsSettings(key + "?tag=new")))
            {
                writer.Write("new", 2);
                writer.Save();
            }
            using (TolqReader reader = new TolqReader(PrefsSettings(key)))
                CollectionAssert.AreEquivalent(new[] { "old", "new" }, reader.GetTags());
            using (TolqWriter writer = new TolqWriter(PrefsSettings(key)))
            {
                writer.Write("only", 3);
                writer.Save();
            }
            using (TolqReader reader = new TolqReader(PrefsSettings(key)))
                CollectionAssert.AreEqual(new[] { "only" }, reader.GetTags());
            PlayerPrefs.DeleteKey(key);
        }

        // A stored value that is not base64 is refused and stays as it was.
        [Test]
        public void BadBase64IsRefused()
        {
            const string key = "tests/bad.sav";
            PlayerPrefs.SetStringOrThrow(key, "not base64!");
            FormatException read = Assert.Throws<FormatException>(() => LoadBytes(PrefsSettings(key)));
            StringAssert.Contains("base64", read.Message);
            Assert.Throws<FormatException>(() => StoreBytes(PrefsSettings(key, 1), 1));
            Assert.AreEqual("not base64!", PlayerPrefs.GetStringOrEmpty(key));
            PlayerPrefs.DeleteKey(key);
        }

        [Test]
        public void FileStorageFallsBackToPreferencesOnWebPlatforms([Values(3, 5)] int platform)
        {
            TestEngine.SetPlatform(platform, false);
            using (ErrorLog log = new ErrorLog())
            {
                TolqStream stream = TolqStream.Create(FileSettings("game.sav", 0), true);
                Assert.IsInstanceOf<TolqPlayerPrefsStream>(stream);
                Assert.AreEqual(1, log.Errors.Count);
            }
        }

        // ---- memory, web addresses, locations

        [Test]
        public void MemoryKeepsTheStoredImage()
        {
            TolqSettings settings = new TolqSettings(TolqLocation.Memory);
            TolqStream stream = TolqStream.Create(settings, true);
            Assert.IsFalse(stream.HasStoredData());
            stream.stream.Write(new byte[] { 1, 2 }, 0, 2);
            stream.Store();
            stream.stream.Write(new byte[] { 3 }, 0, 1);
            CollectionAssert.AreEqual(new byte[] { 1, 2 }, stream.ReadAll());
            CollectionAssert.IsEmpty(TolqStream.Create(settings, false).ReadAll());
        }

        [Test]
        public void FactoryByLocation()
        {
            TolqSettings url = FileSettings("x", 0);
            url.filenameData = new TolqSettings("https://host/save.php").filenameData;
            Assert.IsInstanceOf<TolqMemoryStream>(TolqStream.Create(url, false));
            TolqSettings other = FileSettings("x", 0);
            other.saveLocation = (TolqLocation)4;
            Assert.IsNull(TolqStream.Create(other, true));
            other.saveLocation = TolqLocation.PlayerPrefs;
            Assert.IsInstanceOf<TolqPlayerPrefsStream>(TolqStream.Create(other, true));
            other.saveLocation = TolqLocation.File;
            Assert.IsInstanceOf<TolqFileStream>(TolqStream.Create(other, true));
            Assert.IsFalse(File.Exists(PathOf("x")), "a file writer touches nothing before its store");
        }

        // ---- built-in resources

        static TolqSettings ResourceSettings(string identifier)
        {
            TolqSettings settings = new TolqSettings(identifier);
            settings.saveLocation = TolqLocation.Resources;
            return settings;
        }

        [Test]
        public void ResourcesAreReadOnly()
        {
            byte[] image = Image(w => w.Write("level", 7));
            TestEngine.AddTextResource("saves/start", image);
            using (ErrorLog log = new ErrorLog())
            {
                using (TolqReader reader = new TolqReader(ResourceSettings("Saves/Start.bytes")))
                    Assert.AreEqual(7, reader.Read<int>("level"));
                Assert.AreEqual(0, log.Errors.Count);
                TolqStream stream = TolqStream.Create(ResourceSettings("saves/start.bytes"), true);
                Assert.IsFalse(stream.HasStoredData());
                stream.Store();
                Assert.AreEqual(2, log.Errors.Count);
            }
        }

        [Test]
        public void MissingResources()
        {
            string[][] cases = {
                // identifier, errors logged
                new[] { "saves/none.bytes", "1" },
                new[] { "saves/none.txt", "2" },
            };
            TestEngine.AddTextResource("saves/other", new byte[] { 1 });
            foreach (string[] row in cases)
            {
                using (ErrorLog log = new ErrorLog())
                {
                    Assert.Throws<FileNotFoundException>(() => TolqStream.Create(ResourceSettings(row[0]), false), row[0]);
                    Assert.AreEqual(int.Parse(row[1]), log.Errors.Count, row[0]);
                }
            }
        }
    }
}
