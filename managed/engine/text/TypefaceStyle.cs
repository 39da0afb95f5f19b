// The styles a font renders: the bits of the engine's font style (1 bold, 2 italic).
namespace QortaEngine
{
    public enum TypefaceStyle
    {
        Normal = 0,
        Bold = 1,
        Italic = 2,
        BoldAndItalic = 3,
    }
}
