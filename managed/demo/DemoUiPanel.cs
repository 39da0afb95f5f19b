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
        GameObject atlasObject = Child("UI Atlas", transform, layer);
        UISpriteAtlas atlas = atlasObject.AddComponent<UISpriteAtlas>();
        atlas.atlasMaterial = atlasMaterial;
        for (int i = 0; spriteNames != null && spriteRecords != null && i < spriteNames.Length &&
                        (i + 1) * RecordLength <= spriteRecords.Length; ++i)
        {
            int at = i * RecordLength;
            var sprite = new UISpriteData();
            sprite.name = spriteNames[i];
            sprite.SetSpriteRect(spriteRecords[at], spriteRecords[at + 1], spriteRecords[at + 2], spriteRecords[at + 3]);
            sprite.SetSpriteBorder(spriteRecords[at + 4], spriteRecords[at + 5], spriteRecords[at + 6], spriteRecords[at + 7]);
            atlas.sprites.Add(sprite);
        }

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

    static GameObject Child(string name, Transform parent, int layer)
    {
        var go = new GameObject(name);
        go.layer = layer;
        go.transform.parent = parent;
        go.transform.localPosition = Vector3.zero;
        go.transform.localScale = Vector3.one;
        return go;
    }
}
