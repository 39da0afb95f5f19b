// Builds the second scene's drag-and-drop demo at start from what the data
// builder stored: a UI root of its own (one root point a pixel) with its UI
// camera and dispatcher, a panel holding two grids that take dropped items
// (the second with a box to drop on), a movable sprite in the first that
// floats under a drag overlay while carried, a button that scales while
// pressed, a hover tip and a text entry that logs its label once a submitted
// entry lets its focus go. The sprites are solid cells of a small texture
// made here.
using QortaEngine;

public class DemoUiDrag : MonoBehaviour
{
    public Vector3 rootPosition;
    public Vector3 firstGridPosition;
    public Vector3 secondGridPosition;
    public int gridCell;
    public int itemSize;
    // The second grid's drop box about the grid's origin: centre x, y, width, height.
    public Vector4 dropBox;
    public Vector3 buttonPosition;
    public int buttonSize;
    public Color itemColour;
    public Color buttonColour;
    public Vector3 entryPosition;
    public int entryWidth;
    public int entryHeight;

    UITextEntry m_Entry;
    bool m_Submitted;

    const int Layer = 5;

    void Start()
    {
        GameObject rootObject = DemoUiPanel.Child("UI Drag Root", null, Layer);
        rootObject.transform.position = rootPosition;
        rootObject.AddComponent<UIScreenRoot>();
        GameObject viewer = DemoUiPanel.Child("UI Drag Camera", rootObject.transform, Layer);
        viewer.transform.localPosition = new Vector3(0f, 0f, -500f);
        Camera camera = viewer.AddComponent<Camera>();
        camera.orthographic = true;
        camera.orthographicSize = 1f;
        camera.clearFlags = CameraClearFlags.Depth;
        camera.depth = 1f;
        camera.cullingMask = 1 << Layer;
        viewer.AddComponent<UICamera>().hitMode = UIHitMode.Widgets3D;

        Texture2D texture = new Texture2D(4, 2, TextureFormat.ARGB32, false);
        texture.filterMode = TextureFilter.Point;
        texture.SetPixelsMip0(new[] { itemColour, itemColour, buttonColour, buttonColour,
                                  itemColour, itemColour, buttonColour, buttonColour });
        texture.ApplyDefault();
        Material material = new Material(Shader.Find("Kit/Unlit Colored"));
        material.fixedNameTexture = texture;
        UISpriteAtlas atlas = DemoUiPanel.Atlas("UI Drag Atlas", rootObject.transform, Layer, material,
                                                new[] { "Item", "Button" }, new[] { 0, 0, 2, 2, 2, 0, 2, 2 }, 4);

        GameObject panelObject = DemoUiPanel.Child("UI Drag Panel", rootObject.transform, Layer);
        panelObject.AddComponent<UIPanel>();

        // Dragged items float here, so the first grid closes its gap without
        // pulling the item back under the finger.
        DemoUiPanel.Child("UI Drag Overlay", panelObject.transform, Layer).AddComponent<DragOverlayRoot>();

        GridLayout first = Grid("UI Drag First Grid", panelObject.transform, firstGridPosition);
        GridLayout second = Grid("UI Drag Second Grid", panelObject.transform, secondGridPosition);
        BoxCollider drop = second.gameObject.AddComponent<BoxCollider>();
        drop.center = new Vector3(dropBox.x, dropBox.y, 0f);
        drop.size = new Vector3(dropBox.z, dropBox.w, 1f);
        drop.isTrigger = true;

        UISpriteWidget item = DemoUiPanel.Sprite("UI Drag Item", first.transform, atlas, "Item", Vector3.zero, itemSize, itemSize);
        item.depth = 1;
        Touchable(item.gameObject, itemSize);
        item.gameObject.AddComponent<MovableItem>();

        UISpriteWidget button = DemoUiPanel.Sprite("UI Drag Button", panelObject.transform, atlas, "Button", buttonPosition,
                                                   buttonSize, buttonSize);
        Touchable(button.gameObject, buttonSize);
        // The press reaction reuses this tween: on game time, so that a run at
        // a fixed game time a frame scales it in the same frames on any machine.
        UIScaleTween scaling = button.gameObject.AddComponent<UIScaleTween>();
        scaling.useRealTime = false;
        scaling.enabled = false;
        button.gameObject.AddComponent<UiPressScale>();

        GameObject tipObject = DemoUiPanel.Child("UI Drag Tip", panelObject.transform, Layer);
        tipObject.transform.localPosition = secondGridPosition;
        UITextWidget tipText = DemoUiPanel.Child("UI Drag Tip Text", tipObject.transform, Layer).AddComponent<UITextWidget>();
        tipText.dynamicFont = (Font)Resources.GetBuiltinResource(typeof(Font), "Arial.ttf");
        tipText.requestedSize = 16;
        tipText.alpha = 0f;
        UIHoverTip tip = tipObject.AddComponent<UIHoverTip>();
        tip.tipText = tipText;
        tip.tipCamera = camera;

        GameObject entryObject = DemoUiPanel.Child("UI Drag Entry", panelObject.transform, Layer);
        entryObject.transform.localPosition = entryPosition;
        UITextWidget entryLabel = entryObject.AddComponent<UITextWidget>();
        entryLabel.dynamicFont = tipText.dynamicFont;
        entryLabel.requestedSize = 16;
        entryLabel.width = entryWidth;
        entryLabel.height = entryHeight;
        // One line: return submits the name.
        entryLabel.lineLimit = 1;
        entryLabel.sourceText = "Name";
        BoxCollider entryBox = entryObject.AddComponent<BoxCollider>();
        entryBox.size = new Vector3(entryWidth, entryHeight, 1f);
        entryBox.isTrigger = true;
        m_Entry = entryObject.AddComponent<UITextEntry>();
        m_Entry.textLabel = entryLabel;
        m_Entry.submitHandlers.Add(new EventHandlerRef(() => m_Submitted = true));
    }

    // The label is read once the entry has given its focus up, when it shows
    // the value rather than the typing state.
    void Update()
    {
        if (!m_Submitted || UITextEntry.focusedEntry == m_Entry)
            return;
        m_Submitted = false;
        Debug.LogMessage("UI Drag entry: " + m_Entry.textLabel.sourceText);
    }

    GridLayout Grid(string name, Transform parent, Vector3 position)
    {
        GameObject go = DemoUiPanel.Child(name, parent, Layer);
        go.transform.localPosition = position;
        GridLayout grid = go.AddComponent<GridLayout>();
        grid.cellWidth = gridCell;
        grid.cellHeight = gridCell;
        grid.maxPerLine = 1;
        go.AddComponent<DropZone>();
        return grid;
    }

    static void Touchable(GameObject go, int size)
    {
        // A 3D box: the item switches its own collider off while carried, so the
        // drop finds the zone under it.
        BoxCollider box = go.AddComponent<BoxCollider>();
        box.size = new Vector3(size, size, 1f);
        box.isTrigger = true;
    }
}
