// Holds the mesh a game object's mesh renderer draws.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class MeshFilter : Component
    {
        // The filter's own copy of its mesh, made on first read.
        public extern Mesh mesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
