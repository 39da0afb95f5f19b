// An axis-aligned box with the layout of the engine's AABB: its center and the
// half size on each axis. Negative extents are kept as they are. The box
// arithmetic runs here, each named vector operation rounding to float; the
// containment, distance and ray tests are computed by the engine.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Bounds
    {
        const string kTextTemplate = "Center: {0}, Extents: {1}";

        Vector3 m_Center;
        Vector3 m_Extents;

        public Bounds(Vector3 center, Vector3 size)
        {
            m_Center = center;
            m_Extents = size * 0.5f;
        }

        public Vector3 center { get { return m_Center; } set { m_Center = value; } }
        public Vector3 extents { get { return m_Extents; } set { m_Extents = value; } }
        public Vector3 size { get { return m_Extents * 2f; } set { m_Extents = value * 0.5f; } }
        // Setting one corner keeps the opposite corner where it was.
        public Vector3 min { get { return m_Center - m_Extents; } set { SetMinMax(value, max); } }
        public Vector3 max { get { return m_Center + m_Extents; } set { SetMinMax(min, value); } }

        // The extents first; the center then comes from the new extents.
        public void SetMinMax(Vector3 min, Vector3 max)
        {
            m_Extents = (max - min) * 0.5f;
            m_Center = min + m_Extents;
        }

        public void GrowToPoint(Vector3 point) { SetMinMax(Vector3.Min(min, point), Vector3.Max(max, point)); }

        public void GrowToBounds(Bounds other)
        {
            GrowToPoint(other.m_Center - other.m_Extents);
            GrowToPoint(other.m_Center + other.m_Extents);
        }

        // Each face moves out by half the amount; the center stays.
        public void ExpandScalar(float amount)
        {
            float half = (float)((double)amount * 0.5);
            m_Extents = m_Extents + new Vector3(half, half, half);
        }

        public void Expand(Vector3 amount) { m_Extents = m_Extents + amount * 0.5f; }

        // Touching faces, edges and corners intersect; a NaN coordinate does not.
        public bool Intersects(Bounds other)
        {
            Vector3 thisMin = min, thisMax = max, otherMin = other.min, otherMax = other.max;
            return thisMin.x <= otherMax.x && thisMax.x >= otherMin.x &&
                   thisMin.y <= otherMax.y && thisMax.y >= otherMin.y &&
                   thisMin.z <= otherMax.z && thisMax.z >= otherMin.z;
        }

        public bool ContainsPoint(Vector3 point) { return ContainsInternal(this, point); }
        public static bool ContainsInternal(Bounds box, Vector3 point) { return INTERNAL_CALL_Internal_Contains(ref box, ref point); }

        public float SqrDistance(Vector3 point) { return SqrDistanceInternal(this, point); }
        public static float SqrDistanceInternal(Bounds box, Vector3 point) { return INTERNAL_CALL_Internal_SqrDistance(ref box, ref point); }

        public bool IntersectRay(Ray ray)
        {
            float distance;
            return IntersectRayInternal(ref ray, ref this, out distance);
        }

        // From inside the box the distance is negative (the entry behind the origin);
        // a miss leaves it as it was.
        public bool IntersectRayDistance(Ray ray, out float distance) { return IntersectRayInternal(ref ray, ref this, out distance); }

        public static bool IntersectRayInternal(ref Ray ray, ref Bounds box, out float distance)
        {
            return INTERNAL_CALL_Internal_IntersectRay(ref ray, ref box, out distance);
        }

        public static bool operator ==(Bounds a, Bounds b) { return a.m_Center == b.m_Center && a.m_Extents == b.m_Extents; }
        public static bool operator !=(Bounds a, Bounds b) { return !(a == b); }

        public override bool Equals(object other)
        {
            if (!(other is Bounds))
                return false;
            Bounds b = (Bounds)other;
            return m_Center.Equals(b.m_Center) && m_Extents.Equals(b.m_Extents);
        }

        public override int GetHashCode() { return m_Center.GetHashCode() ^ (m_Extents.GetHashCode() << 2); }

        public override string ToString() { return EngineString.Format(kTextTemplate, m_Center, m_Extents); }

        public string ToString(string format)
        {
            return EngineString.Format(kTextTemplate, m_Center.ToString(format), m_Extents.ToString(format));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_Contains(ref Bounds box, ref Vector3 point);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float INTERNAL_CALL_Internal_SqrDistance(ref Bounds box, ref Vector3 point);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_IntersectRay(ref Ray ray, ref Bounds box, out float distance);
    }
}
