// A rotation with the layout of the engine's Quaternionf. Products, the rotation
// of a vector, equality and angles are computed here with double temporaries
// rounded to float wherever a value is stored or handed on; whatever needs
// trigonometry or a matrix is computed by the engine.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Quaternion
    {
        // The float nearest 0.999999: rotations closer than about 0.16 degrees are equal.
        const float kEqualityDot = 0.9999989867210388f;
        const string kIndexMessage = "Invalid Quaternion index!";
        const string kTextTemplate = "({0:F1}, {1:F1}, {2:F1}, {3:F1})";
        const string kFormattedTemplate = "({0}, {1}, {2}, {3})";

        public float x, y, z, w;

        public Quaternion(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }

        public void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }

        public float this[int index]
        {
            get
            {
                // Unsigned, so that negative indices fail too.
                switch ((uint)index)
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
                switch ((uint)index)
                {
                    case 0: x = value; break;
                    case 1: y = value; break;
                    case 2: z = value; break;
                    case 3: w = value; break;
                    default: throw new IndexOutOfRangeException(kIndexMessage);
                }
            }
        }

        public static Quaternion identity { get { return new Quaternion(0f, 0f, 0f, 1f); } }

        public static float Dot(Quaternion a, Quaternion b)
        {
            return (float)((double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z + (double)a.w * b.w);
        }

        // Applies rhs first, then lhs.
        public static Quaternion operator *(Quaternion lhs, Quaternion rhs)
        {
            return new Quaternion(
                (float)((double)lhs.w * rhs.x + (double)lhs.x * rhs.w + (double)lhs.y * rhs.z - (double)lhs.z * rhs.y),
                (float)((double)lhs.w * rhs.y + (double)lhs.y * rhs.w + (double)lhs.z * rhs.x - (double)lhs.x * rhs.z),
                (float)((double)lhs.w * rhs.z + (double)lhs.z * rhs.w + (double)lhs.x * rhs.y - (double)lhs.y * rhs.x),
                (float)((double)lhs.w * rhs.w - (double)lhs.x * rhs.x - (double)lhs.y * rhs.y - (double)lhs.z * rhs.z));
        }

        // Not normalised first: a quaternion of another length scales and skews the point.
        public static Vector3 operator *(Quaternion rotation, Vector3 point)
        {
            float x2 = (float)((double)rotation.x * 2.0);
            float y2 = (float)((double)rotation.y * 2.0);
            float z2 = (float)((double)rotation.z * 2.0);
            float xx = (float)((double)rotation.x * x2);
            float yy = (float)((double)rotation.y * y2);
            float zz = (float)((double)rotation.z * z2);
            float xy = (float)((double)rotation.x * y2);
            float xz = (float)((double)rotation.x * z2);
            float yz = (float)((double)rotation.y * z2);
            float wx = (float)((double)rotation.w * x2);
            float wy = (float)((double)rotation.w * y2);
            float wz = (float)((double)rotation.w * z2);
            double px = point.x, py = point.y, pz = point.z;
            return new Vector3(
                (float)((1.0 - ((double)yy + zz)) * px + ((double)xy - wz) * py + ((double)xz + wy) * pz),
                (float)(((double)xy + wz) * px + (1.0 - ((double)xx + zz)) * py + ((double)yz - wx) * pz),
                (float)(((double)xz - wy) * px + ((double)yz + wx) * py + (1.0 - ((double)xx + yy)) * pz));
        }

        // Compares rotations, not components: q and -q are unequal, and a NaN makes
        // both operators false.
        public static bool operator ==(Quaternion a, Quaternion b) { return Dot(a, b) > kEqualityDot; }
        public static bool operator !=(Quaternion a, Quaternion b) { return Dot(a, b) <= kEqualityDot; }

        // Degrees in [0, 180]; q and -q are 0 apart.
        public static float AngleBetween(Quaternion a, Quaternion b)
        {
            float d = Dot(a, b);
            d = Mathf.Abs(d);
            d = Mathf.MinFloat(d, 1f);
            return (float)((double)Mathf.Acos(d) * 2.0 * Vector3.kRadiansToDegrees);
        }

        public static Quaternion FromAngleAxis(float angle, Vector3 axis) { return INTERNAL_CALL_AngleAxis(angle, ref axis); }

        // Angle first here, axis first in the radian form.
        public void ToAngleAxisDegrees(out float angle, out Vector3 axis)
        {
            ToAxisAngleRadiansCall(this, out axis, out angle);
            angle = (float)((double)angle * Vector3.kRadiansToDegrees);
        }

        public static Quaternion FromToRotation(Vector3 from, Vector3 to) { return INTERNAL_CALL_FromToRotation(ref from, ref to); }
        public void SetFromToRotation(Vector3 from, Vector3 to) { this = FromToRotation(from, to); }

        public static Quaternion LookRotation(Vector3 forward, Vector3 up) { return INTERNAL_CALL_LookRotation(ref forward, ref up); }
        public static Quaternion LookRotationUpY(Vector3 forward) { return LookRotation(forward, Vector3.axisY); }
        public void SetLookRotation(Vector3 view, Vector3 up) { this = LookRotation(view, up); }
        public void SetLookRotationUpY(Vector3 view) { SetLookRotation(view, Vector3.axisY); }

        public static Quaternion Slerp(Quaternion from, Quaternion to, float t) { return INTERNAL_CALL_Slerp(ref from, ref to, t); }
        public static Quaternion Lerp(Quaternion from, Quaternion to, float t) { return INTERNAL_CALL_Lerp(ref from, ref to, t); }
        public static Quaternion UnclampedSlerp(Quaternion from, Quaternion to, float t) { return INTERNAL_CALL_UnclampedSlerp(ref from, ref to, t); }

        // A negative maximum turns away from to; equal rotations give to unchanged.
        public static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta)
        {
            float angle = AngleBetween(from, to);
            if (angle == 0f)
                return to;
            float t = Mathf.MinFloat(1f, (float)((double)maxDegreesDelta / angle));
            return UnclampedSlerp(from, to, t);
        }

        public static Quaternion Inverse(Quaternion rotation) { return INTERNAL_CALL_Inverse(ref rotation); }

        public Vector3 eulerDegrees
        {
            get { return ToEulerRadians(this) * Vector3.kRadiansToDegrees; }
            set { this = FromEulerRadians(value * Vector3.kDegreesToRadians); }
        }

        public static Quaternion FromEulerDegrees(float x, float y, float z)
        {
            return FromEulerRadians(new Vector3(x, y, z) * Vector3.kDegreesToRadians);
        }

        public static Quaternion FromEulerVector(Vector3 euler) { return FromEulerRadians(euler * Vector3.kDegreesToRadians); }

        public static Vector3 ToEulerRadians(Quaternion rotation) { return INTERNAL_CALL_Internal_ToEulerRad(ref rotation); }
        public static Quaternion FromEulerRadians(Vector3 euler) { return INTERNAL_CALL_Internal_FromEulerRad(ref euler); }

        public static void ToAxisAngleRadiansCall(Quaternion rotation, out Vector3 axis, out float angle)
        {
            INTERNAL_CALL_Internal_ToAxisAngleRad(ref rotation, out axis, out angle);
        }

        // The radian forms; each name and its alias are separate entry points.
        public static Quaternion FromRadiansXYZ(float x, float y, float z) { return FromEulerRadians(new Vector3(x, y, z)); }
        public static Quaternion FromRadiansXYZAlias(float x, float y, float z) { return FromEulerRadians(new Vector3(x, y, z)); }
        public static Quaternion FromRadiansVector(Vector3 euler) { return FromEulerRadians(euler); }
        public static Quaternion FromRadiansVectorAlias(Vector3 euler) { return FromEulerRadians(euler); }
        public void SetFromRadiansXYZ(float x, float y, float z) { this = FromEulerRadians(new Vector3(x, y, z)); }
        public void SetFromRadiansXYZAlias(float x, float y, float z) { SetFromRadiansVector(new Vector3(x, y, z)); }
        public void SetFromRadiansVector(Vector3 euler) { this = FromEulerRadians(euler); }
        public void SetFromRadiansVectorAlias(Vector3 euler) { this = FromRadiansVector(euler); }
        public Vector3 radians { get { return ToEulerRadians(this); } }
        public Vector3 radiansAlias { get { return ToEulerRadians(this); } }
        public static Vector3 RadiansOf(Quaternion rotation) { return ToEulerRadians(rotation); }
        public void ToAxisAngleRadians(out Vector3 axis, out float angle) { ToAxisAngleRadiansCall(this, out axis, out angle); }
        public static Quaternion FromAxisAngleRadians(Vector3 axis, float angle) { return INTERNAL_CALL_AxisAngle(ref axis, angle); }
        public void SetFromAxisAngleRadians(Vector3 axis, float angle) { this = FromAxisAngleRadians(axis, angle); }

        // Exact components, unlike ==: a boxed -q is not q, a NaN equals itself.
        public override bool Equals(object other)
        {
            if (!(other is Quaternion))
                return false;
            Quaternion q = (Quaternion)other;
            return x.Equals(q.x) && y.Equals(q.y) && z.Equals(q.z) && w.Equals(q.w);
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

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_AngleAxis(float angle, ref Vector3 axis);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_AxisAngle(ref Vector3 axis, float angle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_FromToRotation(ref Vector3 from, ref Vector3 to);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_LookRotation(ref Vector3 forward, ref Vector3 up);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_Slerp(ref Quaternion from, ref Quaternion to, float t);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_Lerp(ref Quaternion from, ref Quaternion to, float t);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_UnclampedSlerp(ref Quaternion from, ref Quaternion to, float t);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_Inverse(ref Quaternion rotation);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_Internal_ToEulerRad(ref Quaternion rotation);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_Internal_FromEulerRad(ref Vector3 euler);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_ToAxisAngleRad(ref Quaternion rotation, out Vector3 axis, out float angle);
    }
}
