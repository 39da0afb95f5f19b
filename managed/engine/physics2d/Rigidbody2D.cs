// The script face of a 2D rigid body; its operations join with the 2D
// bindings.
namespace QortaEngine
{
    public sealed class Rigidbody2D : Component
    {
    }
}
