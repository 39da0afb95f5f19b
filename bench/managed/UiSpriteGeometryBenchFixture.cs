// The managed side of the sprite geometry benchmark: a tiled image at the
// tile cap (a 1-texel sprite over 1000 x 10: 10,000 centre quads) and a
// nine-sliced one, each rebuilt and uploaded through its canvas renderer,
// against the same quads (same positions and uvs) emitted into one reused
// list by a plain loop and uploaded the same way.
using System;
using System.Collections.Generic;
using QortaEngine;
using QortaEngine.Sprites;
using QortaEngine.UI;

namespace UiSpriteGeometryBench
{
    public class BenchImage : SpriteImage
    {
        public void Rebuild() { UpdateGeometry(); }
        public List<UIVertex> Filled()
        {
            List<UIVertex> list = new List<UIVertex>();
            FillVertices(list);
            return list;
        }
    }

    public static class Fixture
    {
        static BenchImage s_Tiled, s_Sliced;
        static CanvasRenderer s_TiledRenderer, s_SlicedRenderer;
        static readonly List<UIVertex> s_Vertices = new List<UIVertex>();
        static long s_HeapMark;

        static BenchImage Image(string name, RectTransform canvas, Vector2 size, Sprite sprite, SpriteDrawMode mode)
        {
            GameObject go = new GameObject(name, typeof(RectTransform));
            RectTransform rect = go.GetComponent<RectTransform>();
            rect.SetParent(canvas, false);
            rect.sizeDelta = size;
            BenchImage image = go.AddComponent<BenchImage>();
            image.baseSprite = sprite;
            image.drawMode = mode;
            return image;
        }

        // 1 when both sides emit the same vertices.
        public static int Prepare(int unused)
        {
            GameObject root = new GameObject("Canvas", typeof(RectTransform));
            Canvas canvas = root.AddComponent<Canvas>();
            canvas.renderMode = CanvasRenderMode.ScreenOverlay;
            RectTransform canvasRect = root.GetComponent<RectTransform>();
            Texture2D texture = new Texture2D(20, 20, TextureFormat.RGBA32, false);
            Sprite texel = Sprite.CreateWithBorder(texture, new Rect(0f, 0f, 1f, 1f), new Vector2(0.5f, 0.5f), 100f, 0, SpriteMeshShape.FullRect, Vector4.zero);
            Sprite framed = Sprite.CreateWithBorder(texture, new Rect(0f, 0f, 20f, 20f), new Vector2(0.5f, 0.5f), 100f, 0, SpriteMeshShape.FullRect,
                new Vector4(5f, 5f, 5f, 5f));
            s_Tiled = Image("Tiled", canvasRect, new Vector2(1000f, 10f), texel, SpriteDrawMode.Tile);
            s_Sliced = Image("Sliced", canvasRect, new Vector2(100f, 50f), framed, SpriteDrawMode.NineSlice);
            s_TiledRenderer = s_Tiled.GetCanvasRenderer();
            s_SlicedRenderer = s_Sliced.GetCanvasRenderer();
            Canvas.RefreshCanvasesNow();
            return Same(s_Tiled.Filled(), PlainTiles()) && Same(s_Sliced.Filled(), PlainSlices()) ? 1 : 0;
        }

        static bool Same(List<UIVertex> a, List<UIVertex> b)
        {
            if (a.Count != b.Count || a.Count == 0)
                return false;
            for (int i = 0; i < a.Count; ++i)
                if (a[i].position.x != b[i].position.x || a[i].position.y != b[i].position.y ||
                    a[i].texCoord0.x != b[i].texCoord0.x || a[i].texCoord0.y != b[i].texCoord0.y)
                    return false;
            return true;
        }

        static void Add(List<UIVertex> list, UIVertex v, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1)
        {
            v.position = new Vector3(x0, y0, 0f); v.texCoord0 = new Vector2(u0, v0); list.Add(v);
            v.position = new Vector3(x0, y1, 0f); v.texCoord0 = new Vector2(u0, v1); list.Add(v);
            v.position = new Vector3(x1, y1, 0f); v.texCoord0 = new Vector2(u1, v1); list.Add(v);
            v.position = new Vector3(x1, y0, 0f); v.texCoord0 = new Vector2(u1, v0); list.Add(v);
        }

        // The capped grid written out: 100 x 100 tiles over the rect, cut at its far edges.
        static List<UIVertex> PlainTiles()
        {
            s_Vertices.Clear();
            Rect r = s_Tiled.GetRectTransform().rect;
            Vector4 uv = DataUtility.GetInnerUV(s_Tiled.baseSprite);
            UIVertex vertex = UIVertex.defaultVertex;
            vertex.color = s_Tiled.tintColor;
            float w = r.width / 100f, h = r.height / 100f;
            float vTop = uv.w;
            for (float y = 0f; y < r.height; y += h)
            {
                float y2 = y + h;
                if (y2 > r.height) { vTop = uv.y + (uv.w - uv.y) * (r.height - y) / (y2 - y); y2 = r.height; }
                float uRight = uv.z;
                for (float x = 0f; x < r.width; x += w)
                {
                    float x2 = x + w;
                    if (x2 > r.width) { uRight = uv.x + (uv.z - uv.x) * (r.width - x) / (x2 - x); x2 = r.width; }
                    Add(s_Vertices, vertex, x + r.x, y + r.y, x2 + r.x, y2 + r.y, uv.x, uv.y, uRight, vTop);
                }
            }
            return s_Vertices;
        }

        // The nine cells written out, column by column from the left.
        static List<UIVertex> PlainSlices()
        {
            s_Vertices.Clear();
            Rect r = s_Sliced.GetRectTransform().rect;
            Sprite sprite = s_Sliced.baseSprite;
            Vector4 outer = DataUtility.GetOuterUV(sprite), inner = DataUtility.GetInnerUV(sprite), b = sprite.border;
            UIVertex vertex = UIVertex.defaultVertex;
            vertex.color = s_Sliced.tintColor;
            float[] xs = { r.x, r.x + b.x, r.x + (r.width - b.z), r.x + r.width };
            float[] ys = { r.y, r.y + b.y, r.y + (r.height - b.w), r.y + r.height };
            float[] us = { outer.x, inner.x, inner.z, outer.z };
            float[] vs = { outer.y, inner.y, inner.w, outer.w };
            for (int x = 0; x < 3; ++x)
                for (int y = 0; y < 3; ++y)
                    Add(s_Vertices, vertex, xs[x], ys[y], xs[x + 1], ys[y + 1], us[x], vs[y], us[x + 1], vs[y + 1]);
            return s_Vertices;
        }

        public static int TiledImage(int unused) { s_Tiled.Rebuild(); return 1; }
        public static int TiledPlain(int unused) { s_TiledRenderer.SetVertexListChecked(PlainTiles()); return 1; }
        public static int SlicedImage(int unused) { s_Sliced.Rebuild(); return 1; }
        public static int SlicedPlain(int unused) { s_SlicedRenderer.SetVertexListChecked(PlainSlices()); return 1; }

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
