// Mathf: rounding, the integer conversions, NaN on either side of the
// comparisons, the tolerance table, angle arithmetic, the smoothing step and
// the 2D intersections.
using System;
using NUnit.Framework;

namespace QortaEngine.Tests
{
    public static class Bits
    {
        public static int Of(float value) { return BitConverter.ToInt32(BitConverter.GetBytes(value), 0); }

        // Bit-exact, so that a result one float away (or -0 against +0) fails.
        public static void AreSame(float expected, float actual, string message)
        {
            Assert.AreEqual(Of(expected), Of(actual), message + ": expected " + expected.ToString("R") + ", got " + actual.ToString("R"));
        }
    }

    public class MathfTests
    {
        [TestCase(2.5f, 2f)]
        [TestCase(3.5f, 4f)]
        [TestCase(-2.5f, -2f)]
        [TestCase(0.5f, 0f)]
        [TestCase(-0.4f, -0f)]
        public void RoundTiesGoToTheEvenNeighbour(float value, float expected)
        {
            Bits.AreSame(expected, Mathf.Round(value), "Round");
            Assert.AreEqual((int)expected, Mathf.RoundToInt(value), "RoundToInt");
        }

        [TestCase(-0.5f, -1, 0)]
        [TestCase(2f, 2, 2)]
        [TestCase(3e9f, int.MaxValue, int.MaxValue)]
        [TestCase(-3e9f, int.MinValue, int.MinValue)]
        [TestCase(float.NaN, 0, 0)]
        [TestCase(float.PositiveInfinity, int.MaxValue, int.MaxValue)]
        public void IntegerConversionsSaturateAndGiveZeroForNaN(float value, int floor, int ceil)
        {
            Assert.AreEqual(floor, Mathf.FloorToInt(value), "FloorToInt");
            Assert.AreEqual(ceil, Mathf.CeilToInt(value), "CeilToInt");
        }

        [Test]
        public void CeilOfANegativeFractionIsPositiveZero()
        {
            Bits.AreSame(0f, Mathf.Ceil(-0.5f), "Ceil(-0.5)");
            Bits.AreSame(3f, Mathf.Ceil(2.1f), "Ceil(2.1)");
        }

        [TestCase(0f, 1f)]
        [TestCase(-0f, 1f)]
        [TestCase(float.NaN, -1f)]
        [TestCase(-3f, -1f)]
        [TestCase(float.PositiveInfinity, 1f)]
        public void Sign(float value, float expected)
        {
            Assert.AreEqual(expected, Mathf.Sign(value));
        }

        [TestCase(5f, 10f, 0f, 10f)]
        [TestCase(20f, 10f, 0f, 0f)]
        [TestCase(-1f, 0f, 1f, 0f)]
        [TestCase(0.5f, 0f, 1f, 0.5f)]
        public void ClampTestsTheMinimumFirst(float value, float min, float max, float expected)
        {
            Assert.AreEqual(expected, Mathf.Clamp(value, min, max));
            Assert.AreEqual((int)expected, Mathf.ClampInt((int)value, (int)min, (int)max));
        }

        [Test]
        public void MinAndMaxAnswerTheirSecondArgumentOnNaN()
        {
            Assert.AreEqual(1f, Mathf.MinFloat(float.NaN, 1f));
            Assert.IsNaN(Mathf.MinFloat(1f, float.NaN));
            Assert.AreEqual(1f, Mathf.MaxFloat(float.NaN, 1f));
            Assert.IsNaN(Mathf.MaxFloat(1f, float.NaN));
            Assert.IsNaN(Mathf.ClampZeroOne(float.NaN));
        }

        [Test]
        public void ArrayFormsAnswerZeroWhenEmpty()
        {
            Assert.AreEqual(0f, Mathf.MinOfArray(new float[0]));
            Assert.AreEqual(0f, Mathf.MaxOfArray(new float[0]));
            Assert.AreEqual(0, Mathf.MinOfIntArray(new int[0]));
            Assert.AreEqual(-3f, Mathf.MinOfArray(new[] { 2f, -3f, 5f }));
            Assert.AreEqual(5, Mathf.MaxOfIntArray(new[] { 2, -3, 5 }));
            Assert.Throws<NullReferenceException>(() => Mathf.MaxOfArray(null));
        }

        [Test]
        public void AbsOfTheMinimumIntOverflows()
        {
            Assert.Throws<OverflowException>(() => Mathf.AbsInt(int.MinValue));
            Assert.AreEqual(5, Mathf.AbsInt(-5));
        }

