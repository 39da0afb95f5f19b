// The kit's pop-up choice control. It sits on a widget that receives clicks
// and draws nothing itself: a click builds beside that widget a list of one
// label per item over a background, with a highlight behind the current item;
// a press on an item makes its string the value, and an item click, a lost
// selection, a second click or escape closes the list again. Every value set
// runs the change callbacks with `current` naming the control.
using System;
using Object = QortaEngine.Object;
using System.Collections;
using System.Collections.Generic;
using QortaEngine;

public enum DropDownPosition
{
    Automatic = 0,
    Above = 1,
    Below = 2,
}

public class UIChoiceList : InteractiveControlBase
{
    public delegate void SelectionCallback(string value);

    public UISpriteAtlas atlas;
    public UIFontAsset bitmapFont;
    public Font dynamicFont;
    public string backgroundSpriteName;
    public string highlightSpriteName;
    public List<string> items = new List<string>();
    public List<EventHandlerRef> onChange = new List<EventHandlerRef>();
    public string currentValue;
    [NonSerialized] public UIPanel panel;
    [NonSerialized] public GameObject listRoot;
    [NonSerialized] public UISpriteWidget listBackground;
    [NonSerialized] public UISpriteWidget listHighlight;
    [NonSerialized] public UITextWidget highlightedLabel;
    [NonSerialized] public List<UITextWidget> itemLabels = new List<UITextWidget>();
    public GameObject legacyReceiver;
    public string legacyMessageName = UiLiterals.ChoiceMadeMessage;
    public Object legacyFont;
    public UITextWidget legacyTextLabel;
    public SelectionCallback legacySelectionCallback;
    public int fontSize = 16;
    public TypefaceStyle fontStyle = TypefaceStyle.Normal;
    public DropDownPosition position = DropDownPosition.Automatic;
    public TextAlign itemAlignment = TextAlign.Left;
    public Vector2 itemGap = new Vector2(4f, 4f);
    public Color textColor = Color.white;
    public Color backgroundColor = Color.white;
    public Color highlightColor = new Color(225f / 255f, 200f / 255f, 150f / 255f, 1f);
    public bool isAnimated = true;
    public bool isLocalized;
    [NonSerialized] public float backgroundBorderY;
    public float legacyTextScale;
    public bool useDynamicFont;
    [NonSerialized] public bool highlightFollowing;

    public static UIChoiceList current;

    const float AnimationSeconds = 0.15f;
    const float HighlightSeconds = 0.1f;

    // ---- value and fonts

    public string value
    {
        get { return currentValue; }
        set
        {
            currentValue = value;
            if (value != null)
                TriggerCallbacks();
        }
    }

    public string GetValue() { return currentValue; }
    public void SetValue(string v) { value = v; }
    public string GetLegacySelection() { return currentValue; }
    public void SetLegacySelection(string v) { value = v; }
    public SelectionCallback GetLegacySelectionCallback() { return legacySelectionCallback; }
    public void SetLegacySelectionCallback(SelectionCallback callback) { legacySelectionCallback = callback; }

    public Object GetFont()
    {
        if (dynamicFont)
            return dynamicFont;
        if (bitmapFont)
            return bitmapFont;
        return legacyFont;
    }

    public void SetFont(Object font)
    {
        Font engineFont = font as Font;
        UIFontAsset kitFont = font as UIFontAsset;
        if (engineFont != null)
        {
            dynamicFont = engineFont;
            bitmapFont = null;
        }
        else if (kitFont != null)
        {
            bitmapFont = kitFont;
            dynamicFont = null;
        }
        else
        {
            return;
        }
        legacyFont = null;
    }

    public bool IsOpen() { return listRoot; }
    public bool HasFont() { return bitmapFont || dynamicFont; }

    // A bitmap font stored without a native size cannot be scaled to
    // `fontSize`: its rows then take `fontSize` unscaled rather than a scale
    // divided by zero.
    bool ScalesBitmapFont() { return !dynamicFont && bitmapFont && bitmapFont.size > 0; }

