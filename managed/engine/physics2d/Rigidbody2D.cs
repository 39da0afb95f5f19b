// The script face of a 2D rigid body. Only the kinematic flag is bound so far
// (the drag hold of Physics2D uses it); the body's other operations join with
// the rest of its bindings.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class Rigidbody2D : Component
    {
        public extern bool isKinematic
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
