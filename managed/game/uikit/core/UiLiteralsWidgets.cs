// The widget half's fixed texts: errors and warnings of widgets, sprites and
// atlases.
public static partial class UiLiterals
{
    // Follows the widget's type name when a widget kind has no material, texture or shader of its own to set.
    public const string WidgetSetterNotSupported = " draws from its own source: its material, texture and shader cannot be set";
    public const string WidgetLayerWarning = "A widget's layer differs from its panel's: the widget takes the panel's layer";
    // Follows the atlas's name when its first sprite cannot be taken.
    public const string AtlasFirstSpriteError = ": the atlas has sprites but its first one cannot be taken";
    // Follows the atlas's name and comes before the record's name when an older sprite record is left out.
    public const string LegacySpriteDamaged = ": an older sprite record whose rectangle or paddings are no pixel numbers is left out: ";
    // Follows the atlas's name when a replacement link would close a cycle.
    public const string AtlasCycleRefused = ": a replacement atlas that leads back here is refused; the old link stays";
    // Follows the atlas's name when its pixel size is set to NaN.
    public const string AtlasPixelSizeNotANumber = ": an atlas's pixel size must be a number; the old size stays";
    public const string DefaultLegacySpriteName = "Legacy Sprite";
    // A material whose shader's name holds this text blends premultiplied colours.
    public const string PremultipliedShaderMarker = "Premultiplied";
    // The tag a settings marker keeps its object under; the data builder stores it among the tags.
    public const string SettingsTag = "UISettings";
}
