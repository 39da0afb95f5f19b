// Mathf's engine calls: powers of two on the 32-bit pattern, the gamma curves
// in single precision and the noise; and the vector calls' clamping.
using NUnit.Framework;

namespace QortaEngine.Tests
{
    public class MathBindingsTests
    {
        [Test]
        public void PowersOfTwo()
        {
            var cases = new[] {
                new { value = 0, next = 0, closest = 0, isPower = true },
                new { value = 1, next = 1, closest = 1, isPower = true },
                new { value = 5, next = 8, closest = 4, isPower = false },
                new { value = 6, next = 8, closest = 8, isPower = false },  // a tie goes up
                new { value = 8, next = 8, closest = 8, isPower = true },
                new { value = 1000, next = 1024, closest = 1024, isPower = false },
                new { value = 1 << 30, next = 1 << 30, closest = 1 << 30, isPower = true },
            };
            foreach (var c in cases)
            {
                Assert.AreEqual(c.next, Mathf.NextPowerOfTwo(c.value), "next of " + c.value);
                Assert.AreEqual(c.closest, Mathf.ClosestPowerOfTwo(c.value), "closest of " + c.value);
                Assert.AreEqual(c.isPower, Mathf.IsPowerOfTwo(c.value), "is " + c.value + " a power");
            }
        }

        [Test]
        public void GammaCurvesInSinglePrecision()
        {
            Bits.AreSame(0.04045f / 12.92f, Mathf.GammaToLinearSpace(0.04045f), "linear segment edge");
            Bits.AreSame(1f, Mathf.GammaToLinearSpace(1f), "gamma 1");
            Assert.AreEqual(0.21404114f, Mathf.GammaToLinearSpace(0.5f), 1e-7f, "gamma 0.5");
            Bits.AreSame(0f, Mathf.LinearToGammaSpace(-1f), "negative");
            Bits.AreSame(0f, Mathf.LinearToGammaSpace(0f), "zero");
            Bits.AreSame(0.0031308f * 12.92f, Mathf.LinearToGammaSpace(0.0031308f), "linear segment edge");
            // 1.055 - 0.055 in single precision, one step below 1.
            Bits.AreSame(0.99999994f, Mathf.LinearToGammaSpace(1f), "linear 1");
            Assert.AreEqual(0.73535693f, Mathf.LinearToGammaSpace(0.5f), 1e-7f, "linear 0.5");
            Assert.AreEqual(1.3348399f, Mathf.LinearToGammaSpace(2f), 1e-6f, "linear 2");
        }

        [Test]
        public void PerlinNoiseIsShiftedAndScaled()
        {
            // The raw noise is 0 at lattice points: (0 + 0.69) / 1.483.
            foreach (float x in new float[] { 0f, 3f, -17f, 256f })
                Bits.AreSame(0.69f / 1.483f, Mathf.PerlinNoise(x, 5f), "lattice point " + x);
            Assert.AreEqual(Mathf.PerlinNoise(2.3f, 7.9f), Mathf.PerlinNoise(-2.3f, 7.9f), "mirrored");
            Assert.AreEqual((-0.25f + 0.69f) / 1.483f, Mathf.PerlinNoise(0.5f, 0.5f), 1e-6f, "cell centre");
        }

        [Test]
        public void VectorCalls()
        {
            Vector3 a = new Vector3(1f, 0f, 0f), b = new Vector3(0f, 0f, 2f);
            Assert.IsTrue(Vector3.Slerp(a, b, 1.5f).Equals(Vector3.Slerp(a, b, 1f)), "slerp clamps t");
            Vector3 half = Vector3.Slerp(a, b, 0.5f);
            Assert.AreEqual(1.5f, half.length, 1e-6f, "length interpolated linearly");

            Vector3 u = new Vector3(0f, 3f, 0f), v = new Vector3(0f, 1f, 2f), w = new Vector3(0f, -5f, 0f);
            Vector3.OrthoNormalizeTriple(ref u, ref v, ref w);
            Assert.IsTrue(u.Equals(new Vector3(0f, 1f, 0f)) && v.Equals(new Vector3(0f, 0f, 1f)), "u " + u + ", v " + v);
            Assert.IsTrue(w.Equals(new Vector3(1f, 0f, 0f)), "w along u becomes u x v: " + w);

            Vector3 turned = Vector3.RotateTowards(new Vector3(1f, 0f, 0f), new Vector3(0f, 3f, 0f), 1.5707964f, 1f);
            Assert.AreEqual(0f, turned.x, 1e-6f, "turned a quarter");
            Assert.AreEqual(2f, turned.y, 1e-6f, "length moved by 1");
        }
    }
}
