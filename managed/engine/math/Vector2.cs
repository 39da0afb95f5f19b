// The two-component vector of positions, offsets and sizes in a plane, laid
// out as the engine's Vector2f; Vector3's numeric rules and constants hold.
using System;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Vector2
    {
        const string kIndexMessage = "Invalid Vector2 index!";
        const string kTextTemplate = "({0:F1}, {1:F1})";
        const string kFormattedTemplate = "({0}, {1})";

        public float x, y;

        public Vector2(float x, float y) { this.x = x; this.y = y; }

        public static Vector2 zero { get { return new Vector2(0f, 0f); } }
        public static Vector2 one { get { return new Vector2(1f, 1f); } }
        public static Vector2 axisY { get { return new Vector2(0f, 1f); } }
        public static Vector2 axisX { get { return new Vector2(1f, 0f); } }

        public void Set(float newX, float newY) { x = newX; y = newY; }

        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return x;
                    case 1: return y;
                    default: throw new IndexOutOfRangeException(kIndexMessage);
                }
            }
            set
            {
                switch (index)
                {
                    case 0: x = value; break;
                    case 1: y = value; break;
                    default: throw new IndexOutOfRangeException(kIndexMessage);
                }
            }
        }

        public static Vector2 operator +(Vector2 a, Vector2 b) { return new Vector2(a.x + b.x, a.y + b.y); }
        public static Vector2 operator -(Vector2 a, Vector2 b) { return new Vector2(a.x - b.x, a.y - b.y); }
        public static Vector2 operator -(Vector2 a) { return new Vector2(-a.x, -a.y); }
        public static Vector2 operator *(Vector2 a, float d) { return new Vector2(a.x * d, a.y * d); }
        public static Vector2 operator *(float d, Vector2 a) { return new Vector2(d * a.x, d * a.y); }
        public static Vector2 operator /(Vector2 a, float d) { return new Vector2(a.x / d, a.y / d); }

        public static bool operator ==(Vector2 a, Vector2 b) { return LengthSquaredOf(a - b) < Vector3.kEqualitySquaredDistance; }
        public static bool operator !=(Vector2 a, Vector2 b) { return LengthSquaredOf(a - b) >= Vector3.kEqualitySquaredDistance; }

        public static implicit operator Vector2(Vector3 v) { return new Vector2(v.x, v.y); }
        public static implicit operator Vector3(Vector2 v) { return new Vector3(v.x, v.y, 0f); }

        public static float Dot(Vector2 a, Vector2 b) { return (float)((double)a.x * b.x + (double)a.y * b.y); }
        public static Vector2 ComponentProduct(Vector2 a, Vector2 b) { return new Vector2(a.x * b.x, a.y * b.y); }
        public void ScaleInPlace(Vector2 scale) { x *= scale.x; y *= scale.y; }

        public float length { get { return Mathf.Sqrt(LengthSquaredOf(this)); } }
        public float lengthSquared { get { return LengthSquaredOf(this); } }
        public float LengthSquaredMethod() { return LengthSquaredOf(this); }
        public static float LengthSquaredOf(Vector2 v) { return (float)((double)v.x * v.x + (double)v.y * v.y); }

        public static float Distance(Vector2 a, Vector2 b) { return (a - b).length; }

        public static Vector2 Min(Vector2 a, Vector2 b) { return new Vector2(Mathf.MinFloat(a.x, b.x), Mathf.MinFloat(a.y, b.y)); }
        public static Vector2 Max(Vector2 a, Vector2 b) { return new Vector2(Mathf.MaxFloat(a.x, b.x), Mathf.MaxFloat(a.y, b.y)); }

        public static float AngleBetween(Vector2 from, Vector2 to)
        {
            float cosine = Dot(from.normalizedCopy, to.normalizedCopy);
            float radians = Mathf.Acos(Mathf.Clamp(cosine, -1f, 1f));
            return (float)((double)radians * Vector3.kRadiansToDegrees);
        }

        // Lengths of 0.00001 and below (and NaN) give the zero vector.
        public void NormalizeInPlace()
        {
            float len = length;
            if (len > Vector3.kNormalizeMinLength)
                this = this / len;
            else
                this = zero;
        }

        public Vector2 normalizedCopy
        {
            get
            {
                Vector2 copy = this;
                copy.NormalizeInPlace();
                return copy;
            }
        }

        public static Vector2 ClampLength(Vector2 v, float maxLength)
        {
            float squared = v.lengthSquared;
            if (squared > (double)maxLength * maxLength)
                return v.normalizedCopy * maxLength;
            return v;
        }

        public static Vector2 Lerp(Vector2 a, Vector2 b, float t)
        {
            float u = Mathf.ClampZeroOne(t);
            return new Vector2((float)(a.x + ((double)b.x - a.x) * u), (float)(a.y + ((double)b.y - a.y) * u));
        }

        public static Vector2 StepTowards(Vector2 current, Vector2 target, float step)
        {
            Vector2 d = target - current;
            float len = d.length;
            if (step >= len || len == 0f)
                return target;
            return current + d / len * step;
        }

        public static Vector2 SmoothTowards(Vector2 current, Vector2 target, ref Vector2 velocity, float smoothTime, float maxSpeed, float timeStep)
        {
            smoothTime = Mathf.MaxFloat(Mathf.kMinSmoothTime, smoothTime);
            float omega = (float)(2.0 / smoothTime);
            float x = (float)((double)omega * timeStep);
            float e = Mathf.SmoothingDecay(x);
            Vector2 change = current - target;
            Vector2 goal = target;
            float maxChange = (float)((double)maxSpeed * smoothTime);
            change = ClampLength(change, maxChange);
            target = current - change;
            Vector2 temp = (velocity + omega * change) * timeStep;
            velocity = (velocity - omega * temp) * e;
            Vector2 output = target + (change + temp) * e;
            if (Dot(goal - current, output - goal) > 0f)
            {
                output = goal;
                velocity = (output - goal) / timeStep;
            }
            return output;
        }

        public static Vector2 SmoothTowardsFrame(Vector2 current, Vector2 target, ref Vector2 velocity, float smoothTime, float maxSpeed)
        {
            float timeStep = Time.deltaTime;
            return SmoothTowards(current, target, ref velocity, smoothTime, maxSpeed, timeStep);
        }

        public static Vector2 SmoothTowardsFrameUncapped(Vector2 current, Vector2 target, ref Vector2 velocity, float smoothTime)
        {
            float timeStep = Time.deltaTime;
            return SmoothTowards(current, target, ref velocity, smoothTime, float.PositiveInfinity, timeStep);
        }

        public override bool Equals(object other)
        {
            if (!(other is Vector2))
                return false;
            Vector2 v = (Vector2)other;
            return x.Equals(v.x) && y.Equals(v.y);
        }

        public override int GetHashCode() { return FloatBits.Of(x) ^ (FloatBits.Of(y) << 2); }

        public override string ToString() { return EngineString.Format(kTextTemplate, x, y); }

        public string ToString(string format)
        {
            return EngineString.Format(kFormattedTemplate, x.ToString(format), y.ToString(format));
        }
    }
}
