// The colour space a render texture is read and written in: the project's,
// linear or sRGB.
namespace QortaEngine
{
    public enum RenderTextureColorConversion
    {
        Default = 0,
        Linear = 1,
        sRGB = 2,
    }
}
