// What the engine receives from the shorter Graphics and GL forms, read back
// through the host: each short form against the long form with its defaults.
using System;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    static class RenderDefaultsTestCalls
    {
        // The depth of the last GL clear between the two calls; NaN without one.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void BeginClearLog();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float EndClearLog();
        // The mip level and cube face the device last bound a target with.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool ReadBoundTarget(out int mipLevel, out int cubeFace);
        // The sub-mesh indices immediate draws drew between the two calls, space-separated.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void BeginSubsetLog();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string EndSubsetLog();
    }

    [TestFixture]
    public class RenderDefaultsTests
    {
        static string Cleared(Action clear)
        {
            float depth = float.NaN;
            RenderDefaultsTestCalls.BeginClearLog();
            try { clear(); }
            finally { depth = RenderDefaultsTestCalls.EndClearLog(); }
            return depth.ToString("R");
        }

        // Binds the back buffer with another face after reading, so that each
        // case reads its own binding.
        static string Bound(Action select)
        {
            select();
            int mipLevel, cubeFace;
            Assert.IsTrue(RenderDefaultsTestCalls.ReadBoundTarget(out mipLevel, out cubeFace));
            Graphics.SelectRenderTarget((RenderTexture)null, 0, 3);
            return mipLevel + " " + cubeFace;
        }

        static string Drawn(Action draw)
        {
            string drawn = null;
            RenderDefaultsTestCalls.BeginSubsetLog();
            try { draw(); }
            finally { drawn = RenderDefaultsTestCalls.EndSubsetLog(); }
            return drawn;
        }

        [Test]
        public void ShortFormsPassTheirDefaults()
        {
            RenderTestCalls.UseFixedFunctionPasses();
            RenderTexture target = new RenderTexture(16, 16, 0);
            Mesh mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
            mesh.subMeshCount = 2;
            mesh.SetTriangles(new[] { 0, 1, 2 }, 0);
            mesh.SetTriangles(new[] { 0, 2, 1 }, 1);
            Material material = new Material(MaterialShaderApiTests.kShaderText);
            try
            {
                Assert.IsTrue(material.SetPass(0));
                Matrix4x4 matrix = Matrix4x4.identity;
                var cases = new[]
                {
                    new { form = "SelectRenderTarget(rt, 0, 2)", actual = (Func<string>)(() => Bound(() => Graphics.SelectRenderTarget(target, 0, 2))), expected = "0 2" },
                    new { form = "SelectRenderTarget(rt)", actual = (Func<string>)(() => Bound(() => Graphics.SelectRenderTarget(target))), expected = "0 -1" },
                    new { form = "SelectRenderTarget(rt, 0)", actual = (Func<string>)(() => Bound(() => Graphics.SelectRenderTarget(target, 0))), expected = "0 -1" },
                    new { form = "GL.Clear(depth 0.25)", actual = (Func<string>)(() => Cleared(() => GL.Clear(true, true, Color.black, 0.25f))), expected = "0.25" },
                    new { form = "GL.Clear", actual = (Func<string>)(() => Cleared(() => GL.Clear(true, true, Color.black))), expected = "1" },
                    new { form = "DrawMeshNow(matrix, 1)", actual = (Func<string>)(() => Drawn(() => Graphics.DrawMeshNow(mesh, matrix, 1))), expected = "1" },
                    new { form = "DrawMeshNow(matrix)", actual = (Func<string>)(() => Drawn(() => Graphics.DrawMeshNow(mesh, matrix))), expected = "0 1" },
                    new { form = "DrawMeshNow(position, rotation)", actual = (Func<string>)(() => Drawn(() => Graphics.DrawMeshNow(mesh, Vector3.zero, Quaternion.identity))), expected = "0 1" },
                };
                foreach (var c in cases)
                    Assert.AreEqual(c.expected, c.actual(), c.form);
            }
            finally
            {
                Graphics.SelectRenderTarget((RenderTexture)null);
                Object.DestroyImmediateDefault(material.shader);
                Object.DestroyImmediateDefault(material);
                Object.DestroyImmediateDefault(mesh);
                Object.DestroyImmediateDefault(target);
            }
        }
    }
}
