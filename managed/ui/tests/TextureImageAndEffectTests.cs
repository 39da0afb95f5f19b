// Texture images (uv rectangle, native size, odd sizes) and the vertex
// effects that rewrite a graphic's quads (shadows, ring, second uv).
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace QortaEngine.UI.Tests
{
    public class TestTextureImage : TextureImage
    {
        public List<UIVertex> Filled()
        {
            List<UIVertex> list = new List<UIVertex>();
            FillVertices(list);
            return list;
        }
    }

    [TestFixture]
    public class TextureImageAndEffectTests
    {
        GraphicScene scene;
        SpriteMaker textures;

        [SetUp]
        public void Make()
        {
            scene = new GraphicScene();
            textures = new SpriteMaker();
        }

        [TearDown]
        public void Clear()
        {
            scene.TearDown();
            textures.Destroy();
        }

        TestTextureImage Image(float width, float height)
        {
            return scene.Rect("Texture", null, 100f, 100f, width, height).AddComponent<TestTextureImage>();
        }

        [Test]
        public void TheUvRectangleSetsTheNativeSizeAndOddSizesDrawAPixelShort()
        {
            TestTextureImage image = Image(10f, 10f);
            Texture white = Texture2D.whiteTexture;
            Assert.AreSame(white, image.GetMainTexture(), "no texture draws white");
            image.texCoordRect = new Rect(0f, 0f, 2f, 1f);
            image.ResizeToNative();
            // The host without built-in textures has no white one: nothing to draw or size by.
            if (white != null)
                Assert.AreEqual(new Vector2(white.width * 2f, white.height), image.GetRectTransform().sizeDelta);
            else
                Assert.AreEqual(0, image.Filled().Count);

            image.texture = textures.Texture(256, 128, (i, j) => Color.white);
            image.texCoordRect = new Rect(0f, 0f, 0.5f, 0.5f);
            image.ResizeToNative();
            Assert.AreEqual(new Vector2(128f, 64f), image.GetRectTransform().sizeDelta);
            List<UIVertex> v = image.Filled();
            Assert.AreEqual(4, v.Count);
            Assert.AreEqual(new Vector2(0.5f, 0.5f), v[2].texCoord0, "the lower-left quarter");
            Assert.AreEqual(new Vector3(64f, 32f, 0f), v[2].position, "an even size covers the rect");

            image.texture = textures.Texture(101, 100, (i, j) => Color.white);
            image.texCoordRect = new Rect(0f, 0f, 1f, 1f);
            image.GetRectTransform().sizeDelta = new Vector2(102f, 100f);
            v = image.Filled();
            Assert.AreEqual(-51f, v[0].position.x, 1e-4f);
            Assert.AreEqual(-51f + 102f * 101f / 102f, v[2].position.x, 1e-4f, "101/102 of the width");
            Assert.AreEqual(50f, v[2].position.y, 1e-4f, "all of the height");

            scene.Rebuild();
            Texture same = image.texture;
            image.texture = same;
            image.texCoordRect = new Rect(0f, 0f, 1f, 1f);
            Assert.IsFalse(image.isGeometryDirty || image.isMaterialDirty, "the same values mark nothing");
            image.texCoordRect = new Rect(0f, 0f, 1f, 0.5f);
            Assert.IsTrue(image.isGeometryDirty && !image.isMaterialDirty, "a new uv rect is geometry only");
        }

        static List<UIVertex> Quad(byte alpha)
        {
            List<UIVertex> list = new List<UIVertex>();
            for (int i = 0; i < 4; ++i)
            {
                UIVertex v = UIVertex.defaultVertex;
                v.position = new Vector3(i, 10f * i, 0f);
                v.color = new Color32(255, 255, 255, alpha);
                list.Add(v);
            }
            return list;
        }

        // A NaN offset (set, or stored where no setter held it) is no offset
        // on that axis; the clamp still holds the other.
        [Test]
        public void NaNShadowOffsetsAreNoOffset()
        {
            var cases = new[] {
                new { offset = new Vector2(float.NaN, -2f), moved = new Vector2(0f, -2f), stored = false },
                new { offset = new Vector2(float.NaN, float.NaN), moved = Vector2.zero, stored = false },
                new { offset = new Vector2(5000f, float.NaN), moved = new Vector2(600f, 0f), stored = false },
                new { offset = new Vector2(float.NaN, 3f), moved = new Vector2(0f, 3f), stored = true },
                new { offset = new Vector2(-9000f, float.NaN), moved = new Vector2(-600f, 0f), stored = true },
            };
            System.Reflection.FieldInfo field = typeof(DropShadowEffect).GetField("m_ShadowOffset",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
            foreach (var c in cases)
                foreach (bool ring in new[] { false, true })
                {
                    TestGraphic graphic = scene.Graphic("Shadowed", null, 50f, 50f, 10f, 10f);
                    DropShadowEffect shadow = ring ? graphic.gameObject.AddComponent<RingShadowEffect>()
                                                   : graphic.gameObject.AddComponent<DropShadowEffect>();
                    if (c.stored)
                        field.SetValue(shadow, c.offset);
                    else
                        shadow.shadowOffset = c.offset;
                    string what = (ring ? "ring " : "drop ") + (c.stored ? "stored " : "set ") + c.offset;
                    List<UIVertex> v = Quad(255);
                    shadow.RewriteVertices(v);
                    foreach (UIVertex vertex in v)
                        Assert.IsFalse(float.IsNaN(vertex.position.x + vertex.position.y), what);
                    Assert.AreEqual(new Vector3(c.moved.x, c.moved.y, 0f), v[0].position, what);
                    Object.DestroyImmediateDefault(graphic.gameObject);
                }
        }

        [Test]
        public void ShadowsGoUnderneathInTheirOwnColourAndAlpha()
        {
            TestGraphic graphic = scene.Graphic("Shadowed", null, 50f, 50f, 10f, 10f);
            DropShadowEffect shadow = graphic.gameObject.AddComponent<DropShadowEffect>();
            shadow.shadowColor = new Color(0f, 0f, 0f, 128f / 255f);
            List<UIVertex> v = Quad(255);
            shadow.RewriteVertices(v);
            Assert.AreEqual(8, v.Count);
            Assert.AreEqual(new Vector3(1f, -1f, 0f), v[0].position, "the shadow copies first, moved");
            Assert.AreEqual(new Vector3(0f, 0f, 0f), v[4].position, "then the vertices as they were");
            Assert.AreEqual(255, v[4].color.a);

            // (multiply, vertex alpha) -> shadow alpha for a shadow alpha of 128
            int[][] alphas = { new[] { 1, 255, 128 }, new[] { 1, 0, 0 }, new[] { 0, 255, 128 }, new[] { 0, 0, 128 } };
            foreach (int[] a in alphas)
            {
                shadow.multiplyGraphicAlpha = a[0] == 1;
                v = Quad((byte)a[1]);
                shadow.RewriteVertices(v);
                Assert.AreEqual(a[2], v[0].color.a, "multiply " + a[0] + " over " + a[1]);
            }

            shadow.shadowOffset = new Vector2(1000f, -1000f);
            Assert.AreEqual(new Vector2(600f, -600f), shadow.shadowOffset);
            scene.Rebuild();
            shadow.shadowOffset = new Vector2(600f, -600f);
            Assert.IsFalse(graphic.isGeometryDirty, "the same offset rebuilds nothing");
            shadow.shadowColor = shadow.shadowColor;
            Assert.IsTrue(graphic.isGeometryDirty, "the same colour still rebuilds");

            RingShadowEffect ring = scene.Graphic("Ringed", null, 80f, 80f, 10f, 10f).gameObject.AddComponent<RingShadowEffect>();
            ring.shadowOffset = new Vector2(2f, 3f);
            v = Quad(255);
            ring.RewriteVertices(v);
            Assert.AreEqual(20, v.Count);
            Vector2[] offsets = { new Vector2(2f, 3f), new Vector2(2f, -3f), new Vector2(-2f, 3f), new Vector2(-2f, -3f), Vector2.zero };
            for (int i = 0; i < 5; ++i)
                Assert.AreEqual(new Vector3(offsets[i].x, offsets[i].y, 0f), v[i * 4].position, "copy " + i);
            Assert.AreEqual(255, v[16].color.a, "the vertices themselves last");

            PositionToUv1Effect uv1 = scene.Graphic("Uv1", null, 20f, 20f, 10f, 10f).gameObject.AddComponent<PositionToUv1Effect>();
            v = Quad(255);
            uv1.RewriteVertices(v);
            Assert.AreEqual(new Vector2(3f, 30f), v[3].texCoord1);

            scene.Rebuild();
            shadow.enabled = false;
            Assert.IsTrue(graphic.isGeometryDirty, "disabling rebuilds the graphic");
            v = Quad(255);
            shadow.RewriteVertices(v);
            Assert.AreEqual(4, v.Count, "a disabled effect changes nothing");
        }
    }
}
