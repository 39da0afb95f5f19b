// Builds the demo's push button below "UI Root" at start from what the data
// builder stored: the UI camera's input dispatcher (2D widgets), a panel with
// a sprite button that tints to its pushed colour at once and shows its
// pushed sprite while held, and a second sprite whose scale tween (on game
// time) the button's click plays forward (designer-bound by method name).
using QortaEngine;

public class DemoUiButton : MonoBehaviour
{
    public Material atlasMaterial;
    // Idle, pushed and grower sprites.
    public string[] spriteNames;
    // Four numbers a sprite: x, y from the top, width, height, in texels.
    public int[] spriteRecords;
    public Vector3 buttonPosition;
    public int buttonSize;
    public Vector3 growerPosition;
    public int growerSize;
    public float growTo;
    public float growSeconds;

    const int RecordLength = 4;

    void Awake()
    {
        int layer = gameObject.layer;
        Transform root = transform.parent;
        Transform viewer = root != null ? root.Find("UI Camera") : null;
        if (viewer != null && viewer.FindComponentTyped<UICamera>() == null)
            viewer.gameObject.AddComponent<UICamera>().hitMode = UIHitMode.Widgets2D;

        UISpriteAtlas atlas =
            DemoUiPanel.Atlas("UI Button Atlas", transform, layer, atlasMaterial, spriteNames, spriteRecords, RecordLength);
        if (spriteNames == null || spriteNames.Length < 3)
            return;

        GameObject panelObject = DemoUiPanel.Child("UI Button Panel", transform, layer);
        panelObject.AddComponent<UIPanel>();

        UISpriteWidget grower = Sprite("UI Grower", panelObject.transform, atlas, spriteNames[2], growerPosition, growerSize);
        UIScaleTween grow = grower.gameObject.AddComponent<UIScaleTween>();
        grow.from = Vector3.one;
        grow.to = new Vector3(growTo, growTo, 1f);
        grow.durationSeconds = growSeconds;
        // On game time, so that a run at a fixed game time a frame grows it
        // in the same frames whatever the machine's speed.
        grow.useRealTime = false;
        grow.enabled = false;

        UISpriteWidget face = Sprite("UI Button", panelObject.transform, atlas, spriteNames[0], buttonPosition, buttonSize);
        BoxCollider2D box = face.gameObject.AddComponent<BoxCollider2D>();
        box.size = new Vector2(buttonSize, buttonSize);
        box.isTrigger = true;
        UiPushButton button = face.gameObject.AddComponent<UiPushButton>();
        button.tweenDuration = 0f;
        button.pushedSprite = spriteNames[1];
        button.clickHandlers.Add(new EventHandlerRef(grow, "PlayForward"));
    }

    static UISpriteWidget Sprite(string name, Transform parent, UISpriteAtlas atlas, string spriteName, Vector3 position, int size)
    {
        return DemoUiPanel.Sprite(name, parent, atlas, spriteName, position, size, size);
    }
}
