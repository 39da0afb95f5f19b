// Raycasters: a canvas's graphics under a pointer, front-most first, with
// blockers and back faces; 3D and 2D colliders through a camera.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine.EventSystems;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace QortaEngine.UI.Tests
{
    [TestFixture]
    public class RaycasterTests
    {
        GraphicScene scene;
        UIEventSystem system;
        readonly List<RaycastResult> results = new List<RaycastResult>();

        [SetUp]
        public void Make()
        {
            scene = new GraphicScene();
            system = scene.Root("Event System").AddComponent<UIEventSystem>();
            results.Clear();
        }

        [TearDown]
        public void Clear() { scene.TearDown(); }

        PointerEventData At(float x, float y)
        {
            PointerEventData data = new PointerEventData(system);
            data.screenPoint = new Vector2(x, y);
            return data;
        }

        static RaycastResult Filler() { return new RaycastResult(); }

        [Test]
        public void AnOverlayCanvasReportsItsDrawnGraphicsDeepestFirstAtDistanceZero()
        {
            CanvasGraphicRaycaster raycaster = scene.canvas.gameObject.AddComponent<CanvasGraphicRaycaster>();
            scene.canvas.sortingOrder = 5;
            // Eight siblings drawn in order (depths 0..7): the fourth and the last lie over (100, 100).
            TestGraphic[] graphics = new TestGraphic[8];
            for (int i = 0; i < graphics.Length; ++i)
            {
                bool over = i == 3 || i == 7;
                graphics[i] = scene.Graphic("G" + i, null, over ? 100f : 250f, over ? 100f : 400f, 20f, 20f);
            }
            TestEngine.Frames(1);
            Assert.AreEqual(3, graphics[3].GetDepth());
            Assert.AreEqual(7, graphics[7].GetDepth());
            TestGraphic undrawn = scene.Graphic("Undrawn", null, 100f, 100f, 20f, 20f);
            Assert.AreEqual(-1, undrawn.GetDepth());

            for (int i = 0; i < 4; ++i)
                results.Add(Filler());
            raycaster.CastRay(At(100f, 100f), results);
            Assert.AreEqual(6, results.Count, "the undrawn graphic is never hit");
            Assert.AreSame(graphics[7].gameObject, results[4].hitObject);
            Assert.AreSame(graphics[3].gameObject, results[5].hitObject);
            Assert.AreEqual(4f, results[4].hitIndex);
            Assert.AreEqual(5f, results[5].hitIndex);
            Assert.AreEqual(0f, results[4].hitDistance);
            Assert.AreEqual(7, results[4].graphicDepth);
            Assert.AreEqual(5, results[4].sortOrder);
            Assert.IsNull(raycaster.viewCamera);
            Assert.AreEqual(5, raycaster.SortPriority);
            Assert.AreEqual(scene.canvas.renderOrder, raycaster.RenderPriority);

            results.Clear();
            raycaster.CastRay(At(-5f, 100f), results);
            raycaster.CastRay(At(100f, GraphicScene.kHeight + 1f), results);
            Assert.AreEqual(0, results.Count, "outside the screen nothing is found");

            // Turned away from the viewer: skipped unless back faces are wanted.
            graphics[7].transform.rotation = Quaternion.FromAngleAxis(180f, Vector3.axisY);
            raycaster.CastRay(At(100f, 100f), results);
            Assert.AreEqual(1, results.Count);
            results.Clear();
            raycaster.skipBackFacing = false;
            raycaster.CastRay(At(100f, 100f), results);
            Assert.AreEqual(2, results.Count);
        }

        [Test]
        public void ABlockerInFrontHidesAWorldGraphicAndNoCameraSkipsBlocking()
        {
            GameObject eye = scene.Root("Eye");
            Camera camera = eye.AddComponent<Camera>();
            scene.canvas.renderMode = CanvasRenderMode.WorldSpace;
            scene.canvas.worldCamera = camera;
            RectTransform canvasRect = scene.canvas.FindComponentTyped<RectTransform>();
            canvasRect.sizeDelta = new Vector2(10f, 10f);
            canvasRect.position = new Vector3(0f, 0f, 5f);
            CanvasGraphicRaycaster raycaster = scene.canvas.gameObject.AddComponent<CanvasGraphicRaycaster>();
            TestGraphic graphic = scene.Rect("Panel", null, 0f, 0f, 10f, 10f).AddComponent<TestGraphic>();
            graphic.GetRectTransform().anchorMin = Vector2.zero;
            graphic.GetRectTransform().anchorMax = Vector2.one;
            graphic.GetRectTransform().sizeDelta = Vector2.zero;
            graphic.GetRectTransform().anchoredPosition = Vector2.zero;
            TestEngine.Frames(1);
            Vector2 centre = new Vector2(GraphicScene.kWidth / 2f, GraphicScene.kHeight / 2f);
            raycaster.CastRay(At(centre.x, centre.y), results);
            Assert.AreEqual(1, results.Count, "the graphic alone");
            Assert.AreEqual(5f - camera.nearClipPlane, results[0].hitDistance, 1e-3f, "from the near plane");

            GameObject wall = scene.Root("Wall");
            wall.transform.position = new Vector3(0f, 0f, 2f);
            wall.AddComponent<BoxCollider>();
            TestEngine.Frames(1);
            results.Clear();
            raycaster.blockers = CanvasGraphicRaycaster.BlockerKind.Blockers3D;
            raycaster.CastRay(At(centre.x, centre.y), results);
            Assert.AreEqual(0, results.Count, "a 3D blocker at 1.5 hides the graphic at 4.7");
            raycaster.blockers = CanvasGraphicRaycaster.BlockerKind.Blockers2D;
            raycaster.CastRay(At(centre.x, centre.y), results);
            Assert.AreEqual(1, results.Count, "2D blockers do not see a 3D wall");

            // A camera-space canvas without its camera, and a world canvas without
            // any camera: blocking has no camera to cast from and is skipped.
            results.Clear();
            scene.canvas.renderMode = CanvasRenderMode.CameraPlane;
            scene.canvas.worldCamera = null;
            raycaster.blockers = CanvasGraphicRaycaster.BlockerKind.AllBlockers;
            Assert.IsNull(raycaster.viewCamera);
            Assert.DoesNotThrow(() => raycaster.CastRay(At(centre.x, centre.y), results));
            scene.canvas.renderMode = CanvasRenderMode.WorldSpace;
            Object.DestroyImmediateDefault(eye);
            Assert.IsNull(raycaster.viewCamera, "no main camera either");
            Assert.DoesNotThrow(() => raycaster.CastRay(At(centre.x, centre.y), results));
        }

        [Test]
        public void ColliderHitsComeNearestFirstAndCarryTheirRenderersSorting()
        {
            GameObject eye = scene.Root("Eye");
            Camera camera = eye.AddComponent<Camera>();
            Collider3DRaycaster raycaster = eye.AddComponent<Collider3DRaycaster>();
            float[] depths = { 5f, 2f, 9f };
            GameObject[] boxes = new GameObject[3];
            for (int i = 0; i < boxes.Length; ++i)
            {
                boxes[i] = scene.Root("Box " + depths[i]);
                boxes[i].transform.position = new Vector3(0f, 0f, depths[i]);
                boxes[i].AddComponent<BoxCollider>();
            }
            TestEngine.Frames(1);
            Vector2 centre = new Vector2(GraphicScene.kWidth / 2f, GraphicScene.kHeight / 2f);
            results.Add(Filler());
            PointerEventData data = At(centre.x, centre.y);
            raycaster.CastRay(data, results);
            Assert.AreEqual(4, results.Count);
            Assert.AreSame(boxes[1], results[1].hitObject);
            Assert.AreSame(boxes[0], results[2].hitObject);
            Assert.AreSame(boxes[2], results[3].hitObject);
            Assert.AreEqual(new[] { 1f, 2f, 3f }, new[] { results[1].hitIndex, results[2].hitIndex, results[3].hitIndex });
            Assert.AreEqual(1.5f, data.hitWorldPoint.z, 1e-4f);
            Assert.AreEqual((int)camera.depth, raycaster.cameraDepth);

            // A miss leaves the world point as it was.
            PointerEventData miss = At(2f, 2f);
            miss.hitWorldPoint = new Vector3(7f, 8f, 9f);
            raycaster.CastRay(miss, results);
            Assert.AreEqual(new Vector3(7f, 8f, 9f), miss.hitWorldPoint);

            // 2D: a sprite on sorting order 7 in front of the camera.
            Collider2DRaycaster flat = eye.AddComponent<Collider2DRaycaster>();
            GameObject sprite = scene.Root("Sprite");
            sprite.transform.position = new Vector3(0f, 0f, 4f);
            sprite.AddComponent<BoxCollider2D>();
            SpriteRenderer renderer = sprite.AddComponent<SpriteRenderer>();
            renderer.sortingOrder = 7;
            TestEngine.Frames(1);
            results.Clear();
            flat.CastRay(At(centre.x, centre.y), results);
            Assert.AreEqual(1, results.Count);
            Assert.AreSame(sprite, results[0].hitObject);
            Assert.AreEqual(7, results[0].sortOrder);
            Assert.AreEqual(renderer.sortingLayerID, results[0].sortLayerId);
            Assert.AreEqual(4f, results[0].hitDistance, 1e-4f);

            // Without any camera nothing is cast.
            Object.DestroyImmediateDefault(eye);
            Collider3DRaycaster blind = scene.Root("Blind").AddComponent<Collider3DRaycaster>();
            Assert.AreEqual(16777215, blind.cameraDepth);
            Assert.AreEqual(-1, blind.effectiveMask);
            results.Clear();
            blind.CastRay(At(centre.x, centre.y), results);
            Assert.AreEqual(0, results.Count);
        }
    }
}
