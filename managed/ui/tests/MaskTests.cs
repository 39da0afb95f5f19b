// Stencil masking: reference values by depth, the shared variants of the
// material cache, the mask's own material copy and its notices to the
// graphics below it.
using NUnit.Framework;
using QortaEngine.EventSystems;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace QortaEngine.UI.Tests
{
    [TestFixture]
    public class MaskTests
    {
        GraphicScene scene;

        [SetUp]
        public void Make() { scene = new GraphicScene(); }

        [TearDown]
        public void Clear() { scene.TearDown(); }

        // A chain of masked levels (each a graphic with a mask), with a graphic under the last.
        TestGraphic UnderMasks(int levels, out StencilMask innermost)
        {
            GameObject parent = null;
            innermost = null;
            for (int i = 0; i < levels; ++i)
            {
                TestGraphic level = scene.Graphic("Mask " + i, parent, 50f, 50f, 40f, 40f);
                innermost = level.gameObject.AddComponent<StencilMask>();
                parent = level.gameObject;
            }
            return scene.Graphic("Masked", parent, 20f, 20f, 10f, 10f);
        }

        const string kPlainShader = "Shader \"Test/Plain\" { Properties { _Color (\"Main Color\", Color) = (1, 1, 1, 1) } SubShader { Pass { ZWrite Off } } }";

        static int StencilOf(Material material) { return (int)material.GetFloatByName(StencilMaterialCache.kStencilProperty); }

        [Test]
        public void ReferenceValuesHaveOneBitALevelUpToEight()
        {
            var cases = new[] { new { levels = 1, reference = 1 }, new { levels = 2, reference = 3 },
                                new { levels = 3, reference = 7 }, new { levels = 9, reference = 255 } };
            foreach (var c in cases)
            {
                StencilMask innermost;
                TestGraphic graphic = UnderMasks(c.levels, out innermost);
                Material material = graphic.GetMaterial();
                Assert.AreNotSame(graphic.GetDefaultMaterial(), material, c.levels + " levels");
                Assert.AreEqual(c.reference, StencilOf(material), c.levels + " levels");
                Assert.AreEqual(3, (int)material.GetFloatByName(StencilMaterialCache.kStencilCompareProperty));
                scene.TearDown();
                scene = new GraphicScene();
            }
        }

        [Test]
        public void ADisabledMaskOrOneOnTheGraphicsOwnObjectGivesTheBaseMaterial()
        {
            StencilMask mask;
            TestGraphic graphic = UnderMasks(1, out mask);
            mask.enabled = false;
            Assert.AreSame(graphic.GetDefaultMaterial(), graphic.GetMaterial(), "in a mask, depth 0");

            TestGraphic alone = scene.Graphic("Alone", null, 50f, 50f, 10f, 10f);
            alone.gameObject.AddComponent<StencilMask>();
            Assert.AreSame(alone.GetDefaultMaterial(), alone.GetMaterial());
        }

        [Test]
        public void TheCacheSharesOneVariantPerBaseAndValueAndDestroysItWithItsLastUser()
        {
            Material baseMaterial = Canvas.GetDefaultCanvasMaterial();
            Material first = StencilMaterialCache.Acquire(baseMaterial, 3);
            Material second = StencilMaterialCache.Acquire(baseMaterial, 3);
            Material other = StencilMaterialCache.Acquire(baseMaterial, 1);
            Assert.AreSame(first, second);
            Assert.AreNotSame(first, other);
            Assert.AreEqual(3, StencilOf(first));
            StencilMaterialCache.Release(first);
            TestEngine.Frames(1);
            Assert.IsTrue(first != null, "one user left");
            StencilMaterialCache.Release(second);
            StencilMaterialCache.Release(second);
            TestEngine.Frames(1);
            Assert.IsTrue(first == null, "destroyed with its last user");
            StencilMaterialCache.Release(other);
            StencilMaterialCache.Release(baseMaterial);

            Assert.IsNull(StencilMaterialCache.Acquire(baseMaterial, 0));
            Assert.IsNull(StencilMaterialCache.Acquire(null, 1));
            Material plain = new Material(kPlainShader);
            NativeCalls.StartLogCapture();
            Assert.IsNull(StencilMaterialCache.Acquire(plain, 1));
            Assert.IsNull(StencilMaterialCache.Acquire(plain, 1));
            string log = NativeCalls.StopLogCapture();
            Assert.AreEqual(2, log.Split(new[] { "stencil properties" }, System.StringSplitOptions.None).Length - 1, log);
            Object.DestroyImmediateDefault(plain);
        }

        [Test]
        public void TheMaskCopyWritesColourOnlyWhenItsGraphicIsDrawn()
        {
            StencilMask mask;
            UnderMasks(1, out mask);
            Material baseMaterial = Canvas.GetDefaultCanvasMaterial();
            Material copy = mask.FilterMaterial(baseMaterial);
            Assert.AreEqual(15, (int)copy.GetFloatByName(StencilMask.kColorMaskProperty));
            mask.drawMaskGraphic = false;
            Material hidden = mask.FilterMaterial(baseMaterial);
            Assert.AreEqual(0, (int)hidden.GetFloatByName(StencilMask.kColorMaskProperty));
            TestEngine.Frames(1);
            Assert.IsTrue(copy == null, "the previous copy is destroyed, at the frame's end");
            Assert.IsTrue(mask.graphic.GetCanvasRenderer().isMask);
            mask.enabled = false;
            TestEngine.Frames(1);
            Assert.IsTrue(hidden == null, "disabling destroys the copy");
            Assert.IsFalse(mask.graphic.GetCanvasRenderer().isMask);
            Assert.AreSame(baseMaterial, mask.FilterMaterial(baseMaterial), "inactive: the base unchanged");
        }

        [Test]
        public void DisablingNotifiesClientsBelowButNotOnItsOwnObject()
        {
            StencilMask mask;
            TestGraphic graphic = UnderMasks(1, out mask);
            MaskClientLog below = graphic.gameObject.AddComponent<MaskClientLog>();
            MaskClientLog own = mask.gameObject.AddComponent<MaskClientLog>();
            mask.enabled = false;
            Assert.AreEqual(1, below.notices);
            Assert.AreEqual(0, own.notices);
        }

        [Test]
        public void APointOutsideTheMaskIsRejected()
        {
            StencilMask mask;
            TestGraphic graphic = UnderMasks(1, out mask);
            // The mask spans 30..70 on both axes from the overlay canvas's corner.
            Rect canvasRect = scene.canvas.FindComponentTyped<RectTransform>().rect;
            Vector2 origin = RectTransformUtility.WorldPointToScreenPoint(
                null, scene.canvas.transform.LocalPointToWorld(new Vector3(canvasRect.x, canvasRect.y, 0f)));
            Assert.IsTrue(mask.AcceptsRaycastAt(origin + new Vector2(50f, 50f), null));
            Assert.IsFalse(mask.AcceptsRaycastAt(origin + new Vector2(75f, 50f), null));
            Assert.IsFalse(graphic.HitTest(origin + new Vector2(75f, 50f), null));
        }

        // A masked hierarchy torn down while its masks are in effect: a mask's
        // graphic destroyed under it, then the whole chain; the frames after
        // it rebuild what is left without an error.
        [Test]
        public void TearingDownAMaskedChainMidFrameLeavesNoError()
        {
            StencilMask innermost;
            TestGraphic graphic = UnderMasks(3, out innermost);
            TestEngine.Frames(1);
            NativeCalls.StartLogCapture();
            Object.DestroyImmediateDefault(innermost.graphic);
            Assert.IsFalse(innermost.IsMaskInEffect());
            TestEngine.Frames(1);
            Assert.AreEqual(3, StencilOf(graphic.GetMaterial()), "two levels still mask");
            Object.DestroyImmediateDefault(scene.made[0].transform.GetChild(0).gameObject);
            TestEngine.Frames(2);
            Assert.AreEqual("", NativeCalls.StopLogCapture());
        }
    }
}
