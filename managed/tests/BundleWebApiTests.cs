// Downloads turned into textures, sounds and bundles over the loopback peer,
// and bundles made from bytes: lookups by name and type, background loads,
// requests that are done at once.
using System;
using System.IO;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class BundleApiTests
    {
        static byte[] BundleBytes()
        {
            string path = Path.Combine(Path.GetTempPath(), "qorta-bundle-" + Guid.NewGuid().ToString("N"));
            Assert.IsTrue(TestEngine.WriteBundleContainer(path));
            byte[] bytes = File.ReadAllBytes(path);
            File.Delete(path);
            return bytes;
        }

        [Test]
        public void BundleFromBytesAnswersByNameAndType()
        {
            AssetBundle bundle = AssetBundle.CreateFromMemoryImmediate(BundleBytes());
            Assert.IsNotNull(bundle);
            try
            {
                var names = new[] {
                    new { name = "assets/hero.prefab", found = true },
                    new { name = "Assets/HERO.prefab", found = true },
                    new { name = "assets/hero", found = false },
                    new { name = "assets/h\u00C9ro.prefab", found = false },
                };
                foreach (var n in names)
                    Assert.AreEqual(n.found, bundle.Contains(n.name), n.name);

                GameObject hero = (GameObject)bundle.Load("Assets/Hero.prefab", typeof(GameObject));
                Assert.IsNotNull(hero);
                Assert.AreEqual("Hero", hero.name);
                Assert.AreEqual(hero.transform, bundle.Load("assets/hero.prefab", typeof(Transform)), "a game object gives its component");
                Assert.AreEqual(hero, bundle.mainAsset);
                Assert.IsNull(bundle.Load("assets/none", typeof(GameObject)));
                CollectionAssert.IsEmpty(bundle.LoadAll(typeof(Light)), "no match: an empty array");
                Assert.AreEqual(1, bundle.LoadAll(typeof(GameObject)).Length);
                Assert.Throws<NullReferenceException>(() => bundle.Load("assets/hero.prefab", null));
                Assert.Throws<NullReferenceException>(() => bundle.LoadAll(null));

                AssetBundleRequest request = bundle.LoadAsync("assets/hero.prefab", typeof(GameObject));
                Assert.IsTrue(request.isDone, "already loaded: done at once");
                Assert.AreEqual(hero, request.asset);
                AssetBundleRequest unknown = bundle.LoadAsync("assets/none", typeof(GameObject));
                Assert.IsTrue(unknown.isDone);
                Assert.IsNull(unknown.asset);
            }
            finally
            {
                bundle.Unload(true);
            }
            Assert.Throws<NullReferenceException>(() => bundle.Contains("assets/hero.prefab"), "an unloaded bundle raises");
        }

        [Test]
        public void CreationRequests()
        {
            Assert.IsNull(AssetBundle.CreateFromMemory(null));
            Assert.IsNull(AssetBundle.CreateFromMemoryImmediate(null));
            AssetBundleCreateRequest empty = AssetBundle.CreateFromMemory(new byte[0]);
            Assert.IsNotNull(empty);
            Assert.IsTrue(empty.isDone, "an empty array finishes at once");
            Assert.IsNull(empty.assetBundle);

            AssetBundleCreateRequest request = AssetBundle.CreateFromMemory(BundleBytes());
            if (!request.isDone)
                Assert.IsNull(request.assetBundle, "unfinished: no bundle yet");
            WWWPeerTests.FramesUntil(() => request.isDone);
            AssetBundle bundle = request.assetBundle;
            Assert.IsNotNull(bundle);
            Assert.IsTrue(bundle.Contains("assets/hero.prefab"));
            bundle.Unload(true);
        }

        [Test]
        public void BundleFromAMissingFileIsNull()
        {
            Assert.IsNull(AssetBundle.CreateFromFile(Path.Combine(Path.GetTempPath(), "no-such-bundle-" + Guid.NewGuid().ToString("N"))));
        }
    }

    public class WebMediaApiTests
    {
        string m_Scratch;

        [SetUp]
        public void UseTheNetwork()
        {
            TestEngine.UseNetworkDownloads(true);
            TestEngine.PeerSeen();
            m_Scratch = TestEngine.PeerScratchFolder();
        }

        [TearDown]
        public void NoBackEnd() { TestEngine.UseNetworkDownloads(false); }

        WWW Download(string name, byte[] bytes)
        {
            string path = Path.Combine(m_Scratch, Guid.NewGuid().ToString("N") + "-" + name);
            File.WriteAllBytes(path, bytes);
            WWW www = new WWW(TestEngine.PeerUrl("/wwwfile?largest=700&seed=3&path=" + WWW.EscapeUrl(path)));
            WWWPeerTests.FramesUntil(() => www.isDone);
            Assert.IsNull(www.error, www.error);
            return www;
        }

        // A 3 x 2 image, rows top first, every texel different.
        static readonly byte[] kTopFirst = {
            255, 0, 0, 255,   0, 255, 0, 255,   0, 0, 255, 255,
            10, 20, 30, 40,   50, 60, 70, 80,   90, 100, 110, 120,
        };

        static uint Word(int at) { return (uint)(kTopFirst[at] | (kTopFirst[at + 1] << 8) | (kTopFirst[at + 2] << 16) | (kTopFirst[at + 3] << 24)); }

        static void AssertTexelsOfTheFile(Texture2D texture)
        {
            int width, height;
            uint[] texels = DeviceTestCalls.TextureTexelWords(texture, out width, out height);
            Assert.AreEqual(3, width);
            Assert.AreEqual(2, height);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    Assert.AreEqual(Word(((1 - y) * 3 + x) * 4), texels[y * 3 + x], "texel " + x + ", " + y + " (bottom row first)");
        }

        [Test]
        public void ADownloadedPngBecomesATexture()
        {
            using (WWW www = Download("image.png", DeviceTestCalls.EncodeTestPng(3, 2, kTopFirst)))
            {
                Texture2D texture = www.texture;
                Assert.IsNotNull(texture);
                AssertTexelsOfTheFile(texture);
                Texture2D target = www.texture;
                www.LoadImageIntoTexture(target);
                AssertTexelsOfTheFile(target);
            }
        }

        [Test]
        public void ADownloadedOggBecomesAClip()
        {
            Assert.IsTrue(DeviceTestCalls.UseOfflineAudio(true));
            try
            {
                using (WWW www = Download("tone.ogg", DeviceTestCalls.EncodeTestOgg()))
                {
                    AudioClip clip = www.oggVorbis;
                    Assert.IsNotNull(clip);
                    // Ogg goes through oggVorbis only: the general clip refuses it.
                    NativeCalls.StartLogCapture();
                    Assert.IsNull(www.GetAudioClip(false, false, AudioType.OGGVORBIS));
                    StringAssert.Contains("Streaming of 'ogg' on this platform is not supported", NativeCalls.StopLogCapture());
                    Object.DestroyImmediate(clip);
                }
            }
            finally
            {
                DeviceTestCalls.UseOfflineAudio(false);
            }
        }

        [Test]
        public void ADownloadedBundle()
        {
            string container = Path.Combine(m_Scratch, "hero-" + Guid.NewGuid().ToString("N") + ".qortaweb");
            Assert.IsTrue(TestEngine.WriteBundleContainer(container));
            using (WWW www = new WWW(TestEngine.PeerUrl("/wwwfile?largest=700&seed=8&path=" + WWW.EscapeUrl(container))))
            {
                WWWPeerTests.FramesUntil(() => www.isDone);
                AssetBundle bundle = www.assetBundle;
                Assert.IsNotNull(bundle);
                Assert.IsTrue(bundle.Contains("assets/hero.prefab"));
                bundle.Unload(true);
            }
        }

        [Test]
        public void ACachedDownloadGivesNoTextureOrClip()
        {
            string root = Path.Combine(Path.GetTempPath(), "qorta-webmedia-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(root);
            string previous = TestEngine.UseDeviceRoot(root);
            try
            {
                using (WWW www = WWW.OpenCached("http://example.com/level.bundle", 3))
                {
                    NativeCalls.StartLogCapture();
                    Assert.IsNull(www.texture);
                    Assert.IsNull(www.GetAudioClip(false));
                    string log = NativeCalls.StopLogCapture();
                    StringAssert.Contains("WWWCached data can only be accessed using the assetBundle property!", log);
                }
            }
            finally
            {
                TestEngine.UseDeviceRoot(previous);
                Directory.Delete(root, true);
            }
        }
    }
}
