// Lets one camera's game object draw its own sky material.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class Skybox : Behaviour
    {
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