    public int ActiveFontSize() { return ScalesBitmapFont() ? bitmapFont.size : fontSize; }

    public float ActiveFontScale() { return ScalesBitmapFont() ? (float)fontSize / bitmapFont.size : 1f; }

    public void TriggerCallbacks()
    {
        if (current == this)
            return;
        UIChoiceList previous = current;
        current = this;
        try
        {
            if (legacySelectionCallback != null)
                legacySelectionCallback(currentValue);
            if (EventHandlerRef.AnyValid(onChange))
                EventHandlerRef.RunAll(onChange);
            else if (legacyReceiver && !string.IsNullOrEmpty(legacyMessageName))
                legacyReceiver.SendMessage(legacyMessageName, currentValue, SendMessageOptions.NoReceiverRequired);
        }
        finally
        {
            current = previous;
        }
    }

    // ---- older data

    void OnEnable() { MigrateLegacyFields(); }

    public void MigrateLegacyFields()
    {
        if (EventHandlerRef.AnyValid(onChange))
        {
            legacyReceiver = null;
            legacyMessageName = null;
        }
        if (legacyFont)
        {
            UIFontAsset kitFont = legacyFont as UIFontAsset;
            if (kitFont != null && kitFont.hasEngineFont)
            {
                dynamicFont = kitFont.dynamicFont;
                fontStyle = (TypefaceStyle)kitFont.dynamicFontStyle;
                useDynamicFont = true;
            }
            else if (!bitmapFont)
            {
                bitmapFont = kitFont;
                useDynamicFont = false;
            }
            legacyFont = null;
        }
        if (legacyTextScale != 0f)
        {
            fontSize = bitmapFont ? Mathf.RoundToInt(bitmapFont.size * legacyTextScale) : 16;
            legacyTextScale = 0f;
        }
        if (!dynamicFont && bitmapFont && bitmapFont.hasEngineFont)
        {
            dynamicFont = bitmapFont.dynamicFont;
            bitmapFont = null;
        }
    }

    void OnValidate() { ReconcileFonts(); }

    public void ReconcileFonts()
    {
        Font oldDynamic = dynamicFont;
        UIFontAsset oldBitmap = bitmapFont;
        dynamicFont = null;
        bitmapFont = null;
        if (oldDynamic && (!oldBitmap || !useDynamicFont))
        {
            dynamicFont = oldDynamic;
            useDynamicFont = true;
        }
        else if (oldBitmap)
        {
            if (oldBitmap.hasEngineFont)
            {
                dynamicFont = oldBitmap.dynamicFont;
                fontStyle = (TypefaceStyle)oldBitmap.dynamicFontStyle;
                fontSize = oldBitmap.size;
                useDynamicFont = true;
            }
            else
            {
                bitmapFont = oldBitmap;
                useDynamicFont = false;
            }
        }
        else
        {
            dynamicFont = oldDynamic;
            useDynamicFont = true;
        }
    }

    protected void Start() { StartList(); }

    public void StartList()
    {
        if (legacyTextLabel)
        {
            EventHandlerRef.AddCallback(onChange, legacyTextLabel.ShowNotifyingSelection);
            legacyTextLabel = null;
        }
        if (!Application.isPlaying)
            return;
        if (string.IsNullOrEmpty(currentValue))
        {
            if (items.Count > 0)
                value = items[0];
        }
        else
        {
            string v = currentValue;
            currentValue = null;
            value = v;
        }
    }

    // ---- opening

    void OnUiClick() { OpenList(); }

    void OnUiSelect(bool selected)
    {
        if (!selected)
            CloseList();
    }

