// The labels' side of a font change: every enabled label drawn with a related
// font takes its font asset again, which detaches it from its panel and has it
// lay out anew.
public partial class UIFontAsset
{
    partial void RefreshRelatedLabels()
    {
        UITextWidget.RetakeFontAssets(own => FontsRelated(this, own));
    }
}
