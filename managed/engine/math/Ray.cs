// Half-lines for picking and physics queries, laid out as the engine's Ray:
// the direction is kept normalized (the zero vector for lengths up to 1e-5).
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Ray
    {
        // Shared with Ray2D's text forms.
        internal const string kTextTemplate = "Origin: {0}, Dir: {1}";

        Vector3 m_Origin;
        Vector3 m_Direction;

        public Ray(Vector3 origin, Vector3 direction)
        {
            m_Origin = origin;
            m_Direction = direction.normalizedCopy;
        }

        public Vector3 origin { get { return m_Origin; } set { m_Origin = value; } }
        public Vector3 direction { get { return m_Direction; } set { m_Direction = value.normalizedCopy; } }

        public Vector3 PointAtDistance(float distance) { return m_Origin + m_Direction * distance; }

        public override string ToString() { return EngineString.Format(kTextTemplate, m_Origin, m_Direction); }

        public string ToString(string format)
        {
            return EngineString.Format(kTextTemplate, m_Origin.ToString(format), m_Direction.ToString(format));
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Ray2D
    {
        Vector2 m_Origin;
        Vector2 m_Direction;

        public Ray2D(Vector2 origin, Vector2 direction)
        {
            m_Origin = origin;
            m_Direction = direction.normalizedCopy;
        }

        public Vector2 origin { get { return m_Origin; } set { m_Origin = value; } }
        public Vector2 direction { get { return m_Direction; } set { m_Direction = value.normalizedCopy; } }

        public Vector2 PointAtDistance(float distance) { return m_Origin + m_Direction * distance; }

        public override string ToString() { return EngineString.Format(Ray.kTextTemplate, m_Origin, m_Direction); }

        public string ToString(string format)
        {
            return EngineString.Format(Ray.kTextTemplate, m_Origin.ToString(format), m_Direction.ToString(format));
        }
    }
}
