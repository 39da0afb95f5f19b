// Sprites as scripts cut and read them: the region check with its six
// numbers, packing words, border sizes and the sprite renderer.
using System;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Sprites;

namespace QortaEngine.Tests
{
    public class SpriteApiTests
    {
        Texture2D m_Texture;

        [SetUp]
        public void Create() { m_Texture = RenderTestCalls.NewTexture(64, 32); }

        [TearDown]
        public void Destroy() { Object.DestroyImmediateDefault(m_Texture); }

        static void AssertNear(Vector4 expected, Vector4 actual)
        {
            Assert.AreEqual(0f, Vector4.Distance(expected, actual), 1e-5f, expected + " vs " + actual);
        }

        [Test]
        public void RegionsEndAtTheTexturesEdge()
        {
            Sprite sprite = Sprite.CreateWithPivot(m_Texture, new Rect(16, 0, 48, 32), new Vector2(0.5f, 0.5f));
            Assert.IsNotNull(sprite);
            Assert.AreEqual(new Rect(16, 0, 48, 32), sprite.rect);
            Assert.AreEqual(100f, sprite.pixelsPerUnit);
            Assert.AreEqual(m_Texture, sprite.texture);
            AssertNear(new Vector3(0.24f, 0.16f, 0.1f), sprite.bounds.extents);
            Object.DestroyImmediateDefault(sprite);

            var refused = new[] {
                new { rect = new Rect(17, 0, 48, 32), text = "(17.000000, 0.000000, 48.000000, 32.000000) from a 64x32 texture." },
                new { rect = new Rect(0, 1, 64, 32), text = "(0.000000, 1.000000, 64.000000, 32.000000) from a 64x32 texture." },
                new { rect = new Rect(-1, 0, 8, 8), text = "(-1.000000, 0.000000, 8.000000, 8.000000) from a 64x32 texture." },
            };
            foreach (var c in refused)
            {
                var error = Assert.Throws<ArgumentException>(() => Sprite.CreateWithPivot(m_Texture, c.rect, Vector2.zero));
                Assert.AreEqual("Could not create sprite " + c.text, error.Message);
            }
            Assert.IsNull(Sprite.CreateWithPivot(null, new Rect(0, 0, 1, 1), Vector2.zero));

            var scales = new[] {
                new { pixelsPerUnit = 0f, text = "0.000000" },
                new { pixelsPerUnit = -1f, text = "-1.000000" },
                new { pixelsPerUnit = float.NaN, text = "nan" },
                new { pixelsPerUnit = float.PositiveInfinity, text = "inf" },
            };
            foreach (var c in scales)
            {
                var error = Assert.Throws<ArgumentException>(
                    () => Sprite.CreateZeroBorder(m_Texture, new Rect(0, 0, 8, 8), Vector2.zero, c.pixelsPerUnit), c.text);
                // The runtime's NaN carries the sign bit, printed "-nan".
                StringAssert.StartsWith("Could not create sprite with pixelsPerUnit ", error.Message);
                StringAssert.EndsWith(c.text + ": it must be a positive finite number.", error.Message);
            }
            // Positive and finite, yet 64 pixels at this scale overflow.
            var tiny = Assert.Throws<ArgumentException>(() => Sprite.CreateZeroBorder(m_Texture, new Rect(0, 0, 64, 32), Vector2.zero, 1e-38f));
            Assert.AreEqual("Could not create sprite with pixelsPerUnit 1e-38: the rectangle would be infinitely large in units.", tiny.Message);
        }

        [Test]
        public void PackingWords()
        {
            Sprite sprite = Sprite.CreateWithMeshType(m_Texture, new Rect(0, 0, 32, 32), Vector2.zero, 32f, 0, SpriteMeshShape.FullRect);
            var cases = new[] {
                new { word = 0u, packed = false, mode = -1, rotation = -1, rect = true },
                new { word = 1u, packed = true, mode = 0, rotation = 0, rect = false },
                new { word = 3u | (5u << 2), packed = true, mode = 1, rotation = 5, rect = true },
            };
            foreach (var c in cases)
            {
                RenderTestCalls.SetSpritePacking(sprite, c.word);
                string label = c.word.ToString();
                Assert.AreEqual(c.packed, sprite.packed, label);
                if (c.mode < 0)
                {
                    Assert.AreEqual("Sprite is not packed.", Assert.Throws<QortaException>(() => { var m = sprite.packingMode; }).Message, label);
                    Assert.AreEqual("Sprite is not packed.", Assert.Throws<QortaException>(() => { var r = sprite.packingRotation; }).Message, label);
                }
                else
                {
                    Assert.AreEqual(c.mode, (int)sprite.packingMode, label);
                    Assert.AreEqual(c.rotation, (int)sprite.packingRotation, label);
                }
                if (c.rect)
                {
                    Assert.AreEqual(new Rect(0, 0, 32, 32), sprite.textureRect, label);
                    Assert.AreEqual(Vector2.zero, sprite.textureRectOffset, label);
                }
                else
                {
                    Assert.AreEqual("Sprite is not rectangle-packed. TextureRect is invalid.",
                                    Assert.Throws<QortaException>(() => { var r = sprite.textureRect; }).Message, label);
                    Assert.AreEqual("Sprite is not rectangle-packed. TextureRectOffset is invalid.",
                                    Assert.Throws<QortaException>(() => { var o = sprite.textureRectOffset; }).Message, label);
                }
            }
            Object.DestroyImmediateDefault(sprite);
        }

