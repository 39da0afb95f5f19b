// Whether a light may be drawn per pixel.
namespace QortaEngine
{
    public enum LightRenderMode
    {
        Auto = 0,
        Important = 1,
        NotImportant = 2,
    }
}
