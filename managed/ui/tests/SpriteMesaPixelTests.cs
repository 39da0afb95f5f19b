// Sprite images drawn on OpenGL ES 2.0 and 3.0 on Mesa: a camera-space
// canvas at one pixel a unit into a 128 x 64 render texture, and a 20 x 20
// point-sampled texture whose texel (i, j) is (12 i, 12 j, 128), 100 texels
// a unit. Each pixel samples at its centre, so the texel it shows follows
// from the geometry's formulas: a nine-slice of borders 5 keeps its border
// texels and stretches the 10 inner ones over the rest; a tiled image
// repeats every 20 pixels; a half full sweep shows the left half; a half
// quarter sweep the triangle above the diagonal. Pixels whose sample lies on
// a texel or cut edge are left out.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace QortaEngine.UI.Tests
{
    [TestFixture]
    public class SpriteMesaPixelTests : MesaPixelFixture
    {
        const int Width = 128, Height = 64, Texels = 20, Border = 5;
        static readonly Color32 Clear = new Color32(0, 0, 0, 255);


        static Color32 Texel(int i, int j) { return new Color32((byte)(12 * i), (byte)(12 * j), 128, 255); }

        // The texel a pixel of a sliced axis of the size samples; -1 on a texel edge.
        static int Sliced(int p, int size)
        {
            if (p < Border)
                return p;
            if (p >= size - Border)
                return Texels - (size - p);
            double t = (p + 0.5 - Border) * (Texels - 2 * Border) / (size - 2.0 * Border);
            return Math.Abs(t - Math.Round(t)) < 0.02 ? -1 : Border + (int)Math.Floor(t);
        }

        // What pixel (px, py) of the image's rect shows: a colour, or null where it is not checked.
        delegate Color32? Expected(int px, int py);

        struct Case
        {
            public string name;
            public SpriteDrawMode mode;
            public SpriteFillMethod fill;
            public int width, height;
            public Expected expected;
        }

        static readonly Case[] Cases = {
            new Case { name = "nine-slice", mode = SpriteDrawMode.NineSlice, width = 100, height = 50,
                expected = (px, py) => {
                    int i = Sliced(px, 100), j = Sliced(py, 50);
                    return i < 0 || j < 0 ? (Color32?)null : Texel(i, j);
                } },
            new Case { name = "tiled", mode = SpriteDrawMode.Tile, width = 100, height = 40,
                expected = (px, py) => Texel(px % Texels, py % Texels) },
            new Case { name = "full sweep 0.5", mode = SpriteDrawMode.Fill, fill = SpriteFillMethod.FullSweep, width = 60, height = 60,
                expected = (px, py) => px % 3 != 1 || py % 3 != 1 || Math.Abs(px - 30) <= 1 ? (Color32?)null
                    : px < 30 ? Texel(px / 3, py / 3) : Clear },
            new Case { name = "quarter sweep 0.5", mode = SpriteDrawMode.Fill, fill = SpriteFillMethod.QuarterSweep, width = 60, height = 60,
                expected = (px, py) => px % 3 != 1 || py % 3 != 1 || Math.Abs(px - py) <= 1 ? (Color32?)null
                    : py > px ? Texel(px / 3, py / 3) : Clear },
        };

        [TestCase(2)]
        [TestCase(3)]
        public void SlicedTiledAndSweptImagesShowTheTexelsTheirFormulasGive(int version)
        {
            OpenScene(version, Width, Height);
            Material material = NewCanvasMaterial();
            // Made on the device it is drawn with.
            Texture2D texture = new Texture2D(Texels, Texels, TextureFormat.RGBA32, false);
            made.Add(texture);
            Color32[] texels = new Color32[Texels * Texels];
            for (int j = 0; j < Texels; ++j)
                for (int i = 0; i < Texels; ++i)
                    texels[j * Texels + i] = Texel(i, j);
            texture.SetPixels32(texels);
            texture.filterMode = TextureFilter.Point;
            texture.wrapMode = TextureWrap.Clamp;
            texture.ApplyDefault();
            Rect whole = new Rect(0f, 0f, Texels, Texels);
            Sprite framed = Sprite.CreateWithBorder(texture, whole, new Vector2(0.5f, 0.5f), 100f, 0, SpriteMeshShape.FullRect,
                new Vector4(Border, Border, Border, Border));
            Sprite plain = Sprite.CreateWithBorder(texture, whole, new Vector2(0.5f, 0.5f), 100f, 0, SpriteMeshShape.FullRect, Vector4.zero);
            made.Add(framed);
            made.Add(plain);

            Camera camera;
            RenderTexture target;
            Canvas canvas = NewTargetCanvas(Width, Height, out camera, out target);
            GameObject canvasObject = canvas.gameObject;

            GameObject go = new GameObject("Image", typeof(RectTransform));
            made.Add(go);
            RectTransform rect = go.GetComponent<RectTransform>();
            rect.SetParent(canvasObject.transform, false);
            rect.anchorMin = rect.anchorMax = rect.pivot = Vector2.zero;
            rect.anchoredPosition = Vector2.zero;
            SpriteImage image = go.AddComponent<SpriteImage>();
            image.SetMaterial(material);

            foreach (Case c in Cases)
            {
                rect.sizeDelta = new Vector2(c.width, c.height);
                image.baseSprite = c.mode == SpriteDrawMode.NineSlice ? framed : plain;
                image.drawMode = c.mode;
                image.fillKind = c.fill;
                image.fillFraction = c.mode == SpriteDrawMode.Fill ? 0.5f : 1f;
                // The first frame places the canvas on its camera's plane; the second rebuilds for it.
                TestEngine.Frames(2);
                camera.Render();
                byte[] pixels = TestEngine.ReadTexturePixels(target);
                Assert.IsNotNull(pixels);
                int wrong = 0, checkedPixels = 0;
                string first = null;
                for (int py = 0; py < Height; ++py)
                    for (int px = 0; px < Width; ++px)
                    {
                        Color32? want = px < c.width && py < c.height ? c.expected(px, py) : Clear;
                        if (want == null)
                            continue;
                        ++checkedPixels;
                        int at = (py * Width + px) * 4;
                        byte[] w = { want.Value.r, want.Value.g, want.Value.b };
                        for (int ch = 0; ch < 3; ++ch)
                            if (Math.Abs(pixels[at + ch] - w[ch]) > 2)
                            {
                                if (first == null)
                                    first = c.name + ": pixel " + px + ", " + py + " channel " + ch + ": " + pixels[at + ch] + " for " + w[ch];
                                ++wrong;
                                break;
                            }
                    }
                Assert.Greater(checkedPixels, 1000, c.name);
                Assert.AreEqual(0, wrong, first);
            }
        }
    }
}
