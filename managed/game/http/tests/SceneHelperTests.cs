// The helpers that ask the scene's engine classes: line of sight through
// physics rays, a transform's rectangle on screen, the bounds of all
// renderers, mesh edits and the torques on rigid bodies.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QorExtensions;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace HTTP.Tests
{
    public class SceneHelperTests
    {
        readonly List<Object> m_Made = new List<Object>();

        GameObject Made(string name, Vector3 position)
        {
            GameObject gameObject = new GameObject(name);
            gameObject.transform.position = position;
            m_Made.Add(gameObject);
            return gameObject;
        }

        [TearDown]
        public void DestroyMade()
        {
            foreach (Object made in m_Made)
                Object.DestroyImmediateDefault(made);
            m_Made.Clear();
            RandomUtil.UseSource(null);
        }

        // The eye at the origin, the target 10 ahead; what stands between
        // and what the target carries decide.
        [TestCase("clear", true)]
        [TestCase("blocked", false)]
        [TestCase("blocked on the ignore-raycast layer", true)]
        [TestCase("target without a collider", false)]
        [TestCase("target is the body of a child's collider", true)]
        public void LineOfSightNeedsTheFirstHitToBeTheTarget(string scene, bool seen)
        {
            Transform eye = Made("eye", Vector3.zero).transform;
            GameObject target = Made("target", new Vector3(0f, 0f, 10f));
            if (scene == "target is the body of a child's collider")
            {
                GameObject part = Made("part", new Vector3(0f, 0f, 10f));
                part.transform.parent = target.transform;
                part.AddComponent("BoxCollider");
                Rigidbody body = (Rigidbody)target.AddComponent("Rigidbody");
                body.isKinematic = true;
            }
            else if (scene != "target without a collider")
            {
                target.AddComponent("BoxCollider");
            }
            if (scene.StartsWith("blocked"))
            {
                GameObject wall = Made("wall", new Vector3(0f, 0f, 5f));
                wall.AddComponent("BoxCollider");
                if (scene.EndsWith("layer"))
                    wall.layer = 2;
            }
            Assert.AreEqual(seen, eye.CanSee(target.transform));
        }

        // Main camera at the origin looking along +z with a 60 degree vertical
        // field of view: a point at depth 10 lands (pixel height / 2) / (10 tan 30)
        // pixels per unit from the view's centre, y up; the rectangle's y is
        // measured down from the top of the screen (480 pixels high here).
        [TestCase(0f, 0f)]
        [TestCase(2f, 0f)]
        [TestCase(0f, 2f)]
        [TestCase(-1f, -3f)]
        public void AScreenRectangleIsCentredOnTheMainCamerasView(float x, float y)
        {
            int oldWidth, oldHeight;
            TestEngine.SetScreenSize(640, 480, out oldWidth, out oldHeight);
            try
            {
                GameObject eye = Made("eye", Vector3.zero);
                eye.tag = "MainCamera";
                Camera camera = (Camera)eye.AddComponentByType(typeof(Camera));
                camera.enabled = true;
                camera.fieldOfView = 60f;
                double perUnit = camera.pixelHeight / 2.0 / (10.0 * Math.Tan(Math.PI / 6.0));
                double centreX = camera.pixelWidth / 2.0 + x * perUnit, centreY = camera.pixelHeight / 2.0 + y * perUnit;
                Rect r = Made("target", new Vector3(x, y, 10f)).transform.ScreenRect(100f, 50f);
                Assert.AreEqual(centreX - 50.0, r.x, 1e-2);
                Assert.AreEqual(480.0 - centreY - 25.0, r.y, 1e-2);
                Assert.AreEqual(100f, r.width);
                Assert.AreEqual(50f, r.height);
            }
            finally
            {
                TestEngine.SetScreenSize(oldWidth, oldHeight, out oldWidth, out oldHeight);
            }
        }

        [Test]
        public void AScreenRectangleWithoutAMainCameraFails()
        {
            Assert.IsNull(Camera.main);
            Assert.Throws<NullReferenceException>(() => Made("target", Vector3.zero).transform.ScreenRect(1f, 1f));
        }

        static Mesh Quad()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(-1f, -1f, 0f), new Vector3(1f, -1f, 0f), new Vector3(1f, 1f, 0f), new Vector3(-1f, 1f, 0f) };
            mesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
            return mesh;
        }

        [Test]
        public void RenderersBoundsCombineAndNoneGiveTheEmptyBoxAtTheOrigin()
        {
            GameObject root = Made("root", new Vector3(100f, 200f, 300f));
            Bounds none = root.CombinedBounds();
            Assert.AreEqual(Vector3.zero, none.center);
            Assert.AreEqual(Vector3.zero, none.size);

            Mesh quad = Quad();
            m_Made.Add(quad);
            Vector3[] places = { new Vector3(100f, 200f, 300f), new Vector3(104f, 190f, 300f) };
            for (int i = 0; i < places.Length; ++i)
            {
                GameObject shown = Made("shown " + i, places[i]);
                shown.transform.parent = root.transform;
                shown.AddComponentByType(typeof(MeshRenderer));
                ((MeshFilter)shown.AddComponentByType(typeof(MeshFilter))).sharedMesh = quad;
            }
            Bounds both = root.CombinedBounds();
            Assert.AreEqual(new Vector3(99f, 189f, 300f), both.min);
            Assert.AreEqual(new Vector3(105f, 201f, 300f), both.max);
        }

        [Test]
        public void ScalingMovesEveryVertexAndTheBounds()
        {
            Mesh mesh = Quad();
            m_Made.Add(mesh);
            mesh.Scale(2f);
            Assert.AreEqual(new Vector3(2f, 2f, 0f), mesh.vertices[2]);
            mesh.Scale(new Vector3(1f, 0.5f, 3f));
            Assert.AreEqual(new Vector3(-2f, -1f, 0f), mesh.vertices[0]);
            Assert.AreEqual(new Vector3(2f, 1f, 0f), mesh.bounds.max);
        }

        [Test]
        public void RougheningMovesEachVertexAlongItsNormalByItsOwnDraw()
        {
            Mesh mesh = Quad();
            m_Made.Add(mesh);
            mesh.normals = new[] { new Vector3(0f, 0f, 1f), new Vector3(0f, 0f, -1f), new Vector3(1f, 0f, 0f), new Vector3(0f, 0f, 1f) };
            Queue<double> draws = new Queue<double>(new[] { 0.5, 0.25, 0.0, 0.75 });
            RandomUtil.UseSource(() => draws.Dequeue());
            mesh.Roughen(2f);
            CollectionAssert.AreEqual(new[] { new Vector3(-1f, -1f, 1f), new Vector3(1f, -1f, -0.5f), new Vector3(1f, 1f, 0f),
                                              new Vector3(-1f, 1f, 1.5f) },
                                      mesh.vertices);
            Assert.AreEqual(1.5f, mesh.bounds.max.z);
            Assert.AreEqual(-0.5f, mesh.bounds.min.z);
        }

        [Test]
        public void RougheningWithoutNormalsFailsBeforeWritingAnything()
        {
            Mesh mesh = Quad();
            m_Made.Add(mesh);
            Vector3[] before = mesh.vertices;
            Assert.Throws<IndexOutOfRangeException>(() => mesh.Roughen(1f));
            CollectionAssert.AreEqual(before, mesh.vertices);
        }

        [Test]
        public void FlippingNormalsTwiceRestoresThem()
        {
            Mesh mesh = Quad();
            m_Made.Add(mesh);
            Vector3[] normals = { new Vector3(0f, 0f, 1f), new Vector3(0.6f, 0f, 0.8f), new Vector3(0f, -1f, 0f), new Vector3(0.3f, 0.4f, -0.5f) };
            mesh.normals = normals;
            int[] triangles = mesh.triangles;
            mesh.FlipNormals();
            Assert.AreEqual(new Vector3(-0.6f, 0f, -0.8f), mesh.normals[1]);
            CollectionAssert.AreEqual(triangles, mesh.triangles);
            mesh.FlipNormals();
            CollectionAssert.AreEqual(normals, mesh.normals);
        }

        // Each helper's body and a twin given the torque worked out here: after
        // one step both spin alike.
        [TestCase("toward the right", 0f, 0f)]
        [TestCase("toward above and behind", 0f, 0f)]
        [TestCase("stabilize tilted and spinning", 30f, 0f)]
        [TestCase("stabilize roll only", 30f, 20f)]
        [TestCase("stabilize roll of a pitched body", 0f, 25f)]
        public void TorquesMatchTheirFormula(string kind, float roll, float pitch)
        {
            Rigidbody helped = Body("helped", new Vector3(0f, 50f, 0f), roll, pitch);
            Rigidbody twin = Body("twin", new Vector3(20f, 50f, 0f), roll, pitch);
            if (kind.StartsWith("stabilize tilted"))
            {
                helped.angularVelocity = twin.angularVelocity = new Vector3(0.5f, 0.25f, 0f);
                TestEngine.Frames(1);
            }
            Vector3 forward = helped.transform.zAxisDirection, up = helped.transform.yAxisDirection;
            Vector3 expected;
            switch (kind)
            {
            case "toward the right":
            case "toward above and behind":
                Vector3 target = kind == "toward the right" ? new Vector3(3f, 50f, 0f) : new Vector3(0f, 52f, -2f);
                Vector3 d = target - helped.position;
                double angle = Math.Acos(Vector3.Dot(forward, d) / d.length) * 180.0 / Math.PI;
                expected = Vector3.Cross(forward, d) * (float)(angle * 0.01);
                helped.TorqueToward(target, 0.01f);
                twin.AddTorqueDefaultMode(expected);
                break;
            default:
                Vector3 spin = helped.angularVelocity;
                double turn = spin.length * (180.0 / Math.PI) * 0.5 / 2.0;
                Vector3 predicted = Quaternion.FromAngleAxis((float)turn, spin) * up;
                expected = Vector3.Cross(predicted, new Vector3(0f, 1f, 0f)) * 2f;
                if (kind.Contains("roll"))
                {
                    expected = forward * Vector3.Dot(expected, forward);
                    helped.StabilizeRoll(0.5f, 2f);
                }
                else
                {
                    helped.Stabilize(0.5f, 2f);
                }
                twin.AddTorqueDefaultMode(expected);
                break;
            }
            TestEngine.Frames(1);
            Vector3 a = helped.angularVelocity, b = twin.angularVelocity;
            Assert.AreEqual(b.x, a.x, 1e-4f);
            Assert.AreEqual(b.y, a.y, 1e-4f);
            Assert.AreEqual(b.z, a.z, 1e-4f);
            if (kind == "stabilize roll of a pitched body")
                Assert.Less(a.length, 1e-5f, "pitch is left alone");
            else
                Assert.Greater(b.length, 1e-2f, "the twin turns");
        }

        Rigidbody Body(string name, Vector3 position, float roll, float pitch)
        {
            GameObject gameObject = Made(name, position);
            gameObject.transform.rotation = Quaternion.FromEulerDegrees(pitch, 0f, roll);
            gameObject.AddComponent("BoxCollider");
            Rigidbody body = (Rigidbody)gameObject.AddComponent("Rigidbody");
            body.useGravity = false;
            return body;
        }
    }
}
