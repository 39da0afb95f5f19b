// How a camera orders transparent objects.
namespace QortaEngine
{
    public enum TransparentSortOrder
    {
        Default = 0,
        Perspective = 1,
        Orthographic = 2,
    }
}
