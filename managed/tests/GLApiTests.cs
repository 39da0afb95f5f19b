// The immediate-mode API over the engine's device: primitive modes and the
// matrices that push and pop save and restore.
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class GLApiTests
    {
        static Matrix4x4 Scaled(float s) { return Matrix4x4.Scale(new Vector3(s, s, s)); }

        [Test]
        public void BeginTakesLinesTrianglesStripsAndQuads()
        {
            foreach (int mode in new[] { 1, 4, 5, 7 })
            {
                GL.Begin(mode);
                GL.Color(new Color(1, 0.5f, 0, 1));
                GL.Vertex3(0, 0, 0);
                GL.TexCoord2(0, 1);
                GL.End();
            }
            foreach (int mode in new[] { 0, 2, 3, 6, 8, -1 })
            {
                QortaException raised = Assert.Throws<QortaException>(() => GL.Begin(mode), "mode " + mode);
                Assert.AreEqual("Invalid mode for GL.Begin", raised.Message);
            }
        }

        [Test]
        public void PopRestoresWhatPushSaved()
        {
            GL.MultMatrix(Matrix4x4.identity);
            GL.modelview = Scaled(2);
            GL.PushMatrix();
            GL.modelview = Scaled(3);
            GL.MultMatrix(Scaled(5));
            Assert.AreEqual(15f, GL.modelview.m00, 1e-5f, "view times world");
            GL.PopMatrix();
            Assert.AreEqual(Scaled(2), GL.modelview, "the saved view with the saved world");
            GL.LoadIdentity();
            Assert.AreEqual(Matrix4x4.identity, GL.modelview);
        }

        [Test]
        public void APixelMatrixNeedsARenderingCamera()
        {
            GL.MultMatrix(Matrix4x4.identity);
            GL.modelview = Scaled(4);
            GL.LoadPixelMatrix();
            Assert.AreEqual(Scaled(4), GL.modelview, "no camera renders: nothing changes");
            GL.LoadPixelMatrix(0, 16, 0, 16);
            Assert.AreEqual(Matrix4x4.identity, GL.modelview, "an explicit rectangle loads an identity view");
        }

        [Test]
        public void ClearsWithoutASkyDoNothingHarmful()
        {
            GL.Clear(true, true, Color.black);
            GL.ClearWithSkybox(true, null);
            GameObject holder = new GameObject("sky camera");
            GL.ClearWithSkybox(false, holder.AddComponent<Camera>());
            Object.DestroyImmediateDefault(holder);
        }
    }
}
