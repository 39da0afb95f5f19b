// The tool class's doors to the text processor's colour codes, for scripts
// that know the tools and not the processor.
using QortaEngine;

public static partial class UiTools
{
    public static string ColorCode(Color c) { return UiText.ColorCode6(c); }

    public static Color ReadColorCode(string text, int offset) { return UiText.ReadColor6(text, offset); }

    public static string StripCodes(string text) { return UiText.StripCodes(text); }
}
