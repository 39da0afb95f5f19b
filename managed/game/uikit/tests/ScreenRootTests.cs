// The screen root's virtual height, factor and scale on screens of chosen
// sizes, its broadcasts, and the pixel-exact orthographic camera's size.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    // Counts the pings a broadcast brings.
    public class PingReceiver : MonoBehaviour
    {
        public readonly List<object> pings = new List<object>();
        public void OnUiPing(object argument) { pings.Add(argument); }
    }

    // Switches its root off when pinged, as a handler closing its UI would.
    public class ClosingReceiver : MonoBehaviour
    {
        public UIScreenRoot root;
        public void OnUiPing(object argument) { root.enabled = false; }
    }

    [TestFixture]
    public class ScreenRootTests : PanelFixture
    {
        UIScreenRoot Root(int mode, int floor, int ceiling, bool portrait)
        {
            UIScreenRoot root = Made("root").AddComponent<UIScreenRoot>();
            root.scaleMode = mode;
            root.heightFloor = floor;
            root.heightCeiling = ceiling;
            root.fixedHeight = 720;
            root.portraitCompensation = portrait;
            return root;
        }

        // Mode, limits, portrait compensation, screen; virtual height, and the factor for one height.
        [TestCase(0, 320, 1536, false, 1024, 768, 768, 768, 1f)]
        [TestCase(0, 400, 1536, false, 480, 320, 400, 320, 1.25f)]
        [TestCase(0, 320, 1536, false, 2048, 1536, 1536, 1536, 1f)]
        [TestCase(0, 320, 1536, false, 2732, 2048, 1536, 2048, 0.75f)]
        [TestCase(0, 320, 1536, true, 768, 1024, 1365, 1024, 1f)]
        [TestCase(1, 320, 1536, false, 1024, 768, 720, 1440, 0.5f)]
        [TestCase(2, 320, 1536, false, 1024, 768, 720, 1, 360f)]
        public void VirtualHeightFactorAndScale(int mode, int floor, int ceiling, bool portrait, int width, int height,
                                                int virtualHeight, int factorHeight, float factor)
        {
            int w, h;
            TestEngine.SetScreenSize(width, height, out w, out h);
            UIScreenRoot root = Root(mode, floor, ceiling, portrait);
            TestEngine.Frames(1);
            Assert.AreEqual(virtualHeight, root.VirtualHeight());
            Assert.AreEqual(factor, root.ScreenToVirtualFactorFor(factorHeight), 1e-6f);
            float s = 2f / virtualHeight;
            Assert.AreEqual(new Vector3(s, s, s), root.transform.localScale);
        }

        [Test]
        public void TheFactorOfAnObjectIsItsRootsOrOne()
        {
            int w, h;
            TestEngine.SetScreenSize(480, 200, out w, out h);
            UIScreenRoot root = Root(0, 320, 1536, false);
            GameObject below = Made("below", Made("middle", root.transform).transform);
            Assert.AreEqual(320f / 200f, UIScreenRoot.ScreenToVirtualFactorOf(below), 1e-6f);
            Assert.AreEqual(1f, UIScreenRoot.ScreenToVirtualFactorOf(Made("alone")));
        }

        [Test]
        public void ANullBroadcastArgumentLogsAndReachesNoReceiver()
        {
            UIScreenRoot root = Root(0, 320, 1536, false);
            PingReceiver receiver = Made("receiver", root.transform).AddComponent<PingReceiver>();
            List<string> log = TestEngine.Logged(() => UIScreenRoot.BroadcastToUI("OnUiPing", null));
            Assert.AreEqual(1, log.Count);
            StringAssert.Contains("OnUiPing", log[0]);
            CollectionAssert.IsEmpty(receiver.pings);
            UIScreenRoot.BroadcastToUI("OnUiPing", "hello");
            CollectionAssert.AreEqual(new object[] { "hello" }, receiver.pings);
        }

        // The root switched off by its own receiver leaves the registry during
        // the broadcast; the root after it still hears.
        [Test]
        public void ARootSwitchedOffByItsReceiverLeavesTheNextRootReached()
        {
            UIScreenRoot closing = Root(0, 320, 1536, false), next = Root(0, 320, 1536, false);
            Made("closer", closing.transform).AddComponent<ClosingReceiver>().root = closing;
            PingReceiver receiver = Made("receiver", next.transform).AddComponent<PingReceiver>();
            UIScreenRoot.BroadcastToUI("OnUiPing", "hello");
            CollectionAssert.AreEqual(new object[] { "hello" }, receiver.pings);
            Assert.IsFalse(UIScreenRoot.allRoots.Contains(closing));
        }

        [Test]
        public void APixelCameraBelowTheRootIsSwitchedOffAtSizeOne()
        {
            UIScreenRoot root = Root(0, 320, 1536, false);
            GameObject viewer = Made("camera", root.transform);
            Camera camera = viewer.AddComponent<Camera>();
            camera.orthographicSize = 5f;
            UIPixelOrthoCamera pixels = viewer.AddComponent<UIPixelOrthoCamera>();
            List<string> log = TestEngine.Logged(() => TestEngine.Frames(1));
            Assert.AreEqual(1, log.Count);
            Assert.IsFalse(pixels.enabled);
            Assert.AreEqual(1f, camera.orthographicSize);
        }

        // A 640-pixel-high screen: size = viewport pixel height / 2 x world y scale.
        [TestCase(0f, 1f, 1f, 320f)]
        [TestCase(0f, 0.5f, 1f, 160f)]
        [TestCase(0.5f, 0.5f, 1f, 160f)]
        [TestCase(0f, 1f, 0.5f, 160f)]
        public void PixelCameraSizeFollowsItsViewportAndScale(float y, float height, float scaleY, float size)
        {
            int w, h;
            TestEngine.SetScreenSize(800, 640, out w, out h);
            GameObject viewer = Made("camera");
            viewer.transform.localScale = new Vector3(1f, scaleY, 1f);
            Camera camera = viewer.AddComponent<Camera>();
            camera.rect = new Rect(0f, y, 1f, height);
            viewer.AddComponent<UIPixelOrthoCamera>();
            TestEngine.Frames(1);
            Assert.IsTrue(camera.orthographic);
            Assert.AreEqual(size, camera.orthographicSize, 1e-4f);
        }
    }
}
