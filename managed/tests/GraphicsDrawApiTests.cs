// Queued mesh draws with their defaults and block copies, blits without a
// material, the scene's sky material, and what a camera renders into and with.
using System;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class GraphicsDrawApiTests
    {
        static readonly Vector3 kPosition = new Vector3(1, 2, 3);
        static readonly Quaternion kRotation = Quaternion.FromAngleAxis(90, new Vector3(0, 1, 0));
        static readonly Matrix4x4 kMatrix = Matrix4x4.FromTRSInternal(new Vector3(-4, 5, 6), Quaternion.identity, new Vector3(2, 2, 2));

        Mesh m_Mesh;
        Material m_Material;
        GameObject m_Holder;
        Camera m_Camera;

        [SetUp]
        public void MakeMeshMaterialAndCamera()
        {
            RenderTestCalls.UseFixedFunctionPasses();
            m_Mesh = new Mesh();
            m_Mesh.vertices = new[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
            m_Mesh.subMeshCount = 3;
            for (int subMesh = 0; subMesh < 3; ++subMesh)
                m_Mesh.SetTriangles(new[] { 0, 1, 2 }, subMesh);
            m_Material = new Material(MaterialShaderApiTests.kShaderText);
            m_Holder = new GameObject("camera");
            m_Camera = m_Holder.AddComponent<Camera>();
            GraphicsTestCalls.ClearQueuedDraws(null);
        }

        [TearDown]
        public void DropThem()
        {
            GraphicsTestCalls.ClearQueuedDraws(null);
            GraphicsTestCalls.ClearQueuedDraws(m_Camera);
            Object.DestroyImmediateDefault(m_Holder);
            Object.DestroyImmediateDefault(m_Material);
            Object.DestroyImmediateDefault(m_Mesh);
        }

        QueuedDrawRecord OnlyDraw(Camera list, string name)
        {
            Assert.AreEqual(1, GraphicsTestCalls.QueuedDrawCount(list), name);
            QueuedDrawRecord record;
            Assert.IsTrue(GraphicsTestCalls.ReadQueuedDraw(list, 0, out record), name);
            GraphicsTestCalls.ClearQueuedDraws(list);
            return record;
        }

        [Test]
        public void DrawMeshFillsItsRecordWithTheDefaults()
        {
            Matrix4x4 tr = Matrix4x4.FromTRSInternal(kPosition, kRotation, new Vector3(1, 1, 1));
            var block = new MaterialPropertyBlock();
            block.SetFloat("_Shine", 0.25f);
            var cases = new[]
            {
                new { name = "TR", draw = (Action)(() => Graphics.DrawMesh(m_Mesh, kPosition, kRotation, m_Material, 3)), camera = (Camera)null, matrix = tr, subMesh = 0, shadows = 1, block = 0 },
                new { name = "TR camera", draw = (Action)(() => Graphics.DrawMesh(m_Mesh, kPosition, kRotation, m_Material, 3, m_Camera)), camera = m_Camera, matrix = tr, subMesh = 0, shadows = 1, block = 0 },
                new { name = "TR sub-mesh", draw = (Action)(() => Graphics.DrawMesh(m_Mesh, kPosition, kRotation, m_Material, 3, null, 2)), camera = (Camera)null, matrix = tr, subMesh = 2, shadows = 1, block = 0 },
                new { name = "TR block", draw = (Action)(() => Graphics.DrawMesh(m_Mesh, kPosition, kRotation, m_Material, 3, null, 0, block)), camera = (Camera)null, matrix = tr, subMesh = 0, shadows = 1, block = 1 },
                new { name = "TR no shadows", draw = (Action)(() => Graphics.DrawMesh(m_Mesh, kPosition, kRotation, m_Material, 3, null, 0, null, false, false)), camera = (Camera)null, matrix = tr, subMesh = 0, shadows = 0, block = 0 },
                new { name = "matrix", draw = (Action)(() => Graphics.DrawMesh(m_Mesh, kMatrix, m_Material, 3)), camera = (Camera)null, matrix = kMatrix, subMesh = 0, shadows = 1, block = 0 },
                new { name = "matrix camera", draw = (Action)(() => Graphics.DrawMesh(m_Mesh, kMatrix, m_Material, 3, m_Camera)), camera = m_Camera, matrix = kMatrix, subMesh = 0, shadows = 1, block = 0 },
                new { name = "matrix sub-mesh", draw = (Action)(() => Graphics.DrawMesh(m_Mesh, kMatrix, m_Material, 3, null, 2)), camera = (Camera)null, matrix = kMatrix, subMesh = 2, shadows = 1, block = 0 },
                new { name = "matrix block", draw = (Action)(() => Graphics.DrawMesh(m_Mesh, kMatrix, m_Material, 3, null, 0, block)), camera = (Camera)null, matrix = kMatrix, subMesh = 0, shadows = 1, block = 1 },
                new { name = "matrix no shadows", draw = (Action)(() => Graphics.DrawMesh(m_Mesh, kMatrix, m_Material, 3, null, 0, null, false, false)), camera = (Camera)null, matrix = kMatrix, subMesh = 0, shadows = 0, block = 0 },
            };
            foreach (var c in cases)
            {
                c.draw();
                Assert.AreEqual(0, GraphicsTestCalls.QueuedDrawCount(c.camera == null ? m_Camera : null), c.name + ": one list only");
                QueuedDrawRecord record = OnlyDraw(c.camera, c.name);
                Assert.AreEqual(3, record.layer, c.name);
                Assert.AreEqual(c.subMesh, record.subMeshIndex, c.name);
                Assert.AreEqual(c.shadows, record.castShadows, c.name);
                Assert.AreEqual(c.shadows, record.receiveShadows, c.name);
                Assert.AreEqual(c.block, record.hasPropertyBlock, c.name);
                Assert.AreEqual(m_Material.instanceId, record.materialInstanceID, c.name);
                Assert.AreEqual(m_Mesh.instanceId, record.meshInstanceID, c.name);
                for (int i = 0; i < 16; ++i)
                    Assert.AreEqual(c.matrix[i], record.matrix[i], 1e-5f, c.name + " element " + i);
            }
        }

        // The short matrix form has an engine entry of its own that fills the
        // defaults there: it must queue exactly what the full form queues.
        [Test]
        public void TheShortMatrixFormQueuesWhatTheFullFormQueues()
        {
            var random = new System.Random(60);
            for (int n = 0; n < 25; ++n)
            {
                var matrix = new Matrix4x4();
                for (int i = 0; i < 16; ++i)
                    matrix[i] = (float)(random.NextDouble() * 200 - 100);
                int layer = random.Next(0, 32);
                Graphics.DrawMesh(m_Mesh, matrix, m_Material, layer);
                Graphics.DrawMesh(m_Mesh, matrix, m_Material, layer, null, 0, null, true, true);
                Assert.AreEqual(2, GraphicsTestCalls.QueuedDrawCount(null), "draw " + n);
                Assert.AreEqual(0, GraphicsTestCalls.QueuedDrawCount(m_Camera), "draw " + n + ": every camera's list");
                QueuedDrawRecord shortForm, fullForm;
                Assert.IsTrue(GraphicsTestCalls.ReadQueuedDraw(null, 0, out shortForm));
                Assert.IsTrue(GraphicsTestCalls.ReadQueuedDraw(null, 1, out fullForm));
                GraphicsTestCalls.ClearQueuedDraws(null);
                Assert.AreEqual(layer, shortForm.layer, "draw " + n);
                Assert.AreEqual(fullForm.layer, shortForm.layer, "draw " + n);
                Assert.AreEqual(fullForm.subMeshIndex, shortForm.subMeshIndex, "draw " + n);
                Assert.AreEqual(fullForm.castShadows, shortForm.castShadows, "draw " + n);
                Assert.AreEqual(fullForm.receiveShadows, shortForm.receiveShadows, "draw " + n);
                Assert.AreEqual(fullForm.hasPropertyBlock, shortForm.hasPropertyBlock, "draw " + n);
                Assert.AreEqual(fullForm.materialInstanceID, shortForm.materialInstanceID, "draw " + n);
                Assert.AreEqual(fullForm.meshInstanceID, shortForm.meshInstanceID, "draw " + n);
                for (int i = 0; i < 16; ++i)
                {
                    Assert.AreEqual(matrix[i], shortForm.matrix[i], "draw " + n + " element " + i);
                    Assert.AreEqual(fullForm.matrix[i], shortForm.matrix[i], "draw " + n + " element " + i);
                }
            }
        }

        [Test]
        public void AQueuedDrawKeepsTheBlockAsItWasAtTheCall()
        {
            int shine = Shader.PropertyToID("_Shine");
            var block = new MaterialPropertyBlock();
            block.SetFloat(shine, 0.25f);
            Graphics.DrawMesh(m_Mesh, kMatrix, m_Material, 0, null, 0, block);
            block.SetFloat(shine, 0.75f);
            Graphics.DrawMesh(m_Mesh, kMatrix, m_Material, 0, null, 0, block);
            block.Clear();
            Assert.AreEqual(0.25f, GraphicsTestCalls.QueuedDrawFloat(null, 0, shine));
            Assert.AreEqual(0.75f, GraphicsTestCalls.QueuedDrawFloat(null, 1, shine));
            Assert.AreEqual(block.GetFloat("_Shine"), block.GetFloat(shine), "by name and by ID agree");
        }

        [Test]
        public void ANullMeshOrMaterialStillQueuesNothingHarmful()
        {
            Graphics.DrawMesh(null, kMatrix, null, 0);
            QueuedDrawRecord record = OnlyDraw(null, "no mesh, no material");
            Assert.AreEqual(0, record.meshInstanceID);
            Assert.AreEqual(0, record.materialInstanceID);
        }

        [Test]
        public void BlitPassesAndMissingMaterials()
        {
            Texture2D source = RenderTestCalls.NewTexture(2, 2);
            const string kBadPass = "Invalid pass number for Graphics.Blit";
            var cases = new[]
            {
                new { name = "every pass by default", draw = (Action)(() => Graphics.Blit(source, m_Material)), logged = "" },
                new { name = "pass 1 of 2", draw = (Action)(() => Graphics.Blit(source, m_Material, 1)), logged = "" },
                new { name = "pass 2 of 2", draw = (Action)(() => Graphics.Blit(source, m_Material, 2)), logged = kBadPass },
                new { name = "into the screen, every pass", draw = (Action)(() => Graphics.Blit(source, null, m_Material)), logged = "" },
                new { name = "no material", draw = (Action)(() => Graphics.Blit(source, (Material)null)), logged = "Graphics.Blit: material is null" },
                new { name = "no material, pass", draw = (Action)(() => Graphics.Blit(source, null, null, 0)), logged = "Graphics.Blit: material is null" },
                new { name = "multi-tap", draw = (Action)(() => Graphics.BlitMultiTap(source, null, m_Material, Vector2.zero, Vector2.one)), logged = "" },
                new { name = "multi-tap, no material", draw = (Action)(() => Graphics.BlitMultiTap(source, null, null, Vector2.zero)), logged = "Graphics.BlitMultiTap: material is null" },
            };
            foreach (var c in cases)
            {
                string logged = RenderTestCalls.Logged(c.draw);
                if (c.logged == "")
                    Assert.AreEqual("", logged, c.name);
                else
                    StringAssert.Contains(c.logged, logged, c.name);
            }
            Object.DestroyImmediateDefault(source);
        }

        [Test]
        public void TheSkyKeepsOnlyALiveMaterial()
        {
            DeviceTestCalls.EnsureRenderManagers();
            Material previous = RenderSettings.skybox;
            RenderSettings.skybox = m_Material;
            Assert.AreSame(m_Material, RenderSettings.skybox);
            Material gone = new Material(m_Material);
            Object.DestroyImmediateDefault(gone);
            RenderSettings.skybox = gone;
            Assert.IsNull(RenderSettings.skybox, "a destroyed material is not stored");
            RenderSettings.skybox = previous;
        }

        [Test]
        public void FloatMembersCheckTheirInstanceFirst()
        {
            MaterialPropertyBlock none = null;
            Assert.Throws<NullReferenceException>(() => none.GetFloat(1));
            float density = RenderSettings.fogDensity;
            RenderSettings.fogDensity = density;
        }

        [Test]
        public void AReplacementShaderIsKeptUntilReset()
        {
            Shader shader = m_Material.shader;
            m_Camera.SetReplacementShader(shader, "RenderType");
            Assert.AreEqual(shader.instanceId, GraphicsTestCalls.ReplacementShaderID(m_Camera));
            Assert.AreEqual("RenderType", GraphicsTestCalls.ReplacementTag(m_Camera));
            m_Camera.RenderWithShader(shader, "Other");
            Assert.AreEqual("RenderType", GraphicsTestCalls.ReplacementTag(m_Camera), "a one-render replacement is not kept");
            m_Camera.ResetReplacementShader();
            Assert.AreEqual(0, GraphicsTestCalls.ReplacementShaderID(m_Camera));
            Assert.AreEqual("", GraphicsTestCalls.ReplacementTag(m_Camera));
            m_Camera.SetReplacementShader(null, null);
            Assert.AreEqual(0, GraphicsTestCalls.ReplacementShaderID(m_Camera));
        }

        [Test]
        public void CopyingTakesTheOtherCamerasSettings()
        {
            StringAssert.Contains("Camera to copy from must not be null", RenderTestCalls.Logged(() => m_Camera.CopyFrom(null)));
            GameObject otherHolder = new GameObject("other");
            Camera other = otherHolder.AddComponent<Camera>();
            other.fieldOfView = 33;
            other.backgroundColor = new Color(0.25f, 0.5f, 0.75f, 1);
            otherHolder.layer = 9;
            m_Camera.CopyFrom(other);
            Assert.AreEqual(33f, m_Camera.fieldOfView);
            Assert.AreEqual(other.backgroundColor, m_Camera.backgroundColor);
            Assert.AreEqual(9, m_Holder.layer);
            Object.DestroyImmediateDefault(otherHolder);
        }

        static RenderBuffer DisplayBufferWithHandle(long handle)
        {
            object buffer = new RenderBuffer();
            typeof(RenderBuffer).GetField("m_BufferPtr", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(buffer, new IntPtr(handle));
            return (RenderBuffer)buffer;
        }

        [Test]
        public void TargetBuffersOfADisplayAreTheBackBuffer()
        {
            RenderBuffer stale = DisplayBufferWithHandle(0x10);
            Assert.AreEqual("", RenderTestCalls.Logged(() => m_Camera.SetTargetBuffers(stale, stale)));
            Assert.AreEqual(0, GraphicsTestCalls.ExplicitColorSurfaces(m_Camera), "the handle is never taken");
            Assert.AreEqual("", RenderTestCalls.Logged(() => m_Camera.SetTargetBuffers(new[] { stale, stale }, stale)));
            Assert.AreEqual(0, GraphicsTestCalls.ExplicitColorSurfaces(m_Camera));
            foreach (RenderBuffer[] colors in new[] { null, new RenderBuffer[0], new RenderBuffer[5] })
                StringAssert.Contains("Invalid color buffer count for SetTargetBuffers",
                                      RenderTestCalls.Logged(() => m_Camera.SetTargetBuffers(colors, stale)));
        }
    }
}
