// How a force reaches a body; the numbers are the physics kit's own and
// pass to it unchanged.
namespace QortaEngine
{
    public enum ForceMode
    {
        Force = 0,
        Impulse = 1,
        VelocityChange = 2,
        SmoothImpulse = 3,
        SmoothVelocityChange = 4,
        Acceleration = 5,
    }
}
