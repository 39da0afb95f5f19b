// The managed side of the UI raycast benchmark: one pointer over an overlay
// canvas of 200 graphics in a grid of overlapping cells, through the canvas
// raycaster's cast and its depth sort, against the same rectangle tests and
// a depth sort of what they hit into a reused list.
using System;
using System.Collections.Generic;
using QortaEngine;
using QortaEngine.EventSystems;
using QortaEngine.UI;

namespace UiRaycastBench
{
    public class BenchGraphic : StencilMaskableGraphic {}

    public static class Fixture
    {
        const int kColumns = 10;
        const float kScreenWidth = 320f, kScreenHeight = 480f;

        static CanvasGraphicRaycaster s_Raycaster;
        static PointerEventData s_Pointer;
        static readonly List<RaycastResult> s_Results = new List<RaycastResult>();
        static Graphic[] s_Graphics;
        static RectTransform[] s_Rects;
        static readonly List<Graphic> s_Hits = new List<Graphic>();
        static readonly Comparison<Graphic> s_DeepestFirst = DeepestFirst;
        static int s_Step;
        static long s_HeapMark;

        static int DeepestFirst(Graphic a, Graphic b) { return b.GetDepth().CompareTo(a.GetDepth()); }

        // The canvas's instance ID, for the native side to batch it once so
        // that every graphic has its depth.
        public static int Prepare(int count)
        {
            GameObject root = new GameObject("Canvas", typeof(RectTransform));
            Canvas canvas = root.AddComponent<Canvas>();
            canvas.renderMode = CanvasRenderMode.ScreenOverlay;
            s_Raycaster = root.AddComponent<CanvasGraphicRaycaster>();
            RectTransform canvasRect = root.GetComponent<RectTransform>();
            canvasRect.sizeDelta = new Vector2(kScreenWidth, kScreenHeight);
            canvasRect.position = new Vector3(kScreenWidth / 2f, kScreenHeight / 2f, 0f);
            GameObject systemObject = new GameObject("Event System");
            s_Pointer = new PointerEventData(systemObject.AddComponent<UIEventSystem>());
            s_Graphics = new Graphic[count];
            s_Rects = new RectTransform[count];
            int rows = (count + kColumns - 1) / kColumns;
            float cellWidth = kScreenWidth / kColumns, cellHeight = kScreenHeight / rows;
            for (int i = 0; i < count; ++i)
            {
                GameObject go = new GameObject("Graphic", typeof(RectTransform));
                RectTransform rect = go.GetComponent<RectTransform>();
                rect.SetParent(canvasRect, false);
                rect.anchorMin = rect.anchorMax = Vector2.zero;
                // Each cell half again as large as its place: a point lies in one to four of them.
                rect.sizeDelta = new Vector2(cellWidth * 1.5f, cellHeight * 1.5f);
                rect.anchoredPosition = new Vector2((i % kColumns + 0.5f) * cellWidth, (i / kColumns + 0.5f) * cellHeight);
                s_Graphics[i] = go.AddComponent<BenchGraphic>();
                s_Rects[i] = rect;
            }
            // The will-render run sends every graphic's quad and material.
            Canvas.RefreshCanvasesNow();
            return canvas.instanceId;
        }

        static Vector2 NextPoint()
        {
            ++s_Step;
            return new Vector2((s_Step * 37) % (int)kScreenWidth + 0.5f, (s_Step * 53) % (int)kScreenHeight + 0.5f);
        }

        // The raycaster's cast for the next pointer position; the hit count.
        public static int RaycasterFrame(int unused)
        {
            s_Pointer.screenPoint = NextPoint();
            s_Results.Clear();
            s_Raycaster.CastRay(s_Pointer, s_Results);
            return s_Results.Count;
        }

        // The same rectangle tests and a depth sort of the hits, written out.
        public static int DirectFrame(int unused)
        {
            Vector2 point = NextPoint();
            s_Hits.Clear();
            for (int i = 0; i < s_Rects.Length; ++i)
                if (RectTransformUtility.RectangleContainsScreenPoint(s_Rects[i], point, null))
                    s_Hits.Add(s_Graphics[i]);
            s_Hits.Sort(s_DeepestFirst);
            return s_Hits.Count;
        }

        // Both sides start again from the same point.
        public static int Rewind(int step)
        {
            s_Step = step;
            return 1;
        }

        public static int Drawn(int unused)
        {
            int drawn = 0;
            foreach (Graphic graphic in s_Graphics)
                if (graphic.GetDepth() >= 0)
                    ++drawn;
            return drawn;
        }

        public static int MarkHeap(int unused)
        {
            s_HeapMark = GC.GetTotalMemory(true);
            return 1;
        }

        public static int BytesSinceMark(int frames)
        {
            return (int)((GC.GetTotalMemory(false) - s_HeapMark) / Math.Max(frames, 1));
        }
    }
}
