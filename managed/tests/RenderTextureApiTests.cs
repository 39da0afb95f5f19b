// Render textures as scripts describe, create, activate and pool them: depth
// bits, the sRGB flag of the read-write modes, dimensions, buffers of
// destroyed textures, the pool's defaults and cube renders.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class RenderTextureApiTests
    {
        readonly List<Object> m_Made = new List<Object>();

        [TearDown]
        public void Destroy()
        {
            TextureTestCalls.UseLinearColorSpace(false);
            foreach (Object made in m_Made)
                Object.DestroyImmediateDefault(made);
            m_Made.Clear();
        }

        RenderTexture Made(RenderTexture texture)
        {
            m_Made.Add(texture);
            return texture;
        }

        [Test]
        public void DepthBitsSelectABufferKind()
        {
            RenderTexture texture = Made(new RenderTexture(16, 16, 0));
            var cases = new[] {
                new { bits = 8, reads = 16 },
                new { bits = 16, reads = 16 },
                new { bits = 17, reads = 24 },
                new { bits = 32, reads = 24 },
                new { bits = 0, reads = 0 },
                new { bits = -3, reads = 0 },
            };
            foreach (var c in cases)
            {
                texture.depth = c.bits;
                Assert.AreEqual(c.reads, texture.depth, "bits " + c.bits);
            }
        }

        [Test]
        public void ConstructorSetsTheDescriptionAndTheSRGBFlag()
        {
            var cases = new[] {
                new { linear = false, readWrite = RenderTextureColorConversion.Default, sRGB = false },
                new { linear = true, readWrite = RenderTextureColorConversion.Default, sRGB = true },
                new { linear = false, readWrite = RenderTextureColorConversion.Linear, sRGB = false },
                new { linear = true, readWrite = RenderTextureColorConversion.Linear, sRGB = false },
                // The texture keeps the flag only in the linear colour space.
                new { linear = false, readWrite = RenderTextureColorConversion.sRGB, sRGB = false },
                new { linear = true, readWrite = RenderTextureColorConversion.sRGB, sRGB = true },
            };
            foreach (var c in cases)
            {
                TextureTestCalls.UseLinearColorSpace(c.linear);
                RenderTexture texture = Made(new RenderTexture(64, 32, 16, RenderTextureFormat.ARGB4444, c.readWrite));
                string name = (c.linear ? "linear " : "gamma ") + c.readWrite;
                Assert.AreEqual(c.sRGB, texture.sRGB, name);
                Assert.AreEqual(64, texture.width, name);
                Assert.AreEqual(32, texture.height, name);
                Assert.AreEqual(16, texture.depth, name);
                Assert.AreEqual(RenderTextureFormat.ARGB4444, texture.format, name);
            }
            TextureTestCalls.UseLinearColorSpace(true);
            Assert.IsTrue(Made(new RenderTexture(8, 8, 0)).sRGB, "the short forms follow the colour space");
            Assert.AreEqual(Made(new RenderTexture(8, 8, 0, RenderTextureFormat.Default)).format, Made(new RenderTexture(8, 8, 0)).format);
        }

        [Test]
        public void SizeAndDimensionFlags()
        {
            RenderTexture texture = Made(new RenderTexture(256, 100, 0));
            Assert.IsFalse(texture.isPowerOfTwo);
            texture.isPowerOfTwo = true;
            Assert.IsFalse(texture.isPowerOfTwo, "the setter does nothing");
            texture.height = 128;
            Assert.IsTrue(texture.isPowerOfTwo);
            Assert.AreEqual(128, texture.height, "a render texture takes a new size");

            texture.isVolume = true;
            Assert.IsTrue(texture.isVolume);
            Assert.IsFalse(texture.isCubemap);
            texture.isCubemap = false;
            Assert.IsFalse(texture.isVolume, "two-dimensional again");
            texture.isCubemap = true;
            Assert.IsTrue(texture.isCubemap);
        }

        [Test]
        public void DestroyedTexturesGiveEmptyBuffers()
        {
            RenderTexture gone = new RenderTexture(16, 16, 24);
            Object.DestroyImmediateDefault(gone);
            Assert.AreEqual(default(RenderBuffer), gone.colorBuffer);
            Assert.AreEqual(default(RenderBuffer), gone.depthBuffer);
            Assert.Throws<NullReferenceException>(() => gone.Create());
            Assert.AreEqual(Vector2.zero, Made(new RenderTexture(16, 16, 0)).GetTexelOffset(), "no half-texel offset on this device");
        }

        [Test]
        public void TemporaryTexturesFillInTheirDefaults()
        {
            var shortForms = new Dictionary<string, Func<RenderTexture>> {
                { "size", () => RenderTexture.GetTemporary(24, 20) },
                { "depth", () => RenderTexture.GetTemporary(24, 20, 0) },
                { "format", () => RenderTexture.GetTemporary(24, 20, 0, RenderTextureFormat.Default) },
                { "read-write", () => RenderTexture.GetTemporary(24, 20, 0, RenderTextureFormat.Default, RenderTextureColorConversion.Default) },
            };
            foreach (var form in shortForms)
            {
                RenderTexture full = RenderTexture.GetTemporary(24, 20, 0, RenderTextureFormat.Default, RenderTextureColorConversion.Default, 1);
                RenderTexture.ReleaseTemporary(full);
                RenderTexture shorter = form.Value();
                Assert.AreSame(full, shorter, form.Key + ": the pool hands the same texture to the same description");
                RenderTexture.ReleaseTemporary(shorter);
            }
            RenderTexture deep = RenderTexture.GetTemporary(24, 20, 24);
            Assert.AreEqual(24, deep.depth);
            RenderTexture.ReleaseTemporary(deep);
            RenderTexture.ReleaseTemporary(null);
        }

        [Test]
        public void CubeRendersRefuseNullTargets()
        {
            GameObject holder = new GameObject("cube camera");
            try
            {
                Camera camera = holder.AddComponent<Camera>();
                bool rendered = true;
                string log = RenderTestCalls.Logged(() => rendered = camera.RenderToCubemapTexture(null));
                Assert.IsFalse(rendered);
                StringAssert.Contains("Cubemap must not be null", log);
                log = RenderTestCalls.Logged(() => rendered = camera.RenderToCubemapTargetMasked(null, 1));
                Assert.IsFalse(rendered);
                StringAssert.Contains("Cubemap must not be null", log);
                RenderTexture flat = Made(new RenderTexture(16, 16, 16));
                log = RenderTestCalls.Logged(() => rendered = camera.RenderToCubemapTarget(flat));
                Assert.IsFalse(rendered);
                StringAssert.Contains("Render texture must be a cubemap", log);
            }
            finally
            {
                Object.DestroyImmediateDefault(holder);
            }
        }
    }
}
