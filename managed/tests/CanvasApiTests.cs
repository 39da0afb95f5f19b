// The scripts' canvas classes over the engine: rectangle transforms and their
// utility, canvases and their static event, canvas renderers and groups, and
// the UI vertex's defaults.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class CanvasApiTests
    {
        static RectTransform NewRect(string name)
        {
            GameObject holder = new GameObject(name);
            holder.AddComponent<RectTransform>();
            return holder.GetComponent<RectTransform>();
        }

        static Canvas NewCanvas(string name, Transform parent)
        {
            GameObject holder = new GameObject(name);
            Canvas canvas = holder.AddComponent<Canvas>();
            if (parent != null)
                holder.transform.SetParent(parent, false);
            return canvas;
        }

        [Test]
        public void ARectTransformLaysOutItsRectAndKeepsNoDriver()
        {
            RectTransform rect = NewRect("Rect");
            Assert.AreEqual(new Rect(-50f, -50f, 100f, 100f), rect.rect);
            rect.anchoredPosition = new Vector2(100f, 5f);
            rect.anchoredPosition = new Vector2(100.00001f, 5f);
            Assert.AreEqual(100f, rect.anchoredPosition.x, "within the tolerance nothing is stored");
            rect.anchoredPosition = new Vector2(100.01f, 5f);
            Assert.AreEqual(100.01f, rect.anchoredPosition.x);
            rect.drivenByObject = rect;
            rect.drivenProperties = 7;
            Assert.IsNull(rect.drivenByObject);
            Assert.AreEqual(0, rect.drivenProperties);

            rect.sizeDelta = new Vector2(100f, 50f);
            Vector3[] corners = new Vector3[4];
            rect.GetCornersLocal(corners);
            CollectionAssert.AreEqual(new[] { new Vector3(-50f, -25f, 0f), new Vector3(-50f, 25f, 0f), new Vector3(50f, 25f, 0f),
                                              new Vector3(50f, -25f, 0f) }, corners);
            Object.DestroyImmediateDefault(rect.gameObject);
        }

        [Test]
        public void EdgePlacementAxisSizesAndMirroringFollowTheirArithmetic()
        {
            RectTransform rect = NewRect("Placed");
            rect.PlaceAtParentEdge(RectTransform.ParentEdge.Top, 10f, 30f);
            Assert.AreEqual(1f, rect.anchorMin.y);
            Assert.AreEqual(1f, rect.anchorMax.y);
            Assert.AreEqual(30f, rect.sizeDelta.y);
            Assert.AreEqual(-25f, rect.anchoredPosition.y);
            rect.PlaceAtParentEdge(RectTransform.ParentEdge.Bottom, 10f, 30f);
            Assert.AreEqual(0f, rect.anchorMin.y);
            Assert.AreEqual(25f, rect.anchoredPosition.y);

            rect.SetSizeAlongAxis(RectTransform.LayoutAxis.Horizontal, 42f);
            Assert.AreEqual(42f, rect.sizeDelta.x, "no parent rectangle: the size itself");

            rect.pivot = new Vector2(0.25f, 0.5f);
            rect.anchorMin = new Vector2(0f, 0.25f);
            rect.anchorMax = new Vector2(0.5f, 1f);
            rect.anchoredPosition = new Vector2(3f, 4f);
            RectTransformUtility.MirrorLayoutOnAxis(rect, 0, false, false);
            Assert.AreEqual(0.75f, rect.pivot.x);
            Assert.AreEqual(new Vector2(0.5f, 0.25f), rect.anchorMin);
            RectTransformUtility.MirrorLayoutOnAxis(rect, 0, false, false);
            Assert.AreEqual(new Vector2(0.25f, 0.5f), rect.pivot);
            Assert.AreEqual(new Vector2(0f, 0.25f), rect.anchorMin);
            Assert.AreEqual(new Vector2(0.5f, 1f), rect.anchorMax);
            Assert.AreEqual(new Vector2(3f, 4f), rect.anchoredPosition);
            Object.DestroyImmediateDefault(rect.gameObject);
        }

        [Test]
        public void ScreenPointsMapOntoAnUnrotatedRectWithoutACamera()
        {
            RectTransform rect = NewRect("Plane");
            Vector3 world;
            Assert.IsTrue(RectTransformUtility.ScreenPointToWorldPointOnRectPlane(rect, new Vector2(12f, 34f), null, out world));
            Assert.AreEqual(new Vector3(12f, 34f, 0f), world);
            Assert.IsTrue(RectTransformUtility.RectangleContainsScreenPoint(rect, new Vector2(50f, 0f), null), "an edge is inside");
            Assert.IsFalse(RectTransformUtility.RectangleContainsScreenPoint(rect, new Vector2(51f, 0f), null));
            Assert.IsTrue(RectTransformUtility.RectangleContainsScreenPoint(null, new Vector2(1e6f, 0f), null));
            Bounds empty = RectTransformUtility.RelativeBoundsOfRectTransforms(new GameObject("NoRects").transform);
            Assert.AreEqual(Vector3.zero, empty.size);
            Object.DestroyImmediateDefault(rect.gameObject);
        }

        [Test]
        public void CanvasesKeepTheLowSixteenBitsOfTheOrderAndNestedOnesReadTheirRoot()
        {
            Canvas root = NewCanvas("Root", null);
            root.renderMode = CanvasRenderMode.ScreenOverlay;
            Canvas nested = NewCanvas("Nested", root.transform);
            Assert.IsTrue(root.isRootCanvas);
            Assert.IsFalse(nested.isRootCanvas);
            Assert.AreEqual(CanvasRenderMode.ScreenOverlay, nested.renderMode);
            nested.scaleFactor = 2f;
            Assert.AreEqual(2f, root.scaleFactor);
            root.sortingOrder = 70000;
            Assert.AreEqual(4464, root.sortingOrder);
            Assert.AreEqual(root.renderOrder + 1, nested.renderOrder, "a nested canvas answers the list's length");
            Assert.IsNotNull(Canvas.GetDefaultCanvasMaterial());

            Object.DestroyImmediateDefault(root.gameObject);
            Assert.Throws<NullReferenceException>(() => { float s = root.scaleFactor; });
        }

        [Test]
        public void RefreshCanvasesNowRaisesTheWillRenderEvent()
        {
            Canvas.RefreshCanvasesNow();
            int heard = 0;
            Canvas.CanvasesWillRenderHandler handler = () => heard++;
            Canvas.canvasesWillRender += handler;
            Canvas.RefreshCanvasesNow();
            Canvas.canvasesWillRender -= handler;
            Canvas.RefreshCanvasesNow();
            Assert.AreEqual(1, heard);
        }

        // A handler that asks for the canvases again, directly or by rendering
        // a camera on demand, gets the nested call refused with a message.
        [Test]
        public void AWillRenderHandlerThatAsksForTheCanvasesAgainIsRefused()
        {
            Camera camera = new GameObject("On demand").AddComponent<Camera>();
            var cases = new[] {
                new { name = "RefreshCanvasesNow", ask = (Action)(() => Canvas.RefreshCanvasesNow()) },
                new { name = "Camera.Render", ask = (Action)(() => camera.Render()) },
            };
            try
            {
                foreach (var c in cases)
                {
                    int heard = 0;
                    Action ask = c.ask;
                    Canvas.CanvasesWillRenderHandler handler = () => { heard++; ask(); };
                    Canvas.canvasesWillRender += handler;
                    NativeCalls.StartLogCapture();
                    try { Canvas.RefreshCanvasesNow(); }
                    finally { Canvas.canvasesWillRender -= handler; }
                    string log = NativeCalls.StopLogCapture();
                    Assert.AreEqual(1, heard, c.name);
                    StringAssert.Contains("the nested call was refused", log, c.name);
                    heard = 0;
                    Canvas.canvasesWillRender += handler;
                    try { Canvas.RefreshCanvasesNow(); }
                    finally { Canvas.canvasesWillRender -= handler; }
                    Assert.AreEqual(1, heard, c.name + ": the next call is heard again");
                }
            }
            finally
            {
                Object.DestroyImmediateDefault(camera.gameObject);
            }
        }

        [Test]
        public void EachFrameRaisesTheWillRenderEventAndAThrowingHandlerIsOnlyLogged()
        {
            int heard = 0;
            Canvas.CanvasesWillRenderHandler counting = () => heard++;
            Canvas.CanvasesWillRenderHandler throwing = () => { throw new InvalidOperationException("handler broke"); };
            var logged = new List<string>();
            Canvas.canvasesWillRender += counting;
            Application.RegisterLogCallback((message, stack, type) => logged.Add(message));
            try
            {
                Assert.IsTrue(TestEngine.RunFrame());
                Assert.AreEqual(1, heard, "the frame calls SendWillRenderCanvases once");
                Canvas.canvasesWillRender += throwing;
                Assert.IsTrue(TestEngine.RunFrame(), "the frame goes on");
            }
            finally
            {
                Canvas.canvasesWillRender -= counting;
                Canvas.canvasesWillRender -= throwing;
                Application.RegisterLogCallback(null);
            }
            Assert.AreEqual(2, heard);
            Assert.IsTrue(logged.Exists(m => m.Contains("handler broke")), string.Join(" | ", logged.ToArray()));
        }

        [Test]
        public void CanvasRenderersAndGroupsKeepWhatScriptsSet()
        {
            Canvas canvas = NewCanvas("Host", null);
            GameObject holder = new GameObject("Element");
            holder.transform.SetParent(canvas.transform, false);
            CanvasRenderer renderer = holder.AddComponent<CanvasRenderer>();
            Assert.AreEqual(-1, renderer.relativeDepth);
            Assert.AreEqual(-1, renderer.absoluteDepth);
            renderer.SetColor(new Color(0.25f, 0.5f, 0.75f, 1f));
            renderer.SetAlpha(0.5f);
            Assert.AreEqual(new Color(0.25f, 0.5f, 0.75f, 0.5f), renderer.GetColor());

            List<UIVertex> tooMany = new List<UIVertex>(new UIVertex[65536]);
            renderer.SetVertexListChecked(tooMany);
            Assert.AreEqual(0, tooMany.Count, "the caller's list is emptied");
            renderer.SetVerticesChecked(new UIVertex[4], -3);
            renderer.SetVertexListChecked(new List<UIVertex>(new UIVertex[65535]));

            CanvasGroup group = holder.AddComponent<CanvasGroup>();
            group.alpha = 0.3f;
            group.blocksRaycasts = false;
            Assert.AreEqual(0.3f, group.alpha);
            Assert.IsFalse(group.AcceptsRaycastAt(Vector2.zero, null));
            Object.DestroyImmediateDefault(canvas.gameObject);
        }

        [Test]
        public void AFreshUIVertexIsWhiteAndFacesBack()
        {
            UIVertex v = UIVertex.defaultVertex;
            Assert.AreEqual(new Color32(255, 255, 255, 255), v.color);
            Assert.AreEqual(new Vector3(0f, 0f, -1f), v.normal);
            Assert.AreEqual(new Vector4(1f, 0f, 0f, -1f), v.tangent);
        }
    }
}
