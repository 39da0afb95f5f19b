// The depth textures a camera renders before its frame (bits).
namespace QortaEngine
{
    public enum DepthTextureMode
    {
        None = 0,
        Depth = 1,
        DepthNormals = 2,
    }
}
