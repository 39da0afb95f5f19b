// Quaternion: products rounded once from double temporaries, equality as a
// rotation test, angles, the engine's rotation builders and interpolations,
// Euler degrees, the object protocol and the text forms.
using System;
using System.Globalization;
using System.Threading;
using NUnit.Framework;

namespace QortaEngine.Tests
{
    public class QuaternionTests
    {
        const float kHalfSqrt2 = 0.70710677f;

        static void AreSame(Quaternion expected, Quaternion actual, string message)
        {
            Bits.AreSame(expected.x, actual.x, message + " x");
            Bits.AreSame(expected.y, actual.y, message + " y");
            Bits.AreSame(expected.z, actual.z, message + " z");
            Bits.AreSame(expected.w, actual.w, message + " w");
        }

        static void AreNear(Quaternion expected, Quaternion actual, float tolerance, string message)
        {
            Assert.AreEqual(expected.x, actual.x, tolerance, message + " x");
            Assert.AreEqual(expected.y, actual.y, tolerance, message + " y");
            Assert.AreEqual(expected.z, actual.z, tolerance, message + " z");
            Assert.AreEqual(expected.w, actual.w, tolerance, message + " w");
        }

        static void AreNear(Vector3 expected, Vector3 actual, float tolerance, string message)
        {
            Assert.AreEqual(expected.x, actual.x, tolerance, message + " x");
            Assert.AreEqual(expected.y, actual.y, tolerance, message + " y");
            Assert.AreEqual(expected.z, actual.z, tolerance, message + " z");
        }

        [Test]
        public void ProductsRoundOnceFromDoubleTemporaries()
        {
            // In single steps 1e8 + 1 - 1e8 cancels to 0; the products give 1.
            Bits.AreSame(1f, Quaternion.Dot(new Quaternion(1e8f, 1f, -1e8f, 0f), new Quaternion(1f, 1f, 1f, 5f)), "Dot");
            Quaternion p = new Quaternion(1e8f, 1f, 1e8f, 0f) * new Quaternion(0f, 1f, 1f, 1f);
            Bits.AreSame(1f, p.x, "product x");

            Quaternion q = new Quaternion(0.1f, 0.2f, 0.3f, 0.9f);
            AreSame(q, q * Quaternion.identity, "q * identity");
            Vector3 v = new Vector3(3f, -4f, 5.5f);
            Vector3 turned = Quaternion.identity * v;
            Assert.IsTrue(turned.x == v.x && turned.y == v.y && turned.z == v.z, "identity turns nothing: " + turned);
        }

        [Test]
        public void TurningVectors()
        {
            var cases = new[] {
                new { name = "90 about y turns z onto x", q = Quaternion.FromEulerDegrees(0f, 90f, 0f), v = new Vector3(0f, 0f, 1f), expected = new Vector3(1f, 0f, 0f) },
                new { name = "90 about z turns x onto y", q = Quaternion.FromEulerDegrees(0f, 0f, 90f), v = new Vector3(1f, 0f, 0f), expected = new Vector3(0f, 1f, 0f) },
                new { name = "not normalised first", q = new Quaternion(2f, 0f, 0f, 0f), v = new Vector3(0f, 1f, 0f), expected = new Vector3(0f, -7f, 0f) },
            };
            foreach (var c in cases)
                AreNear(c.expected, c.q * c.v, 1e-6f, c.name);
        }

