// A label drawn in the chosen language's font. Without a font for that
// language (or without a font table) the label keeps its own.
using QortaEngine;

public class LocalizedFontLabel : MonoBehaviour
{
    public UITextWidget label;

    void Start()
    {
        label = FindComponentTyped<UITextWidget>();
        Apply();
    }

    public void Apply()
    {
        LanguageFontTable table = LanguageFontTable.Instance;
        UIFontAsset font = table != null ? table.GetFont() : null;
        if (label != null && font != null)
            label.fontAsset = font;
    }
}
