// The demo's main camera draws, after the scene, a one-colour triangle through
// the immediate-mode API in pixel coordinates, in the frame's upper-right
// corner (corners as fractions of the camera's pixel size, y up from the
// bottom): magenta over the sky.
using QortaEngine;

public class DemoTriangle : MonoBehaviour
{
    public static readonly Color Colour = new Color(1f, 0f, 1f, 1f);
    static readonly Vector2[] kCorners = { new Vector2(0.75f, 0.87f), new Vector2(0.95f, 0.87f), new Vector2(0.85f, 0.97f) };

    Material m_Material;

    void OnPostRender()
    {
        if (m_Material == null)
        {
            Shader shader = Shader.Find("Unlit/Vertex Color");
            if (shader == null)
                return;
            m_Material = new Material(shader);
        }
        Camera view = FindComponentTyped<Camera>();
        float width = view.pixelWidth, height = view.pixelHeight;
        m_Material.SetPass(0);
        GL.PushMatrix();
        GL.LoadPixelMatrix();
        GL.Begin(4);
        GL.Color(Colour);
        foreach (Vector2 corner in kCorners)
            GL.Vertex3(corner.x * width, corner.y * height, 0f);
        GL.End();
        GL.PopMatrix();
    }
}