        [Test]
        public void AngleAxisNormalisesTheAxis()
        {
            var cases = new[] {
                new { axis = new Vector3(0f, 1f, 0f), expected = new Quaternion(0f, kHalfSqrt2, 0f, kHalfSqrt2) },
                new { axis = new Vector3(0f, 2f, 0f), expected = new Quaternion(0f, kHalfSqrt2, 0f, kHalfSqrt2) },
                new { axis = new Vector3(0f, 0f, 2f), expected = new Quaternion(0f, 0f, kHalfSqrt2, kHalfSqrt2) },
                new { axis = new Vector3(0f, 0f, 0f), expected = Quaternion.identity },
                new { axis = new Vector3(1e-6f, 0f, 0f), expected = Quaternion.identity },
            };
            foreach (var c in cases)
            {
                AreSame(c.expected, Quaternion.FromAngleAxis(90f, c.axis), "degrees about " + c.axis);
                AreSame(c.expected, Quaternion.FromAxisAngleRadians(c.axis, 1.5707964f), "radians about " + c.axis);
            }
            Bits.AreSame(90f, Quaternion.AngleBetween(Quaternion.identity, Quaternion.FromAngleAxis(90f, new Vector3(0f, 1f, 0f))), "angle");
        }

        [Test]
        public void QAndMinusQAreOneRotationButUnequal()
        {
            Quaternion q = Quaternion.FromAngleAxis(40f, new Vector3(1f, 2f, 3f));
            Quaternion minusQ = new Quaternion(-q.x, -q.y, -q.z, -q.w);
            Assert.IsFalse(q == minusQ, "==");
            Assert.IsTrue(q != minusQ, "!=");
            Assert.IsFalse(q.Equals(minusQ), "boxed");
            Assert.AreEqual(0f, Quaternion.AngleBetween(q, minusQ), "angle");
            foreach (float d in new float[] { 0f, 10f, 720f, -5f })
                AreSame(minusQ, Quaternion.RotateTowards(q, minusQ, d), "RotateTowards by " + d);
            AreNear(q, Quaternion.Lerp(q, minusQ, 0.5f), 1e-6f, "Lerp takes the shorter way");
        }

        [Test]
        public void EqualityNaNAndZero()
        {
            Quaternion zero = new Quaternion(0f, 0f, 0f, 0f);
            Quaternion zeroCopy = zero;
            Assert.IsFalse(zero == zeroCopy, "zero == zero");
            Quaternion half = new Quaternion(0f, 0f, 0f, 0.5f);
            Quaternion halfCopy = half;
            Assert.IsFalse(half == halfCopy, "a short quaternion is not equal to itself");
            Quaternion nan = new Quaternion(float.NaN, 0f, 0f, 1f);
            Quaternion nanCopy = nan;
            Assert.IsFalse(nan == nanCopy, "NaN ==");
            Assert.IsFalse(nan != nanCopy, "NaN !=");
            Assert.IsTrue(nan.Equals((object)nan), "boxed NaN");
            Assert.IsTrue(new Quaternion(-0f, 0f, 0f, 1f).Equals(Quaternion.identity), "-0 and 0");
            Assert.IsFalse(Quaternion.identity.Equals(null), "null");
            Assert.IsFalse(Quaternion.identity.Equals(new Vector4(0f, 0f, 0f, 1f)), "another type");
            // About 0.16 degrees apart is the edge of ==.
            Assert.IsTrue(Quaternion.identity == Quaternion.FromAngleAxis(0.1f, new Vector3(0f, 1f, 0f)), "0.1 degrees");
            Assert.IsFalse(Quaternion.identity == Quaternion.FromAngleAxis(0.2f, new Vector3(0f, 1f, 0f)), "0.2 degrees");
        }

        [Test]
        public void RotateTowards()
        {
            Quaternion a = Quaternion.identity;
            Quaternion nearA = new Quaternion(0.001f, 0f, 0f, 1f);
            AreSame(nearA, Quaternion.RotateTowards(a, nearA, 5f), "angle 0: to unchanged, not normalised");
            Quaternion b = Quaternion.FromAngleAxis(60f, new Vector3(0f, 0f, 1f));
            AreSame(Quaternion.UnclampedSlerp(a, b, 1f), Quaternion.RotateTowards(a, b, 90f), "past the angle");
            Assert.AreEqual(20f, Quaternion.AngleBetween(a, Quaternion.RotateTowards(a, b, 20f)), 1e-3f, "part way");
            Assert.AreEqual(20f, Quaternion.AngleBetween(a, Quaternion.RotateTowards(a, b, -20f)), 1e-3f, "away");
            Assert.AreEqual(80f, Quaternion.AngleBetween(b, Quaternion.RotateTowards(a, b, -20f)), 1e-3f, "away from b");
        }

