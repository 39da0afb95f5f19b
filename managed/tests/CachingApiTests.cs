// The bundle cache controls as scripts use them, on a device root of the
// test's own so that the cache starts empty.
using System;
using System.IO;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class CachingApiTests
    {
        string m_Root;
        string m_PreviousRoot;

        [SetUp]
        public void UseOwnDevice()
        {
            m_Root = Path.Combine(Path.GetTempPath(), "qorta-caching-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(m_Root);
            m_PreviousRoot = TestEngine.UseDeviceRoot(m_Root);
        }

        [TearDown]
        public void RestoreDevice()
        {
            TestEngine.UseDeviceRoot(m_PreviousRoot);
            Directory.Delete(m_Root, true);
        }

        string CacheFolder(string name) { return Path.Combine(m_Root, "Library", "QortaCache", name); }

        [Test]
        public void AnswersWithoutACachedEntry()
        {
            const string url = "http://example.com/level1.bundle";
            Assert.AreEqual(-1, Caching.GetVersionFromCache(url));
            Assert.IsFalse(Caching.DeleteFromCache(url));
            Assert.IsFalse(Caching.IsVersionCached(url, 1));
            Assert.IsFalse(Caching.MarkAsUsed(url, 1));
            Assert.IsTrue(Caching.enabled);
            Assert.AreEqual(0L, Caching.spaceOccupied);
            Assert.AreEqual(Caching.spaceUsed, Caching.spaceOccupied);
            Assert.AreEqual(Caching.spaceFree, Caching.spaceAvailable);
        }

        [Test]
        public void RegisteredEntryIsCachedForItsVersionOnly()
        {
            const string url = "http://example.com/bundles/level1.bundle?session=7";
            Assert.IsTrue(TestEngine.AddCachedEntry(url, 3));
            Assert.IsTrue(Caching.IsVersionCached(url, 3));
            Assert.IsTrue(Caching.IsVersionCached("http://other.org/level1.bundle", 3), "the last path component names the entry");
            Assert.IsFalse(Caching.IsVersionCached(url, 4));
            Assert.IsFalse(Caching.IsVersionCached(url, 0));
            Assert.IsTrue(Caching.MarkAsUsed(url, 3));
            Assert.Greater(Caching.spaceOccupied, 0L);
            Assert.AreEqual(-1, Caching.GetVersionFromCache(url), "still no version list");
            Assert.IsFalse(Caching.DeleteFromCache(url));
            Assert.IsTrue(Caching.IsVersionCached(url, 3), "DeleteFromCache leaves the entry");

            Assert.IsTrue(Caching.CleanCache());
            Assert.IsFalse(Caching.IsVersionCached(url, 3));
        }

        [Test]
        public void UrlsThatConvertToAnotherUrlFindNoEntry()
        {
            Assert.IsTrue(TestEngine.AddCachedEntry("http://example.com/a.bundle", 1));
            Assert.IsTrue(TestEngine.AddCachedEntry("http://example.com/", 1));
            string[] urls = { null, "\uD800", "http://example.com/a.bundle\0x", "http://example.com/a.bundle\uDC00" };
            foreach (string url in urls)
            {
                string label = url == null ? "null" : url.Length.ToString();
                Assert.IsFalse(Caching.IsVersionCached(url, 1), label);
                Assert.IsFalse(Caching.MarkAsUsed(url, 1), label);
                Caching.SetNoBackupFlag(url, 1);
                Caching.ResetNoBackupFlag(url, 1);
            }
            Assert.IsTrue(Caching.IsVersionCached("http://example.com/a.bundle", 1));
        }

        [Test]
        public void IndexListsCacheFoldersButTemp()
        {
            Assert.IsTrue(TestEngine.AddCachedEntry("http://example.com/a.bundle", 1));
            Directory.CreateDirectory(CacheFolder("Other"));
            int now = (int)(DateTime.UtcNow - new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc)).TotalSeconds;

            CacheIndex[] index = Caching.index;
            string[] names = Array.ConvertAll(index, entry => entry.name);
            Array.Sort(names, StringComparer.Ordinal);
            CollectionAssert.AreEqual(new[] { "Other", "Shared" }, names);
            foreach (CacheIndex entry in index)
            {
                Assert.GreaterOrEqual(entry.bytesUsed, 0, entry.name);
                Assert.Greater(entry.expires, now, entry.name);
            }
        }

        [Test]
        public void CleanNamedCacheTakesOnlyCacheFolderNames()
        {
            Directory.CreateDirectory(CacheFolder("Other"));
            string outside = Path.Combine(m_Root, "Library", "Keep");
            Directory.CreateDirectory(outside);
            Directory.CreateDirectory(CacheFolder("Temp"));
            string[] refused = { null, "", "..", "../Keep", "Temp", "a/b", "/tmp", "Other\0x", "Other\uD800" };
            foreach (string name in refused)
                Assert.IsFalse(Caching.CleanNamedCache(name), name ?? "null");
            Assert.IsTrue(Directory.Exists(outside));
            Assert.IsTrue(Directory.Exists(CacheFolder("Temp")));

            Assert.IsTrue(Caching.CleanNamedCache("Other"));
            Assert.IsFalse(Directory.Exists(CacheFolder("Other")));
        }

        [Test]
        public void SettingsReachTheCurrentCache()
        {
            Caching.maximumAvailableDiskSpace = 1000;
            Assert.AreEqual(1000L, Caching.maximumAvailableDiskSpace);
            Assert.AreEqual(1000L, Caching.spaceFree);
            Caching.expirationDelay = 60;
            Assert.AreEqual(60, Caching.expirationDelay);
            Caching.enabled = false;
            Assert.IsFalse(Caching.enabled);
            Caching.enabled = true;
        }
    }
}
