// How fog thickens with distance.
namespace QortaEngine
{
    public enum FogFalloff
    {
        Linear = 1,
        Exponential = 2,
        ExponentialSquared = 3,
    }
}