    public void OpenList()
    {
        if (!enabled || !UiTools.GameObjectIsActive(gameObject) || listRoot || !atlas || !HasFont() || items.Count == 0)
        {
            OnUiSelect(false);
            return;
        }
        itemLabels.Clear();
        if (panel == null)
            panel = UIPanel.PanelFor(transform);
        if (panel == null)
            return;
        KeyNavigation nav = FindComponentTyped<KeyNavigation>();
        if (nav)
            nav.enabled = false;

        Transform t = transform;
        Bounds bounds = UiMath.LocalWidgetBounds(t.parent, t);
        listRoot = new GameObject(UiLiterals.ChoiceListObjectName);
        listRoot.layer = gameObject.layer;
        Transform root = listRoot.transform;
        root.parent = t.parent;
        root.localPosition = bounds.min;
        root.localRotation = Quaternion.identity;
        root.localScale = Vector3.one;

        listBackground = UiTools.NewSprite(listRoot, atlas, backgroundSpriteName);
        listBackground.pivot = WidgetPivot.TopLeft;
        listBackground.depth = UiTools.DepthAbove(panel.gameObject);
        listBackground.color = backgroundColor;
        Vector4 border = listBackground.borderInsets;
        backgroundBorderY = border.y;
        listBackground.transform.localPosition = new Vector3(0f, border.y, 0f);

        listHighlight = UiTools.NewSprite(listRoot, atlas, highlightSpriteName);
        listHighlight.pivot = WidgetPivot.TopLeft;
        listHighlight.color = highlightColor;
        UISpriteData hs = listHighlight.ResolvedSprite();
        if (hs == null)
            return;

        int size = ActiveFontSize();
        float scale = ActiveFontScale();
        float rowHeight = size * scale;
        float width = 0f;
        float y = -itemGap.y;
        int labelFontSize = bitmapFont ? bitmapFont.size : fontSize;
        var labels = new List<UITextWidget>();
        for (int i = 0; i < items.Count; ++i)
        {
            string s = items[i];
            UITextWidget label = UiTools.NewWidget<UITextWidget>(listRoot);
            label.name = i.ToString(System.Globalization.CultureInfo.InvariantCulture);
            label.pivot = WidgetPivot.TopLeft;
            label.fontAsset = bitmapFont;
            label.dynamicFont = dynamicFont;
            label.requestedSize = labelFontSize;
            label.glyphStyle = fontStyle;
            label.sourceText = isLocalized ? TextTable.TextLookupByKey(s) : s;
            label.color = textColor;
            label.transform.localPosition = new Vector3(border.x + itemGap.x, y, -1f);
            label.overflowMode = TextOverflowMode.GrowBoth;
            label.horizontalAlign = itemAlignment;
            label.SnapToPixels();
            if (scale != 1f)
                label.transform.localScale = new Vector3(scale, scale, scale);
            labels.Add(label);
            y -= rowHeight;
            y -= itemGap.y;
            width = Mathf.MaxFloat(width, label.measuredSize.x);
            UiEventRelay relay = UiEventRelay.UiEventRelayFor(label.gameObject);
            relay.hoverRelay = OnItemHover;
            relay.pressRelay = OnItemPress;
            relay.clickRelay = OnItemClick;
            relay.relayTag = s;
            if (s == currentValue || (i == 0 && string.IsNullOrEmpty(currentValue)))
                Highlight(label, true);
            itemLabels.Add(label);
        }
        width = Mathf.MaxFloat(width, bounds.size.x * scale - (border.x + itemGap.x) * 2f);
        float cw = width / scale;
        foreach (UITextWidget label in labels)
        {
            UiTools.EnsureCollider(label.gameObject);
            label.colliderFollowsSize = false;
            Vector3 centre = new Vector3(cw * 0.5f, -size * 0.5f, 0f);
            Vector3 box = new Vector3(cw, (rowHeight + itemGap.y) / scale, 1f);
            BoxCollider c3 = label.FindComponentTyped<BoxCollider>();
            if (c3 != null)
            {
                centre.z = c3.center.z;
                c3.center = centre;
                c3.size = box;
            }
            else
            {
                BoxCollider2D c2 = label.FindComponentTyped<BoxCollider2D>();
                if (c2 != null)
                {
                    c2.center = new Vector2(centre.x, centre.y);
                    c2.size = new Vector2(box.x, box.y);
                }
            }
        }
        int labelWidth = Mathf.RoundToInt(width);
        width += (border.x + itemGap.x) * 2f;
        y -= border.y;
        listBackground.width = Mathf.RoundToInt(width);
        listBackground.height = Mathf.RoundToInt(-y + border.y);
        foreach (UITextWidget label in labels)
        {
            label.overflowMode = TextOverflowMode.ScaleDown;
            label.width = labelWidth;
        }
        float px = 2f * atlas.chainPixelSize;
        listHighlight.width = Mathf.RoundToInt(width - (border.x + itemGap.x) * 2f + hs.borderLeft * px);
        listHighlight.height = Mathf.RoundToInt(rowHeight + hs.borderTop * px);

        bool placeAbove = position == DropDownPosition.Above;
        if (position == DropDownPosition.Automatic)
        {
            UICamera c = UICamera.UICameraForLayer(gameObject.layer);
            Camera cam = c ? c.UICameraCachedCamera() : null;
            if (cam)
                placeAbove = cam.WorldToViewportPoint(t.position).y < 0.5f;
        }
        if (isAnimated)
        {
            float bottom = y + rowHeight;
            AnimateItem(listHighlight, placeAbove, bottom);
            foreach (UITextWidget label in labels)
                AnimateItem(label, placeAbove, bottom);
            FadeIn(listBackground);
            GrowIn(listBackground, placeAbove, bottom);
        }
        if (placeAbove)
            root.localPosition = new Vector3(bounds.min.x, bounds.max.y - y - border.y, bounds.min.z);
    }

