// What the panel tests share: panels and one-quad widgets made in code, two
// materials on the kit's shader (the triples X and Y), a screen of a chosen
// size, and a tear-down that leaves no panel, widget or batch behind.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    // A widget that draws one quad of its rectangle with a material of the test's choosing.
    public class QuadWidget : UIWidget
    {
        public Material quadMaterial;
        public override Material material { get { return quadMaterial; } set { quadMaterial = value; } }

        public override void FillGeometry(BetterList<Vector3> vertices, BetterList<Vector2> texCoords, BetterList<Color32> colors)
        {
            Vector4 r = DrawnRectangle();
            vertices.Add(new Vector3(r.x, r.y, 0f));
            vertices.Add(new Vector3(r.x, r.w, 0f));
            vertices.Add(new Vector3(r.z, r.w, 0f));
            vertices.Add(new Vector3(r.z, r.y, 0f));
            Color32 c = color;
            for (int i = 0; i < 4; ++i)
            {
                texCoords.Add(new Vector2(i / 2, i == 1 || i == 2 ? 1 : 0));
                colors.Add(c);
            }
        }
    }

    public class PanelFixture
    {
        protected readonly List<GameObject> made = new List<GameObject>();
        protected Material materialX, materialY;
        int oldWidth, oldHeight;

        [TestFixtureSetUp]
        public void MakeMaterials()
        {
            TestEngine.MapUiKitShaders();
            Shader kit = Shader.Find(UiLiterals.DefaultShaderName);
            materialX = new Material(kit);
            materialY = new Material(kit);
        }

        [TestFixtureTearDown]
        public void DropMaterials()
        {
            Object.DestroyImmediateDefault(materialX);
            Object.DestroyImmediateDefault(materialY);
        }

        [SetUp]
        public void FixScreen() { TestEngine.SetScreenSize(640, 480, out oldWidth, out oldHeight); }

        [TearDown]
        public void DestroyMade()
        {
            for (int i = made.Count - 1; i >= 0; --i)
                if (made[i])
                    Object.DestroyImmediateDefault(made[i]);
            made.Clear();
            DrawBatch.ReleaseAllBatches();
            int w, h;
            TestEngine.SetScreenSize(oldWidth, oldHeight, out w, out h);
            TestEngine.Frames(1);
        }

        protected GameObject Made(string name, Transform parent = null)
        {
            var go = new GameObject(name);
            made.Add(go);
            if (parent != null)
                go.transform.parent = parent;
            return go;
        }

        protected UIPanel Panel(string name, int depth = 0, Transform parent = null)
        {
            UIPanel p = Made(name, parent).AddComponent<UIPanel>();
            p.depth = depth;
            return p;
        }

        // 'X' and 'Y' pick the material; lower case draws with alpha 0.
        protected QuadWidget Widget(UIPanel panel, char kind, int depth)
        {
            QuadWidget w = Made("w" + kind + depth, panel.transform).AddComponent<QuadWidget>();
            w.quadMaterial = char.ToUpperInvariant(kind) == 'X' ? materialX : materialY;
            w.depth = depth;
            w.width = 10;
            w.height = 10;
            if (char.IsLower(kind))
                w.alpha = 0f;
            return w;
        }

        protected QuadWidget[] Widgets(UIPanel panel, string kinds)
        {
            var list = new QuadWidget[kinds.Length];
            for (int i = 0; i < kinds.Length; ++i)
                list[i] = Widget(panel, kinds[i], i);
            return list;
        }

        protected static int[] Queues(UIPanel p)
        {
            var queues = new int[p.batchList.count];
            for (int i = 0; i < queues.Length; ++i)
                queues[i] = p.batchList[i].baseQueue;
            return queues;
        }
    }
}
