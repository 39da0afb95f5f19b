// A UI built by the tools, drawn by a UI camera on OpenGL ES 2.0 and 3.0 on
// Mesa into a 64 x 64 render texture: two widgets' quads batched into one draw
// over a 4 x 4 texture, and a widget in a soft-clipping panel. Every expected
// pixel comes from the formulas: texel × vertex colour blended over the clear
// colour by its alpha, and the soft edge's factor clamp(distance inside the
// edge / feather) per axis.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace UiKit.Tests
{
    // A widget drawing its rectangle as one quad with a part of the texture.
    public class TexturedQuadWidget : UIWidget
    {
        public Color32 tint = new Color32(255, 255, 255, 255);
        // Left, bottom, right, top in texture coordinates.
        public Vector4 texRect = new Vector4(0f, 0f, 1f, 1f);

        public override void FillGeometry(BetterList<Vector3> vertices, BetterList<Vector2> texCoords, BetterList<Color32> colors)
        {
            Vector3[] corners = LocalCornerPoints();
            for (int i = 0; i < 4; ++i)
            {
                vertices.Add(corners[i]);
                colors.Add(tint);
            }
            texCoords.Add(new Vector2(texRect.x, texRect.y));
            texCoords.Add(new Vector2(texRect.x, texRect.w));
            texCoords.Add(new Vector2(texRect.z, texRect.w));
            texCoords.Add(new Vector2(texRect.z, texRect.y));
        }
    }

    [TestFixture]
    public class UiKitMesaPixelTests
    {
        // The root's height in UI units equals the target's in pixels, so a
        // UI unit is a pixel and the UI origin is the target's centre.
        const int Size = 64;
        // The UI camera's grey clear as an 8-bit target stores it (to the nearest).
        static readonly float Clear = (float)Math.Floor(0.5 * 255 + 0.5);
        static readonly Color32 TintA = new Color32(255, 200, 100, 255);
        static readonly Color32 TintB = new Color32(128, 255, 255, 192);
        // Centre and half extents of the soft panel's region, and its feather.
        static readonly Vector4 ClipRect = new Vector4(16.5f, 0.5f, 12f, 12f);
        const float Feather = 4f;
        // The clipped widget shows one texel everywhere.
        const int ClipTexelX = 2, ClipTexelY = 1;

        readonly List<Object> made = new List<Object>();

        static Color32 Texel(int x, int y)
        {
            int i = y * 4 + x;
            return new Color32((byte)(15 + 16 * i), (byte)(255 - 13 * i), (byte)(60 * (i % 4) + 20), (byte)(i < 8 ? 255 : 96 + 20 * (i - 8)));
        }

        [TearDown]
        public void CloseDevice()
        {
            // Everything drawn on Mesa goes before its device.
            foreach (DrawBatch b in new List<DrawBatch>(DrawBatch.activeBatches.ToArray() ?? new DrawBatch[0]))
            {
                if (!b)
                    continue;
                Object.DestroyImmediateDefault(b.FindComponentTyped<MeshFilter>() ? b.FindComponentTyped<MeshFilter>().sharedMesh : null);
                Object.DestroyImmediateDefault(b.liveMaterial);
                Object.DestroyImmediateDefault(b.gameObject);
            }
            DrawBatch.ReleaseAllBatches();
            UiToolsWidgetsTests.DestroyRootsAndListeners();
            foreach (Object o in made)
                if (o)
                    Object.DestroyImmediateDefault(o);
            made.Clear();
            TestEngine.CloseMesaDevice();
            TestEngine.Frames(1);
        }

        [TestCase(2)]
        [TestCase(3)]
        public void BatchedAndSoftClippedWidgetsShowTheirTexelsOverTheClearColour(int version)
        {
            if (!TestEngine.OpenMesaDevice(version))
            {
                string reason = "no Mesa OpenGL ES " + version + ".0 context";
                if (TestEngine.MesaRequired())
                    Assert.Fail(reason + " (QORTA_REQUIRE_GL is set: this run needs Mesa)");
                Assert.Ignore(reason);
            }
            foreach (string name in new[] { UiLiterals.DefaultShaderName, "Hidden/Kit/Unlit Colored 1", "Hidden/Kit/Unlit Colored 2",
                                            "Hidden/Kit/Unlit Colored 3", "Hidden/Kit/Unlit Colored 4", "Kit/Unlit Colored (SoftClip)" })
                Assert.IsTrue(Shader.Find(name).isSupported, name + " compiles on OpenGL ES " + version);

            UIPanel panel = UiTools.BuildUiRoot(false);
            UIScreenRoot root = panel.FindComponentTyped<UIScreenRoot>();
            root.scaleMode = 1;
            root.fixedHeight = Size;
            UiTools.InvokeOn<UIScreenRoot>(root.gameObject, UiLiterals.UpdateMessage);
            Camera cam = root.FindComponentBelowTyped<UICamera>().UICameraCachedCamera();
            Assert.AreEqual(CameraClearFlags.SolidColour, cam.clearFlags, "no other camera fills the target");
            var target = new RenderTexture(Size, Size, 0);
            made.Add(target);
            Assert.IsTrue(target.Create());
            cam.targetTexture = target;

            var texture = new Texture2D(4, 4, TextureFormat.RGBA32, false);
            made.Add(texture);
            var texels = new Color32[16];
            for (int i = 0; i < 16; ++i)
                texels[i] = Texel(i % 4, i / 4);
            texture.SetPixels32(texels);
            texture.filterMode = TextureFilter.Point;
            texture.wrapMode = TextureWrap.Clamp;
            texture.ApplyDefault();
            Shader kit = Shader.Find(UiLiterals.DefaultShaderName);

            // Two widgets, 16 x 16 at (-20, 12) and (-20, -12), one batch.
            TexturedQuadWidget a = Quad(panel.gameObject, new Vector2(-20f, 12f), 16, TintA);
            TexturedQuadWidget b = Quad(panel.gameObject, new Vector2(-20f, -12f), 16, TintB);
            DrawBatch plain = DrawBatch.CreateForPanel(panel, null, texture, kit);
            plain.clippingPanel = panel;
            Batch(plain, panel, a, b);
            Assert.AreEqual(4, plain.triangleCount);

            // A 32 x 32 widget at (16, 0) in a soft-clipping panel.
            GameObject clipObject = UiTools.NewChild(root.gameObject);
            UIPanel clip = clipObject.AddComponent<UIPanel>();
            clip.clipMode = PanelClipMode.Soft;
            clip.shaderClipRect = ClipRect;
            clip.clipFeather = new Vector2(Feather, Feather);
            TexturedQuadWidget c = Quad(clipObject, new Vector2(16f, 0f), 32, new Color32(255, 255, 255, 255));
            float u = (ClipTexelX + 0.5f) / 4f, v = (ClipTexelY + 0.5f) / 4f;
            c.texRect = new Vector4(u, v, u, v);
            DrawBatch clipped = DrawBatch.CreateForPanel(clip, null, texture, kit);
            clipped.clippingPanel = clip;
            Batch(clipped, clip, c);

            cam.Render();
            Assert.AreEqual("Hidden/Kit/Unlit Colored 1", clipped.liveMaterial.shader.name);
            byte[] pixels = TestEngine.ReadTexturePixels(target);
            Assert.IsNotNull(pixels);

            int wrong = 0;
            string first = null;
            for (int py = 0; py < Size; ++py)
                for (int px = 0; px < Size; ++px)
                {
                    float tolerance;
                    Vector3 expected = Expected(px + 0.5f - Size / 2, py + 0.5f - Size / 2, out tolerance);
                    int at = (py * Size + px) * 4;
                    for (int ch = 0; ch < 3; ++ch)
                        if (Math.Abs(pixels[at + ch] - expected[ch]) > tolerance)
                        {
                            if (first == null)
                                first = "pixel " + px + ", " + py + " channel " + ch + ": " + pixels[at + ch] + " for " + expected[ch];
                            ++wrong;
                        }
                }
            Assert.AreEqual(0, wrong, first);
        }

        TexturedQuadWidget Quad(GameObject parent, Vector2 centre, int size, Color32 tint)
        {
            TexturedQuadWidget w = UiTools.NewWidget<TexturedQuadWidget>(parent);
            w.width = size;
            w.height = size;
            w.tint = tint;
            w.transform.localPosition = new Vector3(centre.x, centre.y, 0f);
            return w;
        }

        // What the panel's frame update does for its widgets: their quads in
        // the panel's space into one batch placed where the panel is.
        static void Batch(DrawBatch batch, UIPanel panel, params UIWidget[] widgets)
        {
            Matrix4x4 toPanel = panel.transform.worldToLocalMatrix;
            foreach (UIWidget w in widgets)
            {
                WidgetGeometry g = w.geometryBuffer;
                g.ClearGeometry();
                w.FillGeometry(g.localPositions, g.localTexCoords, g.localColors);
                g.TransformToPanel(toPanel * w.transform.localToWorldMatrix);
                g.AppendToBatch(batch.positions, batch.texCoords, batch.colors, null, null);
            }
            batch.UploadGeometry();
            Transform t = batch.batchTransform;
            t.position = panel.transform.position;
            t.rotation = panel.transform.rotation;
            t.localScale = panel.transform.lossyScale;
        }

        // The colour at a pixel centre (x, y) in UI units from the centre.
        static Vector3 Expected(float x, float y, out float tolerance)
        {
            tolerance = 1f;
            if (x > -28f && x < -12f && Math.Abs(y) > 4f && Math.Abs(y) < 20f)
            {
                Color32 tint = y > 0f ? TintA : TintB;
                float v0 = y > 0f ? 4f : -20f;
                Color32 t = Texel((int)Math.Floor((x + 28f) / 4f), (int)Math.Floor((y - v0) / 4f));
                return Over(t, tint, 1f);
            }
            if (x > 0f && x < 32f && y > -16f && y < 16f)
            {
                float fx = Mathf.Clamp((ClipRect.z - Math.Abs(x - ClipRect.x)) / Feather, 0f, 1f);
                float fy = Mathf.Clamp((ClipRect.w - Math.Abs(y - ClipRect.y)) / Feather, 0f, 1f);
                if (fx * fy > 0f && fx * fy < 1f)
                    tolerance = 2f;
                return Over(Texel(ClipTexelX, ClipTexelY), new Color32(255, 255, 255, 255), fx * fy);
            }
            return new Vector3(Clear, Clear, Clear);
        }

        // Texel × vertex colour, its alpha scaled by the clip factor, blended
        // by that alpha over the clear colour.
        static Vector3 Over(Color32 texel, Color32 tint, float clipFactor)
        {
            float alpha = texel.a / 255f * (tint.a / 255f) * clipFactor;
            var result = new Vector3();
            byte[] t = { texel.r, texel.g, texel.b }, v = { tint.r, tint.g, tint.b };
            for (int ch = 0; ch < 3; ++ch)
                result[ch] = t[ch] / 255f * (v[ch] / 255f) * 255f * alpha + Clear * (1f - alpha);
            return result;
        }
    }
}
