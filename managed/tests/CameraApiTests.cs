// Camera settings, lists and matrices as scripts reach them.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class CameraApiTests
    {
        readonly List<GameObject> m_Made = new List<GameObject>();

        [TearDown]
        public void Destroy()
        {
            foreach (GameObject made in m_Made)
                Object.DestroyImmediateDefault(made);
            m_Made.Clear();
        }

        Camera MakeCamera(string name, string tag = "Untagged", bool enabled = true)
        {
            GameObject holder = new GameObject(name);
            m_Made.Add(holder);
            holder.tag = tag;
            Camera camera = holder.AddComponent<Camera>();
            camera.enabled = enabled;
            return camera;
        }

        [Test]
        public void LayerCullDistancesNeedExactly32Floats()
        {
            Camera camera = MakeCamera("distances");
            var cases = new[] {
                new { length = 31, fails = typeof(QortaException) },
                new { length = 33, fails = typeof(QortaException) },
                new { length = 32, fails = (Type)null },
            };
            foreach (var c in cases)
            {
                float[] distances = new float[c.length];
                for (int i = 0; i < c.length; ++i)
                    distances[i] = i * 2.5f;
                if (c.fails != null)
                {
                    Exception raised = Assert.Catch(() => camera.layerCullDistances = distances);
                    Assert.AreEqual(c.fails, raised.GetType(), c.length.ToString());
                    Assert.AreEqual(" Array needs to contain exactly 32 floats for layerCullDistances.", raised.Message);
                    continue;
                }
                camera.layerCullDistances = distances;
                float[] back = camera.layerCullDistances;
                Assert.AreNotSame(distances, back);
                CollectionAssert.AreEqual(distances, back);
            }
            Assert.Throws<NullReferenceException>(() => camera.layerCullDistances = null);
        }

        [Test]
        public void GetAllCamerasChecksTheArrayAndClearsTheRest()
        {
            MakeCamera("first");
            MakeCamera("second");
            MakeCamera("off", "Untagged", false);
            int count = Camera.allCamerasCount;
            Assert.GreaterOrEqual(count, 2);
            Assert.AreEqual(count, Camera.allCameras.Length);

            Assert.Throws<NullReferenceException>(() => Camera.GetAllCameras(null));
            ArgumentException shortArray = Assert.Throws<ArgumentException>(() => Camera.GetAllCameras(new Camera[count - 1]));
            StringAssert.StartsWith("Passed in array to fill with cameras is to small", shortArray.Message);

            Camera[] longArray = new Camera[count + 2];
            longArray[count] = longArray[count + 1] = m_Made[0].GetComponent(typeof(Camera)) as Camera;
            Assert.AreEqual(count, Camera.GetAllCameras(longArray));
            for (int i = 0; i < count; ++i)
                Assert.IsNotNull(longArray[i], i.ToString());
            Assert.IsNull(longArray[count]);
            Assert.IsNull(longArray[count + 1]);
        }

        [Test]
        public void MainIsTheFirstEnabledTaggedCamera()
        {
            Assert.IsNull(Camera.main, "no tagged camera yet");
            Camera disabled = MakeCamera("disabled main", "MainCamera", false);
            Assert.IsNull(Camera.main);
            MakeCamera("untagged");
            Camera second = MakeCamera("enabled main", "MainCamera");
            Assert.AreSame(second, Camera.main);
            disabled.enabled = true;
            Assert.AreSame(disabled, Camera.main, "the first tagged one once enabled");
            Assert.AreSame(Camera.main, Camera.mainAlias);
        }

        // A script's new camera is on at once, as the engine's other switchable components are.
        [Test]
        public void AnAddedCameraStartsEnabled()
        {
            GameObject holder = new GameObject("added main");
            m_Made.Add(holder);
            holder.tag = "MainCamera";
            Camera camera = holder.AddComponent<Camera>();
            Assert.IsTrue(camera.enabled);
            Assert.AreSame(camera, Camera.main);
        }

        [Test]
        public void SetupCurrentWithNullClearsTheCurrentCamera()
        {
            Camera camera = MakeCamera("current");
            Camera.SetupCurrent(camera);
            Assert.AreSame(camera, Camera.current);
            Camera.SetupCurrent(null);
            Assert.IsNull(Camera.current);
        }

        static float Sign(float value) { return value > 0f ? 1f : (value < 0f ? -1f : 0f); }

        [Test]
        public void ObliqueMatrixMovesTheNearPlaneOntoTheClipPlane()
        {
            Camera camera = MakeCamera("oblique");
            camera.fieldOfView = 50f;
            camera.aspect = 1.5f;
            camera.nearClipPlane = 0.5f;
            camera.farClipPlane = 200f;
            var planes = new[] { new Vector4(0f, 0f, -1f, -2f), new Vector4(0.3f, -0.6f, -0.7f, -1f), new Vector4(-0.2f, 0f, -1f, 0.5f) };
            foreach (Vector4 plane in planes)
            {
                Matrix4x4 p = camera.projectionMatrix;
                Vector4 corner = new Vector4(Sign(plane.x), Sign(plane.y), 1f, 1f);
                Vector4 q = p.inverse * corner;
                float dot = plane.x * q.x + plane.y * q.y + plane.z * q.z + plane.w * q.w;
                Vector4 s = plane * (2f / dot);
                Matrix4x4 oblique = camera.CalculateObliqueMatrix(plane);
                for (int column = 0; column < 4; ++column)
                {
                    Assert.AreEqual(s[column] - p[3, column], oblique[2, column], 1e-4f, plane + " column " + column);
                    for (int row = 0; row < 4; ++row)
                        if (row != 2)
                            Assert.AreEqual(p[row, column], oblique[row, column], 0f, plane + " unchanged row " + row);
                }
            }
        }

        [Test]
        public void ProjectionFollowsTheSettingsAgainAfterReset()
        {
            Camera camera = MakeCamera("projection");
            camera.aspect = 1f;
            camera.fieldOfView = 90f;
            Matrix4x4 fixedProjection = Matrix4x4.identity;
            camera.projectionMatrix = fixedProjection;
            camera.fieldOfView = 45f;
            Assert.AreEqual(1f, camera.projectionMatrix.m11, "set: no longer follows the field of view");
            camera.ResetProjectionMatrix();
            Assert.AreEqual(1f / Mathf.Tan(22.5f * (float)Math.PI / 180f), camera.projectionMatrix.m11, 1e-5f);
        }

        [Test]
        public void PointsRoundTripThroughScreenAndViewport()
        {
            Camera camera = MakeCamera("points");
            camera.transform.position = new Vector3(1f, 2f, -10f);
            Vector3 world = new Vector3(0.5f, 1.5f, 3f);
            Vector3 screen = camera.WorldToScreenPoint(world);
            Vector3 back = camera.ScreenToWorldPoint(screen);
            Assert.AreEqual(world.x, back.x, 1e-3f);
            Assert.AreEqual(world.y, back.y, 1e-3f);
            Assert.AreEqual(world.z, back.z, 1e-3f);
            Vector3 viewport = camera.ScreenToViewportPoint(screen);
            Assert.AreEqual(screen.z, viewport.z);
            Vector3 again = camera.ViewportToScreenPoint(viewport);
            Assert.AreEqual(screen.x, again.x, 1e-3f);
            Assert.AreEqual(screen.y, again.y, 1e-3f);
        }

        [Test]
        public void StoredSettingsRoundTrip()
        {
            Camera camera = MakeCamera("settings");
            camera.renderingPath = RenderingPath.DeferredLighting;
            camera.transparencySortMode = TransparentSortOrder.Orthographic;
            camera.depthTextureMode = CameraDepthTextures.Depth;
            camera.clearStencilAfterLightingPass = true;
            camera.useOcclusionCulling = false;
            camera.layerCullSpherical = true;
            camera.backgroundColor = new Color(0.25f, 0.5f, 0.75f, 1f);
            camera.depth = 3f;
            camera.hdr = true;
            Assert.AreEqual(RenderingPath.DeferredLighting, camera.renderingPath);
            Assert.AreEqual(TransparentSortOrder.Orthographic, camera.transparencySortMode);
            Assert.AreEqual(CameraDepthTextures.Depth, camera.depthTextureMode);
            Assert.IsTrue(camera.clearStencilAfterLightingPass);
            Assert.IsFalse(camera.useOcclusionCulling);
            Assert.IsTrue(camera.layerCullSpherical);
            Assert.AreEqual(new Color(0.25f, 0.5f, 0.75f, 1f), camera.backgroundColor);
            Assert.AreEqual(3f, camera.depth);
            Assert.IsTrue(Camera.IsFiltered(camera.gameObject));
        }

        [Test]
        public void DestroyedCameraRaises()
        {
            Camera camera = MakeCamera("gone");
            Object.DestroyImmediateDefault(camera);
            Assert.Throws<NullReferenceException>(() => camera.fieldOfView = 30f);
            Assert.Throws<NullReferenceException>(() => camera.CalculateObliqueMatrix(Vector4.zero));
            Assert.Throws<NullReferenceException>(() => { var d = camera.layerCullDistances; });
            Camera none = null;
            Assert.Throws<NullReferenceException>(() => { float f = none.fieldOfView; });
        }
    }
}