        [Test]
        public void BorderSizesAndTextureCoordinates()
        {
            Sprite sprite = Sprite.CreateWithBorder(m_Texture, new Rect(0, 0, 32, 32), Vector2.zero, 100f, 0, SpriteMeshShape.FullRect, new Vector4(4, 5, 6, 7));
            Assert.AreEqual(new Vector4(4, 5, 6, 7), sprite.border);
            Assert.AreEqual(new Vector2(10, 12), DataUtility.MinimumSize(sprite));
            AssertNear(new Vector4(0, 0, 0.5f, 1f), DataUtility.GetOuterUV(sprite));
            AssertNear(new Vector4(4 / 64f, 5 / 32f, 26 / 64f, 25 / 32f), DataUtility.GetInnerUV(sprite));
            Assert.AreEqual(Vector4.zero, DataUtility.GetPadding(sprite));
            Object.DestroyImmediateDefault(sprite);
            Assert.Throws<NullReferenceException>(() => DataUtility.GetPadding(sprite));
        }

        [Test]
        public void TheRendererKeepsItsSpriteAndColour()
        {
            GameObject holder = new GameObject("sprite");
            SpriteRenderer renderer = holder.AddComponent<SpriteRenderer>();
            Sprite sprite = Sprite.CreateWithPivot(m_Texture, new Rect(0, 0, 8, 8), Vector2.zero);
            Assert.IsNull(renderer.sprite);
            renderer.sprite = sprite;
            Assert.AreEqual(sprite, renderer.sprite);
            renderer.sprite = null;
            Assert.IsNull(renderer.sprite);
            renderer.color = new Color(1f, 0f, 0f, 0.5f);
            Assert.AreEqual(new Color(1f, 0f, 0f, 0.5f), renderer.color);
            Object.DestroyImmediateDefault(holder);
            Object.DestroyImmediateDefault(sprite);
            Assert.Throws<NullReferenceException>(() => renderer.color = Color.white);
        }

        // A polygon collider added beside a sprite renderer takes the
        // sprite's outline: a filled 8 x 8 square in the middle of a clear
        // 16 x 16 texture at 16 pixels a unit is one path around (+-0.25,
        // +-0.25), within what the outline adds (a pixel grown on each side
        // and its simplification: 3 pixels); a clear sprite leaves the
        // default pentagon.
        [Test]
        public void APolygonColliderBesideASpriteTakesItsOutline()
        {
            const float kOutlineSlack = 3f / 16f + 1e-4f;
            var rows = new[]
            {
                new { what = "filled square", square = true, points = new[] { new Vector2(-0.25f, -0.25f), new Vector2(-0.25f, 0.25f), new Vector2(0.25f, 0.25f), new Vector2(0.25f, -0.25f) } },
                new { what = "clear sprite", square = false, points = new[] { new Vector2(0f, 1f), new Vector2(0.9510565f, 0.309017f) } },
            };
            foreach (var row in rows)
            {
                Texture2D texture = new Texture2D(16, 16, TextureFormat.RGBA32, false);
                Color32[] pixels = new Color32[16 * 16];
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x)
                        pixels[y * 16 + x] = row.square && x >= 4 && x < 12 && y >= 4 && y < 12 ? new Color32(255, 255, 255, 255) : new Color32(0, 0, 0, 0);
                texture.SetPixels32(pixels);
                texture.ApplyDefault();
                Sprite sprite = Sprite.CreateZeroBorder(texture, new Rect(0, 0, 16, 16), new Vector2(0.5f, 0.5f), 16f);
                GameObject holder = new GameObject(row.what);
                try
                {
                    holder.AddComponent<SpriteRenderer>().sprite = sprite;
                    PolygonCollider2D collider = holder.AddComponent<PolygonCollider2D>();
                    Assert.AreEqual(1, collider.pathCount, row.what);
                    Vector2[] path = collider.GetPath(0);
                    if (row.square)
                    {
                        foreach (Vector2 corner in row.points)
                        {
                            float nearest = float.MaxValue;
                            foreach (Vector2 point in path)
                                nearest = Math.Min(nearest, Vector2.Distance(corner, point));
                            Assert.Less(nearest, kOutlineSlack, row.what + ": corner " + corner + " of " + string.Join(" ", Array.ConvertAll(path, p => p.ToString("F4"))));
                        }
                        foreach (Vector2 point in path)
                            Assert.IsTrue(Math.Abs(point.x) <= 0.25f + kOutlineSlack && Math.Abs(point.y) <= 0.25f + kOutlineSlack, row.what + ": " + point);
                    }
                    else
                    {
                        Assert.AreEqual(5, path.Length, row.what);
                        for (int i = 0; i < row.points.Length; ++i)
                            Assert.AreEqual(0f, Vector2.Distance(row.points[i], path[i]), 1e-5f, row.what + ": point " + i);
                    }
                }
                finally
                {
                    Object.DestroyImmediateDefault(holder);
                    Object.DestroyImmediateDefault(sprite);
                    Object.DestroyImmediateDefault(texture);
                }
            }
        }
    }
}
