// The demo's main camera writes "Qorta GUI" near the frame's top-left corner
// after the scene: the characters are requested in the built-in font, and
// one quad per glyph, laid out from the font's own character records, goes
// into a mesh drawn with the font's material in pixel coordinates (y up from
// the bottom), so every texel of a glyph covers exactly one pixel.
using QortaEngine;

public class DemoGlyphText : MonoBehaviour
{
    public const string Text = "Qorta GUI";
    public const int Size = 32;
    // The line's top-left corner in pixels: from the left edge, and down from the top edge.
    public const int Left = 40;
    public const int BelowTop = 40;
    public static readonly Color32 Colour = new Color32(255, 224, 32, 255);

    static readonly int[] kQuadCorners = { 0, 1, 2, 0, 2, 3 };

    Font m_Font;
    Mesh m_Mesh;

    void Start()
    {
        m_Font = (Font)Resources.GetBuiltinResource(typeof(Font), "Arial.ttf");
        m_Mesh = new Mesh();
    }

    void OnPostRender()
    {
        if (m_Font == null || m_Font.material == null)
            return;
        Camera view = FindComponentTyped<Camera>();
        // Asked for every frame: text drawn earlier may have made the font
        // rebuild its texture and move the glyphs.
        m_Font.RequestCharactersInTexture(Text, Size);
        BuildQuads((float)Left, Mathf.Floor(view.pixelHeight) - (float)BelowTop);
        m_Font.material.SetPass(0);
        GL.PushMatrix();
        GL.LoadPixelMatrix();
        // The camera's view is applied to meshes drawn now: undo it, so the
        // vertices stay in the pixel space.
        Graphics.DrawMeshNow(m_Mesh, view.cameraToWorldMatrix);
        GL.PopMatrix();
    }

    // The pen starts at the line's top; a glyph's rectangle is measured from
    // there (its height negative, downward) and the pen moves by its advance.
    void BuildQuads(float x, float top)
    {
        Vector3[] vertices = new Vector3[4 * Text.Length];
        Vector2[] uvs = new Vector2[vertices.Length];
        Color32[] colours = new Color32[vertices.Length];
        int[] triangles = new int[6 * Text.Length];
        for (int i = 0; i < Text.Length; ++i)
        {
            CharacterInfo info;
            if (!m_Font.GetCharacterInfo(Text[i], out info, Size))
                continue;
            Rect r = info.vert, uv = info.uv;
            float x0 = x + r.x, x1 = x0 + r.width;
            float y0 = top + r.y, y1 = y0 + r.height;
            int v = 4 * i;
            vertices[v] = new Vector3(x0, y0, 0f);
            vertices[v + 1] = new Vector3(x1, y0, 0f);
            vertices[v + 2] = new Vector3(x1, y1, 0f);
            vertices[v + 3] = new Vector3(x0, y1, 0f);
            // Corner to texel as the text meshes map them; a flipped glyph is
            // stored turned a quarter in the texture.
            if (info.flipped)
            {
                uvs[v] = new Vector2(uv.x + uv.width, uv.y);
                uvs[v + 1] = new Vector2(uv.x + uv.width, uv.y + uv.height);
                uvs[v + 2] = new Vector2(uv.x, uv.y + uv.height);
                uvs[v + 3] = new Vector2(uv.x, uv.y);
            }
            else
            {
                uvs[v] = new Vector2(uv.x, uv.y + uv.height);
                uvs[v + 1] = new Vector2(uv.x + uv.width, uv.y + uv.height);
                uvs[v + 2] = new Vector2(uv.x + uv.width, uv.y);
                uvs[v + 3] = new Vector2(uv.x, uv.y);
            }
            for (int k = 0; k < 4; ++k)
                colours[v + k] = Colour;
            for (int k = 0; k < 6; ++k)
                triangles[6 * i + k] = v + kQuadCorners[k];
            x += info.width;
        }
        m_Mesh.Clear(false);
        m_Mesh.vertices = vertices;
        m_Mesh.uv = uvs;
        m_Mesh.colors32 = colours;
        m_Mesh.triangles = triangles;
    }
}
