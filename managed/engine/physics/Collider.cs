// The script face of every 3D collider: the body its shape rides on. The
// collider's other operations join with the collider bindings.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public class Collider : Component
    {
        // The rigid body whose actor carries the shape; null for a static
        // collider or one without a shape.
        public extern Rigidbody attachedRigidbody { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