        [TestCase(1f, 1.000001f, true)]
        [TestCase(1f, 1.000002f, false)]
        [TestCase(1000000f, 1000000.9f, true)]
        [TestCase(1000000f, 1000002f, false)]
        [TestCase(0f, 1e-38f, true)]
        [TestCase(0f, 1e-37f, false)]
        [TestCase(float.NaN, float.NaN, false)]
        [TestCase(1f, float.NaN, false)]
        public void NearlyEqual(float a, float b, bool expected)
        {
            Assert.AreEqual(expected, Mathf.NearlyEqual(a, b));
        }

        [TestCase(2f, 2f, 5f, 0f)]
        [TestCase(10f, 0f, 2.5f, 0.75f)]
        [TestCase(0f, 10f, 2.5f, 0.25f)]
        [TestCase(0f, 10f, -1f, 0f)]
        [TestCase(0f, 10f, 11f, 1f)]
        [TestCase(10f, 0f, -1f, 1f)]
        [TestCase(10f, 0f, 11f, 0f)]
        [TestCase(float.NaN, 1f, 0.5f, 0f)]
        public void LerpFraction(float from, float to, float value, float expected)
        {
            Assert.AreEqual(expected, Mathf.LerpFraction(from, to, value));
        }

        [TestCase(0f, 180f, 180f)]
        [TestCase(0f, 181f, -179f)]
        [TestCase(350f, 10f, 20f)]
        [TestCase(10f, 350f, -20f)]
        [TestCase(0f, 720f, 0f)]
        public void AngleDifferenceLiesAboveMinus180UpTo180(float current, float target, float expected)
        {
            Assert.AreEqual(expected, Mathf.AngleDifference(current, target));
        }

        [Test]
        public void AngleSteps()
        {
            Assert.AreEqual(360f, Mathf.LerpDegrees(350f, 10f, 0.5f));
            Assert.AreEqual(370f, Mathf.LerpDegrees(350f, 10f, 2f), "t is clamped, the result is not wrapped");
            Assert.AreEqual(355f, Mathf.StepTowardsAngle(350f, 10f, 5f));
            Assert.AreEqual(370f, Mathf.StepTowardsAngle(350f, 10f, 30f), "reached through the short way round");
        }

        [TestCase(-1f, 3f, 2f)]
        [TestCase(7f, 3f, 1f)]
        [TestCase(3f, 3f, 0f)]
        [TestCase(75.20072174072266f, 6.266726970672607f, -1.9073486328125e-06f)] // t / length rounds up to 12
        public void WrapToLength(float t, float length, float expected)
        {
            Assert.AreEqual(expected, Mathf.WrapToLength(t, length));
        }

        [TestCase(4f, 3f, 2f)]
        [TestCase(1f, 3f, 1f)]
        [TestCase(6f, 3f, 0f)]
        [TestCase(-1f, 3f, 1f)]
        public void Bounce(float t, float length, float expected)
        {
            Assert.AreEqual(expected, Mathf.Bounce(t, length));
        }

        [TestCase(0f, 10f, 3f, 3f)]
        [TestCase(0f, 10f, 10f, 10f)]
        [TestCase(0f, -10f, 3f, -3f)]
        [TestCase(5f, 5f, 0f, 5f)]
        public void StepTowards(float current, float target, float maxDelta, float expected)
        {
            Assert.AreEqual(expected, Mathf.StepTowards(current, target, maxDelta));
        }

        // b - a is kept in double: stepwise float rounding ends one float away.
        [Test]
        public void LerpRoundsOnce()
        {
            Bits.AreSame(BitConverter.ToSingle(BitConverter.GetBytes(0xc3747521u), 0),
                         Mathf.Lerp(-943.3050537109375f, 671.5302124023438f, 0.4327670633792877f), "Lerp");
            Assert.AreEqual(10f, Mathf.Lerp(0f, 10f, 2f), "t is clamped");
            Assert.AreEqual(0.5f, Mathf.SmoothStep(0f, 1f, 0.5f));
        }

        [Test]
        public void SmoothTowardsSnapsToATargetItWouldOvershoot()
        {
            float velocity = 100f;
            Assert.AreEqual(1f, Mathf.SmoothTowards(0f, 1f, ref velocity, 0.1f, float.PositiveInfinity, 0.1f));
            Assert.AreEqual(0f, velocity, "velocity reset by the snap");

            velocity = 0f;
            float output = Mathf.SmoothTowards(0f, 10f, ref velocity, 1f, 2f, 0.5f);
            Assert.AreEqual(0.5267f, output, 1e-4f, "the change is limited to maxSpeed * smoothTime");
            Assert.AreEqual(1.4733f, velocity, 1e-4f);

            velocity = 0f;
            float uncapped = Mathf.SmoothTowards(0f, 10f, ref velocity, 1f, float.PositiveInfinity, 0.5f);
            Assert.Greater(uncapped, 2f, "no limit with an infinite maximum speed");
        }

