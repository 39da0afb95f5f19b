// How a texture is filtered when sampled.
namespace QortaEngine
{
    public enum TextureFilter
    {
        Point = 0,
        Bilinear = 1,
        Trilinear = 2,
    }
}
