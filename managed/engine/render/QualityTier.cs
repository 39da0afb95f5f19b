// The default quality levels by index.
namespace QortaEngine
{
    public enum QualityTier
    {
        Fastest = 0,
        Fast = 1,
        Simple = 2,
        Good = 3,
        Beautiful = 4,
        Fantastic = 5,
    }
}
