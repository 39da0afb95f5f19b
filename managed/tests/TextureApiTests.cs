// Textures as scripts make, read, write, encode and pack them: sizes of whole
// mip levels, the readability guard, mip-level checks, raw data lengths,
// JPEG quality bounds, atlas limits, screen read-back, cubemaps and volumes.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class TextureApiTests
    {
        readonly List<Object> m_Made = new List<Object>();

        [TearDown]
        public void Destroy()
        {
            foreach (Object made in m_Made)
                Object.DestroyImmediateDefault(made);
            m_Made.Clear();
        }

        T Made<T>(T texture) where T : Object
        {
            m_Made.Add(texture);
            return texture;
        }

        Texture2D Gradient(string name, int size)
        {
            Texture2D texture = Made(new Texture2D(size, size, TextureFormat.RGBA32, false));
            texture.name = name;
            var pixels = new Color32[size * size];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = new Color32((byte)(i * 7), (byte)(255 - i * 3), (byte)(i * 13), 255);
            texture.SetPixels32(pixels);
            texture.ApplyDefault();
            return texture;
        }

        static string NotReadable(string name)
        {
            return "Texture '" + name + "' is not readable, the texture memory can not be accessed from scripts. " +
                   "You can make the texture readable in the Texture Import Settings.";
        }

        [Test]
        public void SizeOnlyTextureHasMipmapsInTheDefaultFormat()
        {
            Texture2D texture = Made(new Texture2D(100, 60));
            Assert.AreEqual(TextureFormat.ARGB32, texture.format);
            Assert.AreEqual(7, texture.mipmapCount);
            Assert.AreEqual(100, texture.width);
            Assert.AreEqual(60, texture.height);
            Assert.Throws<Exception>(() => texture.width = 50);
            Assert.Throws<Exception>(() => texture.height = 50);
            Assert.AreEqual(100, texture.width, "a refused size leaves the texture as it was");
        }

        [Test]
        public void WholeLevelsAreSizedFromWidthAndHeightShiftedByTheLevel()
        {
            Texture2D texture = Made(new Texture2D(100, 60));
            var cases = new[] {
                new { mip = 0, length = 100 * 60 },
                new { mip = 2, length = 25 * 15 },
                new { mip = 6, length = 1 * 1 },
                new { mip = 7, length = 1 * 1 },
                // The shift count is taken modulo 32, as the runtime's shifts take it.
                new { mip = 32, length = 100 * 60 },
                new { mip = 33, length = 50 * 30 },
            };
            foreach (var c in cases)
            {
                Color[] pixels = null;
                RenderTestCalls.Logged(() => pixels = texture.GetPixelsOfMip(c.mip));
                Assert.AreEqual(c.length, pixels.Length, "mip " + c.mip);
                RenderTestCalls.Logged(() => texture.SetPixelsOfMip(new Color[c.length], c.mip));
            }
        }

        [Test]
        public void PixelsRoundTripAndWrongLengthsChangeNothing()
        {
            Texture2D texture = Made(new Texture2D(4, 4, TextureFormat.RGBA32, true));
            Assert.AreEqual(3, texture.mipmapCount);
            var red = new Color32[16];
            for (int i = 0; i < red.Length; ++i)
                red[i] = new Color32(255, 0, 0, 255);
            texture.SetPixels32(red);
            CollectionAssert.AreEqual(red, texture.GetPixels32());
            texture.SetPixel(1, 2, new Color(0, 0, 1, 1));
            Assert.AreEqual(new Color(0, 0, 1, 1), texture.GetPixel(1, 2));

            var green = new Color32[15];
            for (int i = 0; i < green.Length; ++i)
                green[i] = new Color32(0, 255, 0, 255);
            Assert.AreEqual("", RenderTestCalls.Logged(() => texture.SetPixels32(green)), "one short: nothing, quietly");
            Assert.AreEqual(new Color32(255, 0, 0, 255), texture.GetPixels32()[0]);

            Color32[] result = new Color32[0];
            string log = RenderTestCalls.Logged(() => result = texture.GetPixels32(3));
            Assert.IsNull(result);
            StringAssert.Contains("GetPixels32 failed: invalid miplevel, must be between 0 and 3", log);
            log = RenderTestCalls.Logged(() => texture.SetPixels32(red, -1));
            StringAssert.Contains("SetPixels32 failed: invalid miplevel, must be between 0 and 3", log);
            Assert.AreEqual(4, texture.GetPixels32(1).Length);
        }

        [Test]
        public void ApplyRebuildsMipLevelsAndStaysReadableByDefault()
        {
            Texture2D texture = Made(new Texture2D(4, 4, TextureFormat.RGBA32, true));
            var black = new Color32[16];
            texture.SetPixels32(black);
            texture.SetPixels32(new Color32[4], 1);
            texture.ApplyDefault();
            var white = new Color32[16];
            for (int i = 0; i < white.Length; ++i)
                white[i] = new Color32(255, 255, 255, 255);
            texture.SetPixels32(white);
            texture.ApplyKeepReadable(false);
            Assert.AreEqual(new Color32(0, 0, 0, 0), texture.GetPixels32(1)[0], "levels kept");
            texture.ApplyDefault();
            Assert.AreEqual(new Color32(255, 255, 255, 255), texture.GetPixels32(1)[0], "levels rebuilt");
            Assert.AreEqual(16, texture.GetPixels32().Length, "still readable");
        }

        [Test]
        public void UnreadableTexturesRaiseOnEveryPixelCall()
        {
            Texture2D texture = Gradient("sealed", 4);
            texture.Apply(false, true);
            var calls = new Dictionary<string, Action> {
                { "GetPixel", () => texture.GetPixel(0, 0) },
                { "SetPixel", () => texture.SetPixel(0, 0, Color.white) },
                { "GetPixels", () => texture.GetPixelsMip0() },
                { "SetPixels", () => texture.SetPixelsMip0(new Color[16]) },
                { "GetPixels32", () => texture.GetPixels32() },
                { "SetPixels32", () => texture.SetPixels32(new Color32[16]) },
                { "LoadRawTextureData", () => texture.LoadRawTextureData(new byte[64]) },
                { "EncodeToPNG", () => texture.EncodeToPNG() },
                { "EncodeToJPG", () => texture.EncodeToJPG() },
                { "ReadPixels", () => texture.ReadPixels(new Rect(0, 0, 4, 4), 0, 0) },
                { "Apply", () => texture.ApplyDefault() },
                { "Resize", () => texture.Resize(8, 8) },
            };
            foreach (var call in calls)
            {
                var raised = Assert.Throws<QortaException>(() => call.Value(), call.Key);
                Assert.AreEqual(NotReadable("sealed"), raised.Message, call.Key);
            }
        }

        [Test]
        public void DestroyedTexturesRaiseTheEmptyNullReference()
        {
            Texture2D texture = new Texture2D(2, 2);
            Object.DestroyImmediateDefault(texture);
            Assert.Throws<NullReferenceException>(() => texture.GetPixels32());
            Assert.Throws<NullReferenceException>(() => GC.KeepAlive(texture.width));
        }

        [Test]
        public void RawDataNeedsAtLeastTheImageSize()
        {
            Texture2D texture = Made(new Texture2D(4, 4, TextureFormat.RGBA32, false));
            var longer = new byte[65];
            for (int i = 0; i < longer.Length; ++i)
                longer[i] = (byte)(i + 1);
            texture.LoadRawTextureData(longer);
            Color32[] pixels = texture.GetPixels32();
            Assert.AreEqual(new Color32(1, 2, 3, 4), pixels[0]);
            Assert.AreEqual(new Color32(61, 62, 63, 64), pixels[15], "the extra byte is ignored");

            var raised = Assert.Throws<QortaException>(() => texture.LoadRawTextureData(new byte[63]));
            Assert.AreEqual("LoadRawTextureData: not enough data provided (will result in overread).", raised.Message);
            Assert.Throws<QortaException>(() => texture.LoadRawTextureData(null));
            CollectionAssert.AreEqual(pixels, texture.GetPixels32(), "a short array changes nothing");
        }

        [Test]
        public void JpegQualityIsClampedAndDefaultsTo75()
        {
            Texture2D texture = Gradient("jpeg", 16);
            var cases = new[] {
                new { asked = 150, same = 100 },
                new { asked = -5, same = 0 },
            };
            foreach (var c in cases)
                CollectionAssert.AreEqual(texture.EncodeToJPG(c.same), texture.EncodeToJPG(c.asked), "quality " + c.asked);
            CollectionAssert.AreEqual(texture.EncodeToJPG(75), texture.EncodeToJPG());
            CollectionAssert.AreNotEqual(texture.EncodeToJPG(74), texture.EncodeToJPG());
            byte[] jpeg = texture.EncodeToJPG();
            Assert.AreEqual(0xFF, jpeg[0]);
            Assert.AreEqual(0xD8, jpeg[1]);
        }

        [Test]
        public void PngRoundTripsThroughLoadImage()
        {
            Texture2D texture = Gradient("png", 8);
            byte[] png = texture.EncodeToPNG();
            CollectionAssert.AreEqual(new byte[] { 0x89, (byte)'P', (byte)'N', (byte)'G' }, new[] { png[0], png[1], png[2], png[3] });
            Texture2D loaded = Made(new Texture2D(2, 2));
            Assert.IsTrue(loaded.LoadImage(png));
            Assert.AreEqual(8, loaded.width);
            CollectionAssert.AreEqual(texture.GetPixels32(), loaded.GetPixels32());
        }

        [Test]
        public void PackingLogsUnreadableTexturesAndCapsTheAtlasAt2048()
        {
            Texture2D atlas = Made(new Texture2D(2, 2));
            Texture2D sealedTexture = Gradient("sealed", 4);
            sealedTexture.Apply(false, true);
            Rect[] rects = null;
            string log = RenderTestCalls.Logged(() => rects = atlas.PackTextures(new[] { Gradient("a", 4), sealedTexture, Gradient("b", 8) }, 0));
            Assert.AreEqual(3, rects.Length);
            Assert.AreEqual(1, log.Split(new[] { "Texture atlas needs textures to have Readable flag set!" }, StringSplitOptions.None).Length - 1);

            int previous = TextureTestCalls.SetMaxTextureSize(4096);
            try
            {
                Texture2D wide = Made(new Texture2D(3000, 4, TextureFormat.RGBA32, false));
                atlas.PackTextures(new[] { wide }, 0);
                Assert.AreEqual(2048, atlas.width, "the default limit");
                atlas.PackTextures(new[] { wide }, 0, 4096);
                Assert.AreEqual(4096, atlas.width);
            }
            finally
            {
                TextureTestCalls.SetMaxTextureSize(previous);
            }
        }

        [Test]
        public void ScreenReadBackIsRefusedAfterAnUnauthorisedDownload()
        {
            Texture2D texture = Made(new Texture2D(4, 4));
            TextureTestCalls.SetScreenReadAllowed(false);
            try
            {
                var raised = Assert.Throws<System.Security.SecurityException>(() => texture.ReadPixels(new Rect(0, 0, 4, 4), 0, 0));
                Assert.AreEqual("Reading from the screen is not allowed when you have used a downloaded texture without proper crossdomain.xml authorization", raised.Message);
            }
            finally
            {
                TextureTestCalls.SetScreenReadAllowed(true);
            }
        }

        [Test]
        public void RefusedShapesDestroyWhatWasMade()
        {
            var cases = new Dictionary<string, Func<Object>> {
                { "negative width", () => new Texture2D(-1, 4) },
                { "too wide", () => new Texture2D(20000, 4) },
                { "cubemap of 3", () => new Cubemap(3, TextureFormat.RGBA32, false) },
                { "volume of 0", () => new Texture3D(0, 4, 4, TextureFormat.RGBA32, false) },
            };
            foreach (var c in cases)
            {
                QortaException raised = null;
                RenderTestCalls.Logged(() => raised = Assert.Throws<QortaException>(() => c.Value(), c.Key));
                Assert.AreEqual("Failed to create texture because of invalid parameters.", raised.Message, c.Key);
            }
            // This device has no sparse textures.
            QortaException sparse = null;
            string log = RenderTestCalls.Logged(() => sparse = Assert.Throws<QortaException>(() => new SparseTexture(256, 256, TextureFormat.RGBA32, -1)));
            Assert.AreEqual("Failed to create sparse texture because of invalid parameters.", sparse.Message);
            StringAssert.Contains("Sparse textures are not supported", log);
        }

        [Test]
        public void CubemapFacesAreImagesOfTheirOwn()
        {
            Cubemap cubemap = Made(new Cubemap(4, TextureFormat.RGBA32, false));
            Assert.AreEqual(TextureFormat.RGBA32, cubemap.format);
            cubemap.SetPixel(CubeFace.NegativeY, 1, 1, Color.red);
            Assert.AreEqual(Color.red, cubemap.GetPixel(CubeFace.NegativeY, 1, 1));
            Assert.AreNotEqual(Color.red, cubemap.GetPixel(CubeFace.PositiveY, 1, 1));
            var blue = new Color[16];
            for (int i = 0; i < blue.Length; ++i)
                blue[i] = Color.blue;
            cubemap.SetPixels(blue, CubeFace.PositiveZ);
            cubemap.Apply();
            CollectionAssert.AreEqual(blue, cubemap.GetPixels(CubeFace.PositiveZ));
            cubemap.Apply(false, true);
            Assert.Throws<QortaException>(() => cubemap.GetPixels(CubeFace.PositiveZ));
        }

        [Test]
        public void VolumeLevelsShrinkInEveryAxis()
        {
            Texture3D volume = Made(new Texture3D(4, 8, 2, TextureFormat.ARGB32, true));
            Assert.AreEqual(2, volume.depth);
            Assert.AreEqual(TextureFormat.ARGB32, volume.format);
            Assert.AreEqual(4 * 8 * 2, volume.GetPixels().Length);
            Assert.AreEqual(2 * 4 * 1, volume.GetPixels(1).Length);
            var colors = new Color[64];
            for (int i = 0; i < colors.Length; ++i)
                colors[i] = new Color(0, 1, 0, 1);
            volume.SetPixels(colors);
            volume.Apply();
            CollectionAssert.AreEqual(colors, volume.GetPixels());
        }

        [Test]
        public void SamplerSettingsRoundTrip()
        {
            Texture2D texture = Made(new Texture2D(8, 8));
            texture.filterMode = TextureFilter.Point;
            texture.wrapMode = TextureWrap.Clamp;
            texture.anisoLevel = 4;
            texture.mipMapBias = -0.5f;
            Assert.AreEqual(TextureFilter.Point, texture.filterMode);
            Assert.AreEqual(TextureWrap.Clamp, texture.wrapMode);
            Assert.AreEqual(4, texture.anisoLevel);
            Assert.AreEqual(-0.5f, texture.mipMapBias);
            Texture2D none = null;
            Assert.Throws<NullReferenceException>(() => GC.KeepAlive(none.mipMapBias));
        }
    }
}
