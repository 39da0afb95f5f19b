// Promotion icons fetched from the back-end peer: the readable copy handed to
// the listeners, the cache that serves the next request without a download,
// and failed or refused downloads that raise nothing and store nothing.
using System;
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace GameScripts.Tests
{
    [TestFixture]
    public class IconDownloadTests
    {
        readonly List<Texture2D> m_Heard = new List<Texture2D>();
        readonly List<string> m_Keys = new List<string>();
        IconHost m_Host;

        void Heard(QVUnitData app, Texture2D texture, bool large) { m_Heard.Add(texture); }

        [SetUp]
        public void Listen()
        {
            ScriptTestSetUp.Config();
            SaveHelper.ApplySettings();
            TestEngine.UseNetworkDownloads(true);
            IconDownloader.OnIconLoaded += Heard;
            m_Host = TestEngine.AddScript<IconHost>("icons");
        }

        [TearDown]
        public void Forget()
        {
            TestEngine.UseNetworkDownloads(false);
            IconDownloader.OnIconLoaded -= Heard;
            foreach (Texture2D texture in m_Heard)
                QortaEngine.Object.DestroyImmediateDefault(texture);
            m_Heard.Clear();
            foreach (string key in m_Keys)
                Tolq.Delete(key, SaveHelper.settings);
            m_Keys.Clear();
            QortaEngine.Object.DestroyImmediateDefault(m_Host.gameObject);
        }

        // An application whose icons are fresh addresses on the peer.
        QVUnitData App(string small, string large)
        {
            string run = "?run=" + Guid.NewGuid().ToString("N");
            QVUnitData app = new QVUnitData { iconUrl = small + run, largeIconUrl = large + run };
            m_Keys.Add(IconDownloader.Instance().MakeIconKey(app, false));
            m_Keys.Add(IconDownloader.Instance().MakeIconKey(app, true));
            return app;
        }

        void Download(QVUnitData app, bool large)
        {
            m_Host.finished = false;
            m_Host.RunCoroutine(m_Host.Run(IconDownloader.Instance().DownloadIconRoutine(app, large)));
            BackendPeer.Until(() => m_Host.finished);
        }

        static int IconRequests()
        {
            return Array.FindAll(BackendPeer.Seen(), line => line.StartsWith("GET /_icon/")).Length;
        }

        [TestCase(false, 3, 2)]
        [TestCase(true, 4, 3)]
        public void DownloadedIconIsCopiedHandedOnAndThenServedFromTheCache(bool large, int width, int height)
        {
            QVUnitData app = App(BackendPeer.Address + "/_icon/3x2.png", BackendPeer.Address + "/_icon/4x3.png");
            BackendPeer.Seen();
            Download(app, large);
            Assert.AreEqual(1, m_Heard.Count);
            LegacyWriter.AssertFixturePixels(m_Heard[0], width, height);
            Assert.AreEqual(TextureFormat.RGBA32, m_Heard[0].format);
            Assert.AreEqual(1, m_Heard[0].mipmapCount);
            Assert.IsTrue(Tolq.Exists(IconDownloader.Instance().MakeIconKey(app, large), SaveHelper.settings));

            Download(app, large);
            Assert.AreEqual(2, m_Heard.Count);
            Assert.AreNotSame(m_Heard[0], m_Heard[1]);
            LegacyWriter.AssertFixturePixels(m_Heard[1], width, height);
            Assert.AreEqual(1, IconRequests(), "the second request is served from the cache");
        }

        // A missing icon, and addresses that are not https (loopback excepted).
        [TestCase("/_icon/missing.png", 1)]
        [TestCase("http://example.com/icon.png", 0)]
        [TestCase("file:///etc/passwd", 0)]
        public void FailedOrRefusedDownloadsRaiseAndStoreNothing(string address, int requests)
        {
            string url = address.StartsWith("/") ? BackendPeer.Address + address : address;
            QVUnitData app = App(url, url);
            BackendPeer.Seen();
            using (LogRecord log = new LogRecord())
            {
                Download(app, false);
                Assert.AreEqual(1, log.Count(LogType.Warning));
            }
            Assert.AreEqual(0, m_Heard.Count);
            Assert.IsFalse(Tolq.Exists(IconDownloader.Instance().MakeIconKey(app, false), SaveHelper.settings));
            Assert.AreEqual(requests, IconRequests());
        }

        // A cache entry that holds no texture (another build's value under the
        // key) is downloaded again and replaced.
        [Test]
        public void CacheEntryWithoutATextureIsReplaced()
        {
            QVUnitData app = App(BackendPeer.Address + "/_icon/3x2.png", "");
            string key = IconDownloader.Instance().MakeIconKey(app, false);
            Tolq.Save(5, key, SaveHelper.settings);
            Download(app, false);
            Assert.AreEqual(1, m_Heard.Count);
            LegacyWriter.AssertFixturePixels(m_Heard[0], 3, 2);
            Texture2D cached = Tolq.Load<Texture2D>(key, SaveHelper.settings);
            Assert.IsNotNull(cached);
            QortaEngine.Object.DestroyImmediateDefault(cached);
        }
    }

    public class IconHost : MonoBehaviour
    {
        public bool finished;

        public IEnumerator Run(IEnumerator routine)
        {
            yield return RunCoroutine(routine);
            finished = true;
        }
    }
}
