// An axis-aligned rectangle, a corner and a size, laid out as the engine's
// Rectf. Sizes may be negative: only the "accept negative" forms mirror or
// reorder them, everything else uses the stored numbers as they are.
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Rect
    {
        const string kTextTemplate = "(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})";
        const string kFormattedTemplate = "(x:{0}, y:{1}, width:{2}, height:{3})";

        float m_X, m_Y, m_Width, m_Height;

        public Rect(float x, float y, float width, float height) { m_X = x; m_Y = y; m_Width = width; m_Height = height; }
        public Rect(Rect source) { m_X = source.m_X; m_Y = source.m_Y; m_Width = source.m_Width; m_Height = source.m_Height; }

        // Reversed bounds give a negative size.
        public static Rect FromMinMax(float xmin, float ymin, float xmax, float ymax)
        {
            return new Rect(xmin, ymin, xmax - xmin, ymax - ymin);
        }

        public void Set(float x, float y, float width, float height) { m_X = x; m_Y = y; m_Width = width; m_Height = height; }

        public float x { get { return m_X; } set { m_X = value; } }
        public float y { get { return m_Y; } set { m_Y = value; } }
        public float width { get { return m_Width; } set { m_Width = value; } }
        public float height { get { return m_Height; } set { m_Height = value; } }

        public Vector2 position
        {
            get { return new Vector2(m_X, m_Y); }
            set { m_X = value.x; m_Y = value.y; }
        }

        public Vector2 size
        {
            get { return new Vector2(m_Width, m_Height); }
            set { m_Width = value.x; m_Height = value.y; }
        }

        public Vector2 center
        {
            get { return new Vector2((float)(m_X + m_Width / 2.0), (float)(m_Y + m_Height / 2.0)); }
            set
            {
                m_X = (float)(value.x - m_Width / 2.0);
                m_Y = (float)(value.y - m_Height / 2.0);
            }
        }

        public Vector2 min
        {
            get { return new Vector2(m_X, m_Y); }
            set
            {
                minX = value.x;
                minY = value.y;
            }
        }

        public Vector2 max
        {
            get { return new Vector2(m_Width + m_X, m_Height + m_Y); }
            set
            {
                m_Width = value.x - m_X;
                m_Height = value.y - m_Y;
            }
        }

        // Moving the low edge keeps the high edge; moving the high edge keeps
        // the low one. An edge moved past the other leaves a negative size.
        public float minX
        {
            get { return m_X; }
            set
            {
                float xMax = m_Width + m_X;
                m_X = value;
                m_Width = xMax - value;
            }
        }

        public float minY
        {
            get { return m_Y; }
            set
            {
                float yMax = m_Height + m_Y;
                m_Y = value;
                m_Height = yMax - value;
            }
        }

        public float maxX
        {
            get { return m_Width + m_X; }
            set { m_Width = value - m_X; }
        }

        public float maxY
        {
            get { return m_Height + m_Y; }
            set { m_Height = value - m_Y; }
        }

        public float minXAlias { get { return m_X; } }
        public float maxXAlias { get { return m_X + m_Width; } }
        public float minYAlias { get { return m_Y; } }
        public float maxYAlias { get { return m_Y + m_Height; } }

        // Low edges inside, high edges outside.
        public bool ContainsPoint(Vector2 point)
        {
            return point.x >= m_X && point.x < maxX && point.y >= m_Y && point.y < maxY;
        }

        public bool ContainsVector3(Vector3 point) { return ContainsPoint(new Vector2(point.x, point.y)); }

        // For a negative size the stored edge is inside and the other outside,
        // the mirror of the rule for positive sizes.
        public bool ContainsVector3AcceptNegative(Vector3 point, bool acceptNegative)
        {
            if (!acceptNegative)
                return ContainsVector3(point);
            float xMax = maxX;
            bool insideX = (m_Width < 0f && point.x <= m_X && point.x > xMax) || (m_Width >= 0f && point.x >= m_X && point.x < xMax);
            if (!insideX)
                return false;
            float yMax = maxY;
            return (m_Height < 0f && point.y <= m_Y && point.y > yMax) || (m_Height >= 0f && point.y >= m_Y && point.y < yMax);
        }

        public static Rect WithOrderedEdges(Rect rect)
        {
            if (rect.maxX < rect.m_X)
            {
                float oldX = rect.m_X;
                rect.minX = rect.maxX;
                rect.m_Width = oldX - rect.m_X;
            }
            if (rect.maxY < rect.m_Y)
            {
                float oldY = rect.m_Y;
                rect.minY = rect.maxY;
                rect.m_Height = oldY - rect.m_Y;
            }
            return rect;
        }

        // Strict: rectangles that only share an edge do not overlap.
        public bool Overlaps(Rect other)
        {
            return m_X < other.maxX && other.m_X < maxX && m_Y < other.maxY && other.m_Y < maxY;
        }

        public bool OverlapsAcceptNegative(Rect other, bool acceptNegative)
        {
            Rect self = this;
            if (acceptNegative)
            {
                self = WithOrderedEdges(self);
                other = WithOrderedEdges(other);
            }
            return self.Overlaps(other);
        }

        public static Vector2 PointFromNormalized(Rect rect, Vector2 normalizedPoint)
        {
            return new Vector2(Mathf.Lerp(rect.m_X, rect.m_Width + rect.m_X, normalizedPoint.x),
                               Mathf.Lerp(rect.m_Y, rect.m_Height + rect.m_Y, normalizedPoint.y));
        }

        public static Vector2 NormalizedFromPoint(Rect rect, Vector2 point)
        {
            return new Vector2(Mathf.LerpFraction(rect.m_X, rect.m_Width + rect.m_X, point.x),
                               Mathf.LerpFraction(rect.m_Y, rect.m_Height + rect.m_Y, point.y));
        }

        // Exact: no tolerance, and NaN makes a rectangle unequal to itself.
        public static bool operator ==(Rect a, Rect b)
        {
            return a.m_X == b.m_X && a.m_Y == b.m_Y && a.m_Width == b.m_Width && a.m_Height == b.m_Height;
        }

        public static bool operator !=(Rect a, Rect b)
        {
            return a.m_X != b.m_X || a.m_Y != b.m_Y || a.m_Width != b.m_Width || a.m_Height != b.m_Height;
        }

        public override bool Equals(object other)
        {
            if (!(other is Rect))
                return false;
            Rect r = (Rect)other;
            return m_X.Equals(r.m_X) && m_Y.Equals(r.m_Y) && m_Width.Equals(r.m_Width) && m_Height.Equals(r.m_Height);
        }

        // The width, not y, is the value shifted left.
        public override int GetHashCode()
        {
            return FloatBits.Of(m_X) ^ (FloatBits.Of(m_Width) << 2) ^ (FloatBits.Of(m_Y) >> 2) ^ (FloatBits.Of(m_Height) >> 1);
        }

        public override string ToString() { return EngineString.Format(kTextTemplate, m_X, m_Y, m_Width, m_Height); }

        public string ToString(string format)
        {
            return EngineString.Format(kFormattedTemplate, m_X.ToString(format), m_Y.ToString(format),
                                       m_Width.ToString(format), m_Height.ToString(format));
        }
    }
}
