// What the graphics tests share: a maskable graphic with the default quad,
// components that filter hits and rewrite vertices, and an overlay canvas
// whose objects the tests build and tear down; the pixel tests' device, target
// canvas and pixel count.
using System;
using System.Collections.Generic;
using QortaEngine.EventSystems;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace QortaEngine.UI.Tests
{
    public class TestGraphic : StencilMaskableGraphic
    {
        public int geometryUpdates, materialUpdates;
        // Drawn with this texture when set (the pixel tests make theirs on the device they draw on).
        public Texture mainTexture;
        public override Texture GetMainTexture() { return mainTexture != null ? mainTexture : base.GetMainTexture(); }
        protected override void UpdateGeometry() { ++geometryUpdates; base.UpdateGeometry(); }
        protected override void UpdateMaterial() { ++materialUpdates; base.UpdateMaterial(); }
        public List<UIVertex> Filled()
        {
            List<UIVertex> list = new List<UIVertex>();
            FillVertices(list);
            return list;
        }
    }

    // Counts the vertices each rebuild hands it.
    public class CountingEffect : MonoBehaviour, IVertexEffect
    {
        public int calls, lastCount = -1;
        public void RewriteVertices(List<UIVertex> vertices) { ++calls; lastCount = vertices.Count; }
    }

    public class HitFilter : MonoBehaviour, IScreenPointRaycastFilter
    {
        public bool accept;
        public bool AcceptsRaycastAt(Vector2 screenPoint, Camera eventCamera) { return accept; }
    }

    public class MaskClientLog : MonoBehaviour, IMaskClient
    {
        public int notices;
        public void OnParentMaskChanged() { ++notices; }
    }

    public class GraphicScene
    {
        public const int kWidth = 320, kHeight = 480;
        public readonly List<GameObject> made = new List<GameObject>();
        public Canvas canvas;
        int oldWidth, oldHeight;

        public GraphicScene(bool withCanvas = true)
        {
            // Before the first default material is made: it keeps the shader it found.
            TestEngine.MapCanvasShaders();
            TestEngine.SetScreenSize(kWidth, kHeight, out oldWidth, out oldHeight);
            if (!withCanvas)
                return;
            GameObject root = Root("Canvas");
            canvas = root.AddComponent<Canvas>();
            canvas.renderMode = CanvasRenderMode.ScreenOverlay;
        }

        public GameObject Root(string name)
        {
            GameObject go = new GameObject(name, typeof(RectTransform));
            made.Add(go);
            return go;
        }

        // A rect of the given size centred at (x, y) of its parent.
        public GameObject Rect(string name, GameObject parent, float x, float y, float width, float height)
        {
            GameObject go = new GameObject(name, typeof(RectTransform));
            RectTransform rect = go.GetComponent<RectTransform>();
            rect.SetParent(parent != null ? parent.transform : canvas.transform, false);
            rect.anchorMin = rect.anchorMax = new Vector2(0f, 0f);
            rect.sizeDelta = new Vector2(width, height);
            rect.anchoredPosition = new Vector2(x, y);
            return go;
        }

        public TestGraphic Graphic(string name, GameObject parent, float x, float y, float width, float height)
        {
            return Rect(name, parent, x, y, width, height).AddComponent<TestGraphic>();
        }

        // Opens the Mesa device of the version, or ends the test: ignored, or
        // failed when the run must have Mesa.
        public static void OpenMesaOrStop(int version)
        {
            if (TestEngine.OpenMesaDevice(version))
                return;
            string reason = "no Mesa OpenGL ES " + version + ".0 context";
            if (TestEngine.MesaRequired())
                NUnit.Framework.Assert.Fail(reason + " (QORTA_REQUIRE_GL is set: this run needs Mesa)");
            NUnit.Framework.Assert.Ignore(reason);
        }

        // The will-render run: queued graphics rebuild.
        public void Rebuild() { Canvas.RefreshCanvasesNow(); }

        public void TearDown()
        {
            foreach (GameObject go in made)
                if (go)
                    Object.DestroyImmediateDefault(go);
            made.Clear();
            Canvas.RefreshCanvasesNow();
            int w, h;
            TestEngine.SetScreenSize(oldWidth, oldHeight, out w, out h);
        }
    }

    // A pixel test on a Mesa device: its scene and what it made go, then the device.
    public abstract class MesaPixelFixture
    {
        protected GraphicScene scene;
        protected readonly List<Object> made = new List<Object>();

        // The Mesa device of the version (or the test ends, as OpenMesaOrStop
        // says) and a scene without a canvas on a screen of the size, as a
        // player drawing into a target that large would have it; the scene's
        // tear-down puts the screen back.
        protected void OpenScene(int version, int width, int height)
        {
            GraphicScene.OpenMesaOrStop(version);
            scene = new GraphicScene(false);
            int oldWidth, oldHeight;
            TestEngine.SetScreenSize(width, height, out oldWidth, out oldHeight);
        }

        // The pixels (RGBA, rows of the width) whose red, green or blue is
        // further than the tolerance from expected(x, y); first names the first.
        protected static int CountWrongPixels(byte[] pixels, int width, int height, Func<int, int, float[]> expected,
                                              float tolerance, out string first)
        {
            int wrong = 0;
            first = null;
            for (int py = 0; py < height; ++py)
                for (int px = 0; px < width; ++px)
                {
                    float[] want = expected(px, py);
                    int at = (py * width + px) * 4;
                    for (int ch = 0; ch < 3; ++ch)
                        if (Math.Abs(pixels[at + ch] - want[ch]) > tolerance)
                        {
                            if (first == null)
                                first = "pixel " + px + ", " + py + " channel " + ch + ": " + pixels[at + ch] + " for " + want[ch];
                            ++wrong;
                        }
                }
            return wrong;
        }

        // The default canvas material on a UI/Default shader of its own.
        protected Material NewCanvasMaterial()
        {
            Shader shader = TestEngine.NewCanvasDefaultShader();
            made.Add(shader);
            Material material = new Material(shader);
            made.Add(material);
            return material;
        }

        // One opaque white texel, made on the device it is drawn with.
        protected Texture2D NewWhiteTexture()
        {
            Texture2D white = new Texture2D(1, 1, TextureFormat.RGBA32, false);
            made.Add(white);
            white.SetPixels32(new Color32[] { new Color32(255, 255, 255, 255) });
            white.ApplyDefault();
            return white;
        }

        // A camera clearing to opaque black into a new target of the size, and
        // a camera-space canvas 10 units in front of it.
        protected Canvas NewTargetCanvas(int width, int height, out Camera camera, out RenderTexture target)
        {
            target = new RenderTexture(width, height, 24);
            made.Add(target);
            NUnit.Framework.Assert.IsTrue(target.Create());
            camera = scene.Root("Eye").AddComponent<Camera>();
            camera.clearFlags = CameraClearFlags.SolidColour;
            camera.backgroundColor = new Color(0f, 0f, 0f, 1f);
            camera.targetTexture = target;
            Canvas canvas = scene.Root("Canvas").AddComponent<Canvas>();
            canvas.renderMode = CanvasRenderMode.CameraPlane;
            canvas.worldCamera = camera;
            canvas.planeDistance = 10f;
            return canvas;
        }

        [NUnit.Framework.TearDown]
        public void CloseDevice()
        {
            if (scene != null)
                scene.TearDown();
            scene = null;
            foreach (Object o in made)
                if (o)
                    Object.DestroyImmediateDefault(o);
            made.Clear();
            TestEngine.CloseMesaDevice();
            TestEngine.Frames(1);
        }
    }
}
