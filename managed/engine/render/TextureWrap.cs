// How a texture is sampled outside 0..1.
namespace QortaEngine
{
    public enum TextureWrap
    {
        Repeat = 0,
        Clamp = 1,
    }
}
