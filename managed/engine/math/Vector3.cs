// The three-component vector of positions, directions and scales, laid out as
// the engine's Vector3f. Temporaries are doubles, rounded to float wherever a
// value is stored or handed on; spherical interpolation, ortho-normalization
// and rotation towards a direction are computed by the engine.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Vector3
    {
        // The float square of 0.00001, one step below the float nearest 1e-10.
        internal const float kEqualitySquaredDistance = 9.999999439624929e-11f;
        internal const float kNormalizeMinLength = 9.999999747378752e-06f;
        internal const float kMinNormalFloat = 1.1754944e-38f;
        internal const float kRadiansToDegrees = 57.295780181884766f;
        internal const float kDegreesToRadians = 0.01745329238474369f;
        const string kIndexMessage = "Invalid Vector3 index!";
        const string kTextTemplate = "({0:F1}, {1:F1}, {2:F1})";
        const string kFormattedTemplate = "({0}, {1}, {2})";

        public float x, y, z;

        public Vector3(float x, float y, float z) { this.x = x; this.y = y; this.z = z; }
        public Vector3(float x, float y) { this.x = x; this.y = y; this.z = 0f; }

        public static Vector3 zero { get { return new Vector3(0f, 0f, 0f); } }
        public static Vector3 one { get { return new Vector3(1f, 1f, 1f); } }
        public static Vector3 axisZ { get { return new Vector3(0f, 0f, 1f); } }
        public static Vector3 negAxisZ { get { return new Vector3(0f, 0f, -1f); } }
        public static Vector3 axisY { get { return new Vector3(0f, 1f, 0f); } }
        public static Vector3 negAxisY { get { return new Vector3(0f, -1f, 0f); } }
        public static Vector3 negAxisX { get { return new Vector3(-1f, 0f, 0f); } }
        public static Vector3 axisX { get { return new Vector3(1f, 0f, 0f); } }
        public static Vector3 axisZAlias { get { return new Vector3(0f, 0f, 1f); } }

        public void Set(float newX, float newY, float newZ) { x = newX; y = newY; z = newZ; }

        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return x;
                    case 1: return y;
                    case 2: return z;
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
                    default: throw new IndexOutOfRangeException(kIndexMessage);
                }
            }
        }

        public static Vector3 operator +(Vector3 a, Vector3 b) { return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
        public static Vector3 operator -(Vector3 a, Vector3 b) { return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
        public static Vector3 operator -(Vector3 a) { return new Vector3(-a.x, -a.y, -a.z); }
        public static Vector3 operator *(Vector3 a, float d) { return new Vector3(a.x * d, a.y * d, a.z * d); }
        public static Vector3 operator *(float d, Vector3 a) { return new Vector3(d * a.x, d * a.y, d * a.z); }
        public static Vector3 operator /(Vector3 a, float d) { return new Vector3(a.x / d, a.y / d, a.z / d); }

        // NaN makes both operators false.
        public static bool operator ==(Vector3 a, Vector3 b) { return LengthSquaredOf(a - b) < kEqualitySquaredDistance; }
        public static bool operator !=(Vector3 a, Vector3 b) { return LengthSquaredOf(a - b) >= kEqualitySquaredDistance; }

        public static float Dot(Vector3 a, Vector3 b)
        {
            return (float)((double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z);
        }

        public static Vector3 Cross(Vector3 a, Vector3 b)
        {
            return new Vector3((float)((double)a.y * b.z - (double)a.z * b.y),
                               (float)((double)a.z * b.x - (double)a.x * b.z),
                               (float)((double)a.x * b.y - (double)a.y * b.x));
        }

        public static Vector3 ComponentProduct(Vector3 a, Vector3 b) { return new Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
        public void ScaleInPlace(Vector3 scale) { x *= scale.x; y *= scale.y; z *= scale.z; }

        public static float LengthSquaredOf(Vector3 v) { return (float)((double)v.x * v.x + (double)v.y * v.y + (double)v.z * v.z); }
        public static float LengthOf(Vector3 v) { return Mathf.Sqrt(LengthSquaredOf(v)); }
        public float length { get { return LengthOf(this); } }
        public float lengthSquared { get { return LengthSquaredOf(this); } }

        public static float Distance(Vector3 a, Vector3 b)
        {
            Vector3 d = a - b;
            return Mathf.Sqrt(LengthSquaredOf(d));
        }

        public static Vector3 Min(Vector3 a, Vector3 b)
        {
            return new Vector3(Mathf.MinFloat(a.x, b.x), Mathf.MinFloat(a.y, b.y), Mathf.MinFloat(a.z, b.z));
        }

        public static Vector3 Max(Vector3 a, Vector3 b)
        {
            return new Vector3(Mathf.MaxFloat(a.x, b.x), Mathf.MaxFloat(a.y, b.y), Mathf.MaxFloat(a.z, b.z));
        }

        public static float AngleBetween(Vector3 from, Vector3 to)
        {
            return (float)((double)AngleBetweenRadians(from, to) * kRadiansToDegrees);
        }

        public static float AngleBetweenRadians(Vector3 from, Vector3 to)
        {
            float cosine = Dot(from.normalizedCopy, to.normalizedCopy);
            return Mathf.Acos(Mathf.Clamp(cosine, -1f, 1f));
        }

        // Lengths of 0.00001 and below (and NaN) give the zero vector.
        public static Vector3 Normalize(Vector3 v)
        {
            float len = LengthOf(v);
            if (len > kNormalizeMinLength)
                return v / len;
            return zero;
        }

        public void NormalizeInPlace() { this = Normalize(this); }
        public Vector3 normalizedCopy { get { return Normalize(this); } }

        // The limit is squared in double and compared unrounded.
        public static Vector3 ClampLength(Vector3 v, float maxLength)
        {
            float squared = v.lengthSquared;
            if (squared > (double)maxLength * maxLength)
                return v.normalizedCopy * maxLength;
            return v;
        }

        public static Vector3 ProjectOnto(Vector3 v, Vector3 n)
        {
            float nn = Dot(n, n);
            if (nn < kMinNormalFloat)
                return zero;
            return n * Dot(v, n) / nn;
        }

        public static Vector3 Reject(Vector3 v, Vector3 n) { return v - ProjectOnto(v, n); }
        public static Vector3 RemoveComponent(Vector3 d, Vector3 w) { return w - ProjectOnto(w, d); }

        public static Vector3 Reflect(Vector3 direction, Vector3 normal)
        {
            float k = (float)(-2.0 * Dot(normal, direction));
            return k * normal + direction;
        }

        public static void OrthoNormalizePair(ref Vector3 a, ref Vector3 b) { OrthoNormalize2Call(ref a, ref b); }
        public static void OrthoNormalizeTriple(ref Vector3 a, ref Vector3 b, ref Vector3 c) { OrthoNormalize3Call(ref a, ref b, ref c); }

        static void OrthoNormalize2Call(ref Vector3 a, ref Vector3 b) { INTERNAL_CALL_Internal_OrthoNormalize2(ref a, ref b); }
        static void OrthoNormalize3Call(ref Vector3 a, ref Vector3 b, ref Vector3 c) { INTERNAL_CALL_Internal_OrthoNormalize3(ref a, ref b, ref c); }

        public static Vector3 Lerp(Vector3 a, Vector3 b, float t)
        {
            float u = Mathf.ClampZeroOne(t);
            return new Vector3((float)(a.x + ((double)b.x - a.x) * u),
                               (float)(a.y + ((double)b.y - a.y) * u),
                               (float)(a.z + ((double)b.z - a.z) * u));
        }

        // The engine clamps t and interpolates direction and length.
        public static Vector3 Slerp(Vector3 a, Vector3 b, float t) { return INTERNAL_CALL_Slerp(ref a, ref b, t); }

        public static Vector3 StepTowards(Vector3 current, Vector3 target, float step)
        {
            Vector3 d = target - current;
            float len = d.length;
            if (step >= len || len == 0f)
                return target;
            return current + d / len * step;
        }

        public static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxLengthDelta)
        {
            return INTERNAL_CALL_RotateTowards(ref current, ref target, maxRadiansDelta, maxLengthDelta);
        }

        public static Vector3 SmoothTowards(Vector3 current, Vector3 target, ref Vector3 velocity, float smoothTime, float maxSpeed, float timeStep)
        {
            smoothTime = Mathf.MaxFloat(Mathf.kMinSmoothTime, smoothTime);
            float omega = (float)(2.0 / smoothTime);
            float x = (float)((double)omega * timeStep);
            float e = Mathf.SmoothingDecay(x);
            Vector3 change = current - target;
            Vector3 goal = target;
            float maxChange = (float)((double)maxSpeed * smoothTime);
            change = ClampLength(change, maxChange);
            target = current - change;
            Vector3 temp = (velocity + omega * change) * timeStep;
            velocity = (velocity - omega * temp) * e;
            Vector3 output = target + (change + temp) * e;
            if (Dot(goal - current, output - goal) > 0f)
            {
                output = goal;
                velocity = (output - goal) / timeStep;
            }
            return output;
        }

        public static Vector3 SmoothTowardsFrame(Vector3 current, Vector3 target, ref Vector3 velocity, float smoothTime, float maxSpeed)
        {
            float timeStep = Time.deltaTime;
            return SmoothTowards(current, target, ref velocity, smoothTime, maxSpeed, timeStep);
        }

        public static Vector3 SmoothTowardsFrameUncapped(Vector3 current, Vector3 target, ref Vector3 velocity, float smoothTime)
        {
            float timeStep = Time.deltaTime;
            return SmoothTowards(current, target, ref velocity, smoothTime, float.PositiveInfinity, timeStep);
        }

        public override bool Equals(object other)
        {
            if (!(other is Vector3))
                return false;
            Vector3 v = (Vector3)other;
            return x.Equals(v.x) && y.Equals(v.y) && z.Equals(v.z);
        }

        public override int GetHashCode()
        {
            return FloatBits.Of(x) ^ (FloatBits.Of(y) << 2) ^ (FloatBits.Of(z) >> 2);
        }

        public override string ToString() { return EngineString.Format(kTextTemplate, x, y, z); }

        public string ToString(string format)
        {
            return EngineString.Format(kFormattedTemplate, x.ToString(format), y.ToString(format), z.ToString(format));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_Slerp(ref Vector3 a, ref Vector3 b, float t);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_OrthoNormalize2(ref Vector3 a, ref Vector3 b);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_OrthoNormalize3(ref Vector3 a, ref Vector3 b, ref Vector3 c);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_RotateTowards(ref Vector3 current, ref Vector3 target, float maxRadiansDelta, float maxLengthDelta);
    }
}
