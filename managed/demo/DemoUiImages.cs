// Builds the demo's image canvas at start from what the data builder stored
// (DataFolderUiImages): an overlay canvas with a nine-sliced frame, a tiled
// strip and a three-quarter sweep of the builder's texture, and a label in
// the built-in font with a drop shadow. Boxes are four numbers each (left,
// top, width, height) in pixels from the screen's top left.
using QortaEngine;
using QortaEngine.UI;

public class DemoUiImages : MonoBehaviour
{
    public Texture2D texture;
    public int sortingOrder;
    public int border;
    // Frame, fill, strip and label.
    public int[] boxes;
    public float fillFraction;
    public string text;
    public int fontSize;

    const int BoxLength = 4;

    void Start()
    {
        if (texture == null || boxes == null || boxes.Length < 4 * BoxLength)
            return;
        GameObject canvasObject = new GameObject("UI Images Canvas", typeof(RectTransform));
        Canvas canvas = canvasObject.AddComponent<Canvas>();
        canvas.renderMode = CanvasRenderMode.ScreenOverlay;
        canvas.sortingOrder = sortingOrder;

        Rect whole = new Rect(0f, 0f, texture.width, texture.height);
        Vector2 centre = new Vector2(0.5f, 0.5f);
        Sprite framed = Sprite.CreateWithBorder(texture, whole, centre, 100f, 0, SpriteMeshShape.FullRect, new Vector4(border, border, border, border));
        Sprite plain = Sprite.CreateWithBorder(texture, whole, centre, 100f, 0, SpriteMeshShape.FullRect, Vector4.zero);

        SpriteImage frame = Place<SpriteImage>("UI Frame", canvasObject.transform, 0);
        frame.baseSprite = framed;
        frame.drawMode = SpriteDrawMode.NineSlice;

        SpriteImage fill = Place<SpriteImage>("UI Fill", canvasObject.transform, 1);
        fill.baseSprite = plain;
        fill.drawMode = SpriteDrawMode.Fill;
        fill.fillKind = SpriteFillMethod.FullSweep;
        fill.fillFraction = fillFraction;

        SpriteImage strip = Place<SpriteImage>("UI Strip", canvasObject.transform, 2);
        strip.baseSprite = plain;
        strip.drawMode = SpriteDrawMode.Tile;

        TextLabel label = Place<TextLabel>("UI Label", canvasObject.transform, 3);
        label.font = Resources.GetBuiltinResource(typeof(Font), "Arial.ttf") as Font;
        label.fontSize = fontSize;
        label.text = text;
        label.gameObject.AddComponent<DropShadowEffect>();
    }

    // A graphic over box n, its rect hung from the canvas's top left.
    T Place<T>(string name, Transform canvas, int n) where T : Graphic
    {
        GameObject go = new GameObject(name, typeof(RectTransform));
        RectTransform rect = go.GetComponent<RectTransform>();
        rect.SetParent(canvas, false);
        rect.anchorMin = rect.anchorMax = new Vector2(0f, 1f);
        rect.pivot = new Vector2(0f, 1f);
        int b = n * BoxLength;
        rect.anchoredPosition = new Vector2(boxes[b], -boxes[b + 1]);
        rect.sizeDelta = new Vector2(boxes[b + 2], boxes[b + 3]);
        return go.AddComponent<T>();
    }
}