    // ---- animation

    static void Shape(UITweenBase tween)
    {
        tween.easing = UITweenEasing.SineOutEase;
    }

    void FadeIn(UIWidget w)
    {
        Color c = w.color;
        w.color = new Color(c.r, c.g, c.b, 0f);
        Shape(UIColorTween.Begin(w.gameObject, AnimationSeconds, c));
    }

    void SlideIn(UIWidget w, bool above, float bottom)
    {
        Transform wt = w.transform;
        Vector3 target = wt.localPosition;
        wt.localPosition = new Vector3(target.x, above ? bottom : 0f, target.z);
        Shape(UIPositionTween.Begin(w.gameObject, AnimationSeconds, target));
    }

    void AnimateItem(UIWidget w, bool above, float bottom)
    {
        FadeIn(w);
        SlideIn(w, above, bottom);
    }

    void GrowIn(UIWidget background, bool above, float bottom)
    {
        float m = ActiveFontSize() * ActiveFontScale() + backgroundBorderY * 2f;
        Transform bt = background.transform;
        bt.localScale = new Vector3(1f, m / background.height, 1f);
        Shape(UIScaleTween.Begin(background.gameObject, AnimationSeconds, Vector3.one));
        if (above)
        {
            Vector3 p = bt.localPosition;
            bt.localPosition = new Vector3(p.x, p.y - background.height + m, p.z);
            Shape(UIPositionTween.Begin(background.gameObject, AnimationSeconds, p));
        }
    }

    // ---- highlight and choice

    public void Highlight(UITextWidget label, bool instant)
    {
        if (!listHighlight)
            return;
        highlightedLabel = label;
        if (listHighlight.ResolvedSprite() == null)
            return;
        Vector3 p = HighlightPosition();
        if (instant || !isAnimated)
        {
            listHighlight.transform.localPosition = p;
            return;
        }
        Shape(UIPositionTween.Begin(listHighlight.gameObject, HighlightSeconds, p));
        if (!highlightFollowing)
        {
            highlightFollowing = true;
            RunCoroutine(FollowHighlight());
        }
    }

