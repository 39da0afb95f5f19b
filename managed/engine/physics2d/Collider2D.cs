// The script face of the 2D colliders; their operations join with the 2D
// bindings.
namespace QortaEngine
{
    public class Collider2D : Behaviour
    {
    }
}
