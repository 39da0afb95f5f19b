// Shows the text table's text for a key on the label or sprite of its object:
// as the label's text, or as the sprite's name. It refreshes on start and
// whenever the language changes. Without a key it takes the label's own first
// text as the key, and keeps it.
using QortaEngine;

public class UILocalizedValue : MonoBehaviour
{
    public string localizationKey;
    bool started;

    void Start()
    {
        started = true;
        LocalizeNow();
    }

    void OnLanguageChanged()
    {
        if (started)
            LocalizeNow();
    }

    public void LocalizeNow()
    {
        if (string.IsNullOrEmpty(localizationKey))
        {
            UITextWidget label = FindComponentTyped<UITextWidget>();
            if (label != null)
                localizationKey = label.sourceText;
        }
        if (!string.IsNullOrEmpty(localizationKey))
            ApplyLocalizedValue(TextTable.TextLookupByKey(localizationKey));
    }

    public void ApplyLocalizedValue(string value)
    {
        if (string.IsNullOrEmpty(value))
            return;
        UIWidget w = FindComponentTyped<UIWidget>();
        UITextWidget label = w as UITextWidget;
        if (label != null)
        {
            UITextEntry entry = FindComponentTyped<UITextEntry>();
            if (entry != null && entry.textLabel == label)
                entry.placeholder = value;
            else
                label.sourceText = value;
            return;
        }
        UISpriteWidget sprite = w as UISpriteWidget;
        if (sprite != null)
        {
            sprite.spriteName = value;
            sprite.SnapToPixels();
        }
    }
}
