// The script face of a 3D rigid body; its operations join with the
// simulation step.
namespace QortaEngine
{
    public class Rigidbody : Component
    {
    }
}
