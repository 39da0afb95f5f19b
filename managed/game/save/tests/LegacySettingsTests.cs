// Identifiers and settings of legacy save reads: the older format's own
// parse, its default folder per platform and its copies.
using System;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace SaveTests
{
    [TestFixture]
    public class LegacySettingsTests
    {
        [TearDown]
        public void Restore()
        {
            TestEngine.SetPlatform(-1, false);
            BrenwickOldDefaults.defaultFolderForPlatform1 = null;
            BrenwickOldDefaults.defaultFolderForPlatforms2And7 = null;
        }

        [Test]
        public void IdentifiersParseIntoFolderNameExtensionAndPaths()
        {
            string d = Application.persistentDataPath;
            var cases = new[] {
                new { id = "", kind = BrenwickOldPathKind.Folder, dir = "", name = "", ext = "", rel = d, abs = d, absolute = false },
                new { id = "save1", kind = BrenwickOldPathKind.File, dir = "", name = "save1", ext = "", rel = "save1", abs = d + "/save1", absolute = false },
                new { id = "data/save1.txt", kind = BrenwickOldPathKind.File, dir = "data", name = "save1", ext = ".txt", rel = "data/save1.txt", abs = d + "/data/save1.txt", absolute = false },
                new { id = "/var/x.bin", kind = BrenwickOldPathKind.File, dir = "/var", name = "x", ext = ".bin", rel = "/var/x.bin", abs = "/var/x.bin", absolute = true },
                new { id = "C:\\a", kind = BrenwickOldPathKind.File, dir = "C:", name = "a", ext = "", rel = "C:/a", abs = "C:\\a", absolute = true },
                new { id = "a/b/", kind = BrenwickOldPathKind.Folder, dir = "a/b", name = "", ext = "", rel = "a/b/", abs = d + "/a/b/", absolute = false },
                new { id = "HTTPS:x.com", kind = BrenwickOldPathKind.Url, dir = "", name = "HTTPS:x", ext = ".com", rel = "HTTPS:x.com", abs = d + "/HTTPS:x.com", absolute = false },
                new { id = "https:", kind = BrenwickOldPathKind.File, dir = "", name = "https:", ext = "", rel = "https:", abs = d + "/https:", absolute = false },
                new { id = "abcds:xyz", kind = BrenwickOldPathKind.File, dir = "", name = "abcds:xyz", ext = "", rel = "abcds:xyz", abs = d + "/abcds:xyz", absolute = false },
            };
            foreach (var c in cases)
            {
                BrenwickOldFilenameData data = new BrenwickOldSettings(c.id).filenameData;
                Assert.AreEqual(c.kind, data.kind, c.id);
                Assert.AreEqual(c.dir, data.directory, c.id);
                Assert.AreEqual(c.name, data.fileName, c.id);
                Assert.AreEqual(c.ext, data.extension, c.id);
                Assert.AreEqual(c.rel, data.relativePath, c.id);
                Assert.AreEqual(c.abs, data.absolutePath, c.id);
                Assert.AreEqual(c.absolute, data.isAbsolute, c.id);
                Assert.AreEqual("", data.tag, c.id);
            }
            Assert.AreEqual("HTTPS:x.com", new BrenwickOldSettings("HTTPS:x.com").filenameData.GetPath(1));
        }

        [Test]
        public void OneQuestionMarkIsLoggedAndIgnoredAndTwoRaise()
        {
            BrenwickOldFilenameData data = new BrenwickOldSettings("data/save1.txt?secret").filenameData;
            Assert.AreEqual("data/save1.txt", data.relativePath);
            BrenwickOldFilenameData empty = new BrenwickOldSettings("?tag=a").filenameData;
            Assert.AreEqual(BrenwickOldPathKind.Folder, empty.kind);
            Assert.AreEqual(Application.persistentDataPath, empty.absolutePath);
            Assert.Throws<ArgumentException>(() => new BrenwickOldSettings("a?b?c"));
        }

        [Test]
        public void ACloneKeepsTheTagAndCopiesTheRecord()
        {
            BrenwickOldSettings settings = new BrenwickOldSettings("a.txt");
            settings.Tag = "score";
            BrenwickOldSettings copy = settings.Clone("b/c.txt");
            Assert.AreEqual("score", copy.Tag);
            Assert.AreEqual("b/c.txt", copy.filenameData.relativePath);
            Assert.AreEqual("a.txt", settings.filenameData.relativePath);
            copy.Tag = "other";
            Assert.AreEqual("score", settings.Tag);
            Assert.AreEqual(124, copy.valueCode);
        }

        [Test]
        public void TheDefaultFolderFollowsThePlatform()
        {
            BrenwickOldDefaults.defaultFolderForPlatform1 = "/one";
            BrenwickOldDefaults.defaultFolderForPlatforms2And7 = "/two";
            var cases = new[] {
                new { platform = 1, expected = "/one" },
                new { platform = 2, expected = "/two" },
                new { platform = 7, expected = "/two" },
                new { platform = 8, expected = Application.persistentDataPath },
            };
            foreach (var c in cases)
            {
                TestEngine.SetPlatform(c.platform, false);
                Assert.AreEqual(c.expected, BrenwickOldFilenameData.DefaultFolder(), "platform " + c.platform);
            }
            BrenwickOldDefaults.defaultFolderForPlatforms2And7 = "";
            TestEngine.SetPlatform(2, false);
            Assert.AreEqual(Application.persistentDataPath, BrenwickOldFilenameData.DefaultFolder());
        }
    }
}
