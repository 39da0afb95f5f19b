// What a panel hands its batches each frame (pose, clip centre) and its cached
// world-to-panel matrix, after frames in which nothing changed: a change of
// the panel's pose, of a pose above it, of its camera, or a batch or matrix
// that a script overwrote must show in the next frame.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class PanelPlacementTests : PanelFixture
    {
        const int Layer = 8;

        Camera camera;
        Transform root;
        UIPanel panel;

        void SettledOrthoPanel()
        {
            camera = Made("camera").AddComponent<Camera>();
            camera.orthographic = true;
            camera.cullingMask = 1 << Layer;
            root = Made("root").transform;
            root.position = new Vector3(1f, 2f, 0f);
            root.localScale = new Vector3(2f, 2f, 1f);
            GameObject go = Made("panel", root);
            go.layer = Layer;
            go.transform.localPosition = new Vector3(10.25f, -3.5f, 0f);
            panel = go.AddComponent<UIPanel>();
            Widget(panel, 'X', 0).gameObject.layer = Layer;
            TestEngine.Frames(3);
            Assert.AreEqual(1, panel.batchList.count);
        }

        // The placement computed from scratch: on whole units of the parent's
        // space under an orthographic camera, the fractions in the clip centre.
        void AssertPlaced(string what)
        {
            Transform t = panel.transform;
            Vector3 expected = t.position;
            Vector2 fraction = Vector2.zero;
            if (camera.orthographic)
            {
                Vector3 local = t.localPosition;
                float rx = Mathf.Round(local.x), ry = Mathf.Round(local.y);
                fraction = new Vector2(local.x - rx, local.y - ry);
                expected = t.parent.LocalPointToWorld(new Vector3(rx, ry, local.z));
            }
            Transform batch = panel.batchList[0].batchTransform;
            Assert.AreEqual(expected.x, batch.position.x, 1e-4f, what);
            Assert.AreEqual(expected.y, batch.position.y, 1e-4f, what);
            Assert.AreEqual(t.rotation.z, batch.rotation.z, 1e-4f, what);
            Assert.AreEqual(t.lossyScale.x, batch.localScale.x, 1e-4f, what);
            Assert.AreEqual(fraction.x, panel.shaderClipRect.x, 1e-4f, what);
            Assert.AreEqual(fraction.y, panel.shaderClipRect.y, 1e-4f, what);
        }

        [TestCase("nothing")]
        [TestCase("the panel moved")]
        [TestCase("the parent moved")]
        [TestCase("the parent turned")]
        [TestCase("the panel changed parent")]
        [TestCase("a script moved the batch")]
        [TestCase("a script scaled the batch")]
        [TestCase("the camera turned perspective")]
        public void TheBatchesFollowAChangeInTheNextFrame(string change)
        {
            SettledOrthoPanel();
            AssertPlaced("settled");
            Transform batch = panel.batchList[0].batchTransform;
            switch (change)
            {
                case "the panel moved": panel.transform.localPosition = new Vector3(20.75f, 7.5f, 0f); break;
                case "the parent moved": root.position += new Vector3(3f, 1f, 0f); break;
                case "the parent turned": root.rotation = Quaternion.FromAngleAxis(90f, new Vector3(0f, 0f, 1f)); break;
                case "the panel changed parent": panel.transform.parent = Made("other").transform; break;
                case "a script moved the batch": batch.position += new Vector3(50f, 0f, 0f); break;
                case "a script scaled the batch": batch.localScale = new Vector3(3f, 3f, 3f); break;
                case "the camera turned perspective": camera.orthographic = false; break;
            }
            TestEngine.Frames(1);
            AssertPlaced(change);
        }

        // The panel's object takes a new transform (the old one goes); its
        // count starts afresh and may come to equal the old one's, which
        // says nothing about the new pose.
        [Test]
        public void ANewTransformWhoseCountMeetsTheOldOnesIsReadAgain()
        {
            SettledOrthoPanel();
            Transform old = panel.transform;
            for (int i = 0; i < 40; ++i)
                old.localPosition = new Vector3(10.25f + i, -3.5f, 0f);
            TestEngine.Frames(1);
            int count = old.changeCount;
            panel.gameObject.AddComponent<RectTransform>();
            Transform t = panel.transform;
            Assert.AreNotSame(old, t);
            Assert.Less(t.changeCount, count);
            for (float x = 0.25f; t.changeCount < count; x += 1f)
                t.localPosition = new Vector3(x, 6.5f, 0f);
            TestEngine.Frames(1);
            Assert.IsTrue(UiBits.Same(t.worldToLocalMatrix, panel.worldToPanel));
            AssertPlaced("a new transform");
        }

        [Test]
        public void AWorldToPanelMatrixAScriptWroteIsComputedAgain()
        {
            SettledOrthoPanel();
            panel.worldToPanel = Matrix4x4.identity;
            TestEngine.Frames(1);
            Assert.IsTrue(UiBits.Same(panel.transform.worldToLocalMatrix, panel.worldToPanel));
        }

        [TestCase(0f, -0f, false)]
        [TestCase(1.5f, 1.5f, true)]
        [TestCase(float.NaN, float.NaN, true)]
        public void BitsTellZeroFromMinusZero(float a, float b, bool same)
        {
            Assert.AreEqual(same, UiBits.Same(a, b));
        }
    }
}
