// Graphics: the dirty marks and their one rebuild a frame, geometry of odd
// rects, the canvas registry, hit filters and canvas groups, fades, and the
// change-detecting setters and object utility they use.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine.EventSystems;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace QortaEngine.UI.Tests
{
    [TestFixture]
    public class GraphicTests
    {
        GraphicScene scene;

        [SetUp]
        public void Make() { scene = new GraphicScene(); }

        [TearDown]
        public void Clear() { scene.TearDown(); }

        [Test]
        public void ChangesAreDetectedExactlyAndDestroyedObjectsEqualNull()
        {
            Color stored = new Color(float.NaN, 0f, 0f, 1f);
            Assert.IsTrue(PropertyChange.ChangeColor(ref stored, new Color(float.NaN, 0f, 0f, 1f)), "NaN never equals");
            Color same = Color.white;
            Assert.IsFalse(PropertyChange.ChangeColor(ref same, Color.white));

            GameObject gone = new GameObject("Gone");
            Object.DestroyImmediateDefault(gone);
            GameObject field = gone;
            Assert.IsFalse(PropertyChange.ChangeReference(ref field, null), "a destroyed object equals null");
            Assert.IsTrue(ReferenceEquals(field, gone), "and stays stored");
            GameObject empty = null;
            Assert.IsFalse(PropertyChange.ChangeReference(ref empty, null));
            GameObject live = scene.Root("Live");
            GameObject held = live;
            Assert.IsTrue(PropertyChange.ChangeReference(ref held, null));
            Assert.IsNull(held);
            int number = 3;
            Assert.IsFalse(PropertyChange.ChangeValue(ref number, 3));
            Assert.IsTrue(PropertyChange.ChangeValue(ref number, 4));
        }

        [Test]
        public void ADestroyedChildStopsCountingAtOnceAndNullIsAccepted()
        {
            GameObject parent = scene.Root("Parent");
            GameObject child = new GameObject("Child");
            child.transform.parent = parent.transform;
            UIObjectUtil.Destroy(child);
            Assert.AreEqual(0, parent.transform.childCount);
            UIObjectUtil.Destroy(null);
            UIObjectUtil.DestroyNow(null);
        }

        [Test]
        public void MarksCoalesceIntoOneRebuildAndOnlyTheFirstGraphicStageWorks()
        {
            TestGraphic graphic = scene.Graphic("G", null, 50f, 50f, 20f, 20f);
            scene.Rebuild();
            Assert.AreEqual(1, graphic.geometryUpdates);
            Assert.AreEqual(1, graphic.materialUpdates);

            graphic.tintColor = Color.white;
            Assert.IsFalse(graphic.isGeometryDirty || graphic.isMaterialDirty, "the same colour marks nothing");
            graphic.tintColor = new Color(1f, 1f, 1f, 0.5f);
            graphic.tintColor = new Color(1f, 1f, 1f, 0.25f);
            Assert.IsTrue(graphic.isGeometryDirty);
            Assert.IsFalse(graphic.isMaterialDirty, "alpha lives in the vertices");
            graphic.RebuildForStage(RebuildStage.LatePreRenderStage);
            Assert.IsTrue(graphic.isGeometryDirty, "stage 4 does nothing");
            scene.Rebuild();
            Assert.AreEqual(2, graphic.geometryUpdates, "two changes, one rebuild");
            Assert.AreEqual(1, graphic.materialUpdates);

            int callbacks = 0;
            graphic.AddGeometryDirtyCallback(() => ++callbacks);
            graphic.enabled = false;
            graphic.MarkAllDirty();
            Assert.IsFalse(graphic.isGeometryDirty || graphic.isMaterialDirty);
            Assert.AreEqual(0, callbacks, "nothing while inactive");
        }

        [Test]
        public void ANegativeRectSendsAnEmptyListThroughTheEffects()
        {
            TestGraphic graphic = scene.Graphic("G", null, 50f, 50f, 20f, 20f);
            CountingEffect effect = graphic.gameObject.AddComponent<CountingEffect>();
            scene.Rebuild();
            Assert.AreEqual(4, effect.lastCount);
            List<UIVertex> quad = graphic.Filled();
            Assert.AreEqual(new Vector3(-10f, -10f, 0f), quad[0].position);
            Assert.AreEqual(new Vector3(-10f, 10f, 0f), quad[1].position);
            Assert.AreEqual(new Vector3(10f, 10f, 0f), quad[2].position);
            Assert.AreEqual(new Vector2(1f, 0f), quad[3].texCoord0);

            graphic.GetRectTransform().sizeDelta = new Vector2(-1f, 20f);
            graphic.MarkGeometryDirty();
            scene.Rebuild();
            Assert.AreEqual(2, effect.calls);
            Assert.AreEqual(0, effect.lastCount);
        }

        // A graphic rebuilt without effects skips the search until the scene's
        // components change: an effect added later is run on the next
        // rebuild, and one removed is no longer run.
        [Test]
        public void AnEffectAddedAfterRebuildsWithoutOneIsRunOnTheNext()
        {
            TestGraphic graphic = scene.Graphic("G", null, 50f, 50f, 20f, 20f);
            scene.Rebuild();
            graphic.MarkGeometryDirty();
            scene.Rebuild();
            CountingEffect effect = graphic.gameObject.AddComponent<CountingEffect>();
            graphic.MarkGeometryDirty();
            scene.Rebuild();
            Assert.AreEqual(1, effect.calls);
            Assert.AreEqual(4, effect.lastCount);

            Object.DestroyImmediateDefault(effect);
            graphic.MarkGeometryDirty();
            scene.Rebuild();
            graphic.MarkGeometryDirty();
            scene.Rebuild();
            CountingEffect second = graphic.gameObject.AddComponent<CountingEffect>();
            graphic.MarkGeometryDirty();
            scene.Rebuild();
            Assert.AreEqual(1, effect.calls, "a removed effect is not run");
            Assert.AreEqual(1, second.calls);
        }

        [Test]
        public void WithoutACanvasTheRectIsPlainAndNothingIsRegistered()
        {
            GameObject loose = scene.Root("Loose");
            loose.GetComponent<RectTransform>().sizeDelta = new Vector2(10.3f, 7.7f);
            TestGraphic graphic = loose.AddComponent<TestGraphic>();
            Assert.IsNull(graphic.GetCanvas());
            Assert.AreEqual(loose.GetComponent<RectTransform>().rect, graphic.GetSnappedRect());
            Assert.AreEqual(0, GraphicCanvasRegistry.GetGraphicsForCanvas(scene.canvas).Count);
        }

        [Test]
        public void TheRegistryKeepsOneEntryAndFollowsAMoveBetweenCanvases()
        {
            TestGraphic graphic = scene.Graphic("G", null, 50f, 50f, 20f, 20f);
            GraphicCanvasRegistry.RegisterGraphicForCanvas(scene.canvas, graphic);
            Assert.AreEqual(1, GraphicCanvasRegistry.GetGraphicsForCanvas(scene.canvas).Count);

            GameObject otherRoot = scene.Root("Other Canvas");
            Canvas other = otherRoot.AddComponent<Canvas>();
            GraphicCanvasRegistry.UnregisterGraphicForCanvas(other, graphic);
            Assert.AreEqual(0, GraphicCanvasRegistry.GetGraphicsForCanvas(other).Count, "unregistering makes nothing");

            graphic.transform.SetParent(otherRoot.transform, false);
            Assert.AreEqual(0, GraphicCanvasRegistry.GetGraphicsForCanvas(scene.canvas).Count);
            Assert.AreSame(graphic, GraphicCanvasRegistry.GetGraphicsForCanvas(other)[0]);
            Assert.AreSame(other, graphic.GetCanvas());
        }

        [Test]
        public void HitFiltersRejectUpTheHierarchyUnlessAGroupIgnoresItsParents()
        {
            GameObject parent = scene.Rect("Parent", null, 50f, 50f, 100f, 100f);
            TestGraphic graphic = scene.Graphic("G", parent, 50f, 50f, 20f, 20f);
            Assert.IsTrue(graphic.HitTest(Vector2.zero, null));
            CanvasGroup parentGroup = parent.AddComponent<CanvasGroup>();
            parentGroup.blocksRaycasts = false;
            Assert.IsFalse(graphic.HitTest(Vector2.zero, null));
            CanvasGroup own = graphic.gameObject.AddComponent<CanvasGroup>();
            own.ignoreParentGroups = true;
            Assert.IsTrue(graphic.HitTest(Vector2.zero, null), "the parent's group is skipped");
            parent.AddComponent<HitFilter>().accept = false;
            Assert.IsFalse(graphic.HitTest(Vector2.zero, null), "other filters are still asked");
        }

        [Test]
        public void FadesCompareAllFourChannelsAndAnInactiveGraphicTakesTheTargetAtOnce()
        {
            TestGraphic graphic = scene.Graphic("G", null, 50f, 50f, 20f, 20f);
            CanvasRenderer renderer = graphic.GetCanvasRenderer();
            renderer.SetColor(new Color(1f, 1f, 1f, 0.5f));
            int runs = 0;
            GraphicFade last = new GraphicFade();
            GraphicFadeSlots.runner = (host, fade) => { ++runs; last = fade; };
            try
            {
                graphic.FadeAlpha(0.5f, 0.2f, true);
                Assert.AreEqual(1, runs, "the target is black with alpha 0.5, not the current colour");
                Assert.AreEqual(2, last.channels);
                Assert.AreEqual(new Color(0f, 0f, 0f, 0.5f), last.targetColor);
                graphic.FadeColor(new Color(1f, 1f, 1f, 0.5f), 0.2f, true, true);
                Assert.AreEqual(1, runs, "equal to the renderer's colour: nothing to fade");
            }
            finally
            {
                GraphicFadeSlots.runner = null;
            }
            graphic.gameObject.SetActive(false);
            renderer.SetColor(new Color(1f, 1f, 1f, 0.5f));
            graphic.FadeColor(new Color(0f, 1f, 0f, 0.25f), 0.2f, true, false);
            Assert.AreEqual(new Color(0f, 1f, 0f, 0.5f), renderer.GetColor(), "colour only, at once");
        }
    }
}
