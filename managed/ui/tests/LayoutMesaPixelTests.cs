// A row laid out on a scaled canvas, drawn on OpenGL ES 2.0 and 3.0 on Mesa:
// a 128 x 64 screen over a design resolution of 64 x 32 gives scale 2, so a
// canvas unit covers two pixels. The row (margins left 3 and top 4, spacing 2,
// no expansion) places children preferring 10, 15 and 5 units wide and 8 high
// at x 3, 15 and 32 from the left, 4 from the top; each shows its colour there
// and nothing else is drawn.
using System;
using NUnit.Framework;
using QortaEngine.Tests;

namespace QortaEngine.UI.Tests
{
    [TestFixture]
    public class LayoutMesaPixelTests : MesaPixelFixture
    {
        const int Width = 128, Height = 64, Scale = 2;
        static readonly Color32 Clear = new Color32(0, 0, 0, 255);
        static readonly Color32[] Colours = { new Color32(230, 120, 20, 255), new Color32(40, 180, 220, 255), new Color32(60, 230, 90, 255) };
        static readonly float[] Widths = { 10f, 15f, 5f };
        const float Spacing = 2f, MarginLeft = 3f, MarginTop = 4f, ChildHeight = 8f;

        [TestCase(2)]
        [TestCase(3)]
        public void ARowOnAScaledCanvasPlacesItsChildrenWhereItsSizesSay(int version)
        {
            OpenScene(version, Width, Height);
            Material material = NewCanvasMaterial();
            Texture2D white = NewWhiteTexture();
            Camera camera;
            RenderTexture target;
            Canvas canvas = NewTargetCanvas(Width, Height, out camera, out target);
            GameObject canvasObject = canvas.gameObject;
            CanvasScaleController controller = canvasObject.AddComponent<CanvasScaleController>();
            controller.scaleMode = CanvasScaleMode.ScaleWithTheScreenSize;
            controller.designResolution = new Vector2(Width / Scale, Height / Scale);

            GameObject rowObject = new GameObject("Row", typeof(RectTransform));
            made.Add(rowObject);
            RectTransform rowRect = rowObject.GetComponent<RectTransform>();
            rowRect.SetParent(canvasObject.transform, false);
            rowRect.anchorMin = Vector2.zero;
            rowRect.anchorMax = Vector2.one;
            rowRect.sizeDelta = Vector2.zero;
            RowLayout row = rowObject.AddComponent<RowLayout>();
            row.expandChildWidth = false;
            row.expandChildHeight = false;
            row.spacing = Spacing;
            row.margins = new RectOffset((int)MarginLeft, 0, (int)MarginTop, 0);
            for (int i = 0; i < Widths.Length; ++i)
            {
                GameObject go = new GameObject("Child" + i, typeof(RectTransform));
                go.GetComponent<RectTransform>().SetParent(rowRect, false);
                TestGraphic graphic = go.AddComponent<TestGraphic>();
                graphic.tintColor = Colours[i];
                graphic.SetMaterial(material);
                graphic.mainTexture = white;
                LayoutHints hints = go.AddComponent<LayoutHints>();
                hints.preferredWidth = Widths[i];
                hints.preferredHeight = ChildHeight;
            }

            // Placing the canvas, scaling it, then laying the row out and drawing it.
            TestEngine.Frames(3);
            Assert.AreEqual((float)Scale, canvas.scaleFactor, 1e-5f);
            camera.Render();
            byte[] pixels = TestEngine.ReadTexturePixels(target);
            Assert.IsNotNull(pixels);

            // Rows are read from the bottom; the children's top edge lies MarginTop below the canvas's.
            int yHigh = Height - (int)(MarginTop * Scale), yLow = yHigh - (int)(ChildHeight * Scale);
            int wrong = 0;
            string first = null;
            for (int py = 0; py < Height; ++py)
                for (int px = 0; px < Width; ++px)
                {
                    Color32 expected = Clear;
                    float left = MarginLeft;
                    for (int i = 0; i < Widths.Length; ++i)
                    {
                        if (py >= yLow && py < yHigh && px >= left * Scale && px < (left + Widths[i]) * Scale)
                            expected = Colours[i];
                        left += Widths[i] + Spacing;
                    }
                    int at = (py * Width + px) * 4;
                    byte[] want = { expected.r, expected.g, expected.b };
                    for (int ch = 0; ch < 3; ++ch)
                        if (Math.Abs(pixels[at + ch] - want[ch]) > 1)
                        {
                            if (first == null)
                                first = "pixel " + px + ", " + py + " channel " + ch + ": " + pixels[at + ch] + " for " + want[ch];
                            ++wrong;
                            break;
                        }
                }
            Assert.AreEqual(0, wrong, first);
        }
    }
}
