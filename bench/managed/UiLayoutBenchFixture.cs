// The managed side of the UI layout benchmark: a column of 20 rows of 10
// children, each child sized by layout hints, laid out again after one child's
// preferred width changes, against a plain loop that gathers the same
// components into reused lists, makes the same size sums and places every
// child once per axis.
using System;
using System.Collections.Generic;
using QortaEngine;
using QortaEngine.UI;

namespace UiLayoutBench
{
    public static class Fixture
    {
        const int kRows = 20, kChildren = 10;
        static RectTransform s_Column;
        static readonly List<RectTransform> s_Rows = new List<RectTransform>();
        static readonly List<RectTransform> s_Cells = new List<RectTransform>();
        static LayoutHints s_Changed;
        static bool s_Flip;
        static readonly List<Component> s_Elements = new List<Component>();
        static long s_HeapMark;

        static RectTransform Rect(string name, Transform parent)
        {
            GameObject go = new GameObject(name, typeof(RectTransform));
            RectTransform rect = go.GetComponent<RectTransform>();
            rect.SetParent(parent, false);
            return rect;
        }

        public static int Prepare(int unused)
        {
            GameObject root = new GameObject("Canvas", typeof(RectTransform));
            Canvas canvas = root.AddComponent<Canvas>();
            canvas.renderMode = CanvasRenderMode.ScreenOverlay;
            s_Column = Rect("Column", root.transform);
            s_Column.sizeDelta = new Vector2(800f, 600f);
            s_Column.gameObject.AddComponent<ColumnLayout>();
            for (int r = 0; r < kRows; ++r)
            {
                RectTransform row = Rect("Row" + r, s_Column);
                row.gameObject.AddComponent<RowLayout>().spacing = 2f;
                s_Rows.Add(row);
                for (int c = 0; c < kChildren; ++c)
                {
                    RectTransform cell = Rect("Cell", row);
                    LayoutHints hints = cell.gameObject.AddComponent<LayoutHints>();
                    hints.minimumWidth = 10f;
                    hints.preferredWidth = 40f + c;
                    hints.preferredHeight = 20f;
                    s_Cells.Add(cell);
                    if (r == kRows / 2 && c == kChildren / 2)
                        s_Changed = hints;
                }
            }
            Canvas.RefreshCanvasesNow();
            return s_Cells[s_Cells.Count - 1].rect.width > 0f ? 1 : 0;
        }

        // One child's preferred width changes; the canvases' layout stage lays the column out.
        public static int EngineRebuild(int unused)
        {
            s_Flip = !s_Flip;
            s_Changed.preferredWidth = s_Flip ? 60f : 45f;
            Canvas.RefreshCanvasesNow();
            return 1;
        }

        static readonly List<Component> s_Appliers = new List<Component>();
        static readonly float[] s_Min = new float[kRows * kChildren], s_Pref = new float[kRows * kChildren];
        static readonly float[] s_RowMin = new float[kRows], s_RowPref = new float[kRows];

        // One walk of a rectangle's elements, as the layout's size query makes.
        static void Sizes(RectTransform rect, int axis, out float min, out float pref)
        {
            min = 0f; pref = 0f;
            rect.gameObject.GetComponents(typeof(ILayoutElement), s_Elements);
            for (int i = 0; i < s_Elements.Count; ++i)
            {
                ILayoutElement e = (ILayoutElement)s_Elements[i];
                min = Math.Max(min, axis == 0 ? e.minimumWidth : e.minimumHeight);
                pref = Math.Max(pref, axis == 0 ? e.preferredWidth : e.preferredHeight);
            }
            pref = Math.Max(min, pref);
        }

        // The gathering the passes make on a rectangle: its elements when
        // measuring, its appliers when applying.
        static void Gather(RectTransform rect, bool measure)
        {
            rect.gameObject.GetComponents(measure ? typeof(ILayoutElement) : typeof(ILayoutApplier), measure ? s_Elements : s_Appliers);
        }

        static float MeasureRow(RectTransform row, int r, int axis)
        {
            Gather(row, true);
            float total = 0f, totalMin = 0f;
            for (int c = 0; c < kChildren; ++c)
            {
                RectTransform cell = s_Cells[r * kChildren + c];
                Gather(cell, true);
                if (axis == 0)
                    cell.GetComponent(typeof(ILayoutOptOut));
                float min, pref;
                Sizes(cell, axis, out min, out pref);
                s_Min[r * kChildren + c] = min;
                s_Pref[r * kChildren + c] = pref;
                total = axis == 0 ? total + pref + 2f : Math.Max(total, pref);
                totalMin = axis == 0 ? totalMin + min + 2f : Math.Max(totalMin, min);
            }
            s_RowMin[r] = totalMin;
            return total;
        }

        static void Axis(int axis)
        {
            RectTransform.ParentEdge edge = axis == 0 ? RectTransform.ParentEdge.Left : RectTransform.ParentEdge.Top;
            Rect columnRect = s_Column.rect;
            float columnSize = axis == 0 ? columnRect.width : columnRect.height;
            Gather(s_Column, true);
            float columnTotal = 0f;
            for (int r = 0; r < kRows; ++r)
            {
                if (axis == 0)
                    s_Rows[r].GetComponent(typeof(ILayoutOptOut));
                s_RowPref[r] = MeasureRow(s_Rows[r], r, axis);
                float min, pref;
                Sizes(s_Rows[r], axis, out min, out pref);
                columnTotal += axis == 1 ? pref : 0f;
            }
            Gather(s_Column, false);
            float pos = 0f;
            float share = axis == 1 && columnSize > columnTotal ? (columnSize - columnTotal) / kRows : 0f;
            for (int r = 0; r < kRows; ++r)
            {
                float size = axis == 0 ? columnSize : s_RowPref[r] + share;
                s_Rows[r].PlaceAtParentEdge(edge, axis == 0 ? 0f : pos, size);
                pos += size;
            }
            for (int r = 0; r < kRows; ++r)
            {
                RectTransform row = s_Rows[r];
                Gather(row, false);
                Rect rowRect = row.rect;
                float rowSize = axis == 0 ? rowRect.width : rowRect.height;
                float x = 0f;
                float grow = axis == 0 && rowSize > s_RowPref[r] ? (rowSize - s_RowPref[r] + 2f) / kChildren : 0f;
                for (int c = 0; c < kChildren; ++c)
                {
                    RectTransform cell = s_Cells[r * kChildren + c];
                    float size = axis == 0 ? s_Pref[r * kChildren + c] + grow : rowSize;
                    cell.PlaceAtParentEdge(edge, axis == 0 ? x : 0f, size);
                    x += size + 2f;
                    Gather(cell, false);
                }
            }
        }

        // The same work written out: per axis, the same gathering and size
        // sums, then every row and child placed once.
        public static int PlainRebuild(int unused)
        {
            s_Flip = !s_Flip;
            s_Changed.preferredWidth = s_Flip ? 60f : 45f;
            Axis(0);
            Axis(1);
            return 1;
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
