// The library's random numbers, all from one shared generator: even values
// and ranges, triangular and Gaussian samples. Values are drawn strictly
// below 1, so ranges exclude their upper end and indices stay in their lists.
// Main thread only: nothing is locked.
using System;

namespace QorExtensions
{
    public static class RandomUtil
    {
        static System.Random generator = new System.Random();
        static Func<double> source;
        static float? spareGaussian;

        // Tests make the draws repeatable, or feed them one by one (null
        // goes back to the generator); either forgets a kept Gaussian value.
        internal static void Seed(int seed)
        {
            generator = new System.Random(seed);
            source = null;
            spareGaussian = null;
        }

        internal static void UseSource(Func<double> values)
        {
            source = values;
            spareGaussian = null;
        }

        // A double just below 1 rounds to 1 as a float: it is drawn again.
        public static float Value
        {
            get
            {
                while (true)
                {
                    float value = (float)(source != null ? source() : generator.NextDouble());
                    if (value < 1f)
                        return value;
                }
            }
        }

        public static float Range(float a, float b) { return a + (b - a) * Value; }

        // Truncated toward zero, so below zero this is not the floor.
        public static int Range(int a, int b) { return (int)((float)(b - a) * Value + (float)a); }

        public static float Triangular(float min, float max) { return TriangularSample(min, max, 0.5f); }

        public static float Triangular(float min, float max, float mode)
        {
            return TriangularSample(min, max, (mode - min) / (max - min));
        }

        static float TriangularSample(float min, float max, float c)
        {
            float u = Value;
            if (c < u)
            {
                u = 1f - u;
                c = 1f - c;
                float swapped = min;
                min = max;
                max = swapped;
            }
            return min + (max - min) * (float)Math.Sqrt(u * c);
        }

        // Box-Muller: each pair of draws gives two values; the second is kept
        // for the next call.
        public static float Gaussian(float mean, float stdDev)
        {
            float value;
            if (spareGaussian.HasValue)
            {
                value = spareGaussian.Value;
                spareGaussian = null;
            }
            else
            {
                float theta = Value * 3.1415927f * 2f;
                float r = (float)Math.Sqrt(-2.0 * Math.Log(1.0 - Value));
                value = (float)Math.Cos(theta) * r;
                spareGaussian = (float)Math.Sin(theta) * r;
            }
            return mean + value * stdDev;
        }
    }
}
