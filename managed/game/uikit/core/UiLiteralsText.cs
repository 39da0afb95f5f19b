// The text half's fixed texts: the inline-code tokens and the marker texts in
// shader names that tell how a font's texture is to be read.
public static partial class UiLiterals
{
    // Style switches, on and off, in the order bold, italic, underline, strike-through.
    public static readonly string[] StyleOnTokens = { "[b]", "[i]", "[u]", "[s]" };
    public static readonly string[] StyleOffTokens = { "[/b]", "[/i]", "[/u]", "[/s]" };
    // Subscript and superscript on; subscript off, superscript off and the link end.
    public static readonly string[] ScriptOnTokens = { "[sub]", "[sup]" };
    public static readonly string[] ClosingTokens = { "[/sub]", "[/sup]", LinkEndToken };
    // A link start is these five characters and anything up to the next ']'.
    public const string LinkStartToken = "[url=";
    public const string LinkEndToken = "[/url]";

    // Stands in for an empty text while wrapping and placing the caret, so an
    // empty field still has a line.
    public const string PlaceholderText = " ";
    // Rendered by a dynamic font to find where its glyphs sit: ')' reaches
    // from the ascender nearly to the descender.
    public const string BaselineProbeText = "j)|";
    public const char BaselineProbeChar = ')';
    public const string BaselineFallbackText = "A";
    public const char BaselineFallbackChar = 'A';

    // Shaders whose names hold this text keep glyphs packed one to each
    // colour channel of the texture (the premultiplied marker is the atlas's).
    public const string PackedGlyphShaderMarker = "Packed";
}
