// File stores that go wrong: a full disk under a replace, an append or a
// streaming writer, and other saves and writers beside the temporary file.
// Whatever fails, the old save stays readable, no temporary file is left and
// the caller receives the first error.
using System;
using System.IO;
using System.Linq;
using NUnit.Framework;

namespace SaveTests
{
    // A file stream on a disk with room for only so many more bytes. Writes
    // past the room are taken, as a buffering stream takes them, and refused
    // where they must reach the disk: on every flush and on closing. Each
    // refusal is numbered, so a test can tell the first from later ones.
    sealed class FullDiskFileStream : FileStream
    {
        public const string kRefusal = "Disk full, refusal ";

        long m_Room;
        bool m_Refused;
        int m_Refusals;

        public FullDiskFileStream(string path, FileMode mode, long room) : base(path, mode) { m_Room = room; }

        public override void Write(byte[] array, int offset, int count)
        {
            int fits = (int)Math.Min(count, m_Room);
            base.Write(array, offset, fits);
            m_Room -= fits;
            m_Refused |= fits < count;
        }

        public override void WriteByte(byte value) { Write(new[] { value }, 0, 1); }

        public override void Flush() { Flush(false); }

        public override void Flush(bool flushToDisk)
        {
            base.Flush(flushToDisk);
            Refuse();
        }

        protected override void Dispose(bool disposing)
        {
            base.Dispose(disposing);
            if (disposing)
                Refuse();
        }

        void Refuse()
        {
            if (m_Refused)
                throw new IOException(kRefusal + ++m_Refusals);
        }
    }

