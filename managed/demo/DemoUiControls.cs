// Builds the demo's control canvas at start from what the data builder stored
// (DataFolderUiControls): an overlay canvas with its own raycaster, scaled
// with the screen from a reference size, holding a tinted button over the
// builder's texture, a slider, a row of toggles, a scroll view whose masked
// content holds an image and a label, with a vertical scrollbar, and a text
// entry field showing its empty hint. Boxes are four numbers each (left, top,
// width, height) in reference points from the screen's top left; colours are
// RGB triples.
using QortaEngine;
using QortaEngine.EventSystems;
using QortaEngine.UI;

public class DemoUiControls : MonoBehaviour
{
    public Texture2D texture;
    public int sortingOrder;
    // Button, slider, toggle row, view and scrollbar.
    public float[] boxes;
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
    // The screen size the boxes are laid out for (width, height).
    public int[] reference;
    // Square toggles as high as the row, this far apart.
    public int toggleCount;
    public float toggleSpacing;
    public float[] entryBox;
    public string hint;
    public int hintFontSize;
    public int[] hintColour;

    const int BoxLength = 4, ColourCount = 9;

    void Start()
    {
        if (texture == null || boxes == null || boxes.Length < 5 * BoxLength || image == null || image.Length < 2 ||
            colours == null || colours.Length < 3 * ColourCount || reference == null || reference.Length < 2 ||
            entryBox == null || entryBox.Length < BoxLength || hintColour == null || hintColour.Length < 3)
            return;
        GameObject canvasObject = new GameObject("UI Controls Canvas", typeof(RectTransform));
        Canvas canvas = canvasObject.AddComponent<Canvas>();
        canvas.renderMode = CanvasRenderMode.ScreenOverlay;
        canvas.sortingOrder = sortingOrder;
        canvasObject.AddComponent<CanvasGraphicRaycaster>();
        CanvasScaleController scaler = canvasObject.AddComponent<CanvasScaleController>();
        scaler.scaleMode = CanvasScaleMode.ScaleWithTheScreenSize;
        scaler.designResolution = new Vector2(reference[0], reference[1]);
        Transform root = canvasObject.transform;
        Sprite sprite = Sprite.CreateWithBorder(texture, new Rect(0f, 0f, texture.width, texture.height), new Vector2(0.5f, 0.5f), 100f,
                                      0, SpriteMeshShape.FullRect, Vector4.zero);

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
        slider.fillArea = fill.FindComponentTyped<RectTransform>();
        slider.knob = knobRect;
        slider.level = sliderStart;

        RectTransform row = PlaceRect("UI Toggle Row", root, boxes, 2 * BoxLength);
        RowLayout rowLayout = row.gameObject.AddComponent<RowLayout>();
        rowLayout.spacing = toggleSpacing;
        float side = boxes[2 * BoxLength + 3];
        for (int i = 0; i < toggleCount; ++i)
        {
            GameObject toggleObject = new GameObject(i == 0 ? "UI Toggle" : "UI Toggle " + (i + 1), typeof(RectTransform));
            toggleObject.GetComponent<RectTransform>().SetParent(row, false);
            SpriteImage toggleBack = toggleObject.AddComponent<SpriteImage>();
            toggleBack.tintColor = Colour(3);
            LayoutHints size = toggleObject.AddComponent<LayoutHints>();
            size.preferredWidth = side;
            size.preferredHeight = side;
            Toggle toggle = toggleObject.AddComponent<Toggle>();
            RectTransform markRect = Stretch("Mark", toggleBack.transform, Vector2.zero, Vector2.one);
            markRect.sizeDelta = new Vector2(-2f * markInset, -2f * markInset);
            SpriteImage mark = markRect.gameObject.AddComponent<SpriteImage>();
            mark.tintColor = Colour(4);
            toggle.mark = mark;
            toggle.fade = ToggleFade.NoFade;
            toggle.ShowMark(true);
        }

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

        // The field links its label and hint while inactive, so that it hears
        // its label from its first enable on.
        RectTransform entryRect = PlaceRect("UI Text Entry", root, entryBox, 0);
        entryRect.gameObject.SetActive(false);
        TextLabel entryText = Stretch("Entry Text", entryRect, Vector2.zero, Vector2.one).gameObject.AddComponent<TextLabel>();
        TextLabel entryHint = Stretch("Entry Hint", entryRect, Vector2.zero, Vector2.one).gameObject.AddComponent<TextLabel>();
        Color hintTint = new Color(hintColour[0] / 255f, hintColour[1] / 255f, hintColour[2] / 255f, 1f);
        foreach (TextLabel entryLabel in new[] { entryText, entryHint })
        {
            entryLabel.font = label.font;
            entryLabel.fontSize = hintFontSize;
            entryLabel.tintColor = hintTint;
        }
        entryHint.text = hint;
        TextEntryField entry = entryRect.gameObject.AddComponent<TextEntryField>();
        entry.textLabel = entryText;
        entry.emptyHint = entryHint;
        entryRect.gameObject.SetActive(true);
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
        return PlaceRect(name, canvas, boxes, n * BoxLength).gameObject.AddComponent<T>();
    }

    static RectTransform PlaceRect(string name, Transform canvas, float[] box, int b)
    {
        GameObject go = new GameObject(name, typeof(RectTransform));
        RectTransform rect = go.GetComponent<RectTransform>();
        rect.SetParent(canvas, false);
        rect.anchorMin = rect.anchorMax = new Vector2(0f, 1f);
        rect.pivot = new Vector2(0f, 1f);
        rect.anchoredPosition = new Vector2(box[b], -box[b + 1]);
        rect.sizeDelta = new Vector2(box[b + 2], box[b + 3]);
        return rect;
    }
}
