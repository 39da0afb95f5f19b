// Sprite images: settings and their load correction, native and preferred
// sizes, the whole, nine-sliced, tiled and filled quads, and the alpha hit
// test, over sprites made in code.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace QortaEngine.UI.Tests
{
    public class TestSpriteImage : SpriteImage
    {
        public List<UIVertex> Filled()
        {
            List<UIVertex> list = new List<UIVertex>();
            FillVertices(list);
            return list;
        }
    }

    // Sprites and textures made in code, destroyed with the scene.
    public class SpriteMaker
    {
        readonly List<Object> made = new List<Object>();

        public Texture2D Texture(int width, int height, System.Func<int, int, Color> texel)
        {
            Texture2D tex = new Texture2D(width, height, TextureFormat.RGBA32, false);
            Color[] pixels = new Color[width * height];
            for (int j = 0; j < height; ++j)
                for (int i = 0; i < width; ++i)
                    pixels[j * width + i] = texel(i, j);
            tex.SetPixelsMip0(pixels);
            tex.Apply(false, false);
            made.Add(tex);
            return tex;
        }

        public Sprite Sprite(Texture2D tex, Rect rect, Vector4 border, float pixelsPerUnit = 100f)
        {
            Sprite sprite = QortaEngine.Sprite.CreateWithBorder(tex, rect, new Vector2(0.5f, 0.5f), pixelsPerUnit, 0, SpriteMeshShape.FullRect, border);
            made.Add(sprite);
            return sprite;
        }

        public Sprite Plain(int width, int height, Vector4 border, float pixelsPerUnit = 100f)
        {
            return Sprite(Texture(width, height, (i, j) => Color.white), new Rect(0f, 0f, width, height), border, pixelsPerUnit);
        }

        public void Destroy()
        {
            foreach (Object o in made)
                if (o)
                    Object.DestroyImmediateDefault(o);
            made.Clear();
        }
    }

    [TestFixture]
    public class SpriteImageTests
    {
        GraphicScene scene;
        SpriteMaker sprites;

        [SetUp]
        public void Make()
        {
            scene = new GraphicScene();
            sprites = new SpriteMaker();
        }

        [TearDown]
        public void Clear()
        {
            scene.TearDown();
            sprites.Destroy();
        }

        // An image whose rect starts at its own origin (pivot at the lower left).
        TestSpriteImage Image(float width, float height, Sprite sprite, SpriteDrawMode mode)
        {
            GameObject go = scene.Rect("Image", null, 40f, 40f, width, height);
            go.GetComponent<RectTransform>().pivot = Vector2.zero;
            TestSpriteImage image = go.AddComponent<TestSpriteImage>();
            image.baseSprite = sprite;
            image.drawMode = mode;
            return image;
        }

        // Each quad as (xMin, yMin, xMax, yMax) of its first and third corners.
        static List<Vector4> Quads(List<UIVertex> v)
        {
            Assert.AreEqual(0, v.Count % 4, "whole quads");
            List<Vector4> quads = new List<Vector4>();
            for (int i = 0; i < v.Count; i += 4)
                quads.Add(new Vector4(v[i].position.x, v[i].position.y, v[i + 2].position.x, v[i + 2].position.y));
            return quads;
        }

        static void Near(float expected, float actual, string what) { Assert.AreEqual(expected, actual, 1e-4f, what); }

        // Borders below 0 (or NaN) count as 0: nine-sliced and tiled quads
        // stay inside the image's rect, where its hits land.
        [Test]
        public void BordersBelowZeroOrNaNDrawInsideTheRect()
        {
            var cases = new[] {
                new { border = new Vector4(-5f, -5f, -5f, -5f), mode = SpriteDrawMode.NineSlice },
                new { border = new Vector4(-5f, 4f, 4f, -5f), mode = SpriteDrawMode.NineSlice },
                new { border = new Vector4(float.NaN, 4f, float.NegativeInfinity, 4f), mode = SpriteDrawMode.NineSlice },
                new { border = new Vector4(-5f, -5f, -5f, -5f), mode = SpriteDrawMode.Tile },
                new { border = new Vector4(-3f, 2f, float.NaN, -8f), mode = SpriteDrawMode.Tile },
            };
            foreach (var c in cases)
            {
                TestSpriteImage image = Image(100f, 50f, sprites.Plain(20, 20, c.border), c.mode);
                string what = c.mode + " border " + c.border;
                List<UIVertex> v = image.Filled();
                Assert.Greater(v.Count, 0, what);
                foreach (UIVertex vertex in v)
                {
                    Assert.That(vertex.position.x, Is.InRange(0f, 100f), what);
                    Assert.That(vertex.position.y, Is.InRange(0f, 50f), what);
                }
                Object.DestroyImmediateDefault(image.gameObject);
            }
        }

        [Test]
        public void SettingsStartAsDocumentedAndOutOfRangeStartsBecomeZero()
        {
            TestSpriteImage image = Image(10f, 10f, null, SpriteDrawMode.Whole);
            Assert.AreEqual(SpriteDrawMode.Whole, image.drawMode);
            Assert.IsTrue(image.drawCentre);
            Assert.AreEqual(SpriteFillMethod.FullSweep, image.fillKind);
            Assert.AreEqual(1f, image.fillFraction);
            Assert.IsTrue(image.fillClockwise);
            Assert.AreEqual(0, image.fillStart);
            Assert.AreEqual(1f, image.hitAlphaMinimum);

            image.fillStart = 3;
            image.fillKind = SpriteFillMethod.FullSweep;
            Assert.AreEqual(3, image.fillStart, "the same kind keeps the start");
            image.fillKind = SpriteFillMethod.HalfSweep;
            Assert.AreEqual(0, image.fillStart, "a new kind resets it");
            image.fillStart = 7;
            Assert.AreEqual(0, image.fillStart, "a start past the four corners");
            image.fillStart = -2;
            Assert.AreEqual(0, image.fillStart);
            image.fillFraction = 1.7f;
            Assert.AreEqual(1f, image.fillFraction);
            image.fillFraction = -0.2f;
            Assert.AreEqual(0f, image.fillFraction);

            // Stored (kind, start) -> the start after load.
            object[][] loads = {
                new object[] { SpriteFillMethod.LinearX, 3, 0 }, new object[] { SpriteFillMethod.LinearX, 1, 1 },
                new object[] { SpriteFillMethod.LinearY, 2, 0 }, new object[] { SpriteFillMethod.FullSweep, 3, 3 },
                new object[] { SpriteFillMethod.QuarterSweep, 4, 0 }, new object[] { SpriteFillMethod.FullSweep, -1, 0 },
            };
            foreach (object[] load in loads)
            {
                image.fillKind = (SpriteFillMethod)load[0];
                typeof(SpriteImage).GetField("m_FillStart", System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic)
                    .SetValue(image, (int)load[1]);
                typeof(SpriteImage).GetField("m_FillFraction", System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic)
                    .SetValue(image, 3f);
                image.OnAfterDeserialize();
                Assert.AreEqual((int)load[2], image.fillStart, load[0] + " start " + load[1]);
                Assert.AreEqual(1f, image.fillFraction);
            }
        }

        [Test]
        public void NativeAndPreferredSizesFollowTheCanvasReferenceAndTheBaseSpritesDensity()
        {
            Sprite wide = sprites.Plain(64, 32, Vector4.zero);
            TestSpriteImage image = Image(10f, 10f, wide, SpriteDrawMode.Whole);
            foreach (float reference in new[] { 100f, 200f })
            {
                scene.canvas.referencePixelsPerUnit = reference;
                image.ResizeToNative();
                Vector2 size = image.GetRectTransform().sizeDelta;
                Near(64f * reference / 100f, size.x, "width at reference " + reference);
                Near(32f * reference / 100f, size.y, "height at reference " + reference);
            }
            scene.canvas.referencePixelsPerUnit = 100f;

            Sprite swap = sprites.Plain(20, 10, Vector4.zero, 50f);
            image.swapSprite = swap;
            Assert.AreSame(swap, image.swapSprite);
            Assert.AreSame(swap.texture, image.GetMainTexture());
            Near(1f, image.GetSpritePixelScale(), "the base sprite's density");
            image.ResizeToNative();
            Near(20f, image.GetRectTransform().sizeDelta.x, "the swap sprite's rect");
            image.swapSprite = null;
            Assert.AreSame(wide, image.swapSprite, "reads back the shown sprite");
            Near(64f, image.preferredWidth, "a whole image prefers its rect");

            image.baseSprite = sprites.Plain(20, 20, new Vector4(3f, 4f, 5f, 6f));
            image.drawMode = SpriteDrawMode.NineSlice;
            Near(8f, image.preferredWidth, "a sliced one its frame");
            Near(10f, image.preferredHeight, "a sliced one its frame");
            Assert.AreEqual(-1f, image.flexibleWidth);
            image.baseSprite = null;
            Assert.AreEqual(0f, image.preferredWidth);
            Assert.AreSame(Texture2D.whiteTexture, image.GetMainTexture());
        }

        [Test]
        public void NineSliceKeepsItsFrameAndFallsBackToOneQuad()
        {
            Sprite framed = sprites.Plain(20, 20, new Vector4(5f, 5f, 5f, 5f));
            List<Vector4> q = Quads(Image(100f, 50f, framed, SpriteDrawMode.NineSlice).Filled());
            Assert.AreEqual(9, q.Count);
            float[] xs = { 0f, 5f, 95f, 100f }, ys = { 0f, 5f, 45f, 50f };
            for (int x = 0; x < 3; ++x)
                for (int y = 0; y < 3; ++y)
                {
                    Vector4 quad = q[x * 3 + y];
                    Near(xs[x], quad.x, "column " + x); Near(xs[x + 1], quad.z, "column " + x);
                    Near(ys[y], quad.y, "row " + y); Near(ys[y + 1], quad.w, "row " + y);
                }

            q = Quads(Image(8f, 50f, framed, SpriteDrawMode.NineSlice).Filled());
            Assert.AreEqual(9, q.Count, "the empty centre column still drawn");
            Near(4f, q[0].z, "borders shrink to fit"); Near(4f, q[3].z, "to one point");

            TestSpriteImage plain = Image(100f, 100f, sprites.Plain(200, 100, Vector4.zero), SpriteDrawMode.NineSlice);
            plain.keepAspect = true;
            q = Quads(plain.Filled());
            Assert.AreEqual(1, q.Count, "no border: one quad");
            Near(100f, q[0].w, "aspect not kept in the fallback");

            TestSpriteImage whole = Image(100f, 100f, sprites.Plain(200, 100, Vector4.zero), SpriteDrawMode.Whole);
            whole.GetRectTransform().pivot = new Vector2(0.5f, 0.5f);
            whole.keepAspect = true;
            q = Quads(whole.Filled());
            Near(-50f, q[0].x, "full width"); Near(50f, q[0].z, "full width");
            Near(-25f, q[0].y, "half height, moved up 25"); Near(25f, q[0].w, "half height");

            Sprite packed = sprites.Plain(20, 20, Vector4.zero);
            Rect inTexture = new Rect(2f, 0f, 16f, 20f);
            Vector2 offset = new Vector2(2f, 0f);
            TestEngine.PlaceSpriteInTexture(packed, ref inTexture, ref offset);
            q = Quads(Image(100f, 20f, packed, SpriteDrawMode.Whole).Filled());
            Near(10f, q[0].x, "margin 2 of 20"); Near(90f, q[0].z, "margin 2 of 20");

            // Under half a pixel wide: no quad rather than infinite corners.
            Sprite sliver = sprites.Sprite(sprites.Texture(4, 4, (i, j) => Color.white), new Rect(0f, 0f, 0.4f, 4f), Vector4.zero);
            foreach (SpriteDrawMode mode in new[] { SpriteDrawMode.Whole, SpriteDrawMode.Fill, SpriteDrawMode.NineSlice })
                Assert.AreEqual(0, Image(10f, 10f, sliver, mode).Filled().Count, mode.ToString());
        }

        [Test]
        public void TilesRepeatAtNaturalSizeUnderTheCap()
        {
            Sprite tile = sprites.Plain(30, 30, Vector4.zero);
            List<UIVertex> v = Image(100f, 100f, tile, SpriteDrawMode.Tile).Filled();
            List<Vector4> q = Quads(v);
            Assert.AreEqual(16, q.Count);
            Near(90f, q[3].x, "the last column starts at 90"); Near(100f, q[3].z, "and is cut at 100");
            Vector4 inner = QortaEngine.Sprites.DataUtility.GetInnerUV(tile);
            Near(inner.x + (inner.z - inner.x) / 3f, v[3 * 4 + 2].texCoord0.x, "its u cut to a third");
            Near(inner.z, v[2].texCoord0.x, "a whole tile's u");

            q = Quads(Image(1000f, 10f, sprites.Plain(1, 1, Vector4.zero), SpriteDrawMode.Tile).Filled());
            Assert.AreEqual(100 * 100, q.Count, "the cap replaces both tile sizes");
            Near(10f, q[0].z - q[0].x, "tiles 10 wide"); Near(0.1f, q[0].w - q[0].y, "and 0.1 high");

            Sprite framed = sprites.Plain(30, 30, new Vector4(10f, 10f, 10f, 10f));
            q = Quads(Image(15f, 15f, framed, SpriteDrawMode.Tile).Filled());
            Assert.AreEqual(4, q.Count, "an empty inner area keeps only the corners");
            Near(7.5f, q[0].z, "borders shrunk to fit");

            TestSpriteImage hollow = Image(50f, 50f, framed, SpriteDrawMode.Tile);
            hollow.drawCentre = false;
            q = Quads(hollow.Filled());
            Assert.AreEqual(3 * 4 + 4, q.Count, "strips of three tiles each side, and corners");
            Near(10f, q[0].z - q[0].x, "strips as wide as the border");

            TestSpriteImage nothing = Image(50f, 50f, sprites.Plain(30, 30, Vector4.zero), SpriteDrawMode.Tile);
            nothing.drawCentre = false;
            Assert.AreEqual(0, nothing.Filled().Count, "no centre and no border");

            // An inner part a fraction of the float step at 1000 wide: adding it
            // to 1000 leaves 1000, so the columns would never reach their end.
            Texture2D wide = sprites.Texture(1002, 2, (i, j) => Color.white);
            Sprite sliver = sprites.Sprite(wide, new Rect(0f, 0f, 1001f, 1f), new Vector4(1000f, 0f, 0.9999756f, 0f));
            q = Quads(Image(1001.000586f, 1f, sliver, SpriteDrawMode.Tile).Filled());
            Assert.AreEqual(2 + 4, q.Count, "no columns: the side strips of the one row and the corners");
        }

        // (kind, fraction, start, clockwise) -> the quads expected over a 100 x 100 image, as
        // (xMin, yMin, xMax, yMax) of corners 0 and 2, and the u of corner 2 as a share of the sprite's.
        [Test]
        public void FillsRevealByEdgeOrSweep()
        {
            Sprite sprite = sprites.Plain(100, 100, Vector4.zero);
            float uMax = QortaEngine.Sprites.DataUtility.GetOuterUV(sprite).z;
            TestSpriteImage image = Image(100f, 100f, sprite, SpriteDrawMode.Fill);
            object[][] cases = {
                new object[] { SpriteFillMethod.LinearX, 0.25f, 0, new[] { new Vector4(0f, 0f, 25f, 100f) }, 0.25f },
                new object[] { SpriteFillMethod.LinearX, 0.25f, 1, new[] { new Vector4(75f, 0f, 100f, 100f) }, 1f },
                new object[] { SpriteFillMethod.LinearY, 0.0005f, 0, new Vector4[0], 0f },
                new object[] { SpriteFillMethod.LinearY, 0.001f, 0, new[] { new Vector4(0f, 0f, 100f, 0.1f) }, 1f },
                new object[] { SpriteFillMethod.FullSweep, 1f, 0, new[] { new Vector4(0f, 0f, 100f, 100f) }, 1f },
                new object[] { SpriteFillMethod.FullSweep, 0.5f, 0, new[] { new Vector4(0f, 0f, 50f, 50f), new Vector4(0f, 50f, 50f, 100f) }, 0.5f },
                new object[] { SpriteFillMethod.HalfSweep, 0.5f, 0, new[] { new Vector4(0f, 0f, 50f, 100f) }, 0.5f },
            };
            foreach (object[] c in cases)
            {
                image.fillKind = (SpriteFillMethod)c[0];
                image.fillFraction = (float)c[1];
                image.fillStart = (int)c[2];
                List<UIVertex> v = image.Filled();
                List<Vector4> q = Quads(v);
                Vector4[] expected = (Vector4[])c[3];
                string what = c[0] + " " + c[1] + " start " + c[2];
                Assert.AreEqual(expected.Length, q.Count, what);
                for (int i = 0; i < expected.Length; ++i)
                {
                    Near(expected[i].x, q[i].x, what); Near(expected[i].y, q[i].y, what);
                    Near(expected[i].z, q[i].z, what); Near(expected[i].w, q[i].w, what);
                }
                if (expected.Length > 0)
                    Near((float)c[4] * uMax, v[2].texCoord0.x, what + " u");
            }

            // Quarter sweep of a half: corner 3 moves onto corner 2, leaving the upper-left triangle.
            image.fillKind = SpriteFillMethod.QuarterSweep;
            image.fillFraction = 0.5f;
            List<UIVertex> t = image.Filled();
            Assert.AreEqual(4, t.Count);
            Near(100f, t[3].position.x, "corner 3 at the right"); Near(100f, t[3].position.y, "moved to the top");
            Near(0f, t[0].position.y, "the pivot stays");
            image.fillClockwise = false;
            image.fillFraction = 0.999f;
            Assert.Greater(image.Filled()[1].position.x, 0.1f, "0.999 is still cut");
            image.fillFraction = 1f;
            Near(0f, image.Filled()[1].position.x, "1 is not");
            image.fillClockwise = true;

            // A NaN fraction from stored data draws the whole sprite, with finite corners.
            image.fillKind = SpriteFillMethod.LinearX;
            typeof(SpriteImage).GetField("m_FillFraction", System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic)
                .SetValue(image, float.NaN);
            image.OnAfterDeserialize();
            List<Vector4> whole = Quads(image.Filled());
            Assert.AreEqual(1, whole.Count, "NaN");
            Near(100f, whole[0].z, "NaN: the whole width");

            // A start set past the corners at run time draws from start 0.
            image.fillKind = SpriteFillMethod.HalfSweep;
            image.fillFraction = 0.5f;
            image.fillStart = 7;
            Assert.AreEqual(4, image.Filled().Count);
        }

        // A texture opaque only in the 2 x 2 texels around the point (ex, ey).
        Texture2D Spot(int width, int height, int ex, int ey)
        {
            return sprites.Texture(width, height, (i, j) => new Color(1f, 1f, 1f, (i == ex || i == ex - 1) && (j == ey || j == ey - 1) ? 1f : 0f));
        }

        static Vector2 Screen(SpriteImage image, float x, float y)
        {
            Vector3 world = image.GetRectTransform().LocalPointToWorld(new Vector3(x, y, 0f));
            return new Vector2(world.x, world.y);
        }

        [Test]
        public void AlphaHitsMapThePointOntoTheSpritesPixels()
        {
            TestEngine.Frames(1);
            // (mode, rect w, h, sprite w, h, border, point, the sprite pixel it maps to)
            object[][] cases = {
                new object[] { SpriteDrawMode.NineSlice, 90f, 90f, 30, 30, 10f, new Vector2(45f, 45f), 15, 15 },
                new object[] { SpriteDrawMode.NineSlice, 90f, 90f, 30, 30, 10f, new Vector2(85f, 85f), 25, 25 },
                new object[] { SpriteDrawMode.Tile, 90f, 30f, 30, 30, 0f, new Vector2(65f, 10f), 5, 10 },
                new object[] { SpriteDrawMode.Whole, 60f, 60f, 30, 30, 0f, new Vector2(20f, 40f), 10, 20 },
            };
            foreach (object[] c in cases)
            {
                int sw = (int)c[3], sh = (int)c[4], ex = (int)c[7], ey = (int)c[8];
                float b = (float)c[5];
                Sprite sprite = sprites.Sprite(Spot(sw, sh, ex, ey), new Rect(0f, 0f, sw, sh), new Vector4(b, b, b, b));
                TestSpriteImage image = Image((float)c[1], (float)c[2], sprite, (SpriteDrawMode)c[0]);
                image.hitAlphaMinimum = 0.9f;
                Vector2 p = (Vector2)c[6];
                string what = c[0] + " at " + p.x + ", " + p.y;
                Assert.IsTrue(image.AcceptsRaycastAt(Screen(image, p.x, p.y), null), what);
                Assert.IsFalse(image.AcceptsRaycastAt(Screen(image, p.x - 20f, p.y), null), what + ", 20 left");
            }

            Texture2D half = sprites.Texture(4, 4, (i, j) => new Color(1f, 1f, 1f, i < 2 ? 0.5f : 0.49f));
            TestSpriteImage alpha = Image(4f, 4f, sprites.Sprite(half, new Rect(0f, 0f, 4f, 4f), Vector4.zero), SpriteDrawMode.Whole);
            alpha.hitAlphaMinimum = 0.5f;
            Assert.IsTrue(alpha.AcceptsRaycastAt(Screen(alpha, 0.5f, 2f), null), "alpha 0.5 at 0.5");
            Assert.IsFalse(alpha.AcceptsRaycastAt(Screen(alpha, 3.5f, 2f), null), "alpha 0.49 at 0.5");

            Texture2D sealedTexture = sprites.Texture(4, 4, (i, j) => new Color(0f, 0f, 0f, 0f));
            Sprite sealedSprite = sprites.Sprite(sealedTexture, new Rect(0f, 0f, 4f, 4f), Vector4.zero);
            sealedTexture.Apply(false, true);
            TestSpriteImage unreadable = Image(4f, 4f, sealedSprite, SpriteDrawMode.Whole);
            NativeCalls.StartLogCapture();
            bool byDefault = unreadable.AcceptsRaycastAt(Screen(unreadable, 2f, 2f), null);
            string quiet = NativeCalls.StopLogCapture();
            Assert.IsTrue(byDefault, "the default 1 accepts");
            Assert.AreEqual("", quiet, "without reading the texture");
            unreadable.hitAlphaMinimum = 0.5f;
            NativeCalls.StartLogCapture();
            bool accepted = unreadable.AcceptsRaycastAt(Screen(unreadable, 2f, 2f), null);
            string log = NativeCalls.StopLogCapture();
            Assert.IsTrue(accepted, "an unreadable texture accepts");
            StringAssert.Contains("not readable", log);
        }
    }
}
