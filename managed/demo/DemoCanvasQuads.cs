// Feeds the demo's overlay canvas: three canvas renderers below it each get
// one quad of a single colour on the canvas's default material and a white
// texture. "Red Quad" and "Green Quad" overlap (green later in the hierarchy,
// so on top); "Blue Quad" sits under "Faded", whose canvas group has alpha
// 0.5. Quads are (left, bottom) to (right, top) in canvas pixels from the
// canvas's centre, which is the screen's centre; the data builder's
// DataFolderDemoCanvas holds the same numbers for the frame test.
using QortaEngine;

public class DemoCanvasQuads : MonoBehaviour
{
    public static readonly Rect RedRect = new Rect(-150f, -350f, 30f, 30f);
    public static readonly Rect GreenRect = new Rect(-135f, -365f, 30f, 30f);
    public static readonly Rect BlueRect = new Rect(-90f, -345f, 40f, 20f);
    public static readonly Color32 Red = new Color32(220, 30, 40, 255);
    public static readonly Color32 Green = new Color32(40, 200, 60, 255);
    public static readonly Color32 Blue = new Color32(30, 60, 230, 255);

    void Start()
    {
        Texture2D white = new Texture2D(1, 1, TextureFormat.RGBA32, false);
        white.SetPixels32(new Color32[] { new Color32(255, 255, 255, 255) });
        white.ApplyDefault();
        Material material = Canvas.GetDefaultCanvasMaterial();
        Feed(transform.Find("Red Quad"), RedRect, Red, material, white);
        Feed(transform.Find("Green Quad"), GreenRect, Green, material, white);
        Feed(transform.Find("Faded/Blue Quad"), BlueRect, Blue, material, white);
    }

    static void Feed(Transform holder, Rect rect, Color32 color, Material material, Texture2D texture)
    {
        if (holder == null)
            return;
        CanvasRenderer renderer = holder.FindComponentTyped<CanvasRenderer>();
        if (renderer == null)
            return;
        // The holder's rectangle sits at the canvas's centre: its local space is the canvas's.
        UIVertex[] quad = new UIVertex[4];
        Vector2[] corners = {
            new Vector2(rect.minX, rect.minY), new Vector2(rect.minX, rect.maxY),
            new Vector2(rect.maxX, rect.maxY), new Vector2(rect.maxX, rect.minY)
        };
        for (int i = 0; i < 4; ++i)
        {
            quad[i] = UIVertex.defaultVertex;
            quad[i].position = new Vector3(corners[i].x, corners[i].y, 0f);
            quad[i].color = color;
        }
        renderer.SetMaterial(material, texture);
        renderer.SetVerticesChecked(quad, 4);
    }
}
