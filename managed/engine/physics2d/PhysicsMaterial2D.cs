// The script face of a 2D physics material: friction and bounciness of the
// colliders built with it. Scripts get materials from colliders and assets.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class PhysicsMaterial2D : Object
    {
        public extern float bounciness
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern float friction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
