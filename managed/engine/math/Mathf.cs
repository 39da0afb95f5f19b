// Single-precision math helpers for scripts and the value types. Temporaries
// are doubles and every stored value is rounded to float on purpose: the JIT
// would otherwise keep whole expressions in single precision.
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class Mathf
    {
        internal const float kMinSmoothTime = 9.999999747378752e-05f;
        const float kSmoothSquare = 0.47999998927116394f;
        const float kSmoothCube = 0.23499999940395355f;
        const float kNearlyEqualFactor = 9.99999997475242707e-07f;
        // 2^-123: eight times the smallest normal float.
        const float kNearlyEqualFloor = 9.4039548065783000637e-38f;

        public static float Sin(float f) { return (float)Math.Sin(f); }
        public static float Cos(float f) { return (float)Math.Cos(f); }
        public static float Tan(float f) { return (float)Math.Tan(f); }
        public static float Asin(float f) { return (float)Math.Asin(f); }
        public static float Acos(float f) { return (float)Math.Acos(f); }
        public static float Atan(float f) { return (float)Math.Atan(f); }
        public static float Atan2(float y, float x) { return (float)Math.Atan2(y, x); }
        public static float Sqrt(float f) { return (float)Math.Sqrt(f); }
        public static float Pow(float f, float p) { return (float)Math.Pow(f, p); }
        public static float Exp(float power) { return (float)Math.Exp(power); }
        public static float Log(float f) { return (float)Math.Log(f); }
        public static float LogBase(float f, float p) { return (float)Math.Log(f, p); }
        public static float Log10(float f) { return (float)Math.Log10(f); }

        // Floor plus one rather than the library's Ceiling: -0.5 gives +0, not -0.
        public static float Ceil(float f)
        {
            double floor = Math.Floor(f);
            return (float)(floor != f ? floor + 1.0 : floor);
        }

        public static float Floor(float f) { return (float)Math.Floor(f); }
        public static float Round(float f) { return (float)Math.Round((double)f, MidpointRounding.ToEven); }
        public static float Abs(float f) { return Math.Abs(f); }
        public static int AbsInt(int value) { return Math.Abs(value); }

        public static int CeilToInt(float f) { return ToInt(Ceil(f)); }
        public static int FloorToInt(float f) { return ToInt(Math.Floor(f)); }
        public static int RoundToInt(float f) { return ToInt(Math.Round((double)f, MidpointRounding.ToEven)); }

        // The runtime's own conversion of out-of-range values is unspecified:
        // saturate, and give 0 for NaN.
        static int ToInt(double integral)
        {
            if (double.IsNaN(integral))
                return 0;
            if (integral >= 2147483647.0)
                return int.MaxValue;
            if (integral <= -2147483648.0)
                return int.MinValue;
            return (int)integral;
        }

        public static float MinFloat(float a, float b) { return a < b ? a : b; }
        public static float MaxFloat(float a, float b) { return a > b ? a : b; }
        public static int MinInt(int a, int b) { return a < b ? a : b; }
        public static int MaxInt(int a, int b) { return a > b ? a : b; }

        public static float MinOfArray(float[] values)
        {
            int length = values.Length;
            if (length == 0)
                return 0;
            float result = values[0];
            for (int i = 1; i < length; ++i)
                if (values[i] < result)
                    result = values[i];
            return result;
        }

        public static int MinOfIntArray(int[] values)
        {
            int length = values.Length;
            if (length == 0)
                return 0;
            int result = values[0];
            for (int i = 1; i < length; ++i)
                if (values[i] < result)
                    result = values[i];
            return result;
        }

        public static float MaxOfArray(float[] values)
        {
            int length = values.Length;
            if (length == 0)
                return 0;
            float result = values[0];
            for (int i = 1; i < length; ++i)
                if (values[i] > result)
                    result = values[i];
            return result;
        }

        public static int MaxOfIntArray(int[] values)
        {
            int length = values.Length;
            if (length == 0)
                return 0;
            int result = values[0];
            for (int i = 1; i < length; ++i)
                if (values[i] > result)
                    result = values[i];
            return result;
        }

        // NaN counts as negative.
        public static float Sign(float f) { return f >= 0f ? 1f : -1f; }

        public static float Clamp(float value, float min, float max)
        {
            if (value < min)
                return min;
            if (value > max)
                return max;
            return value;
        }

        public static int ClampInt(int value, int min, int max)
        {
            if (value < min)
                return min;
            if (value > max)
                return max;
            return value;
        }

        public static float ClampZeroOne(float value)
        {
            if (value < 0f)
                return 0f;
            if (value > 1f)
                return 1f;
            return value;
        }

        public static float Lerp(float a, float b, float t)
        {
            float u = ClampZeroOne(t);
            return (float)(a + ((double)b - a) * u);
        }

        public static float LerpDegrees(float a, float b, float t)
        {
            float d = AngleDifference(a, b);
            float u = ClampZeroOne(t);
            return (float)(a + (double)d * u);
        }

        public static float StepTowards(float current, float target, float maxDelta)
        {
            float difference = (float)((double)target - current);
            if (Abs(difference) <= maxDelta)
                return target;
            float sign = Sign(difference);
            return (float)(current + (double)sign * maxDelta);
        }

        public static float StepTowardsAngle(float current, float target, float maxDelta)
        {
            float unwrapped = (float)(current + (double)AngleDifference(current, target));
            return StepTowards(current, unwrapped, maxDelta);
        }

        public static float SmoothStep(float from, float to, float t)
        {
            float u = ClampZeroOne(t);
            double ud = u;
            u = (float)(-2.0 * ud * ud * ud + 3.0 * ud * ud);
            return (float)((double)to * u + (double)from * (1.0 - u));
        }

        public static float GammaCurve(float value, float absmax, float gamma)
        {
            bool negative = value < 0f;
            float a = Abs(value);
            if (a > absmax)
                return negative ? -a : a;
            float r = (float)((double)Pow((float)((double)a / absmax), gamma) * absmax);
            return negative ? -r : r;
        }

        public static bool NearlyEqual(float a, float b)
        {
            float difference = Abs((float)((double)b - a));
            float scaled = (float)((double)kNearlyEqualFactor * MaxFloat(Abs(a), Abs(b)));
            return difference < MaxFloat(scaled, kNearlyEqualFloor);
        }

        public static float WrapToLength(float t, float length)
        {
            float turns = Floor((float)((double)t / length));
            return (float)(t - (double)turns * length);
        }

        public static float Bounce(float t, float length)
        {
            float wrapped = WrapToLength(t, (float)(2.0 * length));
            float offset = Abs((float)((double)wrapped - length));
            return (float)((double)length - offset);
        }

        public static float LerpFraction(float from, float to, float value)
        {
            if (from < to)
            {
                if (value < from)
                    return 0f;
                if (value > to)
                    return 1f;
                return (float)(((double)value - from) / ((double)to - from));
            }
            if (from > to)
            {
                if (value < to)
                    return 1f;
                if (value > from)
                    return 0f;
                return (float)(1.0 - ((double)value - to) / ((double)from - to));
            }
            return 0f;
        }

        // In (-180, 180].
        public static float AngleDifference(float current, float target)
        {
            float d = WrapToLength((float)((double)target - current), 360f);
            if (d > 180f)
                d = (float)(d - 360.0);
            return d;
        }

        public static bool LineIntersection(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, ref Vector2 result)
        {
            float t;
            Vector2 b;
            if (!IntersectionParameter(p1, p2, p3, p4, false, out t, out b))
                return false;
            result = new Vector2((float)(p1.x + (double)t * b.x), (float)(p1.y + (double)t * b.y));
            return true;
        }

        public static bool SegmentIntersection(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, ref Vector2 result)
        {
            float t;
            Vector2 b;
            if (!IntersectionParameter(p1, p2, p3, p4, true, out t, out b))
                return false;
            result = new Vector2((float)(p1.x + (double)t * b.x), (float)(p1.y + (double)t * b.y));
            return true;
        }

        // t along p1-p2 where the line meets p3-p4; the segment form also
        // demands both parameters in [0, 1], t tested before u is computed.
        static bool IntersectionParameter(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, bool segments, out float t, out Vector2 b)
        {
            b = p2 - p1;
            Vector2 d = p4 - p3;
            t = 0f;
            float denom = (float)((double)b.x * d.y - (double)b.y * d.x);
            if (denom == 0f)
                return false;
            Vector2 c = p3 - p1;
            t = (float)(((double)c.x * d.y - (double)c.y * d.x) / denom);
            if (!segments)
                return true;
            if (t < 0f || t > 1f)
                return false;
            float u = (float)(((double)c.x * b.y - (double)c.y * b.x) / denom);
            return !(u < 0f || u > 1f);
        }

        // A critically damped spring. The snap leaves velocity 0 also for a
        // zero delta time (a paused game), where the division gives NaN that
        // would poison every later step.
        public static float SmoothTowards(float current, float target, ref float velocity, float smoothTime, float maxSpeed, float deltaTime)
        {
            smoothTime = MaxFloat(kMinSmoothTime, smoothTime);
            float omega = (float)(2.0 / smoothTime);
            float x = (float)((double)omega * deltaTime);
            float decay = SmoothingDecay(x);
            float change = (float)((double)current - target);
            float initialTarget = target;
            float maxChange = (float)((double)maxSpeed * smoothTime);
            change = Clamp(change, -maxChange, maxChange);
            target = (float)((double)current - change);
            float temp = (float)(((double)velocity + (double)omega * change) * deltaTime);
            velocity = (float)(((double)velocity - (double)omega * temp) * decay);
            float output = (float)(target + ((double)change + temp) * decay);
            if ((initialTarget - current > 0f) == (output > initialTarget))
            {
                output = initialTarget;
                velocity = deltaTime == 0f ? 0f : (float)(((double)output - initialTarget) / deltaTime);
            }
            return output;
        }

        // exp(-x) as 1 / (1 + x + 0.48 x^2 + 0.235 x^3), in this order of terms.
        internal static float SmoothingDecay(float x)
        {
            double xd = x;
            return (float)(1.0 / (((1.0 + xd) + ((double)kSmoothSquare * xd) * xd) + (((double)kSmoothCube * xd) * xd) * xd));
        }

        public static float SmoothTowardsFrame(float current, float target, ref float velocity, float smoothTime, float maxSpeed)
        {
            float deltaTime = Time.deltaTime;
            return SmoothTowards(current, target, ref velocity, smoothTime, maxSpeed, deltaTime);
        }

        public static float SmoothTowardsFrameUncapped(float current, float target, ref float velocity, float smoothTime)
        {
            float deltaTime = Time.deltaTime;
            return SmoothTowards(current, target, ref velocity, smoothTime, float.PositiveInfinity, deltaTime);
        }

        public static float SmoothTowardsAngle(float current, float target, ref float velocity, float smoothTime, float maxSpeed, float deltaTime)
        {
            float unwrapped = (float)(current + (double)AngleDifference(current, target));
            return SmoothTowards(current, unwrapped, ref velocity, smoothTime, maxSpeed, deltaTime);
        }

        public static float SmoothTowardsAngleFrame(float current, float target, ref float velocity, float smoothTime, float maxSpeed)
        {
            float deltaTime = Time.deltaTime;
            return SmoothTowardsAngle(current, target, ref velocity, smoothTime, maxSpeed, deltaTime);
        }

        public static float SmoothTowardsAngleFrameUncapped(float current, float target, ref float velocity, float smoothTime)
        {
            float deltaTime = Time.deltaTime;
            return SmoothTowardsAngle(current, target, ref velocity, smoothTime, float.PositiveInfinity, deltaTime);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ClosestPowerOfTwo(int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsPowerOfTwo(int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NextPowerOfTwo(int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GammaToLinearSpace(float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float LinearToGammaSpace(float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float PerlinNoise(float x, float y);
    }
}
