// Property blocks as scripts fill them and hand them to renderers, and the
// immediate mesh draws that need a pass a material activated.
using System;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class MaterialPropertyBlockApiTests
    {
        static readonly Matrix4x4 kMatrix = Matrix4x4.Scale(new Vector3(2, 3, 4));

        [Test]
        public void ValuesByNameAndByIDAndTheirDefaults()
        {
            var block = new MaterialPropertyBlock();
            Assert.AreEqual(0f, block.GetFloat("_Never"));
            Assert.AreEqual(Vector4.zero, block.GetVector("_Never"));
            Assert.AreEqual(Matrix4x4.identity, block.GetMatrix("_Never"));
            Assert.IsNull(block.GetTexture("_Never"));

            block.SetFloat("_Glow", 2.5f);
            block.SetVector("_Offset", new Vector4(1, 2, 3, 4));
            block.SetMatrix("_Frame", kMatrix);
            block.SetColor("_Tint", new Color(0.25f, 0.5f, 0.75f, 1f));
            block.AddFloat("_Added", 7f);
            block.AddVector("_AddedVector", new Vector4(5, 6, 7, 8));
            block.AddMatrix("_AddedMatrix", kMatrix);
            Assert.AreEqual(2.5f, block.GetFloat(Shader.PropertyToID("_Glow")), "by ID as by name");
            Assert.AreEqual(new Vector4(1, 2, 3, 4), block.GetVector("_Offset"));
            Assert.AreEqual(kMatrix, block.GetMatrix("_Frame"));
            Assert.AreEqual(7f, block.GetFloat("_Added"));
            Assert.AreEqual(new Vector4(5, 6, 7, 8), block.GetVector("_AddedVector"));
            Assert.AreEqual(kMatrix, block.GetMatrix("_AddedMatrix"));

            block.Clear();
            Assert.AreEqual(0f, block.GetFloat("_Glow"), "cleared");
            block.SetFloat("_Glow", 3f);
            Assert.AreEqual(3f, block.GetFloat("_Glow"), "usable after Clear");
        }

        [Test]
        public void TexturesAndTheirRefusals()
        {
            var block = new MaterialPropertyBlock();
            foreach (bool add in new[] { false, true })
            {
                string log = RenderTestCalls.Logged(() => { if (add) block.AddTexture("_Main", null); else block.SetTexture("_Main", null); });
                StringAssert.Contains(add ? "Invalid argument for AddTexture()" : "Invalid argument for SetTexture()", log);
            }
            Assert.IsNull(block.GetTexture("_Main"), "nothing stored");
            Texture2D texture = RenderTestCalls.NewTexture(2, 2);
            block.SetTexture("_Main", texture);
            Assert.AreEqual("", RenderTestCalls.Logged(() => block.GetTexture("_Main")));
            Object.DestroyImmediateDefault(texture);
        }

        [Test]
        public void ABlockWithoutItsNativePartRaises()
        {
            var block = new MaterialPropertyBlock();
            typeof(MaterialPropertyBlock).GetMethod("DestroyBlock", BindingFlags.Instance | BindingFlags.NonPublic).Invoke(block, null);
            var calls = new Action[] { () => block.SetFloat(1, 1f), () => block.GetFloat(1), () => block.AddMatrix(1, kMatrix), () => block.Clear(),
                                       () => block.GetTexture(1) };
            foreach (Action call in calls)
                Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => call()).Message);

            GameObject holder = new GameObject("renderer");
            MeshRenderer renderer = holder.AddComponent<MeshRenderer>();
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => renderer.SetPropertyBlock(block)).Message);
            Assert.AreEqual("dest property block is null", Assert.Throws<NullReferenceException>(() => renderer.GetPropertyBlock(block)).Message);
            Assert.AreEqual("dest property block is null", Assert.Throws<NullReferenceException>(() => renderer.GetPropertyBlock(null)).Message);
            Object.DestroyImmediateDefault(holder);
        }

        [Test]
        public void RenderersKeepACopy()
        {
            GameObject holder = new GameObject("renderer");
            MeshRenderer renderer = holder.AddComponent<MeshRenderer>();
            var block = new MaterialPropertyBlock();
            block.SetFloat("_Glow", 1f);
            renderer.SetPropertyBlock(block);
            block.SetFloat("_Glow", 2f);
            var read = new MaterialPropertyBlock();
            renderer.GetPropertyBlock(read);
            Assert.AreEqual(1f, read.GetFloat("_Glow"), "the values at the time of the call");
            renderer.SetPropertyBlock(null);
            renderer.GetPropertyBlock(read);
            Assert.AreEqual(0f, read.GetFloat("_Glow"), "a null block clears the renderer's");
            Object.DestroyImmediateDefault(holder);
        }

        [Test]
        public void ImmediateMeshDrawsNeedAPass()
        {
            RenderTestCalls.UseFixedFunctionPasses();
            Mesh mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
            mesh.triangles = new[] { 0, 1, 2 };
            Material material = new Material(MaterialShaderApiTests.kShaderText);
            Assert.IsTrue(material.SetPass(0));
            Action[] draws = { () => Graphics.DrawMeshNow(mesh, Vector3.one, Quaternion.identity), () => Graphics.DrawMeshNow(mesh, kMatrix, 0) };
            foreach (Action draw in draws)
                Assert.AreEqual("", RenderTestCalls.Logged(draw));
            Object.DestroyImmediateDefault(material.shader);
            foreach (Action draw in draws)
                StringAssert.Contains("DrawMesh requires material.SetPass before!", RenderTestCalls.Logged(draw));
            Object.DestroyImmediateDefault(material);
            Object.DestroyImmediateDefault(mesh);
        }

        [Test]
        public void TargetsWithoutRenderTextures()
        {
            Graphics.SelectRenderTarget((RenderTexture)null);
            Assert.AreEqual(new RenderBuffer(), Graphics.activeColorBuffer, "the back buffer");
            Assert.AreEqual(new RenderBuffer(), Graphics.activeDepthBuffer);
            StringAssert.Contains("Invalid color buffer count for SetRenderTarget",
                                  RenderTestCalls.Logged(() => Graphics.SelectRenderTarget(new RenderBuffer[5], new RenderBuffer())));
            Assert.AreEqual("", RenderTestCalls.Logged(() => Graphics.SelectRenderTarget(new RenderBuffer(), new RenderBuffer())));
            Graphics.ClearRandomWriteTargets();
            Graphics.SetRandomWriteTarget(1, (RenderTexture)null);
            Graphics.SetupVertexLights(new Light[] { null });
            Graphics.DrawProcedural(MeshTopology.Triangles, 3);
        }
    }
}
