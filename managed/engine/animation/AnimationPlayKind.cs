// The older form of a play mode; Queue plays the state after the others.
namespace QortaEngine
{
    public enum AnimationPlayKind
    {
        Stop = 0,
        Queue = 1,
        Mix = 2,
    }
}
