// How a camera orders transparent objects.
namespace QortaEngine
{
    public enum TransparencySortMode
    {
        Default = 0,
        Perspective = 1,
        Orthographic = 2,
    }
}
