// Draw batches: quad indices and their cache, refused vertex lists, storage
// handed to the mesh or re-laid out, the pool, shader-variant names, clip
// vectors of nested soft panels, the one-layer fallback, and the pool release
// that leaves no batch behind.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class DrawBatchTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        [TestFixtureSetUp]
        public void MapShaders() { TestEngine.MapUiKitShaders(); }

        [TearDown]
        public void ReleaseEverything()
        {
            DrawBatch.ReleaseAllBatches();
            foreach (GameObject go in made)
                Object.DestroyImmediateDefault(go);
            made.Clear();
            TestEngine.Frames(1);
        }

        UIPanel Panel(string name, UIPanel parent = null)
        {
            var go = new GameObject(name);
            made.Add(go);
            if (parent != null)
                go.transform.parent = parent.transform;
            return go.AddComponent<UIPanel>();
        }

        DrawBatch Batch(UIPanel panel)
        {
            DrawBatch b = DrawBatch.CreateForPanel(panel, null, null, Shader.Find(UiLiterals.DefaultShaderName));
            b.clippingPanel = panel;
            return b;
        }

        static void Fill(DrawBatch b, int vertices)
        {
            for (int i = 0; i < vertices; ++i)
            {
                b.positions.Add(new Vector3(i, i % 4, 0f));
                b.texCoords.Add(Vector2.zero);
                b.colors.Add(new Color32(255, 255, 255, 255));
            }
        }

        static Mesh MeshOf(DrawBatch b) { return b.FindComponentTyped<MeshFilter>().sharedMesh; }

        [Test]
        public void EightVerticesDrawAsTwoQuadsOfTwoTriangles()
        {
            DrawBatch b = Batch(Panel("p"));
            Fill(b, 8);
            b.UploadGeometry();
            CollectionAssert.AreEqual(new[] { 0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4 }, MeshOf(b).triangles);
            Assert.AreEqual(4, b.triangleCount);
            Assert.AreEqual(0, b.positions.count + b.texCoords.count + b.colors.count);
        }

        [TestCase(6, 6, "quads need 4 vertices")]
        [TestCase(8, 4, "quads need 4 vertices")]
        [TestCase(65000, 65000, "too many vertices")]
        public void RefusedListsLogClearTheMeshAndEmptyTheLists(int vertices, int coordinates, string error)
        {
            DrawBatch b = Batch(Panel("p"));
            Fill(b, 8);
            b.UploadGeometry();
            Fill(b, vertices);
            b.texCoords.count = coordinates;
            List<string> log = TestEngine.Logged(b.UploadGeometry);
            Assert.AreEqual(1, log.Count);
            StringAssert.Contains(error, log[0]);
            Assert.AreEqual(0, MeshOf(b).vertexCount);
            Assert.AreEqual(0, b.positions.count + b.texCoords.count + b.colors.count + b.normals.count);
        }

        [Test]
        public void JustBelowTheLimitUploads()
        {
            DrawBatch b = Batch(Panel("p"));
            Fill(b, 64996);
            CollectionAssert.IsEmpty(TestEngine.Logged(b.UploadGeometry));
            Assert.AreEqual(64996 / 2, b.triangleCount);
            Assert.AreEqual(64996 / 2 * 3, MeshOf(b).triangles.Length);
        }

        // Storage at most twice the count goes to the mesh itself; more is
        // trimmed to the count first.
        [TestCase(20, 20, 32, true)]
        [TestCase(64, 8, 8, false)]
        public void StorageIsHandedOverOrReLaidOut(int first, int second, int meshVertices, bool sameStorage)
        {
            DrawBatch b = Batch(Panel("p"));
            Fill(b, first);
            b.positions.Clear();
            b.texCoords.Clear();
            b.colors.Clear();
            Fill(b, second);
            Vector3[] storage = b.positions.items;
            b.UploadGeometry();
            Assert.AreEqual(meshVertices, MeshOf(b).vertexCount);
            Assert.AreEqual(sameStorage, ReferenceEquals(storage, b.positions.items));
            Assert.AreEqual(meshVertices, b.positions.items.Length);
        }

        [Test]
        public void ARetiredBatchIsReusedUnderItsNewName()
        {
            UIPanel panel = Panel("p");
            DrawBatch first = DrawBatch.CreateNamedForPanel("first", panel, null, null, null);
            DrawBatch.RetireBatch(first);
            Assert.IsFalse(first.gameObject.activeSelf);
            Assert.AreEqual(1, DrawBatch.idleBatches.count);
            DrawBatch second = DrawBatch.CreateNamedForPanel("second", panel, null, null, null);
            Assert.AreSame(first, second);
            Assert.AreEqual("second", second.gameObject.name);
            Assert.IsTrue(second.gameObject.activeSelf);
            Assert.AreEqual(0, DrawBatch.idleBatches.count);
            Assert.AreEqual(1, DrawBatch.CountForPanel(panel));
        }

        [Test]
        public void AnIdleBatchDestroyedBehindThePoolsBackIsPassedOver()
        {
            UIPanel panel = Panel("p");
            DrawBatch first = DrawBatch.CreateNamedForPanel("first", panel, null, null, null);
            DrawBatch.RetireBatch(first);
            Object.DestroyImmediateDefault(first.gameObject);
            DrawBatch second = DrawBatch.CreateNamedForPanel("second", panel, null, null, null);
            Assert.IsTrue(second != null && second.gameObject.activeSelf);
            Assert.AreEqual(0, DrawBatch.idleBatches.count);
            Assert.AreEqual(1, DrawBatch.activeBatches.count);
        }

        [Test]
        public void TheIndexCacheKeepsElevenListsAndDropsTheOldest()
        {
            int[] oldest = DrawBatch.CachedQuadIndices(4000, 6000);
            Assert.AreSame(oldest, DrawBatch.CachedQuadIndices(4000, 6000));
            for (int k = 1; k <= 11; ++k)
                DrawBatch.CachedQuadIndices(4000 + 4 * k, 6000 + 6 * k);
            Assert.AreNotSame(oldest, DrawBatch.CachedQuadIndices(4000, 6000));
        }

        [TestCase("Kit/Unlit Colored 3", "Kit/Unlit Colored")]
        [TestCase("Kit/Unlit Colored 0", "Kit/Unlit Colored 0")]
        [TestCase("Hidden/Kit/Unlit Colored 2", "Kit/Unlit Colored")]
        [TestCase("Kit/Unlit Colored (SoftClip)", "Kit/Unlit Colored")]
        [TestCase("Kit/Unlit Coloured", "Kit/Unlit Colored")]
        [TestCase("A 1", "A")]
        [TestCase(" 1", " 1")]
        public void BaseShaderNames(string name, string expected)
        {
            Assert.AreEqual(expected, DrawBatch.BaseShaderName(name));
        }

        static UIPanel Soft(UIPanel p, Vector4 clip, Vector2 feather)
        {
            p.clipMode = PanelClipMode.Soft;
            p.shaderClipRect = clip;
            // The panel's frame hands its batches the clip centre and half extents.
            p.SetClipRect(clip.x, clip.y, clip.z * 2f, clip.w * 2f);
            p.clipFeather = feather;
            return p;
        }

        [Test]
        public void TwoSoftPanelsSetClipLayersZeroAndOne()
        {
            UIPanel outer = Soft(Panel("outer"), new Vector4(10f, 20f, 50f, 40f), new Vector2(5f, 0f));
            UIPanel inner = Soft(Panel("inner", outer), new Vector4(1f, 2f, 8f, 4f), new Vector2(2f, 1f));
            inner.transform.localPosition = new Vector3(3f, 4f, 0f);
            TestEngine.Frames(1);
            DrawBatch b = Batch(inner);
            Fill(b, 4);
            b.UploadGeometry();
            b.BeforeRender();
            Assert.AreEqual(2, b.clipLayerCount);
            Assert.AreEqual("Hidden/Kit/Unlit Colored 2", b.liveMaterial.shader.name);
            AssertVector(new Vector4(-1f / 8f, -2f / 4f, 1f / 8f, 1f / 4f), b.clipRanges[0]);
            AssertVector(new Vector4(4f, 4f, 0f, 1f), b.clipArgs[0]);
            // The outer region is shifted by the inner panel's place in it.
            AssertVector(new Vector4(-7f / 50f, -16f / 40f, 1f / 50f, 1f / 40f), b.clipRanges[1]);
            AssertVector(new Vector4(10f, 1000f, 0f, 1f), b.clipArgs[1]);
        }

        [Test]
        public void AFifthSoftPanelIsIgnored()
        {
            UIPanel p = null;
            for (int i = 0; i < 5; ++i)
                p = Soft(Panel("p" + i, p), new Vector4(0f, 0f, 100f, 100f), new Vector2(4f, 4f));
            TestEngine.Frames(1);
            var source = new Material(Shader.Find(UiLiterals.DefaultShaderName));
            DrawBatch b = DrawBatch.CreateForPanel(p, source, null, null);
            b.clippingPanel = p;
            Fill(b, 4);
            List<string> log = TestEngine.Logged(() => { b.UploadGeometry(); b.BeforeRender(); });
            Object.DestroyImmediateDefault(source);
            Assert.AreEqual(5, b.clipLayerCount);
            Assert.AreEqual(1, log.Count);
            StringAssert.Contains("no clipping variant", log[0]);
            AssertVector(new Vector4(0f, 0f, 0.01f, 0.01f), b.clipRanges[3]);
        }

        const string PlainShader = "Shader \"Test/Plain\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n\" } } } } }";

        [Test]
        public void WithoutANumberedVariantOneSoftPanelUsesTheFallback()
        {
            TestEngine.MapUiKitShaderAs("Kit/Unlit Colored (SoftClip)", "Test/Plain (SoftClip)");
            UIPanel p = Soft(Panel("p"), new Vector4(8f, -4f, 16f, 32f), new Vector2(4f, 0f));
            TestEngine.Frames(1);
            var plain = new Material(PlainShader);
            DrawBatch b = DrawBatch.CreateForPanel(p, null, null, plain.shader);
            b.clippingPanel = p;
            Fill(b, 4);
            b.UploadGeometry();
            b.BeforeRender();
            Assert.IsTrue(b.usesFallbackClip);
            Material m = b.liveMaterial;
            Assert.AreEqual("Kit/Unlit Colored (SoftClip)", m.shader.name);
            AssertVector(new Vector4(-0.5f, 0.125f, 1f / 16f, 1f / 32f), b.clipRanges[0]);
            AssertVector(new Vector4(4f, 1000f, 0f, 0f), b.clipArgs[0]);
            Object.DestroyImmediateDefault(plain);
        }

        [Test]
        public void ClearingDuringPlayLeavesEveryBatchToTheRelease()
        {
            UIPanel panel = Panel("p");
            DrawBatch a = DrawBatch.CreateForPanel(panel, null, null, null);
            DrawBatch b = DrawBatch.CreateForPanel(panel, null, null, null);
            DrawBatch.ClearActiveBatches();
            Assert.AreEqual(0, DrawBatch.activeBatches.count);
            Assert.AreEqual(2, DrawBatch.idleBatches.count);
            Assert.IsFalse(a.gameObject.activeSelf);
            DrawBatch.ReleaseAllBatches();
            TestEngine.Frames(1);
            Assert.IsTrue(a == null && b == null);
            Assert.AreEqual(0, DrawBatch.idleBatches.count);
        }

        static void AssertVector(Vector4 expected, Vector4 actual)
        {
            for (int i = 0; i < 4; ++i)
                Assert.AreEqual(expected[i], actual[i], 1e-5f, "component " + i + " of " + actual);
        }
    }
}
