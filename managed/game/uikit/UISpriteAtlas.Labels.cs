// The text steps of an atlas change: every loaded font asset on a related
// atlas, in a scene or not, looks its glyph sprite up again, then every
// enabled label whose font draws from a related atlas takes its font again.
public partial class UISpriteAtlas
{
    partial void MarkFontsAndLabelsChanged()
    {
        UIFontAsset.RefreshFontsOnAtlas(this);
        UITextWidget.RetakeFontAssets(own => own && AtlasesRelated(this, own.atlas));
    }
}
