// An axis-aligned box with the layout of the engine's AABB.
using System;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Bounds
    {
        Vector3 m_Center;
        Vector3 m_Extents;
        public Bounds(Vector3 center, Vector3 extents) { m_Center = center; m_Extents = extents; }
        public Vector3 center { get { return m_Center; } }
        public Vector3 extents { get { return m_Extents; } }
    }
}
