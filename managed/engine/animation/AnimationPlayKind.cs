// The older form of a play mode; Queue plays the state after the others.
namespace QortaEngine
{
    public enum AnimationPlayKind
    {
        Stop = 0,
        Queue = 1,
        // Any mode but Queue cross-fades the state in at once.
        CrossFadeAtOnce = 2,
    }
}
