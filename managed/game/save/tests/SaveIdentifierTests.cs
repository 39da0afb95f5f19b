// Identifiers: what each kind of text names, where its paths point, which
// query parameters reach the settings, and which are refused.
using System;
using System.Globalization;
using System.Threading;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace SaveTests
{
    [TestFixture]
    public class SaveIdentifierTests
    {
        static string Home { get { return Application.persistentDataPath; } }

        [TearDown]
        public void RestoreHost()
        {
            TestEngine.SetPlatform(-1, false);
            TolqDefaults.defaultFirstPlatformFolder = "";
            TolqDefaults.defaultSecondPlatformFolder = "";
        }

        // identifier, kind, folder, file name, extension, relative path, absolute path ("~" = the save folder), absolute
        static readonly object[][] s_Paths = {
            new object[] { "", TolqPathKind.Folder, "", "", "", "~", "~", false },
            new object[] { "saves/game.txt", TolqPathKind.File, "saves", "game", ".txt", "saves/game.txt", "~/saves/game.txt", false },
            new object[] { "game.txt", TolqPathKind.File, "", "game", ".txt", "game.txt", "~/game.txt", false },
            new object[] { "saves/", TolqPathKind.Folder, "saves", "", "", "saves/", "~/saves/", false },
            new object[] { "a/b/c", TolqPathKind.File, "a/b", "c", "", "a/b/c", "~/a/b/c", false },
            new object[] { "/a", TolqPathKind.File, "", "a", "", "a", "/a", true },
            // A backslash separates folders like a slash, also where file names may hold one.
            new object[] { "\\a", TolqPathKind.File, "", "a", "", "a", "/a", true },
            new object[] { "C:\\a", TolqPathKind.File, "C:", "a", "", "C:/a", "C:/a", true },
            new object[] { "saves\\slot\\game.txt", TolqPathKind.File, "saves/slot", "game", ".txt", "saves/slot/game.txt", "~/saves/slot/game.txt", false },
            new object[] { "saves\\slot/", TolqPathKind.Folder, "saves/slot", "", "", "saves/slot/", "~/saves/slot/", false },
            new object[] { "C:/dir/a.sav", TolqPathKind.File, "C:/dir", "a", ".sav", "C:/dir/a.sav", "C:/dir/a.sav", true },
            new object[] { "HTTP:x", TolqPathKind.Url, "", "HTTP:x", "", "HTTP:x", "HTTP:x", false },
            new object[] { "https:x", TolqPathKind.Url, "", "https:x", "", "https:x", "https:x", false },
            new object[] { "hTtPs://host/a.php", TolqPathKind.Url, "hTtPs://host", "a", ".php", "hTtPs://host/a.php", "hTtPs://host/a.php", false },
            new object[] { "abcds:x", TolqPathKind.File, "", "abcds:x", "", "abcds:x", "~/abcds:x", false },
            new object[] { "http:", TolqPathKind.File, "", "http:", "", "http:", "~/http:", false },
            new object[] { "a.txt?x?y", TolqPathKind.File, "", "a", ".txt", "a.txt", "~/a.txt", false },
        };

        [Test]
        public void PathsOfEachKindOfIdentifier()
        {
            foreach (object[] row in s_Paths)
            {
                TolqFilenameData data;
                using (new ErrorLog())
                    data = new TolqSettings((string)row[0]).filenameData;
                string name = "'" + row[0] + "' ";
                Assert.AreEqual(row[1], data.kind, name + "kind");
                Assert.AreEqual(row[2], data.folder, name + "folder");
                Assert.AreEqual(row[3], data.fileName, name + "file name");
                Assert.AreEqual(row[4], data.extension, name + "extension");
                Assert.AreEqual(((string)row[5]).Replace("~", Home), data.relativePath, name + "relative path");
                Assert.AreEqual(((string)row[6]).Replace("~", Home), data.absolutePath, name + "absolute path");
                Assert.AreEqual(row[7], data.isAbsolute, name + "absolute");
                Assert.AreEqual((bool)row[7] ? "" : Home, data.baseFolder, name + "base folder");
                Assert.AreEqual("", data.tag, name + "tag");
            }
        }

        [Test]
        public void FolderAndResourcePaths()
        {
            TolqFilenameData nested = new TolqSettings("saves/slot/game.bytes").filenameData;
            Assert.AreEqual(Home + "/saves/slot", nested.FolderPath);
            Assert.AreEqual("saves/slot/game", nested.ResourcesPath);
            TolqFilenameData bare = new TolqSettings("game.bytes").filenameData;
            Assert.AreEqual(Home, bare.FolderPath);
            Assert.AreEqual("game", bare.ResourcesPath);
            TolqFilenameData absolute = new TolqSettings("/tmp/x/game.bytes").filenameData;
            Assert.AreEqual("/tmp/x", absolute.FolderPath);
            Assert.AreEqual("tmp/x/game", absolute.ResourcesPath);
            Assert.AreEqual("/tmp/x/game.bytes", absolute.GetPath(TolqLocation.File));
            Assert.AreEqual("saves/slot/game.bytes", nested.GetPath(TolqLocation.PlayerPrefs));
            Assert.AreEqual("", nested.GetPath(TolqLocation.Memory));
            Assert.AreEqual("http://h/a", new TolqSettings("http://h/a").filenameData.GetPath(TolqLocation.Memory));
        }

        [Test]
        public void ParametersReachTheSettings()
        {
            TolqSettings settings = new TolqSettings(
                "a.txt?tag=Score&encrypt=true&encryptiontype=obfuscate&location=memory&pw=p&webusername=u&" +
                "webpassword=wp&webfilename=w.sav&savenormals=false&saveuv=false&saveuv2=false&savetangents=false&id=7");
            Assert.AreEqual("Score", settings.tag);
            Assert.IsTrue(settings.encrypt);
            Assert.AreEqual(TolqEncryptionType.Obfuscate, settings.encryptionType);
            Assert.AreEqual(TolqLocation.Memory, settings.saveLocation);
            Assert.AreEqual("p", settings.encryptionPassword);
            Assert.AreEqual("u", settings.webUsername);
            Assert.AreEqual("wp", settings.webPassword);
            Assert.AreEqual("w.sav", settings.webFilename);
            Assert.IsFalse(settings.saveNormals || settings.saveUV || settings.saveUV2 || settings.saveTangents);
            Assert.AreEqual("a.txt", settings.filenameData.relativePath);
        }

        // Keys are matched whatever their case, values exactly.
        [Test]
        public void KeyAndValueCase()
        {
            using (ErrorLog log = new ErrorLog())
            {
                TolqSettings settings = new TolqSettings("a?TAG=MiXed&Encrypt=true&LOCATION=memory");
                Assert.AreEqual("MiXed", settings.tag);
                Assert.IsTrue(settings.encrypt);
                Assert.AreEqual(TolqLocation.Memory, settings.saveLocation);
                Assert.AreEqual(0, log.Errors.Count);

                settings = new TolqSettings("a?encrypt=True&location=Memory&encryptiontype=AES");
                Assert.IsFalse(settings.encrypt);
                Assert.AreNotEqual(TolqLocation.Memory, settings.saveLocation);
                Assert.AreEqual(TolqEncryptionType.Cipher, settings.encryptionType);
                Assert.AreEqual(3, log.Errors.Count);
                foreach (string error in log.Errors)
                    Assert.IsFalse(error.Contains("True") || error.Contains("Memory") || error.Contains("AES"), error);
            }
        }

        // Bad parameters: the message each logs and what is still applied.
        [Test]
        public void OddTokensAndUnknownKeys()
        {
            string[][] cases = {
                // identifier, tag after parsing, number of errors
                new[] { "a?tag=x&encrypt", "x", "1" },
                new[] { "a?tag", "", "1" },
                new[] { "a?tag=x&colour=red", "x", "1" },
                new[] { "a?tag=x=y", "x", "1" },
                new[] { "a?x?tag=y", "", "1" },
                new[] { "a?", "", "1" },
            };
            foreach (string[] row in cases)
            {
                using (ErrorLog log = new ErrorLog())
                {
                    TolqSettings settings = new TolqSettings(row[0]);
                    Assert.AreEqual(row[1], settings.tag, row[0]);
                    Assert.AreEqual(int.Parse(row[2]), log.Errors.Count, row[0]);
                    Assert.AreEqual("a", settings.filenameData.relativePath, row[0]);
                }
            }
        }

        [Test]
        public void TagParameterOverridesTheInheritedTag()
        {
            TolqSettings source = new TolqSettings("a.txt?tag=old");
            TolqSettings kept = source.Clone("b.txt");
            Assert.AreEqual("old", kept.tag);
            Assert.AreEqual("b.txt", kept.filenameData.relativePath);
            TolqSettings replaced = source.Clone("b.txt?tag=new&encrypt=true");
            Assert.AreEqual("new", replaced.tag);
            Assert.IsTrue(replaced.encrypt);
            Assert.AreEqual("old", source.tag);
            Assert.IsFalse(source.encrypt);
        }

        // An empty path part names the save folder itself, with the parameters.
        [Test]
        public void QueryWithoutPath()
        {
            TolqSettings settings = new TolqSettings("?tag=a&encrypt=true");
            Assert.AreEqual("a", settings.tag);
            Assert.IsTrue(settings.encrypt);
            Assert.AreEqual(TolqPathKind.Folder, settings.filenameData.kind);
            Assert.AreEqual(Home, settings.filenameData.absolutePath);
            Assert.AreEqual(Home, settings.filenameData.relativePath);
        }

        [Test]
        public void PlatformFolders()
        {
            int[][] cases = {
                // platform code, expects: 0 the persistent data path, 1 the first folder, 2 the second, 3 none
                new[] { 2, 1 }, new[] { 7, 1 }, new[] { 0, 2 }, new[] { 1, 2 }, new[] { 8, 0 }, new[] { 3, 0 },
                new[] { 18, 3 }, new[] { 19, 3 }, new[] { 20, 3 }, new[] { 21, 3 },
            };
            TolqDefaults.defaultFirstPlatformFolder = "/first";
            TolqDefaults.defaultSecondPlatformFolder = "/second";
            string[] folders = { Home, "/first", "/second", "" };
            foreach (int[] row in cases)
            {
                TestEngine.SetPlatform(row[0], false);
                string expected = folders[row[1]];
                Assert.AreEqual(expected, TolqFilenameData.DefaultFolder, "platform " + row[0]);
                TolqFilenameData data = new TolqSettings("saves/game.txt").filenameData;
                Assert.AreEqual(row[1] == 3 ? "game.txt" : expected + "/saves/game.txt", data.absolutePath, "platform " + row[0]);
                Assert.AreEqual("saves/game.txt", data.relativePath);
                Assert.AreEqual("http://h/a", new TolqSettings("http://h/a").filenameData.absolutePath);
            }
            // An empty configured folder falls back to the persistent data path.
            TolqDefaults.defaultFirstPlatformFolder = "";
            TestEngine.SetPlatform(2, false);
            Assert.AreEqual(Home, TolqFilenameData.DefaultFolder);
        }

        // A password holding '=' shifts the pairs, so that a piece of it is
        // read as a key: no log line holds any of the query's text.
        [Test]
        public void NoLogLineHoldsQueryText()
        {
            using (ErrorLog log = new ErrorLog())
            {
                new TolqSettings("a.sav?pw=hunter=zq7x&tag=x&colourq=redq");
                Assert.IsNotEmpty(log.Errors);
                foreach (string line in log.Errors)
                {
                    foreach (string piece in new[] { "hunter", "zq7x", "colourq", "redq" })
                        Assert.IsFalse(line.Contains(piece), line);
                }
            }
        }

        // Relative identifiers may not leave the save folder by either separator.
        [Test]
        public void ClimbingOutIsRefused()
        {
            string[] refused = { "../a", "..\\a", "saves/../../a", "saves\\..\\x/", "..", "a/..?tag=x" };
            foreach (string identifier in refused)
            {
                using (ErrorLog log = new ErrorLog())
                {
                    TolqSettings settings = new TolqSettings(identifier);
                    Assert.IsTrue(settings.filenameData.refused, identifier);
                    Assert.AreEqual(1, log.Errors.Count, identifier);
                    Assert.IsFalse(log.Errors[0].Contains("tag=x"), "the query text stays out of the log");
                    Assert.IsInstanceOf<TolqMemoryStream>(TolqStream.Create(settings, true), identifier);
                }
            }
            string[] allowed = { "a..b", "saves/..x/a", "/tmp/../a", "http://h/../a", "./a" };
            foreach (string identifier in allowed)
                Assert.IsFalse(new TolqSettings(identifier).filenameData.refused, identifier);
        }

        // Keys are lower-cased without the current culture: a Turkish capital I
        // would otherwise lose its key.
        [Test]
        public void KeysUnderATurkishCulture()
        {
            CultureInfo previous = Thread.CurrentThread.CurrentCulture;
            Thread.CurrentThread.CurrentCulture = new CultureInfo("tr-TR");
            try
            {
                using (ErrorLog log = new ErrorLog())
                {
                    TolqSettings settings = new TolqSettings("a.PNG?ENCRYPTIONTYPE=obfuscate&SAVEUV=false&TAG=I");
                    Assert.AreEqual(0, log.Errors.Count);
                    Assert.AreEqual(TolqEncryptionType.Obfuscate, settings.encryptionType);
                    Assert.IsFalse(settings.saveUV);
                    Assert.AreEqual("I", settings.tag);
                    Assert.IsTrue(new TolqSettings("image.JPG").HasImageExtension());
                    Assert.IsTrue(new TolqSettings("photo.JPEG").HasImageExtension());
                }
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = previous;
            }
        }
    }
}
