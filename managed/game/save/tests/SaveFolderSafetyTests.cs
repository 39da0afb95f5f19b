// Saves stay inside the save folder: identifiers that climb out are refused,
// and no delete removes a folder that holds the save folder.
using System.IO;
using NUnit.Framework;
using QortaEngine.Tests;

namespace SaveTests
{
    [TestFixture]
    public class SaveFolderSafetyTests
    {
        SaveFolderFixture m_Saves;

        [SetUp]
        public void MakeFolder() { m_Saves = new SaveFolderFixture(); }

        [TearDown]
        public void RemoveFolder() { m_Saves.Dispose(); }

        [Test]
        public void IdentifiersClimbingOutAreRefusedAndDoNothing()
        {
            File.WriteAllBytes(m_Saves.Root + "/outside.sav", new byte[] { 1 });
            Tolq.Save(5, "inside.sav?tag=a");
            string[] climbing = { "../outside.sav", "sub/../../outside.sav", "..\\outside.sav", "sub\\..\\..\\outside.sav" };
            foreach (string identifier in climbing)
            {
                using (ErrorLog log = new ErrorLog())
                {
                    Tolq.Save(7, identifier + "?tag=a");
                    Tolq.SaveRaw(new byte[] { 9, 9 }, identifier);
                    Assert.AreEqual(0, Tolq.Load<int>(identifier + "?tag=a"), identifier);
                    Assert.IsNull(Tolq.LoadRaw(identifier), identifier);
                    Assert.IsFalse(Tolq.Exists(identifier), identifier);
                    Tolq.Rename("inside.sav", identifier);
                    Tolq.Rename(identifier, "taken.sav");
                    Tolq.Delete(identifier);
                    Assert.IsNotEmpty(log.Errors, identifier);
                }
                CollectionAssert.AreEqual(new byte[] { 1 }, File.ReadAllBytes(m_Saves.Root + "/outside.sav"), identifier);
                Assert.AreEqual(5, Tolq.Load<int>("inside.sav?tag=a"), identifier);
                Assert.IsFalse(File.Exists(m_Saves.PathOf("taken.sav")), identifier);
            }
            Tolq.Delete("../");
            Assert.IsTrue(Directory.Exists(m_Saves.Folder));
        }

        [Test]
        public void NoDeleteRemovesAFolderThatHoldsTheSaveFolder()
        {
            Tolq.Save(1, "kept.sav?tag=a");
            using (ErrorLog log = new ErrorLog())
            {
                Tolq.Delete(m_Saves.Root + "/");
                Tolq.Delete(m_Saves.Root + "//");
                Tolq.Delete(m_Saves.Folder + "/../");
                Assert.AreEqual(3, log.Errors.Count);
            }
            Assert.IsTrue(Tolq.Exists("kept.sav"));

            // Folders beside it are not protected.
            Directory.CreateDirectory(m_Saves.Root + "/beside");
            Tolq.Delete(m_Saves.Root + "/beside/");
            Assert.IsFalse(Directory.Exists(m_Saves.Root + "/beside"));
        }

        [Test]
        public void NoRenameMovesAFolderThatHoldsTheSaveFolder()
        {
            string moved = m_Saves.Root + "-moved";
            try
            {
                Tolq.Save(1, "kept.sav?tag=a");
                using (ErrorLog log = new ErrorLog())
                {
                    Tolq.Rename(m_Saves.Root + "/", moved + "/");
                    Tolq.Rename(m_Saves.Folder + "/../", moved + "/");
                    Assert.AreEqual(2, log.Errors.Count);
                }
                Assert.IsFalse(Directory.Exists(moved));
                Assert.AreEqual(1, Tolq.Load<int>("kept.sav?tag=a"));

                // Folders beside it move.
                Directory.CreateDirectory(m_Saves.Root + "/beside");
                Tolq.Rename(m_Saves.Root + "/beside/", m_Saves.Root + "/after/");
                Assert.IsTrue(Directory.Exists(m_Saves.Root + "/after"));
            }
            finally
            {
                if (Directory.Exists(moved))
                    Directory.Delete(moved, true);
            }
        }

        [Test]
        public void DeletingTheDefaultFolderTakesItsContentButNothingOnPlatformsWithoutOne()
        {
            Tolq.Save(1, "sub/kept.sav?tag=a");
            TestEngine.SetPlatform(19, false);
            Assert.AreEqual("", TolqFilenameData.DefaultFolder);
            Tolq.DeleteDefaultFolder();
            TestEngine.SetPlatform(2, false);
            Assert.IsTrue(Tolq.Exists("sub/kept.sav"));

            Tolq.DeleteDefaultFolder();
            Assert.IsFalse(Directory.Exists(m_Saves.Folder));
            Assert.IsTrue(Directory.Exists(m_Saves.Root));
        }
    }
}
