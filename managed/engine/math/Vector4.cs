// The four-component vector of matrix rows and columns, shader vectors and a
// script's own four-float data, laid out as the engine's Vector4f. It also
// holds the conversions to and from Vector3 and Vector2.
using System;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Vector4
    {
        const string kIndexMessage = "Invalid Vector4 index!";
        const string kTextTemplate = "({0:F1}, {1:F1}, {2:F1}, {3:F1})";
        const string kFormattedTemplate = "({0}, {1}, {2}, {3})";

        public float x, y, z, w;

        public Vector4(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }
        public Vector4(float x, float y, float z) { this.x = x; this.y = y; this.z = z; this.w = 0f; }
        public Vector4(float x, float y) { this.x = x; this.y = y; this.z = 0f; this.w = 0f; }

        public static Vector4 zero { get { return new Vector4(0f, 0f, 0f, 0f); } }
        public static Vector4 one { get { return new Vector4(1f, 1f, 1f, 1f); } }

        public void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }

        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return x;
                    case 1: return y;
                    case 2: return z;
                    case 3: return w;
                    default: throw new IndexOutOfRangeException(kIndexMessage);
                }
            }
            set
            {
                switch (index)
                {
                    case 0: x = value; break;
                    case 1: y = value; break;
                    case 2: z = value; break;
                    case 3: w = value; break;
                    default: throw new IndexOutOfRangeException(kIndexMessage);
                }
            }
        }

        public static Vector4 operator +(Vector4 a, Vector4 b) { return new Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
        public static Vector4 operator -(Vector4 a, Vector4 b) { return new Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
        public static Vector4 operator -(Vector4 a) { return new Vector4(-a.x, -a.y, -a.z, -a.w); }
        public static Vector4 operator *(Vector4 a, float d) { return new Vector4(a.x * d, a.y * d, a.z * d, a.w * d); }
        public static Vector4 operator *(float d, Vector4 a) { return new Vector4(d * a.x, d * a.y, d * a.z, d * a.w); }
        public static Vector4 operator /(Vector4 a, float d) { return new Vector4(a.x / d, a.y / d, a.z / d, a.w / d); }

        public static bool operator ==(Vector4 a, Vector4 b) { return LengthSquaredOf(a - b) < Vector3.kEqualitySquaredDistance; }
        public static bool operator !=(Vector4 a, Vector4 b) { return LengthSquaredOf(a - b) >= Vector3.kEqualitySquaredDistance; }

        public static implicit operator Vector4(Vector3 v) { return new Vector4(v.x, v.y, v.z, 0f); }
        public static implicit operator Vector3(Vector4 v) { return new Vector3(v.x, v.y, v.z); }
        public static implicit operator Vector4(Vector2 v) { return new Vector4(v.x, v.y, 0f, 0f); }
        public static implicit operator Vector2(Vector4 v) { return new Vector2(v.x, v.y); }

        public static float Dot(Vector4 a, Vector4 b)
        {
            return (float)((double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z + (double)a.w * b.w);
        }

        public static Vector4 ComponentProduct(Vector4 a, Vector4 b) { return new Vector4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }
        public void ScaleInPlace(Vector4 scale) { x *= scale.x; y *= scale.y; z *= scale.z; w *= scale.w; }

        public static float LengthSquaredOf(Vector4 v) { return Dot(v, v); }
        public static float LengthOf(Vector4 v) { return Mathf.Sqrt(Dot(v, v)); }
        public float length { get { return LengthOf(this); } }
        public float lengthSquared { get { return Dot(this, this); } }
        public float LengthSquaredMethod() { return Dot(this, this); }

        public static float Distance(Vector4 a, Vector4 b) { return LengthOf(a - b); }

        public static Vector4 Min(Vector4 a, Vector4 b)
        {
            return new Vector4(Mathf.MinFloat(a.x, b.x), Mathf.MinFloat(a.y, b.y), Mathf.MinFloat(a.z, b.z), Mathf.MinFloat(a.w, b.w));
        }

        public static Vector4 Max(Vector4 a, Vector4 b)
        {
            return new Vector4(Mathf.MaxFloat(a.x, b.x), Mathf.MaxFloat(a.y, b.y), Mathf.MaxFloat(a.z, b.z), Mathf.MaxFloat(a.w, b.w));
        }

        public static Vector4 Normalize(Vector4 v)
        {
            float len = LengthOf(v);
            if (len > Vector3.kNormalizeMinLength)
                return v / len;
            return zero;
        }

        public void NormalizeInPlace() { this = Normalize(this); }
        public Vector4 normalizedCopy { get { return Normalize(this); } }

        // Unguarded: projecting onto the zero vector gives NaN components.
        public static Vector4 ProjectOnto(Vector4 v, Vector4 n) { return n * Dot(v, n) / Dot(n, n); }

        public static Vector4 Lerp(Vector4 a, Vector4 b, float t)
        {
            float u = Mathf.ClampZeroOne(t);
            return new Vector4((float)(a.x + ((double)b.x - a.x) * u), (float)(a.y + ((double)b.y - a.y) * u),
                               (float)(a.z + ((double)b.z - a.z) * u), (float)(a.w + ((double)b.w - a.w) * u));
        }

        public static Vector4 StepTowards(Vector4 current, Vector4 target, float step)
        {
            Vector4 d = target - current;
            float len = d.length;
            if (step >= len || len == 0f)
                return target;
            return current + d / len * step;
        }

        public override bool Equals(object other)
        {
            if (!(other is Vector4))
                return false;
            Vector4 v = (Vector4)other;
            return x.Equals(v.x) && y.Equals(v.y) && z.Equals(v.z) && w.Equals(v.w);
        }

        public override int GetHashCode()
        {
            return FloatBits.Of(x) ^ (FloatBits.Of(y) << 2) ^ (FloatBits.Of(z) >> 2) ^ (FloatBits.Of(w) >> 1);
        }

        public override string ToString() { return EngineString.Format(kTextTemplate, x, y, z, w); }

        public string ToString(string format)
        {
            return EngineString.Format(kFormattedTemplate, x.ToString(format), y.ToString(format), z.ToString(format), w.ToString(format));
        }
    }
}