        [Test]
        public void EngineBuiltRotations()
        {
            var cases = new[] {
                new { name = "from y to -y", actual = Quaternion.FromToRotation(new Vector3(0f, 1f, 0f), new Vector3(0f, -1f, 0f)), expected = new Quaternion(1f, 0f, 0f, 0f) },
                new { name = "from x to -x", actual = Quaternion.FromToRotation(new Vector3(1f, 0f, 0f), new Vector3(-1f, 0f, 0f)), expected = new Quaternion(0f, 1f, 0f, 0f) },
                new { name = "from zero", actual = Quaternion.FromToRotation(new Vector3(0f, 0f, 0f), new Vector3(1f, 0f, 0f)), expected = Quaternion.identity },
                new { name = "from z to y", actual = Quaternion.FromToRotation(new Vector3(0f, 0f, 3f), new Vector3(0f, 2f, 0f)), expected = new Quaternion(-kHalfSqrt2, 0f, 0f, kHalfSqrt2) },
                new { name = "look along z", actual = Quaternion.LookRotationUpY(new Vector3(0f, 0f, 4f)), expected = Quaternion.identity },
                new { name = "look up, up parallel", actual = Quaternion.LookRotationUpY(new Vector3(0f, 5f, 0f)), expected = new Quaternion(-kHalfSqrt2, 0f, 0f, kHalfSqrt2) },
                new { name = "look along x", actual = Quaternion.LookRotation(new Vector3(1f, 0f, 0f), new Vector3(0f, 1f, 0f)), expected = new Quaternion(0f, kHalfSqrt2, 0f, kHalfSqrt2) },
                new { name = "inverse is the conjugate", actual = Quaternion.Inverse(new Quaternion(0.5f, -1f, 2f, 2f)), expected = new Quaternion(-0.5f, 1f, -2f, 2f) },
                new { name = "slerp clamps t", actual = Quaternion.Slerp(Quaternion.identity, new Quaternion(0f, 0f, kHalfSqrt2, kHalfSqrt2), 1.5f), expected = new Quaternion(0f, 0f, kHalfSqrt2, kHalfSqrt2) },
                new { name = "lerp clamps t", actual = Quaternion.Lerp(Quaternion.identity, new Quaternion(0f, 0f, kHalfSqrt2, kHalfSqrt2), -1f), expected = Quaternion.identity },
                new { name = "unclamped slerp goes past", actual = Quaternion.UnclampedSlerp(Quaternion.identity, new Quaternion(0f, 0f, kHalfSqrt2, kHalfSqrt2), 2f), expected = new Quaternion(0f, 0f, 1f, 0f) },
            };
            foreach (var c in cases)
                AreNear(c.expected, c.actual, 1e-6f, c.name);
            AreNear(new Quaternion(0f, 0f, 0f, 2f), Quaternion.Inverse(new Quaternion(0f, 0f, 0f, 2f)), 0f, "no division by the squared length");
        }

        [Test]
        public void AZeroLookDirectionLogsOnceAndGivesTheIdentity()
        {
            NativeCalls.StartLogCapture();
            Quaternion q = Quaternion.LookRotationUpY(new Vector3(0f, 0f, 0f));
            string log = NativeCalls.StopLogCapture();
            AreSame(Quaternion.identity, q, "result");
            Assert.AreEqual("Look rotation viewing vector is zero\n\n", log);
        }

