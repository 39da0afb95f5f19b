// Procedural materials as scripts use them: the descriptions of the inputs,
// values by name, flags and settings, rebuilt texels read back, and calls on
// a destroyed material.
using System;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class ProceduralMaterialApiTests
    {
        // The generated textures go first: a texture that outlives its material
        // reaches the destroyed material when it is destroyed itself.
        static void DestroyWithItsTextures(ProceduralMaterial material)
        {
            foreach (Texture texture in material.GetGeneratedTextures())
                if (texture != null)
                    Object.DestroyImmediateDefault(texture);
            Object.DestroyImmediateDefault(material);
        }

        static bool CheckerTexelIsA(int x, int y, int size)
        {
            int i = ((2 * x + 1) * 2) / (2 * size), j = ((2 * y + 1) * 2) / (2 * size);
            return (i + j) % 2 == 0;
        }

        [Test]
        public void DescriptionsListEveryInputInStoredOrder()
        {
            ProceduralMaterial material = ProceduralTestCalls.NewCheckerMaterial(3);
            ProceduralPropertyDescription[] descriptions = material.GetProceduralPropertyDescriptions();
            Assert.AreEqual(new[] { "$outputsize", "colorA", "colorB", "tiles", "mode" }, Array.ConvertAll(descriptions, d => d.name));
            ProceduralPropertyDescription tiles = descriptions[3];
            Assert.AreEqual("tiles", tiles.label);
            Assert.AreEqual("Test", tiles.group);
            Assert.IsTrue(tiles.hasRange);
            Assert.AreEqual(new[] { 1f, 8f, 0.5f }, new[] { tiles.minimum, tiles.maximum, tiles.step });
            Assert.AreEqual(new[] { "Count" }, tiles.componentLabels);
            Assert.IsNotNull(tiles.enumOptions, "no options make an empty array");
            Assert.AreEqual(0, tiles.enumOptions.Length);
            Assert.IsFalse(descriptions[1].hasRange);
            Assert.AreEqual(new[] { "Plain", "Mirrored" }, descriptions[4].enumOptions);
            Assert.AreEqual(4, descriptions[4].type);
            DestroyWithItsTextures(material);
        }

        [Test]
        public void ValuesRoundTripByName()
        {
            ProceduralMaterial material = ProceduralTestCalls.NewCheckerMaterial(3);
            Assert.IsTrue(material.HasProceduralProperty("tiles"));
            Assert.IsFalse(material.HasProceduralProperty("nothing"));
            material.SetProceduralFloat("tiles", 3.5f);
            Assert.AreEqual(3.5f, material.GetProceduralFloat("tiles"));
            material.SetProceduralBoolean("tiles", true);
            Assert.IsTrue(material.GetProceduralBoolean("tiles"));
            material.SetProceduralVector("colorA", new Vector4(0.25f, 0.5f, 0.75f, 1f));
            Assert.AreEqual(new Vector4(0.25f, 0.5f, 0.75f, 1f), material.GetProceduralVector("colorA"));
            material.SetProceduralColor("colorB", new Color(0f, 1f, 0f, 0.5f));
            Assert.AreEqual(new Color(0f, 1f, 0f, 0.5f), material.GetProceduralColor("colorB"));
            Assert.AreEqual(new Vector4(0f, 1f, 0f, 0.5f), material.GetProceduralVector("colorB"), "a colour is a four-component input");
            material.SetProceduralEnum("mode", 1);
            Assert.AreEqual(1, material.GetProceduralEnum("mode"));
            material.SetProceduralEnum("mode", 2);
            Assert.AreEqual(1, material.GetProceduralEnum("mode"), "an index past the options changes nothing");
            Assert.IsNull(material.GetProceduralTexture("colorA"));
            DestroyWithItsTextures(material);
        }

        [Test]
        public void SettingsAndFlags()
        {
            ProceduralMaterial material = ProceduralTestCalls.NewCheckerMaterial(3);
            foreach (int size in new[] { 0, 1, 3, 4 })
            {
                material.cacheSize = size;
                Assert.AreEqual(size, material.cacheSize, "the cache size reads back as set");
            }
            material.animationUpdateRate = 17;
            Assert.AreEqual(17, material.animationUpdateRate);
            Assert.IsTrue(ProceduralMaterial.isSupported);
            var loading = new[] { new { set = false, behavior = 0 }, new { set = true, behavior = 1 } };
            foreach (var c in loading)
            {
                material.isLoadTimeGenerated = c.set;
                Assert.AreEqual(c.behavior, material.loadingBehavior);
                Assert.AreEqual(c.set, material.isLoadTimeGenerated);
            }
            material.isReadable = true;
            Assert.IsTrue(material.isReadable);
            material.isReadable = false;
            Assert.IsFalse(material.isReadable);
            Assert.IsTrue(material.isLoadTimeGenerated, "clearing readable leaves the loading behaviour");
            int usage = ProceduralMaterial.substanceProcessorUsage;
            ProceduralMaterial.substanceProcessorUsage = 2;
            Assert.AreEqual(2, ProceduralMaterial.substanceProcessorUsage);
            ProceduralMaterial.substanceProcessorUsage = usage;
            DestroyWithItsTextures(material);
        }

        [Test]
        public void RebuiltTexelsFollowTheCheckerBeforeAndAfterAColourChange()
        {
            ProceduralMaterial material = ProceduralTestCalls.NewCheckerMaterial(3);
            material.isReadable = true;
            var passes = new[] { new Color32(0, 0, 255, 255), new Color32(0, 255, 0, 255) };
            for (int pass = 0; pass < passes.Length; ++pass)
            {
                if (pass == 1)
                    material.SetProceduralColor("colorB", new Color(0f, 1f, 0f, 1f));
                material.RebuildTexturesImmediately();
                Assert.IsFalse(material.isProcessing);
                ProceduralTexture texture = material.GetGeneratedTexture("checker_diffuse");
                Assert.IsNotNull(texture);
                Assert.IsTrue(texture.HasBeenGenerated());
                Assert.AreSame(material, texture.GetProceduralMaterial());
                Texture[] all = material.GetGeneratedTextures();
                Assert.AreEqual(1, all.Length);
                Assert.AreSame(texture, all[0]);
                Color32[] pixels = texture.GetPixels32(0, 0, 8, 8);
                Assert.AreEqual(64, pixels.Length);
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                    {
                        Color32 expected = CheckerTexelIsA(x, y, 8) ? new Color32(255, 0, 0, 255) : passes[pass];
                        Color32 p = pixels[y * 8 + x];
                        Assert.AreEqual(new[] { expected.r, expected.g, expected.b, expected.a }, new[] { p.r, p.g, p.b, p.a }, x + "," + y + " pass " + pass);
                    }
            }
            Assert.IsNull(material.GetGeneratedTexture("nothing"));
            DestroyWithItsTextures(material);
        }

        [Test]
        public void GetPixels32ArraysAreSizedByTheBlockAlone()
        {
            ProceduralMaterial material = ProceduralTestCalls.NewCheckerMaterial(3);
            material.isReadable = true;
            material.RebuildTexturesImmediately();
            ProceduralTexture texture = material.GetGeneratedTexture("checker_diffuse");
            var blocks = new[] { new { w = 0, h = 0, length = 1 }, new { w = -3, h = 2, length = 2 }, new { w = 3, h = 3, length = 9 }, new { w = 16, h = 16, length = 256 } };
            foreach (var c in blocks)
                Assert.AreEqual(c.length, texture.GetPixels32(0, 0, c.w, c.h).Length, c.w + "x" + c.h);
            // A block smaller than the image gets the image's first texels, no more.
            Color32[] small = texture.GetPixels32(0, 0, 3, 1);
            Assert.AreEqual(new byte[] { 255, 255, 255 }, new[] { small[0].r, small[1].r, small[2].r });
            foreach (int side in new[] { 30000, int.MaxValue })
                Assert.Throws<ArgumentException>(() => texture.GetPixels32(0, 0, side, side), side + " a side");
            DestroyWithItsTextures(material);
        }

        [Test]
        public void AMaterialWhoseTextureIsDestroyedStillListsAndRebuilds()
        {
            ProceduralMaterial material = ProceduralTestCalls.NewCheckerMaterial(3);
            material.RebuildTexturesImmediately();
            Object.DestroyImmediateDefault(material.GetGeneratedTexture("checker_diffuse"));
            foreach (Texture texture in material.GetGeneratedTextures())
                Assert.IsTrue(texture == null, "no live texture is left");
            Assert.IsNull(material.GetGeneratedTexture("checker_diffuse"));
            material.RebuildTexturesImmediately();
            Assert.IsFalse(material.isProcessing);
            DestroyWithItsTextures(material);
        }

        [Test]
        public void CallsOnADestroyedMaterialRaise()
        {
            ProceduralMaterial material = ProceduralTestCalls.NewCheckerMaterial(3);
            DestroyWithItsTextures(material);
            Assert.Throws<NullReferenceException>(() => material.GetProceduralFloat("tiles"));
            Assert.Throws<NullReferenceException>(() => material.SetProceduralColor("colorA", Color.red));
            Assert.Throws<NullReferenceException>(() => material.GetProceduralPropertyDescriptions());
            Assert.Throws<NullReferenceException>(() => { int rate = material.animationUpdateRate; });
        }
    }
}
