// Builds the demo's lists below "UI Lists" at start from what the data builder
// stored: an unclipped panel holding a grid of atlas sprites (pivot centre),
// a one-row table of labels of different widths in the built-in font, and a
// radio group of toggles whose check marks fade, each sprite a cell of the
// panel demo's atlas.
using QortaEngine;

public class DemoUiLists : MonoBehaviour
{
    public Material atlasMaterial;
    // The grid's sprites, then the toggles' box and check mark.
    public string[] spriteNames;
    // Four numbers a sprite: x, y from the top, width, height, in texels.
    public int[] spriteRecords;
    public Vector3 gridPosition;
    public int gridPerLine;
    public int gridCell;
    public int spriteSize;
    public Vector3 tablePosition;
    public string[] labelTexts;
    public int labelSize;
    public int labelGap;
    public Vector3 togglePosition;
    public int toggleCount;
    public int toggleSpacing;
    public int toggleSize;
    public int markSize;

    const int RecordLength = 4;
    const int ToggleSprites = 2;
    const int RadioGroup = 1;

    void Awake()
    {
        int layer = gameObject.layer;
        gameObject.AddComponent<UIPanel>();
        UISpriteAtlas atlas =
            DemoUiPanel.Atlas("UI Lists Atlas", transform, layer, atlasMaterial, spriteNames, spriteRecords, RecordLength);
        if (spriteNames == null || spriteNames.Length <= ToggleSprites)
            return;
        int gridSprites = spriteNames.Length - ToggleSprites;

        GameObject gridObject = DemoUiPanel.Child("UI Lists Grid", transform, layer);
        gridObject.transform.localPosition = gridPosition;
        GridLayout grid = gridObject.AddComponent<GridLayout>();
        grid.maxPerLine = gridPerLine;
        grid.cellWidth = gridCell;
        grid.cellHeight = gridCell;
        grid.pivot = (int)WidgetPivot.Center;
        for (int i = 0; i < gridSprites; ++i)
            DemoUiPanel.Sprite("UI Lists Cell " + i, gridObject.transform, atlas, spriteNames[i], Vector3.zero, spriteSize,
                               spriteSize);

        GameObject tableObject = DemoUiPanel.Child("UI Lists Table", transform, layer);
        tableObject.transform.localPosition = tablePosition;
        TableLayout table = tableObject.AddComponent<TableLayout>();
        table.cellGap = new Vector2(labelGap * 0.5f, 0f);
        Font font = (Font)Resources.GetBuiltinResource(typeof(Font), "Arial.ttf");
        for (int i = 0; labelTexts != null && i < labelTexts.Length; ++i)
        {
            GameObject labelObject = DemoUiPanel.Child("UI Lists Label " + i, tableObject.transform, layer);
            UITextWidget label = labelObject.AddComponent<UITextWidget>();
            label.dynamicFont = font;
            label.requestedSize = labelSize;
            label.overflowMode = TextOverflowMode.GrowBoth;
            label.sourceText = labelTexts[i];
            // The table measures the printed size when it starts.
            Vector2 printed = label.measuredSize;
            label.width = Mathf.RoundToInt(printed.x);
        }

        for (int i = 0; i < toggleCount; ++i)
        {
            Vector3 at = togglePosition + new Vector3(toggleSpacing * i, 0f, 0f);
            UISpriteWidget box = DemoUiPanel.Sprite("UI Lists Toggle " + i, transform, atlas, spriteNames[gridSprites], at,
                                                    toggleSize, toggleSize);
            UISpriteWidget mark = DemoUiPanel.Sprite("UI Lists Mark " + i, box.transform, atlas,
                                                     spriteNames[gridSprites + 1], Vector3.zero, markSize, markSize);
            mark.depth = 1;
            BoxCollider2D hit = box.gameObject.AddComponent<BoxCollider2D>();
            hit.size = new Vector2(toggleSize, toggleSize);
            hit.isTrigger = true;
            ToggleControl toggle = box.gameObject.AddComponent<ToggleControl>();
            toggle.groupId = RadioGroup;
            toggle.checkmark = mark;
            toggle.initiallyOn = i == 0;
        }
    }
}
