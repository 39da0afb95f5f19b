// The depth textures a camera renders before its frame (bits).
namespace QortaEngine
{
    public enum CameraDepthTextures
    {
        None = 0,
        Depth = 1,
        DepthNormals = 2,
    }
}
