// One batch of two graphics on OpenGL ES 2.0 on Mesa, the first handing over
// six vertices (its quad and two more): every later quad of the batch must
// still show. A camera-space canvas draws into a 64 x 64 render texture; the
// first graphic is a 20 x 20 square left of the centre, the second one right
// of it under a canvas group of alpha 0.5, drawn with the same material and
// texture so both share the batch. Pixels are checked against the colours
// worked out by hand.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace QortaEngine.UI.Tests
{
    // A graphic whose quad comes with extra vertices that make no quad.
    public class RaggedGraphic : TestGraphic
    {
        public int extra = 2;
        protected override void FillVertices(List<UIVertex> vertices)
        {
            base.FillVertices(vertices);
            for (int i = 0; i < extra; ++i)
                vertices.Add(vertices[i]);
        }
    }

    [TestFixture]
    public class BatchQuadMesaPixelTests : MesaPixelFixture
    {
        const int Size = 64;
        static readonly Color32 Clear = new Color32(0, 0, 0, 255);
        static readonly Color32 Ragged = new Color32(230, 120, 20, 255);
        static readonly Color32 Faded = new Color32(40, 200, 220, 255);

        static bool Inside(int p, float c, float side) { return p >= Size / 2 + c - side / 2 && p < Size / 2 + c + side / 2; }

        [Test]
        public void AnElementWithVerticesBeyondItsQuadsShiftsNoLaterQuadOfItsBatch()
        {
            OpenScene(2, Size, Size);
            Material material = NewCanvasMaterial();
            Texture2D white = NewWhiteTexture();
            Camera camera;
            RenderTexture target;
            Canvas canvas = NewTargetCanvas(Size, Size, out camera, out target);
            GameObject canvasObject = canvas.gameObject;

            Func<string, float, Color32, Type, TestGraphic> square = (name, x, colour, kind) =>
            {
                GameObject go = new GameObject(name, typeof(RectTransform));
                RectTransform rect = go.GetComponent<RectTransform>();
                rect.SetParent(canvasObject.transform, false);
                rect.sizeDelta = new Vector2(20f, 20f);
                rect.anchoredPosition = new Vector2(x, 0f);
                TestGraphic graphic = (TestGraphic)go.AddComponentByType(kind);
                graphic.tintColor = colour;
                graphic.SetMaterial(material);
                graphic.mainTexture = white;
                return graphic;
            };
            square("Ragged", -16f, Ragged, typeof(RaggedGraphic));
            TestGraphic faded = square("Faded", 16f, Faded, typeof(TestGraphic));
            faded.gameObject.AddComponent<CanvasGroup>().alpha = 0.5f;

            NativeCalls.StartLogCapture();
            TestEngine.Frames(2);
            camera.Render();
            string log = NativeCalls.StopLogCapture();
            StringAssert.Contains("given 6 vertices, which are no whole quads of four; its last 2 are not drawn", log);
            byte[] pixels = TestEngine.ReadTexturePixels(target);
            Assert.IsNotNull(pixels);

            // The faded square's vertex alpha is 0.5 as a byte (128 / 255), blended over the black clear.
            const float half = 128f / 255f;
            string first;
            int wrong = CountWrongPixels(pixels, Size, Size, (px, py) =>
            {
                if (Inside(py, 0f, 20f) && Inside(px, -16f, 20f))
                    return new float[] { Ragged.r, Ragged.g, Ragged.b };
                if (Inside(py, 0f, 20f) && Inside(px, 16f, 20f))
                    return new float[] { Faded.r * half, Faded.g * half, Faded.b * half };
                return new float[] { Clear.r, Clear.g, Clear.b };
            }, 2f, out first);
            Assert.AreEqual(0, wrong, first);
        }
    }
}
