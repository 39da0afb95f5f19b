// Builds the demo's UI below "UI Root" at start from what the data builder
// stored: an atlas of the stored material and sprite records, a panel that
// clips softly, and in it a nine-slice sprite widget that the panel's edge
// cuts. The root's UIScreenRoot and camera are stored objects themselves.
using QortaEngine;

public class DemoUiPanel : MonoBehaviour
{
    public Material atlasMaterial;
    public string[] spriteNames;
    // Eight numbers a sprite: x, y from the top, width, height, then the
    // left, bottom, right and top borders, in texels.
    public int[] spriteRecords;
    public string shownSprite;
    public Vector3 panelPosition;
    public Vector4 clipRect;
    public Vector2 clipFeather;
    public Vector3 spritePosition;
    public int spriteWidth;
    public int spriteHeight;

    const int RecordLength = 8;

    void Awake()
    {
        int layer = gameObject.layer;
        UISpriteAtlas atlas = Atlas("UI Atlas", transform, layer, atlasMaterial, spriteNames, spriteRecords, RecordLength);

        GameObject panelObject = Child("UI Panel", transform, layer);
        panelObject.transform.localPosition = panelPosition;
        UIPanel panel = panelObject.AddComponent<UIPanel>();
        panel.clipMode = PanelClipMode.Soft;
        panel.SetClipRect(clipRect.x, clipRect.y, clipRect.z, clipRect.w);
        panel.clipFeather = clipFeather;

        GameObject spriteObject = Child("UI Sprite", panelObject.transform, layer);
        spriteObject.transform.localPosition = spritePosition;
        UISpriteWidget widget = spriteObject.AddComponent<UISpriteWidget>();
        widget.atlas = atlas;
        widget.spriteName = shownSprite;
        widget.layout = ImageLayout.NineSlice;
        widget.width = spriteWidth;
        widget.height = spriteHeight;
    }

    // An atlas object below parent drawn with material, with a sprite for each
    // name whose whole record was stored: x, y from the top, width, height,
    // then in records of eight the left, bottom, right and top borders.
    internal static UISpriteAtlas Atlas(string name, Transform parent, int layer, Material material, string[] names,
                                        int[] records, int recordLength)
    {
        UISpriteAtlas atlas = Child(name, parent, layer).AddComponent<UISpriteAtlas>();
        atlas.atlasMaterial = material;
        for (int i = 0; names != null && records != null && i < names.Length && (i + 1) * recordLength <= records.Length; ++i)
        {
            int at = i * recordLength;
            var sprite = new UISpriteData();
            sprite.name = names[i];
            sprite.SetSpriteRect(records[at], records[at + 1], records[at + 2], records[at + 3]);
            if (recordLength >= 8)
                sprite.SetSpriteBorder(records[at + 4], records[at + 5], records[at + 6], records[at + 7]);
            atlas.sprites.Add(sprite);
        }
        return atlas;
    }

    // A sprite widget below parent at the local position, of the size.
    internal static UISpriteWidget Sprite(string name, Transform parent, UISpriteAtlas atlas, string spriteName,
                                          Vector3 position, int width, int height)
    {
        GameObject go = Child(name, parent, parent.gameObject.layer);
        go.transform.localPosition = position;
        UISpriteWidget widget = go.AddComponent<UISpriteWidget>();
        widget.atlas = atlas;
        widget.spriteName = spriteName;
        widget.width = width;
        widget.height = height;
        return widget;
    }

    internal static GameObject Child(string name, Transform parent, int layer)
    {
        var go = new GameObject(name);
        go.layer = layer;
        go.transform.parent = parent;
        go.transform.localPosition = Vector3.zero;
        go.transform.localScale = Vector3.one;
        return go;
    }
}
