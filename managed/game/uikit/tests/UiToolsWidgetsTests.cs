// The tools that know the kit's classes: the camera for a layer and its
// sides, hit depths, depths above and their renumbering, colliders fitted to
// widgets, new widgets and sprites, and UI roots built once and reused.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace UiKit.Tests
{
    [TestFixture]
    public class UiToolsWidgetsTests
    {
        // A layer no other test draws.
        const int Layer = 12;
        readonly List<GameObject> made = new List<GameObject>();

        [TearDown]
        public void DestroyEverything()
        {
            DestroyRootsAndListeners();
            foreach (GameObject go in made)
                if (go)
                    Object.DestroyImmediateDefault(go);
            made.Clear();
            DrawBatch.ReleaseAllBatches();
            TestEngine.Frames(1);
        }

        // The UI roots the tools built (reused while one is there) and the
        // audio listeners they added.
        internal static void DestroyRootsAndListeners()
        {
            foreach (UIScreenRoot root in Object.FindAllOfTypeTyped<UIScreenRoot>())
                Object.DestroyImmediateDefault(root.gameObject);
            foreach (AudioListener ear in Object.FindAllOfTypeTyped<AudioListener>())
                Object.DestroyImmediateDefault(ear.gameObject);
        }

        GameObject Made(string name)
        {
            var go = new GameObject(name);
            made.Add(go);
            return go;
        }

        Camera NewCamera(bool uiCamera, UIHitMode mode = UIHitMode.Widgets3D)
        {
            GameObject go = Made("Camera");
            Camera cam = go.AddComponent<Camera>();
            cam.cullingMask = 1 << Layer;
            if (uiCamera)
                go.AddComponent<UICamera>().hitMode = mode;
            return cam;
        }

        UIWidget Widget(GameObject parent, int depth)
        {
            UIWidget w = UiTools.NewChildWith<UIWidget>(parent);
            w.depth = depth;
            return w;
        }

        // Only the pass over all cameras asks whether a camera is enabled.
        [TestCase(true, true, true)]
        [TestCase(true, false, true)]
        [TestCase(false, true, true)]
        [TestCase(false, false, false)]
        public void TheCameraForALayerAsksEnabledOnlyInTheAllCamerasPass(bool uiCamera, bool enabled, bool found)
        {
            Camera cam = NewCamera(uiCamera);
            cam.enabled = enabled;
            Assert.AreEqual(found ? cam : null, UiTools.CameraForLayerLookup(Layer));
            Assert.IsNull(UiTools.CameraForLayerLookup(Layer + 1), "no camera draws the next layer");
        }

        // In the camera's own space a full-screen view's sides lie half the
        // screen away; both calls fill the one shared array.
        [Test]
        public void CameraSidesLieHalfTheScreenAwayInTheCamerasSpace()
        {
            int oldWidth, oldHeight;
            TestEngine.SetScreenSize(1024, 768, out oldWidth, out oldHeight);
            try
            {
                Camera cam = NewCamera(false);
                cam.transform.position = new Vector3(5f, 6f, 7f);
                Vector3[] sides = UiTools.CameraSides(cam, 3f, cam.transform);
                Assert.AreEqual(new Vector3(-512f, 0f, 3f), sides[0]);
                Assert.AreEqual(new Vector3(0f, 384f, 3f), sides[1]);
                Assert.AreEqual(new Vector3(512f, 0f, 3f), sides[2]);
                Assert.AreEqual(new Vector3(0f, -384f, 3f), sides[3]);
                Assert.AreSame(sides, UiTools.CameraCorners(cam, 1f, cam.transform));
                Assert.AreEqual(new Vector3(-512f, -384f, 1f), sides[0], "the corners replaced the sides");
            }
            finally
            {
                TestEngine.SetScreenSize(oldWidth, oldHeight, out oldWidth, out oldHeight);
            }
        }

        [Test]
        public void AComponentIsFoundOnAGrandparent()
        {
            GameObject top = Made("Top");
            UIPanel panel = top.AddComponent<UIPanel>();
            GameObject grandchild = UiTools.NewChild(UiTools.NewChild(top));
            Assert.AreSame(panel, UiTools.ComponentUpward<UIPanel>(grandchild));
            Assert.IsNull(UiTools.ComponentUpward<UIPanel>((GameObject)null));
        }

        // Equal depths stay equal, every step becomes one, from 0.
        [TestCase(new[] { 12, 5, 9, 5 }, new[] { 2, 0, 1, 0 })]
        [TestCase(new[] { 3, 3, 3 }, new[] { 0, 0, 0 })]
        [TestCase(new[] { -4, 7 }, new[] { 0, 1 })]
        public void RenumberingWidgetsAndPanelsClosesTheGaps(int[] depths, int[] renumbered)
        {
            GameObject root = Made("Root");
            var widgets = new UIWidget[depths.Length];
            var panels = new UIPanel[depths.Length];
            for (int i = 0; i < depths.Length; ++i)
            {
                widgets[i] = Widget(root, depths[i]);
                GameObject panelObject = Made("Panel");
                panels[i] = panelObject.AddComponent<UIPanel>();
                panels[i].depth = depths[i];
            }
            Assert.AreEqual(depths.Length, UiTools.RenumberWidgetDepths());
            Assert.AreEqual(depths.Length, UiTools.RenumberPanelDepths());
            for (int i = 0; i < depths.Length; ++i)
            {
                Assert.AreEqual(renumbered[i], widgets[i].depth, "widget " + i);
                Assert.AreEqual(renumbered[i], panels[i].depth, "panel " + i);
            }
        }

        [Test]
        public void RaisingToTheFrontAndLoweringToTheBackRenumberAfterwards()
        {
            GameObject root = Made("Root");
            UIWidget a = Widget(root, 0), b = Widget(root, 1), c = Widget(root, 2);
            UiTools.RaiseToFront(a.gameObject);
            CollectionAssert.AreEqual(new[] { 2, 0, 1 }, new[] { a.depth, b.depth, c.depth });
            UiTools.LowerToBack(c.gameObject);
            CollectionAssert.AreEqual(new[] { 2, 1, 0 }, new[] { a.depth, b.depth, c.depth });
        }

        [Test]
        public void ShiftingAPanelShiftsThePanelsOfInactiveDescendants()
        {
            GameObject top = Made("Top");
            UIPanel outer = top.AddComponent<UIPanel>();
            GameObject child = UiTools.NewChild(top);
            UIPanel inner = child.AddComponent<UIPanel>();
            UIWidget widget = Widget(child, 4);
            child.SetActive(false);
            Assert.AreEqual(UiTools.ShiftedPanels, UiTools.ShiftDepth(top, 3));
            Assert.AreEqual(3, outer.depth);
            Assert.AreEqual(3, inner.depth);
            Assert.AreEqual(4, widget.depth, "widgets stay when there is a panel");
            Assert.AreEqual(UiTools.ShiftedWidgets, UiTools.ShiftDepth(widget.gameObject, -6));
            Assert.AreEqual(-2, widget.depth);
            Assert.AreEqual(UiTools.ShiftedNothing, UiTools.ShiftDepth(null, 1));
        }

        // The object's own widget wins; else the nearest enabled one below.
        [TestCase(new int[0], new bool[0], 0)]
        [TestCase(new[] { 7, 4 }, new[] { true, true }, 4)]
        [TestCase(new[] { 7, 4 }, new[] { true, false }, 7)]
        [TestCase(new[] { 7, 4 }, new[] { false, false }, int.MaxValue)]
        public void HitDepthOfTheWidgetsBelow(int[] depths, bool[] enabled, int expected)
        {
            GameObject root = Made("Root");
            for (int i = 0; i < depths.Length; ++i)
                Widget(UiTools.NewChild(root), depths[i]).enabled = enabled[i];
            Assert.AreEqual(expected, UiTools.HitDepth(root));
            Assert.AreEqual(9, UiTools.HitDepth(Widget(root, 9).gameObject));
            Assert.AreEqual(0, UiTools.HitDepth(null));
        }

        [TestCase(false, 10)]
        [TestCase(true, 5)]
        public void DepthAboveMaySkipChildrenThatTakeTheirOwnInput(bool ignoreChildrenWithColliders, int expected)
        {
            GameObject root = Made("Root");
            Widget(root, 4);
            Widget(root, 9).gameObject.AddComponent<BoxCollider2D>();
            Assert.AreEqual(expected, UiTools.DepthAbove(root, ignoreChildrenWithColliders));
            Assert.AreEqual(0, UiTools.DepthAbove(Made("Empty")));
            Assert.AreEqual(0, UiTools.DepthAbove(null));
        }

        // A 2D UI camera's widgets get a 2D trigger box, a 3D one's a 3D box.
        [TestCase(UIHitMode.Widgets2D, true)]
        [TestCase(UIHitMode.Scene2D, true)]
        [TestCase(UIHitMode.Widgets3D, false)]
        public void EnsuringAColliderFitsATriggerBoxOfTheCamerasKind(UIHitMode mode, bool flat)
        {
            NewCamera(true, mode);
            GameObject root = Made("Root");
            root.layer = Layer;
            UIWidget widget = Widget(root, 0);
            widget.gameObject.layer = Layer;
            widget.width = 40;
            widget.height = 20;
            UiTools.EnsureCollider(widget.gameObject);
            Assert.IsTrue(widget.colliderFollowsSize);
            if (!flat)
            {
                BoxCollider box3D = widget.FindComponentTyped<BoxCollider>();
                Assert.IsNotNull(box3D);
                Assert.IsNull(widget.FindComponentTyped<BoxCollider2D>());
                Assert.IsTrue(box3D.isTrigger);
                Assert.AreEqual(Vector3.zero, box3D.center);
                Assert.AreEqual(new Vector3(40f, 20f, 0f), box3D.size);
                // A part drawn: the box spans that part.
                widget.drawnPart = new Vector4(0.5f, 0f, 1f, 1f);
                UiTools.RefitCollider(widget.gameObject);
                Assert.AreEqual(new Vector3(10f, 0f, 0f), box3D.center);
                Assert.AreEqual(new Vector3(20f, 20f, 0f), box3D.size);
                return;
            }
            BoxCollider2D box = widget.FindComponentTyped<BoxCollider2D>();
            Assert.IsNotNull(box);
            Assert.IsTrue(box.isTrigger);
            Assert.AreEqual(Vector2.zero, box.center);
            Assert.AreEqual(new Vector2(40f, 20f), box.size);

            // An object without a widget spans the widgets below it.
            widget.transform.localPosition = new Vector3(10f, 5f, 0f);
            UiTools.EnsureCollider(root);
            box = root.GetComponent<BoxCollider2D>();
            Assert.AreEqual(new Vector2(10f, 5f), box.center);
            Assert.AreEqual(new Vector2(40f, 20f), box.size);
            // The widget's own box follows its size from then on.
            widget.width = 60;
            Assert.AreEqual(new Vector2(60f, 20f), widget.FindComponentTyped<BoxCollider2D>().size);
            widget.enabled = false;
            widget.width = 80;
            Assert.AreEqual(new Vector2(60f, 20f), widget.FindComponentTyped<BoxCollider2D>().size);
        }

        [TestCase(1, ImageLayout.NineSlice)]
        [TestCase(0, ImageLayout.SingleQuad)]
        public void ANewSpriteIsSlicedWhenItsSpriteHasABorder(int border, ImageLayout kind)
        {
            UISpriteAtlas atlas = Made("Atlas").AddComponent<UISpriteAtlas>();
            var data = new UISpriteData { name = "Panel" };
            data.SetSpriteBorder(0, 0, 0, border);
            atlas.sprites.Add(data);
            GameObject parent = Made("Parent");
            parent.layer = Layer;
            Widget(parent, 6);
            UISpriteWidget s = UiTools.NewSprite(parent, atlas, "Panel");
            Assert.AreEqual(kind, s.layout);
            Assert.AreSame(atlas, s.atlas);
            Assert.AreEqual("Panel", s.spriteName);
            Assert.AreEqual(7, s.depth, "above the parent's widgets");
            Assert.AreEqual(Layer, s.gameObject.layer);
            Assert.AreEqual(100, s.width);
            Assert.AreEqual(100, s.height);
            Assert.AreSame(parent.transform, s.transform.parent);
            Assert.AreEqual(ImageLayout.SingleQuad, UiTools.NewSprite(parent, null, "Panel").layout);
        }

        [Test]
        public void ABuiltRootIsReusedAndThe3DVariantGetsARootOfItsOwn()
        {
            int uiLayer = LayerMask.NameToLayer(UiLiterals.PrimaryUiLayer);
            Camera scene = NewCamera(false);
            scene.cullingMask = -1;
            scene.clearFlags = CameraClearFlags.SolidColour;
            scene.depth = 3f;

            UIPanel panel = UiTools.BuildUiRoot(false);
            UIScreenRoot root = panel.FindComponentTyped<UIScreenRoot>();
            Assert.IsNotNull(root);
            Assert.AreEqual(UiLiterals.Root2DName, root.name);
            Assert.AreEqual(uiLayer, root.gameObject.layer);
            Assert.AreEqual(0, root.scaleMode);
            Camera cam = root.FindComponentBelowTyped<UICamera>().UICameraCachedCamera();
            Assert.IsTrue(cam.orthographic);
            Assert.AreEqual(1f, cam.orthographicSize);
            Assert.AreEqual(-10f, cam.nearClipPlane);
            Assert.AreEqual(10f, cam.farClipPlane);
            Assert.AreEqual(1 << uiLayer, cam.cullingMask);
            Assert.AreEqual(CameraClearFlags.Depth, cam.clearFlags, "another camera fills the screen");
            Assert.AreEqual(4f, cam.depth);
            Assert.AreEqual(~(1 << uiLayer), scene.cullingMask);
            Assert.IsNotNull(cam.FindComponentTyped<AudioListener>(), "the first ear");

            Assert.AreSame(panel, UiTools.BuildUiRoot(false));
            Assert.AreEqual(1, Object.FindAllOfTypeTyped<UIScreenRoot>().Length);

            UIPanel panel3D = UiTools.BuildUiRoot(true);
            Assert.AreNotSame(panel, panel3D);
            UIScreenRoot root3D = panel3D.FindComponentTyped<UIScreenRoot>();
            Assert.AreEqual(UiLiterals.Root3DName, root3D.name);
            Assert.AreEqual(1, root3D.scaleMode);
            Camera cam3D = root3D.FindComponentBelowTyped<UICamera>().UICameraCachedCamera();
            Assert.IsFalse(cam3D.orthographic);
            Assert.AreEqual(0.1f, cam3D.nearClipPlane);
            Assert.AreEqual(4f, cam3D.farClipPlane);
            Assert.AreEqual(new Vector3(0f, 0f, -700f), cam3D.transform.localPosition);
            Assert.AreEqual(5f, cam3D.depth);
            Assert.AreEqual(1, Object.FindAllOfTypeTyped<AudioListener>().Length, "no second ear");
        }

        [Test]
        public void AGivenHierarchyHangsUnderThePanelOnItsLayer()
        {
            GameObject top = Made("Content");
            GameObject leaf = UiTools.NewChild(UiTools.NewChild(top));
            top.transform.localScale = new Vector3(3f, 3f, 3f);
            UIPanel panel = UiTools.BuildUiRoot(leaf.transform, false, Layer);
            Assert.AreSame(panel.transform, top.transform.parent);
            Assert.AreEqual(Vector3.one, top.transform.localScale);
            Assert.AreEqual(Layer, leaf.layer);
            Assert.AreEqual(Layer, panel.gameObject.layer);

            // A hierarchy already under the panel gets a panel of its own.
            UIPanel own = UiTools.BuildUiRoot(leaf.transform, false, Layer);
            Assert.AreNotSame(panel, own);
            Assert.AreSame(panel.transform.root, own.transform);
        }
    }
}
