// A ray with the layout of the engine's Ray.
using System;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Ray
    {
        Vector3 m_Origin;
        Vector3 m_Direction;
        public Ray(Vector3 origin, Vector3 direction) { m_Origin = origin; m_Direction = direction; }
        public Vector3 origin { get { return m_Origin; } }
        public Vector3 direction { get { return m_Direction; } }
    }
}
