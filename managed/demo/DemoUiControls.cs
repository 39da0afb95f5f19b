// Builds the demo's control canvas at start from what the data builder stored
// (DataFolderUiControls): an overlay canvas with its own raycaster holding a
// tinted button over the builder's texture, a slider, a toggle and a scroll
// view whose masked content holds an image and a label, with a vertical
// scrollbar. Boxes are four numbers each (left, top, width, height) in pixels
// from the screen's top left; colours are RGB triples.
using QortaEngine;
using QortaEngine.EventSystems;
using QortaEngine.UI;

public class DemoUiControls : MonoBehaviour
{
    public Texture2D texture;
    public int sortingOrder;
    // Button, slider, toggle, view and scrollbar.
    public int[] boxes;
    public int knobWidth;
    public float sliderStart;
    public int markInset;
    public int contentHeight;
    // The image's top below the content's top, and its side.
    public int[] image;
    public string text;
    public int fontSize;
    // Slider back, fill, knob, toggle back, mark, view back, content back, bar track, bar handle.
    public int[] colours;

    const int BoxLength = 4, ColourCount = 9;

    void Start()
    {
        if (texture == null || boxes == null || boxes.Length < 5 * BoxLength || image == null || image.Length < 2 ||
            colours == null || colours.Length < 3 * ColourCount)
            return;
        GameObject canvasObject = new GameObject("UI Controls Canvas", typeof(RectTransform));
        Canvas canvas = canvasObject.AddComponent<Canvas>();
        canvas.renderMode = CanvasRenderMode.ScreenSpaceOverlay;
        canvas.sortingOrder = sortingOrder;
        canvasObject.AddComponent<CanvasGraphicRaycaster>();
        Transform root = canvasObject.transform;
        Sprite sprite = Sprite.Create(texture, new Rect(0f, 0f, texture.width, texture.height), new Vector2(0.5f, 0.5f), 100f,
                                      0, SpriteMeshType.FullRect, Vector4.zero);

        SpriteImage buttonImage = Place<SpriteImage>("UI Button", root, 0);
        buttonImage.baseSprite = sprite;
        Button button = buttonImage.gameObject.AddComponent<Button>();
        // The looks change at once: their fades run on unscaled time, which
        // stands still while the player runs on capture time.
        ColorBlock looks = button.stateColors;
        looks.fadeSeconds = 0f;
        button.stateColors = looks;

        SpriteImage sliderBack = Place<SpriteImage>("UI Slider", root, 1);
        sliderBack.tintColor = Colour(0);
        Slider slider = sliderBack.gameObject.AddComponent<Slider>();
        RectTransform fillTrack = Stretch("Fill Track", sliderBack.transform, new Vector2(0f, 0.5f), Vector2.one);
        SpriteImage fill = Stretch("Fill", fillTrack, Vector2.zero, Vector2.one).gameObject.AddComponent<SpriteImage>();
        fill.tintColor = Colour(1);
        RectTransform knobTrack = Stretch("Knob Track", sliderBack.transform, Vector2.zero, new Vector2(1f, 0.5f));
        RectTransform knobRect = Stretch("Knob", knobTrack, Vector2.zero, Vector2.one);
        knobRect.sizeDelta = new Vector2(knobWidth, 0f);
        knobRect.gameObject.AddComponent<SpriteImage>().tintColor = Colour(2);
        slider.fillArea = fill.GetComponent<RectTransform>();
        slider.knob = knobRect;
        slider.level = sliderStart;

        SpriteImage toggleBack = Place<SpriteImage>("UI Toggle", root, 2);
        toggleBack.tintColor = Colour(3);
        Toggle toggle = toggleBack.gameObject.AddComponent<Toggle>();
        RectTransform markRect = Stretch("Mark", toggleBack.transform, Vector2.zero, Vector2.one);
        markRect.sizeDelta = new Vector2(-2f * markInset, -2f * markInset);
        SpriteImage mark = markRect.gameObject.AddComponent<SpriteImage>();
        mark.tintColor = Colour(4);
        toggle.mark = mark;
        toggle.fade = ToggleFade.NoFade;
        toggle.ShowMark(true);

        SpriteImage viewBack = Place<SpriteImage>("UI Scroll View", root, 3);
        viewBack.tintColor = Colour(5);
        viewBack.gameObject.AddComponent<StencilMask>();
        ScrollView view = viewBack.gameObject.AddComponent<ScrollView>();
        view.scrollsX = false;
        RectTransform content = Stretch("Content", viewBack.transform, new Vector2(0f, 1f), Vector2.one);
        content.pivot = new Vector2(0.5f, 1f);
        content.sizeDelta = new Vector2(0f, contentHeight);
        content.gameObject.AddComponent<SpriteImage>().tintColor = Colour(6);
        RectTransform picture = Stretch("Content Image", content, new Vector2(0.5f, 1f), new Vector2(0.5f, 1f));
        picture.pivot = new Vector2(0.5f, 1f);
        picture.anchoredPosition = new Vector2(0f, -image[0]);
        picture.sizeDelta = new Vector2(image[1], image[1]);
        picture.gameObject.AddComponent<SpriteImage>().baseSprite = sprite;
        RectTransform labelRect = Stretch("Content Label", content, new Vector2(0f, 1f), Vector2.one);
        labelRect.pivot = new Vector2(0.5f, 1f);
        labelRect.sizeDelta = new Vector2(0f, image[0]);
        TextLabel label = labelRect.gameObject.AddComponent<TextLabel>();
        label.font = Resources.GetBuiltinResource(typeof(Font), "Arial.ttf") as Font;
        label.fontSize = fontSize;
        label.alignment = 4;
        label.text = text;
        view.scrolled = content;

        SpriteImage track = Place<SpriteImage>("UI Scrollbar", root, 4);
        track.tintColor = Colour(7);
        Scrollbar bar = track.gameObject.AddComponent<Scrollbar>();
        bar.orientation = ScrollbarOrientation.IncreasesUp;
        RectTransform handleRect = Stretch("Handle", track.transform, Vector2.zero, Vector2.one);
        handleRect.gameObject.AddComponent<SpriteImage>().tintColor = Colour(8);
        bar.handle = handleRect;
        view.yScrollbar = bar;
    }

    Color Colour(int n)
    {
        int c = n * 3;
        return new Color(colours[c] / 255f, colours[c + 1] / 255f, colours[c + 2] / 255f, 1f);
    }

    static RectTransform Stretch(string name, Transform parent, Vector2 anchorMin, Vector2 anchorMax)
    {
        GameObject go = new GameObject(name, typeof(RectTransform));
        RectTransform rect = go.GetComponent<RectTransform>();
        rect.SetParent(parent, false);
        rect.anchorMin = anchorMin;
        rect.anchorMax = anchorMax;
        rect.anchoredPosition = Vector2.zero;
        rect.sizeDelta = Vector2.zero;
        return rect;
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
