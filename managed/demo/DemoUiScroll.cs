// Builds the demo's scrolling panel below "UI Root" at start from what the
// data builder stored: a soft-clipped panel whose scrollable area holds a
// column of sprite rows taller than its view, a vertical scroll bar beside
// it that moves them, and a stepped value bar, each sprite a cell of the
// panel demo's atlas.
using QortaEngine;

public class DemoUiScroll : MonoBehaviour
{
    public Material atlasMaterial;
    // The rows' sprites, then the scroll bar's track and handle, then the value bar's track and fill.
    public string[] spriteNames;
    // Four numbers a sprite: x, y from the top, width, height, in texels.
    public int[] spriteRecords;
    public Vector3 viewPosition;
    public int viewWidth;
    public int viewHeight;
    public float feather;
    public int rowHeight;
    public Vector3 scrollBarPosition;
    public int scrollBarWidth;
    public Vector3 valueBarPosition;
    public int valueBarWidth;
    public int valueBarHeight;
    public int valueBarSteps;
    public float valueBarValue;

    const int RecordLength = 4;
    const int BarSprites = 4;

    void Awake()
    {
        int layer = gameObject.layer;
        UISpriteAtlas atlas =
            DemoUiPanel.Atlas("UI Scroll Atlas", transform, layer, atlasMaterial, spriteNames, spriteRecords, RecordLength);
        if (spriteNames == null || spriteNames.Length <= BarSprites)
            return;
        int rows = spriteNames.Length - BarSprites;

        GameObject view = DemoUiPanel.Child("UI Scroll View", transform, layer);
        view.transform.localPosition = viewPosition;
        UIPanel panel = view.AddComponent<UIPanel>();
        panel.clipMode = PanelClipMode.Soft;
        panel.clipRect = new Vector4(0f, 0f, viewWidth, viewHeight);
        panel.clipFeather = new Vector2(feather, feather);
        panel.depth = 1;
        for (int i = 0; i < rows; ++i)
            Sprite("UI Scroll Row " + i, view.transform, atlas, spriteNames[i],
                   new Vector3(0f, viewHeight * 0.5f - rowHeight * (i + 0.5f), 0f), viewWidth, rowHeight, 0);

        GameObject controls = DemoUiPanel.Child("UI Scroll Controls", transform, layer);
        controls.AddComponent<UIPanel>().depth = 2;

        GameObject barObject = DemoUiPanel.Child("UI Scroll Bar", controls.transform, layer);
        barObject.transform.localPosition = scrollBarPosition;
        UISpriteWidget track = Sprite("UI Scroll Track", barObject.transform, atlas, spriteNames[rows], Vector3.zero,
                                      scrollBarWidth, viewHeight, 0);
        UISpriteWidget handle = Sprite("UI Scroll Handle", barObject.transform, atlas, spriteNames[rows + 1], Vector3.zero,
                                       scrollBarWidth, viewHeight, 1);
        BoxCollider2D box = handle.gameObject.AddComponent<BoxCollider2D>();
        box.size = new Vector2(scrollBarWidth, viewHeight);
        box.isTrigger = true;
        ScrollBarControl scrollBar = barObject.AddComponent<ScrollBarControl>();
        scrollBar.SetBackground(track);
        scrollBar.SetForeground(handle);
        scrollBar.SetFillDirection(BarFillDirection.TopToBottom);
        // The top: the bar's first report must not scroll the rows away.
        scrollBar.ValueSetter(0f);

        ScrollableArea area = view.AddComponent<ScrollableArea>();
        area.axes = ScrollAxes.VerticalOnly;
        area.barVisibility = BarVisibility.AlwaysVisible;
        area.verticalBar = scrollBar;
        // At rest on its anchor (the top left), the bar in step.
        area.ResetToAnchor();

        GameObject valueObject = DemoUiPanel.Child("UI Value Bar", controls.transform, layer);
        valueObject.transform.localPosition = valueBarPosition;
        UISpriteWidget valueTrack = Sprite("UI Value Track", valueObject.transform, atlas, spriteNames[rows + 2],
                                           Vector3.zero, valueBarWidth, valueBarHeight, 0);
        UISpriteWidget valueFill = Sprite("UI Value Fill", valueObject.transform, atlas, spriteNames[rows + 3],
                                          Vector3.zero, valueBarWidth, valueBarHeight, 1);
        ValueBar valueBar = valueObject.AddComponent<ValueBar>();
        valueBar.SetBackground(valueTrack);
        valueBar.SetForeground(valueFill);
        valueBar.steps = valueBarSteps;
        valueBar.ValueSetter(valueBarValue);
    }

    static UISpriteWidget Sprite(string name, Transform parent, UISpriteAtlas atlas, string spriteName, Vector3 position,
                                 int width, int height, int depth)
    {
        UISpriteWidget widget = DemoUiPanel.Sprite(name, parent, atlas, spriteName, position, width, height);
        widget.depth = depth;
        return widget;
    }
}