    Vector3 HighlightPosition()
    {
        UISpriteData hs = listHighlight ? listHighlight.ResolvedSprite() : null;
        if (highlightedLabel == null || hs == null)
            return Vector3.zero;
        float s = atlas ? atlas.chainPixelSize : 1f;
        return highlightedLabel.transform.localPosition + new Vector3(-hs.borderLeft * s, hs.borderTop * s, 1f);
    }

    // Keeps the highlight aimed at its label while the labels still slide in.
    IEnumerator FollowHighlight()
    {
        if (listHighlight && highlightedLabel)
        {
            UIPositionTween tw = listHighlight.FindComponentTyped<UIPositionTween>();
            while (tw && tw.enabled)
            {
                tw.to = HighlightPosition();
                yield return null;
            }
        }
        highlightFollowing = false;
    }

    void OnItemHover(GameObject item, bool over)
    {
        if (over)
            Highlight(item.GetComponent<UITextWidget>(), false);
    }

    void OnItemPress(GameObject item, bool pressed)
    {
        if (pressed)
            SelectItem(item.GetComponent<UITextWidget>(), true);
    }

    void OnItemClick(GameObject item) { CloseList(); }

    public void SelectItem(UITextWidget label, bool instant)
    {
        Highlight(label, instant);
        UiEventRelay relay = label ? label.FindComponentTyped<UiEventRelay>() : null;
        value = relay != null ? relay.relayTag as string : null;
        if (!label)
            return;
        foreach (MessageSound sound in label.CollectComponentsTyped<MessageSound>())
            if (sound.trigger == SoundTrigger.OnClick)
                UiTools.PlaySound(sound.clip, sound.volume, 1f);
    }

    void OnUiKey(int key)
    {
        if (!enabled || !UiTools.GameObjectIsActive(gameObject))
            return;
        KeyNavigation nav = FindComponentTyped<KeyNavigation>();
        if (nav && nav.enabled)
            return;
        int i = Math.Max(0, itemLabels.IndexOf(highlightedLabel));
        if (key == KeyNavigation.KeyUp)
        {
            if (i > 0)
                SelectItem(itemLabels[i - 1], false);
        }
        else if (key == KeyNavigation.KeyDown)
        {
            if (i + 1 < itemLabels.Count)
                SelectItem(itemLabels[i + 1], false);
        }
        else if (key == KeyNavigation.KeyEscape)
        {
            OnUiSelect(false);
        }
    }

    // Language changes re-announce the value so localised labels follow.
    void OnLanguageChanged()
    {
        if (isLocalized)
            TriggerCallbacks();
    }

    // The opened list hangs beside the control, not under it: a control
    // destroyed while open takes its list along instead of leaving it on
    // screen with items that call back into it.
    void OnDestroy()
    {
        if (listRoot)
            Object.DestroyNoDelay(listRoot);
        listRoot = null;
        listBackground = null;
        listHighlight = null;
        itemLabels.Clear();
    }

    public void CloseList()
    {
        if (!listRoot)
            return;
        itemLabels.Clear();
        KeyNavigation nav = FindComponentTyped<KeyNavigation>();
        if (nav)
            nav.enabled = true;
        if (isAnimated)
        {
            foreach (UIWidget w in listRoot.GetComponentsRecursive<UIWidget>())
            {
                Color c = w.color;
                Shape(UIColorTween.Begin(w.gameObject, AnimationSeconds, new Color(c.r, c.g, c.b, 0f)));
            }
            foreach (Collider c in listRoot.GetComponentsRecursive<Collider>())
                c.enabled = false;
            foreach (Collider2D c in listRoot.GetComponentsRecursive<Collider2D>())
                c.enabled = false;
            Object.Destroy(listRoot, AnimationSeconds);
        }
        else
        {
            Object.DestroyNoDelay(listRoot);
        }
        listBackground = null;
        listHighlight = null;
        listRoot = null;
    }
}
