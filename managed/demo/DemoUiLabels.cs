// Builds the demo's labels below "UI Labels" at start from what the data
// builder stored: a bitmap font (its atlas of one sprite over the stored
// material, its glyph table and kerning) and an unclipped panel on this
// object holding a label in that font and a wrapped label in the built-in
// dynamic font.
using QortaEngine;

public class DemoUiLabels : MonoBehaviour
{
    public Material fontMaterial;
    public int fontSize;
    public int textureWidth;
    public int textureHeight;
    // Eight numbers a glyph: code, x, y from the top, width, height, offsetX, offsetY, advance.
    public int[] glyphRecords;
    // Three a pair: previous code, code, amount.
    public int[] kerningRecords;
    public string bitmapText;
    public Vector3 bitmapTopLeft;
    public Color bitmapColour;
    public string dynamicText;
    public int dynamicSize;
    public int dynamicWidth;
    public Vector3 dynamicTop;

    const string FontSpriteName = "DejaVu Sans Bitmap";
    const int GlyphRecordLength = 8;
    const int KerningRecordLength = 3;

    void Awake()
    {
        gameObject.AddComponent<UIPanel>();

        UITextWidget bitmap = Label("UI Bitmap Label", bitmapTopLeft, WidgetPivot.TopLeft);
        bitmap.fontAsset = BitmapFont();
        bitmap.requestedSize = fontSize;
        bitmap.overflowMode = TextOverflowMode.GrowBoth;
        bitmap.color = bitmapColour;
        bitmap.sourceText = bitmapText;

        UITextWidget dynamic = Label("UI Dynamic Label", dynamicTop, WidgetPivot.Top);
        dynamic.dynamicFont = (Font)Resources.GetBuiltinResource(typeof(Font), "Arial.ttf");
        dynamic.requestedSize = dynamicSize;
        dynamic.overflowMode = TextOverflowMode.GrowHeight;
        dynamic.width = dynamicWidth;
        dynamic.sourceText = dynamicText;
    }

    UIFontAsset BitmapFont()
    {
        GameObject holder = Child("UI Bitmap Font");
        UISpriteAtlas atlas = holder.AddComponent<UISpriteAtlas>();
        atlas.material = fontMaterial;
        var sprite = new UISpriteData();
        sprite.name = FontSpriteName;
        sprite.SetSpriteRect(0, 0, textureWidth, textureHeight);
        atlas.sprites.Add(sprite);

        var glyphs = new BitmapFontData();
        glyphs.size = fontSize;
        glyphs.textureWidth = textureWidth;
        glyphs.textureHeight = textureHeight;
        glyphs.spriteName = FontSpriteName;
        for (int at = 0; glyphRecords != null && at + GlyphRecordLength <= glyphRecords.Length; at += GlyphRecordLength)
        {
            BMGlyph g = glyphs.GetGlyph(glyphRecords[at], true);
            g.x = glyphRecords[at + 1];
            g.y = glyphRecords[at + 2];
            g.width = glyphRecords[at + 3];
            g.height = glyphRecords[at + 4];
            g.offsetX = glyphRecords[at + 5];
            g.offsetY = glyphRecords[at + 6];
            g.advance = glyphRecords[at + 7];
        }
        for (int at = 0; kerningRecords != null && at + KerningRecordLength <= kerningRecords.Length; at += KerningRecordLength)
        {
            BMGlyph g = glyphs.GetGlyph(kerningRecords[at + 1]);
            if (g != null)
                g.SetKerning(kerningRecords[at], kerningRecords[at + 2]);
        }

        UIFontAsset font = holder.AddComponent<UIFontAsset>();
        font.glyphData = glyphs;
        font.atlas = atlas;
        return font;
    }

    UITextWidget Label(string name, Vector3 position, WidgetPivot pivot)
    {
        GameObject go = Child(name);
        go.transform.localPosition = position;
        UITextWidget label = go.AddComponent<UITextWidget>();
        label.storedPivot = pivot;
        return label;
    }

    GameObject Child(string name)
    {
        var go = new GameObject(name);
        go.layer = gameObject.layer;
        go.transform.parent = transform;
        go.transform.localPosition = Vector3.zero;
        go.transform.localScale = Vector3.one;
        return go;
    }
}
