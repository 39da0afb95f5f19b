// Meshes as scripts read and write them: channels round trip, an unreadable
// mesh logs the call's text and answers empty arrays, declared channels over
// no vertex block read empty, strips, combining and the mesh filter.
using System;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class MeshApiTests
    {
        static Mesh Quad(string name)
        {
            Mesh mesh = new Mesh();
            mesh.name = name;
            mesh.vertices = new[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0), new Vector3(1, 1, 0) };
            mesh.triangles = new[] { 0, 2, 1, 2, 3, 1 };
            return mesh;
        }

        static Matrix4x4 Translation(float x, float y, float z)
        {
            Matrix4x4 m = Matrix4x4.identity;
            m.m03 = x;
            m.m13 = y;
            m.m23 = z;
            return m;
        }

        [Test]
        public void NewMeshIsEmptyAndTakesAQuad()
        {
            Mesh empty = new Mesh();
            Assert.AreEqual(0, empty.vertexCount);
            Assert.AreEqual(0, empty.triangles.Length);
            Object.DestroyImmediateDefault(empty);
            Mesh quad = Quad("four");
            Assert.AreEqual(4, quad.vertexCount);
            CollectionAssert.AreEqual(new[] { 0, 2, 1, 2, 3, 1 }, quad.triangles);
            Object.DestroyImmediateDefault(quad);
        }

        // The short Clear keeps the channels: vertices set again bring their uv back.
        [Test]
        public void ClearKeepsTheLayoutUnlessTold()
        {
            var cases = new[] {
                new { name = "Clear()", clear = (Action<Mesh>)(m => m.ClearDefault()), uvAfter = 4 },
                new { name = "Clear(true)", clear = (Action<Mesh>)(m => m.Clear(true)), uvAfter = 4 },
                new { name = "Clear(false)", clear = (Action<Mesh>)(m => m.Clear(false)), uvAfter = 0 },
            };
            foreach (var c in cases)
            {
                Mesh mesh = Quad(c.name);
                mesh.uv = new Vector2[4];
                c.clear(mesh);
                Assert.AreEqual(0, mesh.vertexCount, c.name);
                Assert.AreEqual(0, mesh.triangles.Length, c.name);
                mesh.vertices = new Vector3[4];
                Assert.AreEqual(c.uvAfter, mesh.uv.Length, c.name);
                Object.DestroyImmediateDefault(mesh);
            }
        }

        [Test]
        public void Uv2AliasIsTheSecondUvChannel()
        {
            Mesh mesh = Quad("alias");
            var first = new[] { new Vector2(0, 1), new Vector2(2, 3), new Vector2(4, 5), new Vector2(6, 7) };
            var second = new[] { new Vector2(1, 0), new Vector2(3, 2), new Vector2(5, 4), new Vector2(7, 6) };
            mesh.uv2Alias = first;
            CollectionAssert.AreEqual(first, mesh.uv2);
            mesh.uv2 = second;
            CollectionAssert.AreEqual(second, mesh.uv2Alias);
            Assert.AreEqual(0, mesh.uv.Length, "the first channel stays empty");
            Object.DestroyImmediateDefault(mesh);
        }

        [Test]
        public void ACombineInstanceOfADestroyedMeshHoldsNone()
        {
            Mesh gone = Quad("gone");
            var stored = new CombineInstance();
            stored.mesh = gone;
            Object.DestroyImmediateDefault(gone);
            Assert.IsNull(stored.mesh, "destroyed after it was stored");
            var late = new CombineInstance();
            late.mesh = gone;
            late.subMeshIndex = 2;
            Assert.IsNull(late.mesh, "stored after it was destroyed");
            Assert.AreEqual(2, late.subMeshIndex);
        }

        [Test]
        public void ShortCombineFormsMergeAndUseMatrices()
        {
            Mesh a = Quad("left");
            Mesh b = Quad("right");
            var instances = new CombineInstance[2];
            instances[0].mesh = a;
            instances[0].transform = Matrix4x4.identity;
            instances[1].mesh = b;
            instances[1].transform = Translation(0, 0, 2);
            var cases = new[] {
                new { name = "(instances)", combine = (Action<Mesh>)(m => m.CombineMeshes(instances)), subMeshes = 1 },
                new { name = "(instances, false)", combine = (Action<Mesh>)(m => m.CombineMeshes(instances, false)), subMeshes = 2 },
            };
            foreach (var c in cases)
            {
                Mesh combined = new Mesh();
                c.combine(combined);
                Assert.AreEqual(8, combined.vertexCount, c.name);
                Assert.AreEqual(c.subMeshes, combined.subMeshCount, c.name);
                Assert.AreEqual(new Vector3(1, 1, 2), combined.vertices[7], c.name + ": the matrix moved the second quad");
                Object.DestroyImmediateDefault(combined);
            }
            Object.DestroyImmediateDefault(a);
            Object.DestroyImmediateDefault(b);
        }

        [Test]
        public void SkinsNormalsStaysTrue()
        {
            GameObject holder = new GameObject("skin");
            SkinnedMeshRenderer skin = holder.AddComponent<SkinnedMeshRenderer>();
            Assert.IsTrue(skin.skinsNormals);
            skin.skinsNormals = false;
            Assert.IsTrue(skin.skinsNormals);
            Object.DestroyImmediateDefault(holder);
        }

        [Test]
        public void ChannelsRoundTrip()
        {
            Mesh mesh = Quad("quad");
            var uv = new[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1), new Vector2(1, 1) };
            var tangents = new[] { new Vector4(1, 0, 0, -1), new Vector4(1, 0, 0, 1), new Vector4(0, 1, 0, 1), new Vector4(0, 0, 1, 1) };
            var colors = new[] { new Color32(1, 2, 3, 4), new Color32(5, 6, 7, 8), new Color32(9, 10, 11, 12), new Color32(13, 14, 15, 16) };
            mesh.uv = uv;
            mesh.uv2 = uv;
            mesh.tangents = tangents;
            mesh.colors32 = colors;
            mesh.RecalculateNormals();
            Assert.AreEqual(4, mesh.vertexCount);
            CollectionAssert.AreEqual(new[] { 0, 2, 1, 2, 3, 1 }, mesh.triangles);
            CollectionAssert.AreEqual(uv, mesh.uv);
            CollectionAssert.AreEqual(uv, mesh.uv2);
            CollectionAssert.AreEqual(tangents, mesh.tangents);
            CollectionAssert.AreEqual(colors, mesh.colors32);
            Assert.AreEqual(new Color(5 / 255f, 6 / 255f, 7 / 255f, 8 / 255f), mesh.colors[1]);
            foreach (Vector3 normal in mesh.normals)
                Assert.AreEqual(1f, Mathf.Abs(normal.z), 1e-5f);
            Assert.AreEqual(new Vector3(1, 1, 0), mesh.vertices[3]);

            mesh.colors32 = null;
            Assert.AreEqual(0, mesh.colors.Length, "a mesh without colours answers an empty array");
            Assert.AreEqual(0, mesh.colors32.Length);
            Object.DestroyImmediateDefault(mesh);
        }

        [Test]
        public void SkinAndBindPosesRoundTrip()
        {
            Mesh mesh = Quad("skinned");
            Assert.AreEqual(0, mesh.boneWeights.Length);
            Assert.AreEqual(0, mesh.bindposes.Length);
            var weights = new BoneWeight[4];
            for (int i = 0; i < 4; ++i)
            {
                weights[i].weight0 = 1f;
                weights[i].boneIndex0 = i % 2;
            }
            mesh.boneWeights = weights;
            mesh.bindposes = new[] { Matrix4x4.identity, Translation(1, 2, 3) };
            CollectionAssert.AreEqual(weights, mesh.boneWeights);
            Assert.AreEqual(2, mesh.bindposes.Length);
            Assert.AreEqual(3f, mesh.bindposes[1].m23);
            Object.DestroyImmediateDefault(mesh);
        }

        [Test]
        public void AnUnreadableMeshLogsTheCallsTextAndChangesNothing()
        {
            Mesh mesh = Quad("locked");
            mesh.UploadMeshData(true);
            Assert.IsFalse(mesh.isReadable);
            Assert.IsFalse(mesh.canAccess);
            var cases = new[] {
                new { call = (Action)(() => Assert.AreEqual(0, mesh.vertices.Length)), text = "access vertices" },
                new { call = (Action)(() => mesh.vertices = new Vector3[4]), text = "access vertices" },
                new { call = (Action)(() => Assert.AreEqual(0, mesh.normals.Length)), text = "access normals" },
                new { call = (Action)(() => Assert.AreEqual(0, mesh.tangents.Length)), text = "access tangents" },
                new { call = (Action)(() => Assert.AreEqual(0, mesh.uv.Length)), text = "access uv on" },
                new { call = (Action)(() => mesh.uv2 = new Vector2[4]), text = "access uv2" },
                new { call = (Action)(() => Assert.AreEqual(0, mesh.colors.Length)), text = "access colors" },
                new { call = (Action)(() => Assert.AreEqual(0, mesh.colors32.Length)), text = "access colors" },
                new { call = (Action)(() => mesh.RecalculateBounds()), text = "call RecalculateBounds()" },
                new { call = (Action)(() => mesh.RecalculateNormals()), text = "call RecalculateNormals()" },
                new { call = (Action)(() => Assert.AreEqual(0, mesh.triangles.Length)), text = "access triangles" },
                new { call = (Action)(() => mesh.triangles = new[] { 0, 1, 2 }), text = "access triangles" },
                new { call = (Action)(() => Assert.AreEqual(0, mesh.GetTriangles(0).Length)), text = "call GetTriangles()" },
                new { call = (Action)(() => mesh.SetTriangles(new[] { 0, 1, 2 }, 0)), text = "call SetTriangles()" },
                new { call = (Action)(() => Assert.AreEqual(0, mesh.GetIndices(0).Length)), text = "call GetIndices()" },
                new { call = (Action)(() => mesh.SetIndices(new[] { 0, 1 }, MeshTopology.Lines, 0)), text = "call SetIndices()" },
            };
            foreach (var c in cases)
            {
                string log = RenderTestCalls.Logged(c.call);
                StringAssert.Contains("Not allowed to " + c.text, log, c.text);
                StringAssert.Contains("mesh 'locked'", log, c.text);
            }
            Assert.AreEqual(4, mesh.vertexCount);
            Assert.AreEqual(1, mesh.subMeshCount);
            Object.DestroyImmediateDefault(mesh);
        }

        [Test]
        public void DeclaredChannelsWithoutAVertexBlockReadEmpty()
        {
            Mesh mesh = RenderTestCalls.MeshWithoutVertexBlock(4);
            Assert.AreEqual(4, mesh.vertexCount);
            Assert.AreEqual(0, mesh.vertices.Length);
            Assert.AreEqual(0, mesh.normals.Length);
            Assert.AreEqual(0, mesh.uv.Length, "an absent channel");
            Object.DestroyImmediateDefault(mesh);
        }

        [Test]
        public void StripsRoundTripAndNoTrianglesGiveNoStrip()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[8];
            mesh.subMeshCount = 2;
            mesh.SetTriangles(new[] { 0, 1, 2, 2, 1, 3 }, 0);
            int[] strip = mesh.GetTriangleStrip(0);
            CollectionAssert.IsNotEmpty(strip);
            Assert.AreEqual(0, mesh.GetTriangleStrip(1).Length, "an empty sub-mesh");
            mesh.SetTriangleStrip(strip, 1);
            int[] triangles = mesh.GetTriangles(1);
            Assert.AreEqual(6, triangles.Length);
            CollectionAssert.AreEquivalent(new[] { 0, 1, 1, 2, 2, 3 }, triangles);
            mesh.SetTriangleStrip(new int[0], 1);
            Assert.AreEqual(0, mesh.GetTriangles(1).Length);
            Object.DestroyImmediateDefault(mesh);
        }

        [Test]
        public void SubMeshesTopologyAndBlendShapeErrors()
        {
            Mesh mesh = Quad("sub");
            // Refused counts log their error and leave the mesh as it was.
            var refused = new[]
            {
                new { count = -1, message = "subMeshCount can't be set to negative value" },
                new { count = int.MaxValue, message = "subMeshCount can't be set to 2147483647: a mesh holds at most 97612893 sub-meshes." },
                new { count = 97612894, message = "subMeshCount can't be set to 97612894" },
            };
            foreach (var c in refused)
            {
                string refusal = RenderTestCalls.Logged(() => mesh.subMeshCount = c.count);
                StringAssert.Contains(c.message, refusal, c.count.ToString());
                Assert.AreEqual(1, mesh.subMeshCount, c.count.ToString());
            }
            mesh.subMeshCount = 2;
            mesh.SetIndices(new[] { 0, 1, 1, 3 }, MeshTopology.Lines, 1);
            Assert.AreEqual(MeshTopology.Lines, mesh.GetTopology(1));
            CollectionAssert.AreEqual(new[] { 0, 1, 1, 3 }, mesh.GetIndices(1));
            string log = RenderTestCalls.Logged(() => Assert.AreEqual(MeshTopology.Triangles, mesh.GetTopology(2)));
            StringAssert.Contains("Failed getting topology. Submesh index is out of bounds.", log);
            Assert.AreEqual(0, mesh.blendShapeCount);
            Assert.AreEqual(-1, mesh.GetBlendShapeIndex("smile"));
            var error = Assert.Throws<ArgumentException>(() => mesh.GetBlendShapeName(0));
            Assert.AreEqual("Blend shape data index out of range.", error.Message);
            mesh.Clear(false);
            Assert.AreEqual(0, mesh.vertexCount);
            Object.DestroyImmediateDefault(mesh);
        }

        [Test]
        public void CombiningSkipsAnIDThatNamesNothing()
        {
            Mesh a = Quad("a");
            Mesh gone = Quad("gone");
            var instances = new CombineInstance[2];
            instances[0].mesh = a;
            instances[0].transform = Translation(5, 0, 0);
            instances[1].mesh = gone;
            instances[1].transform = Matrix4x4.identity;
            Object.DestroyImmediateDefault(gone);
            Assert.IsNull(instances[1].mesh);

            Mesh combined = new Mesh();
            combined.CombineMeshes(instances, true, true);
            Assert.AreEqual(4, combined.vertexCount);
            Assert.AreEqual(6, combined.triangles.Length);
            Assert.AreEqual(new Vector3(6, 1, 0), combined.vertices[3]);
            Assert.AreEqual(new Vector3(5.5f, 0.5f, 0f), combined.bounds.center);
            Object.DestroyImmediateDefault(a);
            Object.DestroyImmediateDefault(combined);
        }

        [Test]
        public void CombiningMeshesWithoutTrianglesGivesEmptySubMeshes()
        {
            Mesh points = new Mesh();
            points.vertices = new[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
            var instances = new CombineInstance[1];
            instances[0].mesh = points;
            instances[0].transform = Matrix4x4.identity;
            foreach (bool merge in new[] { true, false })
            {
                Mesh combined = new Mesh();
                combined.CombineMeshes(instances, merge, true);
                Assert.AreEqual(3, combined.vertexCount, merge.ToString());
                Assert.AreEqual(0, combined.triangles.Length, merge.ToString());
                Object.DestroyImmediateDefault(combined);
            }
            Object.DestroyImmediateDefault(points);
        }

        [Test]
        public void StaticBatchIndicesLeaveTheMeshUnreadable()
        {
            Mesh a = Quad("batched");
            Type utility = typeof(StaticBatchingUtility);
            Type combineUtility = utility.Assembly.GetType("QortaEngine.MeshSubsetCombineUtility");
            Type meshInstance = combineUtility.GetNestedType("MeshInstance");
            Type subMeshInstance = combineUtility.GetNestedType("SubMeshInstance");
            Array meshes = Array.CreateInstance(meshInstance, 1);
            object record = Activator.CreateInstance(meshInstance);
            meshInstance.GetField("meshInstanceId").SetValue(record, a.instanceId);
            meshInstance.GetField("transform").SetValue(record, Matrix4x4.identity);
            meshInstance.GetField("lightmapTilingOffset").SetValue(record, new Vector4(1, 1, 0, 0));
            meshes.SetValue(record, 0);
            const BindingFlags flags = BindingFlags.Static | BindingFlags.NonPublic;
            Mesh combined = (Mesh)utility.GetMethod("InternalCombineVertices", flags).Invoke(null, new object[] { meshes, "Combined Mesh" });
            Assert.AreEqual(4, combined.vertexCount);
            Assert.AreEqual("Combined Mesh", combined.name);

            Array subMeshes = Array.CreateInstance(subMeshInstance, 1);
            object sub = Activator.CreateInstance(subMeshInstance);
            subMeshInstance.GetField("meshInstanceId").SetValue(sub, a.instanceId);
            subMeshInstance.GetField("transform").SetValue(sub, Matrix4x4.identity);
            subMeshes.SetValue(sub, 0);
            utility.GetMethod("InternalCombineIndices", flags).Invoke(null, new object[] { subMeshes, combined });
            Assert.IsFalse(combined.isReadable);
            Assert.AreEqual(1, combined.subMeshCount);
            Object.DestroyImmediateDefault(a);
            Object.DestroyImmediateDefault(combined);
        }

        [Test]
        public void MeshFilterKeepsSharedAndOwnMeshes()
        {
            GameObject holder = new GameObject("filter");
            MeshFilter filter = holder.AddComponent<MeshFilter>();
            Mesh shared = Quad("shared");
            Assert.IsNull(filter.sharedMesh);
            filter.sharedMesh = shared;
            Assert.AreEqual(shared, filter.sharedMesh);
            Mesh own = filter.mesh;
            Assert.AreNotEqual(shared, own, "the filter's own copy");
            Assert.AreEqual(4, own.vertexCount);
            Assert.AreEqual(own, filter.sharedMesh);
            Object.DestroyImmediateDefault(holder);
            Object.DestroyImmediateDefault(own);
            Object.DestroyImmediateDefault(shared);
            Assert.Throws<NullReferenceException>(() => { int n = shared.vertexCount; });
        }
    }
}
