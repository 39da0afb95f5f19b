// Static objects combined by script: which objects join a batch, where the
// vertex limit cuts, what a root selects, and the renderers' materials.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class StaticBatchingApiTests
    {
        Material m_Material;
        readonly List<Object> m_Made = new List<Object>();

        [SetUp]
        public void MakeMaterial() { m_Material = new Material(MaterialShaderApiTests.kShaderText); }

        [TearDown]
        public void DestroyMade()
        {
            var combined = new List<Object>();
            foreach (Object made in m_Made)
            {
                GameObject holder = made as GameObject;
                if (holder != null)
                    combined.Add(holder.GetComponent<MeshFilter>().sharedMesh);
            }
            m_Made.AddRange(combined);
            foreach (Object made in m_Made)
                if (made != null)
                    Object.DestroyImmediateDefault(made);
            m_Made.Clear();
            Object.DestroyImmediateDefault(m_Material);
        }

        Mesh MeshOf(int vertexCount, int subMeshes)
        {
            Mesh mesh = new Mesh();
            m_Made.Add(mesh);
            mesh.vertices = new Vector3[vertexCount];
            mesh.subMeshCount = subMeshes;
            for (int i = 0; i < subMeshes; ++i)
                mesh.SetTriangles(new[] { 0, 1, 2 }, i);
            return mesh;
        }

        // The lightmap index orders objects of one material.
        GameObject Batchable(string name, int lightmap, int materials = 1, int subMeshes = 1, Transform parent = null)
        {
            GameObject holder = new GameObject(name);
            m_Made.Add(holder);
            if (parent != null)
                holder.transform.parent = parent;
            holder.AddComponent<MeshFilter>().sharedMesh = MeshOf(4, subMeshes);
            MeshRenderer renderer = holder.AddComponent<MeshRenderer>();
            var slots = new Material[materials];
            for (int i = 0; i < materials; ++i)
                slots[i] = m_Material;
            renderer.sharedMaterials = slots;
            renderer.lightmapIndex = lightmap;
            return holder;
        }

        static Mesh SharedMesh(GameObject holder) { return holder.GetComponent<MeshFilter>().sharedMesh; }
        static bool Batched(GameObject holder) { return holder.GetComponent<MeshRenderer>().isPartOfStaticBatch; }

        [Test]
        public void OneObjectIsLeftAlone()
        {
            GameObject only = Batchable("only", 1);
            Mesh own = SharedMesh(only);
            StaticBatchingUtility.CombineStaticObjects(new[] { only }, null);
            Assert.AreEqual(own, SharedMesh(only));
            Assert.IsFalse(Batched(only));
        }

        [Test]
        public void ObjectsShareOneCombinedMeshOnce()
        {
            GameObject a = Batchable("a", 1);
            GameObject b = Batchable("b", 2);
            Mesh ownA = SharedMesh(a);
            var objects = new[] { b, null, a };
            StaticBatchingUtility.CombineStaticObjects(objects, null);
            Mesh combined = SharedMesh(a);
            Assert.AreNotEqual(ownA, combined);
            Assert.AreEqual(combined, SharedMesh(b));
            Assert.AreEqual("Combined Mesh (root: scene)", combined.name);
            Assert.AreEqual(8, combined.vertexCount);
            Assert.IsTrue(Batched(a));
            Assert.AreSame(b, objects[0], "the caller's array keeps its order");

            StaticBatchingUtility.CombineStaticObjects(new[] { a, b }, null);
            Assert.AreEqual(combined, SharedMesh(a), "already batched: skipped");
            Assert.AreEqual(combined, SharedMesh(b));
        }

        // The big mesh flushes the pending batch, sits alone in the next one and
        // is flushed again by the mesh after it: the batch index moves twice.
        [Test]
        public void AMeshOverTheVertexLimitIsNeverCombined()
        {
            GameObject first = Batchable("first", 1);
            GameObject big = Batchable("big", 2);
            // Scripts may not set more than 65000 vertices: a declared layout stands in.
            Mesh huge = RenderTestCalls.MeshWithoutVertexBlock(70000);
            m_Made.Add(huge);
            big.GetComponent<MeshFilter>().sharedMesh = huge;
            GameObject third = Batchable("third", 3);
            GameObject fourth = Batchable("fourth", 4);
            Mesh firstMesh = SharedMesh(first);
            Mesh thirdMesh = SharedMesh(third);
            StaticBatchingUtility.CombineStaticObjects(new[] { fourth, big, third, first }, null);
            Assert.AreEqual(firstMesh, SharedMesh(first));
            Assert.AreEqual(huge, SharedMesh(big));
            Mesh combined = SharedMesh(third);
            Assert.AreNotEqual(thirdMesh, combined);
            Assert.AreEqual(combined, SharedMesh(fourth));
            Assert.AreEqual("Combined Mesh (root: scene) 3", combined.name);
        }

        [Test]
        public void ExtraMaterialsAreDroppedWithOneWarning()
        {
            GameObject three = Batchable("three materials", 1, 3, 2);
            GameObject other = Batchable("other", 2);
            string log = RenderTestCalls.Logged(() => StaticBatchingUtility.CombineStaticObjects(new[] { three, other }, null));
            string warning = "Static batching: the renderer has 3 materials but its mesh only 2 sub-meshes";
            StringAssert.Contains(warning, log);
            Assert.AreEqual(log.IndexOf(warning), log.LastIndexOf(warning), "one warning");
            Assert.AreEqual(2, three.GetComponent<MeshRenderer>().sharedMaterials.Length);
            Assert.AreEqual(SharedMesh(three), SharedMesh(other));
        }

        // A mesh without sub-meshes still counts its vertices in the batch, so
        // its vertices must be in the combined mesh for the later offsets to hold.
        [Test]
        public void AMeshWithoutSubMeshesKeepsTheOthersOffsets()
        {
            GameObject bare = Batchable("no sub-meshes", 1, 1, 0);
            GameObject b = Batchable("b", 2);
            GameObject c = Batchable("c", 3);
            string log = RenderTestCalls.Logged(() => StaticBatchingUtility.CombineStaticObjects(new[] { c, b, bare }, null));
            StringAssert.DoesNotContain("out of bounds", log);
            Mesh combined = SharedMesh(c);
            Assert.AreEqual(combined, SharedMesh(b));
            Assert.AreEqual(12, combined.vertexCount, "the vertices the offsets count");
        }

        [Test]
        public void ARootTakesItselfAndItsHierarchyOnly()
        {
            GameObject root = Batchable("Tower", 1);
            GameObject child = Batchable("floor", 2, 1, 1, root.transform);
            GameObject outside = Batchable("outside", 3);
            Mesh outsideMesh = SharedMesh(outside);
            StaticBatchingUtility.CombineStaticObjects(root);
            Mesh combined = SharedMesh(root);
            Assert.AreEqual("Combined Mesh (Tower)", combined.name);
            Assert.AreEqual(combined, SharedMesh(child));
            Assert.AreEqual(outsideMesh, SharedMesh(outside));
            Assert.IsFalse(Batched(outside));
        }

        [Test]
        public void ADestroyedRootRaisesInsteadOfTakingTheScene()
        {
            GameObject root = Batchable("gone", 1);
            GameObject other = Batchable("other", 2);
            Mesh otherMesh = SharedMesh(other);
            GameObject destroyed = new GameObject("destroyed root");
            Object.DestroyImmediateDefault(destroyed);
            Assert.Throws<NullReferenceException>(() => StaticBatchingUtility.CombineStaticObjects(destroyed));
            Assert.AreEqual(otherMesh, SharedMesh(other));
            Assert.IsFalse(Batched(root));
        }

        // No game object is static-batchable at run time.
        [Test]
        public void OnlyBatchableCombinesNothing()
        {
            GameObject root = Batchable("root", 1);
            GameObject child = Batchable("child", 2, 1, 1, root.transform);
            Mesh rootMesh = SharedMesh(root);
            Type combine = typeof(StaticBatchingUtility).Assembly.GetType("QortaEngine.StaticBatch");
            combine.GetMethod("Combine", BindingFlags.Static | BindingFlags.NonPublic, null,
                new[] { typeof(GameObject), typeof(bool) }, null).Invoke(null, new object[] { root, true });
            Assert.AreEqual(rootMesh, SharedMesh(root));
            Assert.IsFalse(Batched(child));
        }
    }
}
