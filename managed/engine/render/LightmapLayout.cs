// How the scene's lightmaps are used.
namespace QortaEngine
{
    public enum LightmapLayout
    {
        Single = 0,
        Dual = 1,
        Directional = 2,
    }
}
