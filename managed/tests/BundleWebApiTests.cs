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
        internal static byte[] BundleBytes()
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
                    new { name = "assets/hero.object", found = true },
                    new { name = "Assets/HERO.object", found = true },
                    new { name = "assets/hero", found = false },
                    new { name = "assets/h\u00C9ro.object", found = false },
                };
                foreach (var n in names)
                    Assert.AreEqual(n.found, bundle.Contains(n.name), n.name);

                GameObject hero = (GameObject)bundle.Load("Assets/Hero.object", typeof(GameObject));
                Assert.IsNotNull(hero);
                Assert.AreEqual("Hero", hero.name);
                Assert.AreEqual(hero.transform, bundle.Load("assets/hero.object", typeof(Transform)), "a game object gives its component");
                Assert.AreEqual(hero, bundle.mainAsset);
                Assert.IsNull(bundle.Load("assets/none", typeof(GameObject)));
                CollectionAssert.IsEmpty(bundle.LoadAll(typeof(Light)), "no match: an empty array");
                Assert.AreEqual(1, bundle.LoadAll(typeof(GameObject)).Length);
                Assert.Throws<NullReferenceException>(() => bundle.Load("assets/hero.object", null));
                Assert.Throws<NullReferenceException>(() => bundle.LoadAll(null));

                AssetBundleRequest request = bundle.LoadAsync("assets/hero.object", typeof(GameObject));
                Assert.IsTrue(request.isDone, "already loaded: done at once");
                Assert.AreEqual(hero, request.loadedAsset);
                AssetBundleRequest unknown = bundle.LoadAsync("assets/none", typeof(GameObject));
                Assert.IsTrue(unknown.isDone);
                Assert.IsNull(unknown.loadedAsset);
            }
            finally
            {
                bundle.Unload(true);
            }
            Assert.Throws<NullReferenceException>(() => bundle.Contains("assets/hero.object"), "an unloaded bundle raises");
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
            Assert.IsTrue(bundle.Contains("assets/hero.object"));
            bundle.Unload(true);
        }

        // Bytes cut anywhere, or bytes of no bundle, make no bundle either way.
        [Test]
        public void CutOrForeignBytesMakeNoBundle()
        {
            byte[] whole = BundleBytes();
            var inputs = new System.Collections.Generic.List<byte[]>();
            foreach (int length in new[] { 1, 7, 8, 16, 24, 40, 64, whole.Length / 3, whole.Length / 2, whole.Length - 1 })
            {
                byte[] cut = new byte[length];
                Array.Copy(whole, cut, length);
                inputs.Add(cut);
            }
            var random = new System.Random(59);
            byte[] noise = new byte[whole.Length];
            random.NextBytes(noise);
            inputs.Add(noise);
            byte[] header = (byte[])whole.Clone();
            for (int i = 64; i < header.Length; ++i)
                header[i] = (byte)random.Next(256);
            inputs.Add(header);
            foreach (byte[] bytes in inputs)
            {
                NativeCalls.StartLogCapture();
                AssetBundle now = AssetBundle.CreateFromMemoryImmediate(bytes);
                AssetBundleCreateRequest request = AssetBundle.CreateFromMemory(bytes);
                Assert.IsNotNull(request, bytes.Length + " bytes");
                WWWPeerTests.FramesUntil(() => request.isDone);
                AssetBundle later = request.assetBundle;
                NativeCalls.StopLogCapture();
                Assert.IsNull(now, bytes.Length + " bytes at once");
                Assert.IsNull(later, bytes.Length + " bytes in the background");
            }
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
                    Object.DestroyImmediateDefault(clip);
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
                Assert.IsTrue(bundle.Contains("assets/hero.object"));
                bundle.Unload(true);
            }
        }

        // Downloads cut short: the image stays the 8 x 8 placeholder, the
        // sound and the bundle are refused or empty, nothing breaks.
        [Test]
        public void CutDownloadsGiveNoMedia()
        {
            byte[] png = DeviceTestCalls.EncodeTestPng(3, 2, kTopFirst);
            byte[] ogg = DeviceTestCalls.EncodeTestOgg();
            string container = Path.Combine(m_Scratch, "cut-" + Guid.NewGuid().ToString("N") + ".qortaweb");
            Assert.IsTrue(TestEngine.WriteBundleContainer(container));
            byte[] bundle = File.ReadAllBytes(container);
            Assert.IsTrue(DeviceTestCalls.UseOfflineAudio(true));
            try
            {
                foreach (int length in new[] { 8, 33, png.Length / 2, png.Length - 1 })
                {
                    using (WWW www = Download("cut.png", Cut(png, length)))
                    {
                        NativeCalls.StartLogCapture();
                        Texture2D texture = www.texture;
                        NativeCalls.StopLogCapture();
                        Assert.IsNotNull(texture, "png of " + length);
                        int width, height;
                        DeviceTestCalls.TextureTexelWords(texture, out width, out height);
                        Assert.AreEqual(8, width, "png of " + length);
                        Assert.AreEqual(8, height, "png of " + length);
                        Object.DestroyImmediateDefault(texture);
                    }
                }
                foreach (int length in new[] { 4, 28, 60, ogg.Length / 2, ogg.Length - 1 })
                {
                    using (WWW www = Download("cut.ogg", Cut(ogg, length)))
                    {
                        NativeCalls.StartLogCapture();
                        AudioClip clip = www.oggVorbis;
                        NativeCalls.StopLogCapture();
                        if (clip != null)
                            Object.DestroyImmediateDefault(clip);
                    }
                }
                foreach (int length in new[] { 8, 40, bundle.Length / 2, bundle.Length - 1 })
                {
                    string path = Path.Combine(m_Scratch, Guid.NewGuid().ToString("N") + "-cut.qortaweb");
                    File.WriteAllBytes(path, Cut(bundle, length));
                    // A container cut short is a failed download.
                    using (WWW www = new WWW(TestEngine.PeerUrl("/wwwfile?largest=700&seed=3&path=" + WWW.EscapeUrl(path))))
                    {
                        WWWPeerTests.FramesUntil(() => www.isDone);
                        NativeCalls.StartLogCapture();
                        AssetBundle cut = www.assetBundle;
                        NativeCalls.StopLogCapture();
                        Assert.IsNull(cut, "bundle of " + length);
                    }
                }
            }
            finally
            {
                DeviceTestCalls.UseOfflineAudio(false);
            }
        }

        static byte[] Cut(byte[] bytes, int length)
        {
            byte[] cut = new byte[length];
            Array.Copy(bytes, cut, length);
            return cut;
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