        // Every named quantity of the spring is a rounded float.
        [Test]
        public void SmoothTowardsRoundsEveryStoredStep()
        {
            float velocity = 3.428229570388794f;
            float output = Mathf.SmoothTowards(0.4636242091655731f, 4.825037002563477f, ref velocity, 0.11082986742258072f, 29.963878631591797f, 0.040329210460186005f);
            Bits.AreSame(BitConverter.ToSingle(BitConverter.GetBytes(0x3f8a9a07u), 0), output, "output");
            Bits.AreSame(BitConverter.ToSingle(BitConverter.GetBytes(0x41abf272u), 0), velocity, "velocity");
            Bits.AreSame(BitConverter.ToSingle(BitConverter.GetBytes(0x3efa15f0u), 0),
                         Mathf.LerpFraction(3.2117130756378174f, 8.195542335510254f, 5.646057605743408f), "LerpFraction divides once");
        }

        [Test]
        public void SmoothTowardsWithAZeroSmoothTimeUsesTheMinimum()
        {
            float v0 = 0f, v1 = 0f;
            float zero = Mathf.SmoothTowards(0f, 1f, ref v0, 0f, float.PositiveInfinity, 0.00001f);
            float minimum = Mathf.SmoothTowards(0f, 1f, ref v1, 0.0001f, float.PositiveInfinity, 0.00001f);
            Bits.AreSame(minimum, zero, "output");
            Bits.AreSame(v1, v0, "velocity");
        }

        // A paused game steps with delta time 0: a value already at its target
        // must keep a usable velocity, or every later step is NaN.
        [Test]
        public void SmoothTowardsAtTheTargetWithZeroDeltaTimeKeepsAFiniteVelocity()
        {
            float velocity = 3f;
            float output = Mathf.SmoothTowards(5f, 5f, ref velocity, 0.3f, 10f, 0f);
            Assert.AreEqual(5f, output);
            Assert.AreEqual(0f, velocity);
            output = Mathf.SmoothTowards(output, 6f, ref velocity, 0.3f, 10f, 0.1f);
            Assert.IsFalse(float.IsNaN(output) || float.IsNaN(velocity), "a later step stays a number");

            velocity = 3f;
            Assert.AreEqual(90f, Mathf.SmoothTowardsAngle(90f, 450f, ref velocity, 0.3f, 10f, 0f));
            Assert.AreEqual(0f, velocity, "the angle form");
        }

        [Test]
        public void ParallelLinesLeaveTheResultUntouched()
        {
            Vector2 result = new Vector2(7f, 7f);
            Assert.IsFalse(Mathf.LineIntersection(new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(0f, 1f), new Vector2(1f, 1f), ref result));
            Assert.AreEqual(7f, result.x);
            Assert.IsTrue(Mathf.LineIntersection(new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(3f, -1f), new Vector2(3f, 1f), ref result));
            Assert.AreEqual(3f, result.x, "lines extend past their points");
            Assert.AreEqual(0f, result.y);
        }

        [TestCase(2f, 0f, true, 2f)]    // t exactly 1, u exactly 0
        [TestCase(0f, -1f, true, 0f)]   // t exactly 0, u exactly 1
        [TestCase(1f, 0f, true, 1f)]    // inside the first, at an end of the second
        [TestCase(2.5f, 0f, false, 9f)] // beyond the first segment
        [TestCase(1f, 2f, false, 9f)]   // short of the second segment
        public void SegmentIntersectionAcceptsTouchingEndPoints(float x, float lowY, bool hits, float expectedX)
        {
            // First segment (0,0)-(2,0); second is vertical at x from lowY to lowY + 1.
            Vector2 result = new Vector2(9f, 9f);
            bool hit = Mathf.SegmentIntersection(new Vector2(0f, 0f), new Vector2(2f, 0f), new Vector2(x, lowY), new Vector2(x, lowY + 1f), ref result);
            Assert.AreEqual(hits, hit);
            Assert.AreEqual(expectedX, result.x);
        }

        [Test]
        public void GammaCurveKeepsTheSign()
        {
            Assert.AreEqual(-0.25f, Mathf.GammaCurve(-0.5f, 1f, 2f));
            Assert.AreEqual(0.25f, Mathf.GammaCurve(0.5f, 1f, 2f));
            Assert.AreEqual(-3f, Mathf.GammaCurve(-3f, 1f, 2f), "beyond absmax the value passes through");
        }
    }
}
