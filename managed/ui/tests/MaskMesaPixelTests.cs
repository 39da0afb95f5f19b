// Stencil masks drawn on OpenGL ES 2.0 and 3.0 on Mesa: a camera-space canvas
// into a 64 x 64 render texture, where a 40 x 40 graphic under a 20 x 20 mask
// shows only inside the mask's rect, the masks' own colours never show (they
// only write the stencil), a 10 x 10 mask nested under the first (stencil
// reference 3) cuts its child to the intersection of both masks, and a third
// level (reference 7) to the intersection of all three. Every pixel is
// checked against the rects worked out by hand.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace QortaEngine.UI.Tests
{
    [TestFixture]
    public class MaskMesaPixelTests : MesaPixelFixture
    {
        const int Size = 64;
        static readonly Color32 Clear = new Color32(0, 0, 0, 255);
        static readonly Color32 ChildColour = new Color32(230, 120, 20, 255);
        static readonly Color32 GrandchildColour = new Color32(40, 180, 220, 255);
        static readonly Color32 MaskColour = new Color32(255, 0, 255, 255);
        static readonly Color32 DeepestColour = new Color32(60, 230, 90, 255);


        Texture2D white;

        // A graphic of the size centred at (x, y) from its parent's centre, on the material and a white texture.
        TestGraphic Centred(string name, GameObject parent, float x, float y, float side, Color32 colour, Material material)
        {
            GameObject go = new GameObject(name, typeof(RectTransform));
            RectTransform rect = go.GetComponent<RectTransform>();
            rect.SetParent(parent.transform, false);
            rect.sizeDelta = new Vector2(side, side);
            rect.anchoredPosition = new Vector2(x, y);
            TestGraphic graphic = go.AddComponent<TestGraphic>();
            graphic.tintColor = colour;
            graphic.SetMaterial(material);
            graphic.mainTexture = white;
            return graphic;
        }

        StencilMask MaskOn(TestGraphic graphic)
        {
            StencilMask mask = graphic.gameObject.AddComponent<StencilMask>();
            mask.drawMaskGraphic = false;
            return mask;
        }

        // Pixel columns and rows [lo, hi) of a square centred at c (from the target's centre) of the side.
        static bool Inside(int p, float c, float side) { return p >= Size / 2 + c - side / 2 && p < Size / 2 + c + side / 2; }

        [TestCase(2)]
        [TestCase(3)]
        public void MasksClipTheirGraphicsToTheirRectsAndNestedMasksToTheIntersection(int version)
        {
            OpenScene(version, Size, Size);
            Material material = NewCanvasMaterial();
            Assert.IsTrue(material.shader.isSupported, "UI/Default compiles on OpenGL ES " + version);
            white = NewWhiteTexture();
            Camera camera;
            RenderTexture target;
            Canvas canvas = NewTargetCanvas(Size, Size, out camera, out target);
            GameObject canvasObject = canvas.gameObject;

            // A 20 x 20 mask at the centre with a 40 x 40 child; a 10 x 10 mask
            // under it at (8, 8), whose 40 x 40 child shows only where both masks lie.
            TestGraphic outer = Centred("Outer Mask", canvasObject, 0f, 0f, 20f, MaskColour, material);
            MaskOn(outer);
            Centred("Child", outer.gameObject, 0f, 0f, 40f, ChildColour, material);
            TestGraphic inner = Centred("Inner Mask", outer.gameObject, 8f, 8f, 10f, MaskColour, material);
            MaskOn(inner);
            TestGraphic grandchild = Centred("Grandchild", inner.gameObject, 0f, 0f, 40f, GrandchildColour, material);
            // A third level: a 4 x 4 mask at (10, 10) under the inner one (stencil
            // reference 7 below it) whose child shows where all three masks lie.
            TestGraphic innermost = Centred("Innermost Mask", inner.gameObject, 2f, 2f, 4f, MaskColour, material);
            MaskOn(innermost);
            TestGraphic deepest = Centred("Deepest", innermost.gameObject, 0f, 0f, 40f, DeepestColour, material);

            // The first frame places and sizes the canvas on its camera's plane,
            // which changes every rect; the second rebuilds the graphics for them.
            TestEngine.Frames(2);
            camera.Render();
            Assert.AreEqual(3, (int)grandchild.GetMaterial().GetFloatByName(StencilMaterialCache.kStencilProperty));
            Assert.AreEqual(7, (int)deepest.GetMaterial().GetFloatByName(StencilMaterialCache.kStencilProperty));
            byte[] pixels = TestEngine.ReadTexturePixels(target);
            Assert.IsNotNull(pixels);

            string first;
            int wrong = CountWrongPixels(pixels, Size, Size, (px, py) =>
            {
                Color32 expected = Clear;
                if (Inside(px, 0f, 20f) && Inside(py, 0f, 20f))
                {
                    expected = Inside(px, 8f, 10f) && Inside(py, 8f, 10f) ? GrandchildColour : ChildColour;
                    if (Inside(px, 8f, 10f) && Inside(py, 8f, 10f) && Inside(px, 10f, 4f) && Inside(py, 10f, 4f))
                        expected = DeepestColour;
                }
                return new float[] { expected.r, expected.g, expected.b };
            }, 1f, out first);
            Assert.AreEqual(0, wrong, first);
        }
    }
}
