// The colour space rendering runs in.
namespace QortaEngine
{
    public enum ColorSpaceKind
    {
        NoPlayerSettings = -1,
        Gamma = 0,
        Linear = 1,
    }
}
