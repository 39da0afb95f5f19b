// An infinite plane in normal-and-distance form: p lies on it when
// dot(normal, p) + distance = 0, and the normal points to the positive side.
// The constructors normalize the normal; its setter does not.
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Plane
    {
        Vector3 m_Normal;
        float m_Distance;

        public Plane(Vector3 inNormal, Vector3 inPoint)
        {
            m_Normal = Vector3.Normalize(inNormal);
            m_Distance = -Vector3.Dot(m_Normal, inPoint);
        }

        public Plane(Vector3 inNormal, float d)
        {
            m_Normal = Vector3.Normalize(inNormal);
            m_Distance = d;
        }

        public Plane(Vector3 a, Vector3 b, Vector3 c)
        {
            m_Normal = Vector3.Normalize(Vector3.Cross(b - a, c - a));
            m_Distance = -Vector3.Dot(m_Normal, a);
        }

        public void SetNormalAndPoint(Vector3 inNormal, Vector3 inPoint) { this = new Plane(inNormal, inPoint); }
        public void SetThreePoints(Vector3 a, Vector3 b, Vector3 c) { this = new Plane(a, b, c); }

        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }
        public float distance { get { return m_Distance; } set { m_Distance = value; } }

        // Signed: positive on the normal's side.
        public float DistanceToPoint(Vector3 point) { return (float)((double)Vector3.Dot(m_Normal, point) + m_Distance); }

        public bool SideOfPoint(Vector3 point) { return DistanceToPoint(point) > 0f; }

        // A point on the plane counts as the negative side.
        public bool PointsOnOneSide(Vector3 p0, Vector3 p1)
        {
            float d0 = DistanceToPoint(p0);
            float d1 = DistanceToPoint(p1);
            return (d0 > 0f && d1 > 0f) || (d0 <= 0f && d1 <= 0f);
        }

        // enter is written for every ray that is not parallel, also when the
        // plane lies behind the origin (then negative, and false).
        public bool Raycast(Ray ray, out float enter)
        {
            float vdot = Vector3.Dot(ray.direction, m_Normal);
            float ndot = (float)(-(double)Vector3.Dot(ray.origin, m_Normal) - m_Distance);
            if (Mathf.NearlyEqual(vdot, 0f))
            {
                enter = 0f;
                return false;
            }
            enter = ndot / vdot;
            return enter > 0f;
        }
    }
}