    [TestFixture]
    public class FileStoreFaultTests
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
            TolqFile.openStream = (path, mode) => new FileStream(path, mode);
            Directory.Delete(m_Folder, true);
        }

        string PathOf(string name) { return m_Folder + "/" + name; }

        string[] LeftFiles() { return Directory.GetFileSystemEntries(m_Folder).Select(Path.GetFileName).OrderBy(n => n).ToArray(); }

        TolqSettings FileSettings(string name, int streamToFile, int fileMode = 0)
        {
            TolqSettings settings = new TolqSettings(PathOf(name));
            settings.saveLocation = TolqLocation.File;
            settings.streamToFile = streamToFile;
            settings.fileMode = fileMode;
            return settings;
        }

        // Files opened in the given mode land on a disk with room for that
        // many bytes; the others, and every reopening of a file, do not.
        static void FullDiskFor(FileMode full, long room)
        {
            TolqFile.openStream = (path, mode) =>
                mode == full || (full == FileMode.Create && mode == FileMode.CreateNew)
                    ? new FullDiskFileStream(path, mode, room)
                    : new FileStream(path, mode);
        }

        // A save of a few entries, written and then saved through one writer
        // inside a using block, as every caller does.
        void SaveThroughOneWriter(TolqSettings settings)
        {
            using (TolqWriter writer = new TolqWriter(settings))
            {
                writer.Write("b", new string('b', 300));
                writer.Write("c", 3);
                writer.Save();
            }
        }

        static readonly object[][] s_FullDisks =
        {
            // what fills up, stream to file, room left on the disk
            new object[] { FileMode.Create, 0, 0L },
            new object[] { FileMode.Create, 0, 20L },
            new object[] { FileMode.Create, 1, 0L },
            new object[] { FileMode.Create, 1, 20L },
            new object[] { FileMode.Append, 0, 0L },
            new object[] { FileMode.Append, 0, 20L },
            new object[] { FileMode.Append, 1, 20L },
        };

        [Test]
        public void AFullDiskLeavesTheOldSaveAndRaisesTheFirstError()
        {
            byte[] old = SaveFixture.Save(w => w.Write("a", 1));
            foreach (object[] row in s_FullDisks)
            {
                string name = string.Join(" ", row.Select(cell => cell.ToString()).ToArray());
                File.WriteAllBytes(PathOf("game.sav"), old);
                var mode = (FileMode)row[0];
                FullDiskFor(mode, (long)row[2]);
                TolqSettings settings = FileSettings("game.sav", (int)row[1], mode == FileMode.Append ? 1 : 0);

                IOException error = Assert.Throws<IOException>(() => SaveThroughOneWriter(settings), name);
                Assert.AreEqual(FullDiskFileStream.kRefusal + 1, error.Message, name);

                TolqFile.openStream = (path, fileMode) => new FileStream(path, fileMode);
                CollectionAssert.AreEqual(old, File.ReadAllBytes(PathOf("game.sav")), name);
                CollectionAssert.AreEqual(new[] { "game.sav" }, LeftFiles(), name);
                using (TolqReader reader = new TolqReader(FileSettings("game.sav", 0)))
                    CollectionAssert.AreEqual(new[] { "a" }, reader.GetTags(), name);
            }
        }

        // A write that finds the disk full raises; disposing the writer then
        // raises nothing over it, and takes the temporary file along.
        [Test]
        public void AWriteOnAFullDiskRaisesItsOwnErrorAndLeavesNothing()
        {
            FullDiskFor(FileMode.Create, 10);
            IOException error = Assert.Throws<IOException>(() =>
            {
                using (TolqWriter writer = new TolqWriter(FileSettings("game.sav", 1)))
                    writer.Write("b", new string('b', 300));
            });
            Assert.AreEqual(FullDiskFileStream.kRefusal + 1, error.Message);
            CollectionAssert.IsEmpty(LeftFiles());

            // The entry could not be cut back either: the writer stores nothing.
            using (TolqWriter writer = new TolqWriter(FileSettings("game.sav", 1)))
            {
                Assert.Throws<IOException>(() => writer.Write("b", new string('b', 300)));
                StringAssert.Contains("stores nothing", Assert.Throws<IOException>(() => writer.Save()).Message);
            }
            CollectionAssert.IsEmpty(LeftFiles());
        }

        // Saving "game" leaves a save named "game.tq" alone, whichever way the
        // image is written.
        [Test]
        public void ATemporaryFileNeverTakesTheNameOfAnotherSave([Values(0, 1)] int streamToFile)
        {
            string[] names = { "game" + TolqFileStream.kTemporarySuffix, "game" };
            byte[] other = SaveFixture.Save(w => w.Write("other", 7));
            File.WriteAllBytes(PathOf(names[0]), other);
            using (TolqWriter writer = new TolqWriter(FileSettings("game", streamToFile)))
            {
                writer.Write("a", 1);
                writer.Save();
            }
            CollectionAssert.AreEqual(other, File.ReadAllBytes(PathOf(names[0])));
            CollectionAssert.AreEqual(SaveFixture.Save(w => w.Write("a", 1)), File.ReadAllBytes(PathOf(names[1])));
            CollectionAssert.AreEquivalent(names, LeftFiles());
        }

        // Two writers streaming to one save at once each write their own
        // temporary file; the one that stores last wins whole.
        [Test]
        public void TwoWritersOfOneSaveDoNotShareATemporaryFile()
        {
            using (TolqWriter first = new TolqWriter(FileSettings("game.sav", 1)))
            using (TolqWriter second = new TolqWriter(FileSettings("game.sav", 1)))
            {
                first.Write("a", 1);
                second.Write("b", new string('b', 50));
                first.Write("c", 3);
                first.Save(false);
                CollectionAssert.AreEqual(SaveFixture.Save(w => { w.Write("a", 1); w.Write("c", 3); }), File.ReadAllBytes(PathOf("game.sav")));
                second.Save(false);
            }
            CollectionAssert.AreEqual(SaveFixture.Save(w => w.Write("b", new string('b', 50))), File.ReadAllBytes(PathOf("game.sav")));
            CollectionAssert.AreEqual(new[] { "game.sav" }, LeftFiles());
        }
    }
}
