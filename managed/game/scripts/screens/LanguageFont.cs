// A language's font: labels that need a script the common font lacks take it
// when that language is chosen.
using System;

[Serializable]
public class LanguageFont
{
    // As the text table names its columns.
    public string language = "";
    public UIFontAsset font;
}
