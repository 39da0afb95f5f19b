// A path the engine computed: its status and, read lazily and kept until the
// next query clears them, its corner points.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    // The engine reads the handle right after the object header: the fields keep their order.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class NavMeshPath
    {
        internal IntPtr pathHandle;
        internal Vector3[] cornerCache;

        [MethodImpl(MethodImplOptions.InternalCall)] public extern NavMeshPath();

        ~NavMeshPath()
        {
            DestroyNavMeshPath(this);
            pathHandle = IntPtr.Zero;
        }

        public Vector3[] corners { get { CalculateCorners(); return cornerCache; } }
        public extern int status { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public void ClearCorners()
        {
            ClearCornersInternal(this);
            cornerCache = null;
        }

        void CalculateCorners()
        {
            if (cornerCache == null)
                cornerCache = CalculateCornersInternal(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void DestroyNavMeshPath(NavMeshPath path);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3[] CalculateCornersInternal(NavMeshPath path);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ClearCornersInternal(NavMeshPath path);
    }
}
