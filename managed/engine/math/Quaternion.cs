// A rotation with the layout of the engine's Quaternionf.
using System;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Quaternion
    {
        public float x, y, z, w;
        public Quaternion(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }
    }
}