        [Test]
        public void EulerDegrees()
        {
            var cases = new[] {
                new { input = new Vector3(-90f, 0f, 0f), expected = new Vector3(270f, 0f, 0f) },
                new { input = new Vector3(0f, -90f, 0f), expected = new Vector3(0f, 270f, 0f) },
                new { input = new Vector3(90f, 0f, 0f), expected = new Vector3(90f, 0f, 0f) },
                new { input = new Vector3(30f, 40f, 50f), expected = new Vector3(30f, 40f, 50f) },
                new { input = new Vector3(0f, 0f, 0f), expected = new Vector3(0f, 0f, 0f) },
            };
            foreach (var c in cases)
            {
                AreNear(c.expected, Quaternion.FromEulerDegrees(c.input.x, c.input.y, c.input.z).eulerDegrees, 2e-4f, "from " + c.input);
                Quaternion set = new Quaternion();
                set.eulerDegrees = c.input;
                AreSame(Quaternion.FromEulerVector(c.input), set, "setter of " + c.input);
            }
            // z first, then x, then y.
            Quaternion composed = Quaternion.FromEulerDegrees(0f, 40f, 0f) * Quaternion.FromEulerDegrees(30f, 0f, 0f) * Quaternion.FromEulerDegrees(0f, 0f, 50f);
            AreNear(composed, Quaternion.FromEulerDegrees(30f, 40f, 50f), 1e-6f, "axis order");
        }

        [Test]
        public void AngleAndAxisOut()
        {
            float angle;
            Vector3 axis;
            Quaternion.identity.ToAngleAxisDegrees(out angle, out axis);
            Assert.AreEqual(0f, angle, "identity angle");
            AreNear(new Vector3(1f, 0f, 0f), axis, 0f, "identity axis");

            Quaternion.FromAngleAxis(120f, new Vector3(0f, 0f, -3f)).ToAngleAxisDegrees(out angle, out axis);
            Assert.AreEqual(120f, angle, 1e-4f, "degrees");
            AreNear(new Vector3(0f, 0f, -1f), axis, 1e-6f, "axis");

            // A length other than 1 is normalised before the angle is read.
            new Quaternion(0f, 0f, 0f, 3f).ToAxisAngleRadians(out axis, out angle);
            Assert.AreEqual(0f, angle, "radians of a long identity");
        }

        [Test]
        public void IndexerAndHash()
        {
            Quaternion q = new Quaternion(1f, 2f, 3f, 4f);
            Assert.AreEqual(4f, q[3]);
            q[0] = 9f;
            Assert.AreEqual(9f, q.x);
            foreach (int bad in new int[] { 4, -1 })
            {
                Assert.Throws<IndexOutOfRangeException>(() => { float unused = q[bad]; }, "read " + bad);
                Assert.Throws<IndexOutOfRangeException>(() => { q[bad] = 0f; }, "write " + bad);
            }
            Assert.AreEqual(0x1FC00000, Quaternion.identity.GetHashCode(), "identity");
            Assert.AreEqual(0x3F800000, new Quaternion(1f, 0f, 0f, 0f).GetHashCode(), "x");
            // The right shifts copy the sign bit.
            Assert.AreEqual(unchecked((int)0xDFC00000), new Quaternion(0f, 0f, 0f, -1f).GetHashCode(), "negative w");
        }

        [Test]
        public void TextFormsFollowTheCurrentCulture()
        {
            Quaternion q = new Quaternion(0.125f, -1f, 2.5f, 1f);
            CultureInfo saved = Thread.CurrentThread.CurrentCulture;
            try
            {
                Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
                Assert.AreEqual("(0.1, -1.0, 2.5, 1.0)", q.ToString());
                Assert.AreEqual("(0.125, -1.000, 2.500, 1.000)", q.ToString("F3"));
                Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
                Assert.AreEqual("(0,1, -1,0, 2,5, 1,0)", q.ToString());
                Assert.AreEqual("(0,125, -1,000, 2,500, 1,000)", q.ToString("F3"));
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = saved;
            }
        }
    }
}
