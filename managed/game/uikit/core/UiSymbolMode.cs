// Whether the sprite symbols of a bitmap font are drawn, and in which colour.
public enum UiSymbolMode
{
    Off = 0,
    // White, with the alpha of the current text colour.
    Plain = 1,
    // In the current text colour.
    Tinted = 2,
}
