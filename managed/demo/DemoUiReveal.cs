// Builds the demo's reveal and tiling widgets below "UI Root" at start from
// what the data builder stored: over an opaque backdrop, an atlas sprite
// swept open about its centre, one revealed as a strip from the left, a
// small tile repeated over a wider widget and a generated odd-sized texture
// drawn whole. The generated textures come from stored texel colours.
using QortaEngine;

public class DemoUiReveal : MonoBehaviour
{
    public Material atlasMaterial;
    // The swept and strip sprites' atlas cell: x, y from the top, width, height, in texels.
    public int[] spriteRecord;
    public Vector3 sweepPosition;
    public float sweepAmount;
    public Vector3 stripPosition;
    public float stripAmount;
    public int spriteSize;
    // x0, y0, x1, y1 in root points, and the colour (r, g, b).
    public int[] backdropRect;
    public int[] backdropColour;
    public Vector3 tilePosition;
    public int tileWidth;
    public int tileHeight;
    // Texels row by row from the bottom, r, g, b each.
    public int tileTexels;
    public int[] tileColours;
    public Vector3 picturePosition;
    public int pictureWidth;
    public int pictureHeight;
    public int pictureTexelsWide;
    public int pictureTexelsHigh;
    public int[] pictureColours;

    const int RecordLength = 4;

    void Awake()
    {
        int layer = gameObject.layer;
        UISpriteAtlas atlas = DemoUiPanel.Atlas("UI Reveal Atlas", transform, layer, atlasMaterial, new[] { "Revealed" },
                                                spriteRecord, RecordLength);
        GameObject panelObject = DemoUiPanel.Child("UI Reveal Panel", transform, layer);
        panelObject.AddComponent<UIPanel>().depth = 3;
        Shader shader = atlasMaterial != null ? atlasMaterial.shader : null;

        if (backdropRect != null && backdropRect.Length == 4)
        {
            UITextureWidget backdrop = Picture("UI Reveal Backdrop", panelObject.transform, shader,
                                               Generated(2, 2, Repeated(backdropColour, 4)),
                                               new Vector3((backdropRect[0] + backdropRect[2]) * 0.5f,
                                                           (backdropRect[1] + backdropRect[3]) * 0.5f, 0f),
                                               backdropRect[2] - backdropRect[0], backdropRect[3] - backdropRect[1]);
            backdrop.depth = 0;
        }

        UISpriteWidget sweep = DemoUiPanel.Sprite("UI Reveal Sweep", panelObject.transform, atlas, "Revealed",
                                                  sweepPosition, spriteSize, spriteSize);
        sweep.layout = ImageLayout.Reveal;
        sweep.revealMode = RevealMode.Sweep360;
        sweep.revealAmount = sweepAmount;
        sweep.depth = 1;

        UISpriteWidget strip = DemoUiPanel.Sprite("UI Reveal Strip", panelObject.transform, atlas, "Revealed",
                                                  stripPosition, spriteSize, spriteSize);
        strip.layout = ImageLayout.Reveal;
        strip.revealMode = RevealMode.AlongX;
        strip.revealAmount = stripAmount;
        strip.depth = 1;

        UITextureWidget tiles = Picture("UI Reveal Tiles", panelObject.transform, shader,
                                        Generated(tileTexels, tileTexels, tileColours), tilePosition, tileWidth, tileHeight);
        tiles.layout = ImageLayout.Repeat;
        tiles.depth = 1;

        UITextureWidget picture = Picture("UI Reveal Picture", panelObject.transform, shader,
                                          Generated(pictureTexelsWide, pictureTexelsHigh, pictureColours), picturePosition,
                                          pictureWidth, pictureHeight);
        picture.depth = 1;
    }

    // An even-sized texture: an odd one would be drawn a stretched texel short.
    static int[] Repeated(int[] colour, int times)
    {
        if (colour == null)
            return null;
        var all = new int[colour.Length * times];
        for (int i = 0; i < all.Length; ++i)
            all[i] = colour[i % colour.Length];
        return all;
    }

    // A texture of the size, sampled nearest, from r, g, b triples row by row
    // from the bottom; missing texels are black.
    static Texture2D Generated(int width, int height, int[] colours)
    {
        var texture = new Texture2D(width, height, TextureFormat.RGBA32, false);
        texture.filterMode = TextureFilter.Point;
        texture.wrapMode = TextureWrap.Clamp;
        var texels = new Color32[width * height];
        for (int i = 0; i < texels.Length; ++i)
        {
            int at = i * 3;
            texels[i] = colours != null && at + 2 < colours.Length
                            ? new Color32((byte)colours[at], (byte)colours[at + 1], (byte)colours[at + 2], 255)
                            : new Color32(0, 0, 0, 255);
        }
        texture.SetPixels32(texels);
        texture.ApplyKeepReadable(false);
        return texture;
    }

    static UITextureWidget Picture(string name, Transform parent, Shader shader, Texture2D texture, Vector3 position,
                                   int width, int height)
    {
        GameObject go = DemoUiPanel.Child(name, parent, parent.gameObject.layer);
        go.transform.localPosition = position;
        UITextureWidget widget = go.AddComponent<UITextureWidget>();
        if (shader != null)
            widget.shader = shader;
        widget.texture = texture;
        widget.width = width;
        widget.height = height;
        return widget;
    }
}
