// The managed side of the panel benchmark: a panel of sprite widgets of one
// atlas, frames of its update in which every widget's colour changed or
// nothing did, and the plain loop that writes the same quads' positions,
// texture coordinates and colours into arrays set on one mesh.
using System;
using QortaEngine;

namespace UiPanelBench
{
    public static class Fixture
    {
        const int Cell = 8;
        const int Columns = 40;

        static UIPanel s_Panel;
        static UISpriteWidget[] s_Widgets;
        static Mesh s_Mesh;
        static Vector3[] s_Positions;
        static Vector2[] s_TexCoords;
        static Color32[] s_Colors;
        static Rect s_Uv;
        static int s_Frame;

        // The panel and its widgets, and the plain side's mesh and arrays; 1
        // when the kit's shader was found.
        public static int Prepare(int count)
        {
            Shader kit = Shader.Find(UiLiterals.DefaultShaderName);
            if (!kit)
                return 0;
            var texture = new Texture2D(64, 64, TextureFormat.RGBA32, false);
            var material = new Material(kit);
            material.fixedNameTexture = texture;
            UISpriteAtlas atlas = new GameObject("Atlas").AddComponent<UISpriteAtlas>();
            atlas.atlasMaterial = material;
            var sprite = new UISpriteData();
            sprite.name = "Cell";
            sprite.SetSpriteRect(8, 8, Cell, Cell);
            atlas.sprites.Add(sprite);
            s_Uv = new Rect(8f / 64f, 1f - 16f / 64f, Cell / 64f, Cell / 64f);

            s_Panel = new GameObject("Panel").AddComponent<UIPanel>();
            s_Widgets = new UISpriteWidget[count];
            for (int i = 0; i < count; ++i)
            {
                var go = new GameObject("Sprite");
                go.transform.parent = s_Panel.transform;
                go.transform.localPosition = new Vector3((i % Columns) * 10, (i / Columns) * 10, 0f);
                UISpriteWidget w = go.AddComponent<UISpriteWidget>();
                w.atlas = atlas;
                w.spriteName = "Cell";
                w.width = Cell;
                w.height = Cell;
                s_Widgets[i] = w;
            }

            s_Mesh = new Mesh();
            s_Mesh.MarkDynamic();
            s_Positions = new Vector3[count * 4];
            s_TexCoords = new Vector2[count * 4];
            s_Colors = new Color32[count * 4];
            PlainFrame(0);
            var triangles = new int[count * 6];
            for (int q = 0; q < count; ++q)
            {
                int v = q * 4, t = q * 6;
                triangles[t] = v;
                triangles[t + 1] = v + 1;
                triangles[t + 2] = v + 2;
                triangles[t + 3] = v + 2;
                triangles[t + 4] = v + 3;
                triangles[t + 5] = v;
            }
            s_Mesh.triangles = triangles;
            return 1;
        }

        // After the widgets started: 1 when the panel draws them all in one batch.
        public static int Ready(int count)
        {
            UnchangedFrame(0);
            return s_Panel.batchList.count == 1 && s_Panel.batchList[0].triangleCount == count * 2 ? 1 : 0;
        }

        static Color Tint(int frame) { return (frame & 1) == 0 ? new Color(1f, 0.5f, 0.25f, 1f) : new Color(0.25f, 0.5f, 1f, 1f); }

        // Every widget's colour changes, then the panels' frame update runs.
        public static int ChangedFrame(int unused)
        {
            Color c = Tint(++s_Frame);
            for (int i = 0; i < s_Widgets.Length; ++i)
                s_Widgets[i].color = c;
            return UnchangedFrame(unused);
        }

        public static int UnchangedFrame(int unused)
        {
            UIPanel.lastRunFrame = -1;
            s_Panel.RunFrameDriver();
            return s_Panel.batchList.count;
        }

        // Only what a scan that carries quiet widgets reads of every widget:
        // its panel link and its two marks. The transforms' changed flags are
        // not read: the raise count stands for them while it stays. The floor
        // under a scan that visits every widget; an unchanged frame whose
        // panel may skip them reads none.
        public static int BareReadsFrame(int unused)
        {
            UIPanel panel = s_Panel;
            UISpriteWidget[] widgets = s_Widgets;
            int seen = 0;
            for (int i = 0; i < widgets.Length; ++i)
            {
                UISpriteWidget w = widgets[i];
                if ((object)w.panel != (object)panel)
                    continue;
                if (w.placementMoved | w.rectChanged)
                    ++seen;
            }
            return seen;
        }

        // The same quads written by a plain loop and set on one mesh.
        public static int PlainFrame(int unused)
        {
            Color32 c = Tint(++s_Frame);
            float x0 = -Cell * 0.5f, x1 = Cell * 0.5f;
            for (int q = 0; q < s_Widgets.Length; ++q)
            {
                float px = (q % Columns) * 10, py = (q / Columns) * 10;
                int v = q * 4;
                s_Positions[v] = new Vector3(px + x0, py + x0, 0f);
                s_Positions[v + 1] = new Vector3(px + x0, py + x1, 0f);
                s_Positions[v + 2] = new Vector3(px + x1, py + x1, 0f);
                s_Positions[v + 3] = new Vector3(px + x1, py + x0, 0f);
                s_TexCoords[v] = new Vector2(s_Uv.minX, s_Uv.minY);
                s_TexCoords[v + 1] = new Vector2(s_Uv.minX, s_Uv.maxY);
                s_TexCoords[v + 2] = new Vector2(s_Uv.maxX, s_Uv.maxY);
                s_TexCoords[v + 3] = new Vector2(s_Uv.maxX, s_Uv.minY);
                s_Colors[v] = s_Colors[v + 1] = s_Colors[v + 2] = s_Colors[v + 3] = c;
            }
            s_Mesh.vertices = s_Positions;
            s_Mesh.uv = s_TexCoords;
            s_Mesh.colors32 = s_Colors;
            return s_Mesh.vertexCount;
        }

        // Managed heap bytes a changed frame adds, over `frames` frames after warm-up.
        public static int BytesPerChangedFrame(int frames)
        {
            for (int i = 0; i < 10; ++i)
                ChangedFrame(0);
            long before = GC.GetTotalMemory(false);
            for (int i = 0; i < frames; ++i)
                ChangedFrame(0);
            long after = GC.GetTotalMemory(false);
            return (int)((after - before) / frames);
        }
    }
}
