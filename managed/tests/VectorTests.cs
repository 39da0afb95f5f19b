// Vector2, Vector3 and Vector4: one rounding per stored value, the
// normalization and equality thresholds, NaN under == and Equals, hashes,
// indexers and the directional helpers.
using System;
using NUnit.Framework;

namespace QortaEngine.Tests
{
    public class VectorRoundingTests
    {
        static float FromBits(uint bits) { return BitConverter.ToSingle(BitConverter.GetBytes(bits), 0); }

        // Each row's expected bits come from double temporaries rounded once;
        // float-by-float evaluation gives a different float.
        [Test]
        public void SumsOfProductsRoundOnce()
        {
            Bits.AreSame(1f, Vector3.Dot(new Vector3(1e8f, 1f, -1e8f), new Vector3(1f, 1f, 1f)), "Vector3.Dot");
            Bits.AreSame(2f, Vector4.Dot(new Vector4(1e8f, 1f, -1e8f, 1f), Vector4.one), "Vector4.Dot");
            float a = 1f + 1f / 4096f;
            Bits.AreSame(FromBits(0x3a000400u), Vector2.Dot(new Vector2(a, 1f), new Vector2(a, -1f)), "Vector2.Dot");
            Vector3 v = new Vector3(-5.6680121421813965f, -1.5576684474945068f, -9.419184684753418f);
            Bits.AreSame(FromBits(0x42f68c27u), v.lengthSquared, "Vector3.lengthSquared");
            Bits.AreSame(FromBits(0x42f68c27u), ((Vector4)v).lengthSquared, "Vector4.lengthSquared");
            Bits.AreSame(FromBits(0x3a000400u), Vector3.Cross(new Vector3(a, 1f, 0f), new Vector3(1f, a, 0f)).z, "Vector3.Cross");
        }

        // Chains of named steps round after each step: the differences and the
        // sum of squares of Distance, the factor and the scaled normal of Reflect.
        [Test]
        public void ChainsRoundAfterEachStep()
        {
            Vector3 a = new Vector3(3.607999563217163f, -1.4481538534164429f, -3.7170565128326416f);
            Vector3 b = new Vector3(1.7112373113632202f, -0.9363124966621399f, -4.004660129547119f);
            Bits.AreSame(FromBits(0x3ffe2678u), Vector3.Distance(a, b), "Vector3.Distance");
            a = new Vector3(816.8474731445312f, 635.6038818359375f, -501.00286865234375f);
            b = new Vector3(-0.6203986406326294f, 0.47884878516197205f, 0.8808097839355469f);
            Bits.AreSame(FromBits(0x448fce42u), Vector3.Distance(a, b), "Vector3.Distance, inexact differences");

            // The squared length equals the float square of the limit, which lies
            // above the exact square: the clamp applies and moves the components.
            Vector3 c = Vector3.ClampLength(new Vector3(1.6360479593276978f, 2.6911098957061768f, 0f), 3.1494007110595703f);
            Bits.AreSame(FromBits(0x3fd16a06u), c.x, "ClampLength x");
            Bits.AreSame(FromBits(0x402c3b25u), c.y, "ClampLength y");

            Vector3 r = Vector3.Reflect(new Vector3(-6.981581687927246f, -6.475645542144775f, -5.360862731933594f),
                                        new Vector3(-5.333278179168701f, -0.3007453978061676f, 1.7824701070785522f));
            Bits.AreSame(FromBits(0x439a8435u), r.x, "Reflect x");
            Bits.AreSame(FromBits(0x41358326u), r.y, "Reflect y");
            Bits.AreSame(FromBits(0xc2ddf4ceu), r.z, "Reflect z");
        }

        // Every step of the spring stores a rounded vector; fusing any two of
        // them moves the result by a float.
        [Test]
        public void SmoothTowardsRoundsEveryStep()
        {
            Vector3 velocity = new Vector3(4.282589435577393f, 8.42197322845459f, -2.10073184967041f);
            Vector3 output = Vector3.SmoothTowards(new Vector3(-3.974646806716919f, -9.379764556884766f, 7.310544967651367f),
                                                   new Vector3(-0.5450182557106018f, 4.376478672027588f, 7.576255798339844f),
                                                   ref velocity, 0.8108633160591125f, 46.84375f, 0.027784842997789383f);
            uint[] expected = { 0xc076c9d0u, 0xc11219ddu, 0x40e83635u, 0x40888714u, 0x4117f414u, 0xbfe48603u };
            float[] actual = { output.x, output.y, output.z, velocity.x, velocity.y, velocity.z };
            for (int i = 0; i < expected.Length; ++i)
                Bits.AreSame(FromBits(expected[i]), actual[i], (i < 3 ? "output " : "velocity ") + "xyz"[i % 3]);
        }

        [Test]
        public void LerpRoundsEachComponentOnce()
        {
            Vector3 r = Vector3.Lerp(new Vector3(-943.3050537109375f, 0f, 0f), new Vector3(671.5302124023438f, 0f, 0f), 0.4327670633792877f);
            Bits.AreSame(FromBits(0xc3747521u), r.x, "Vector3.Lerp");
            Assert.AreEqual(new Vector2(4f, 6f), Vector2.Lerp(new Vector2(0f, 0f), new Vector2(4f, 6f), 2f), "t clamped above");
            Assert.AreEqual(Vector4.one, Vector4.Lerp(Vector4.one, Vector4.zero, -1f), "t clamped below");
        }
    }

    public class VectorThresholdTests
    {
        // A length of exactly 0.00001 is not above the threshold.
        [TestCase(0f, 0f)]
        [TestCase(0.000001f, 0f)]
        [TestCase(0.00001f, 0f)]
        [TestCase(0.00002f, 1f)]
        [TestCase(float.NaN, 0f)]
        public void NormalizingShortVectorsGivesZero(float x, float expectedX)
        {
            Assert.AreEqual(expectedX, Vector3.Normalize(new Vector3(x, 0f, 0f)).x, "Vector3.Normalize");
            Assert.AreEqual(expectedX, new Vector3(x, 0f, 0f).normalizedCopy.x, "Vector3.normalizedCopy");
            Assert.AreEqual(expectedX, new Vector2(x, 0f).normalizedCopy.x, "Vector2.normalizedCopy");
            Assert.AreEqual(expectedX, Vector4.Normalize(new Vector4(x, 0f, 0f, 0f)).x, "Vector4.Normalize");
            Vector2 inPlace = new Vector2(x, 0f);
            inPlace.NormalizeInPlace();
            Assert.AreEqual(expectedX, inPlace.x, "Vector2.NormalizeInPlace");
        }

        [Test]
        public void NormalizedCopyLeavesTheVectorAlone()
        {
            Vector2 v = new Vector2(3f, 4f);
            Vector2 n = v.normalizedCopy;
            Assert.AreEqual(0.6f, n.x);
            Assert.AreEqual(0.8f, n.y);
            Assert.AreEqual(3f, v.x);
        }

        // 0.00001 squared is exactly the threshold, which is not below itself.
        [TestCase(0.000009f, true)]
        [TestCase(0.00001f, false)]
        public void EqualityTurnsFalseAtTheThreshold(float difference, bool equal)
        {
            Assert.AreEqual(equal, Vector3.zero == new Vector3(difference, 0f, 0f), "Vector3 ==");
            Assert.AreEqual(!equal, Vector3.zero != new Vector3(difference, 0f, 0f), "Vector3 !=");
            Assert.AreEqual(equal, Vector2.zero == new Vector2(0f, difference), "Vector2 ==");
            Assert.AreEqual(!equal, Vector2.zero != new Vector2(0f, difference), "Vector2 !=");
            Assert.AreEqual(equal, Vector4.zero == new Vector4(0f, 0f, 0f, difference), "Vector4 ==");
            Assert.AreEqual(!equal, Vector4.zero != new Vector4(0f, 0f, 0f, difference), "Vector4 !=");
        }

        [Test]
        public void NaNIsNeitherEqualNorUnequalYetEqualsItselfBoxed()
        {
            Vector3 v3 = new Vector3(float.NaN, 0f, 0f);
            Vector2 v2 = new Vector2(0f, float.NaN);
            Vector4 v4 = new Vector4(0f, 0f, 0f, float.NaN);
#pragma warning disable 1718
            Assert.IsFalse(v3 == v3 || v3 != v3, "Vector3");
            Assert.IsFalse(v2 == v2 || v2 != v2, "Vector2");
            Assert.IsFalse(v4 == v4 || v4 != v4, "Vector4");
#pragma warning restore 1718
            Assert.IsTrue(v3.Equals((object)v3), "Vector3 boxed");
            Assert.IsTrue(v2.Equals((object)v2), "Vector2 boxed");
            Assert.IsTrue(v4.Equals((object)v4), "Vector4 boxed");
        }

        [Test]
        public void BoxedEqualityDemandsTheExactType()
        {
            Assert.IsFalse(new Vector3(1f, 2f, 0f).Equals((object)new Vector2(1f, 2f)));
            Assert.IsFalse(new Vector2(1f, 2f).Equals(null));
            Assert.IsTrue(new Vector3(0f, 0f, 0f).Equals((object)new Vector3(-0f, 0f, 0f)), "0 and -0 are equal");
            Assert.IsFalse(new Vector4(1f, 0f, 0f, 0f).Equals((object)new Vector4(1.0000001f, 0f, 0f, 0f)), "no tolerance");
        }

        [TestCase(1f, 0f, 0f, 0f, 0x3F800000, 0x3F800000, 1065353216)]
        [TestCase(0f, 1f, 0f, 0f, unchecked((int)0xFE000000), unchecked((int)0xFE000000), -33554432)]
        [TestCase(0f, 0f, 1f, 0f, 0, 0x0FE00000, 266338304)]
        [TestCase(0f, 0f, 0f, 1f, 0, 0, 532676608)]
        public void Hashes(float x, float y, float z, float w, int hash2, int hash3, int hash4)
        {
            Assert.AreEqual(hash2, new Vector2(x, y).GetHashCode(), "Vector2");
            Assert.AreEqual(hash3, new Vector3(x, y, z).GetHashCode(), "Vector3");
            Assert.AreEqual(hash4, new Vector4(x, y, z, w).GetHashCode(), "Vector4");
        }

        [Test]
        public void IndexersThrowBeforeTouchingAnything()
        {
            Vector2 v2 = new Vector2(1f, 2f);
            Vector3 v3 = new Vector3(1f, 2f, 3f);
            Vector4 v4 = new Vector4(1f, 2f, 3f, 4f);
            Assert.AreEqual(2f, v2[1]);
            Assert.AreEqual(3f, v3[2]);
            Assert.AreEqual(4f, v4[3]);
            foreach (int bad in new[] { -1, 2 })
                Assert.Throws<IndexOutOfRangeException>(() => v2[bad] = 9f, "Vector2 " + bad);
            foreach (int bad in new[] { -1, 3 })
                Assert.Throws<IndexOutOfRangeException>(() => { float unused = v3[bad]; }, "Vector3 " + bad);
            foreach (int bad in new[] { -1, 4 })
                Assert.Throws<IndexOutOfRangeException>(() => v4[bad] = 9f, "Vector4 " + bad);
            Assert.AreEqual(new[] { 1f, 2f }, new[] { v2.x, v2.y }, "a failed write leaves the vector");
            v3[1] = 7f;
            Assert.AreEqual(7f, v3.y);
        }
    }

    public class VectorOperationTests
    {
        static void AreEqual(Vector3 expected, Vector3 actual, string message)
        {
            Assert.AreEqual(new[] { expected.x, expected.y, expected.z }, new[] { actual.x, actual.y, actual.z }, message);
        }

        [Test]
        public void Directions()
        {
            AreEqual(new Vector3(0f, 0f, 3f), Vector3.ProjectOnto(new Vector3(1f, 2f, 3f), new Vector3(0f, 0f, 2f)), "ProjectOnto");
            AreEqual(Vector3.zero, Vector3.ProjectOnto(new Vector3(1f, 2f, 3f), Vector3.zero), "onto zero");
            AreEqual(new Vector3(1f, 2f, 3f), Vector3.Reject(new Vector3(1f, 2f, 3f), Vector3.zero), "Reject of zero");
            AreEqual(new Vector3(1f, 2f, 0f), Vector3.RemoveComponent(new Vector3(0f, 0f, 5f), new Vector3(1f, 2f, 3f)), "RemoveComponent");
            AreEqual(new Vector3(1f, 1f, 0f), Vector3.Reflect(new Vector3(1f, -1f, 0f), new Vector3(0f, 1f, 0f)), "Reflect");
            AreEqual(new Vector3(0f, 0f, 1f), Vector3.Cross(Vector3.axisX, Vector3.axisY), "Cross");
            Vector4 p = Vector4.ProjectOnto(new Vector4(1f, 2f, 3f, 4f), new Vector4(0f, 0f, 0f, 2f));
            Assert.AreEqual(4f, p.w, "Vector4.ProjectOnto");
            Assert.IsNaN(Vector4.ProjectOnto(Vector4.one, Vector4.zero).x, "Vector4 has no zero guard");
        }

        [TestCase(-1f, 0f, 0f, 180f)]
        [TestCase(0f, 0f, 0f, 90f)]
        [TestCase(1f, 0f, 0f, 0f)]
        [TestCase(0f, 5f, 0f, 90f)]
        public void AngleBetweenFromTheXAxis(float x, float y, float z, float degrees)
        {
            Assert.AreEqual(degrees, Vector3.AngleBetween(Vector3.axisX, new Vector3(x, y, z)), "Vector3");
            Assert.AreEqual(degrees, Vector2.AngleBetween(Vector2.axisX, new Vector2(x, y)), "Vector2");
        }

        [Test]
        public void ClampLength()
        {
            AreEqual(new Vector3(1.5f, 2f, 0f), Vector3.ClampLength(new Vector3(3f, 4f, 0f), 2.5f), "shortened");
            AreEqual(new Vector3(1.5f, 2f, 0f), Vector3.ClampLength(new Vector3(1.5f, 2f, 0f), 2.5f), "exactly at the limit");
            Vector2 c = Vector2.ClampLength(new Vector2(3f, 4f), 2.5f);
            Assert.AreEqual(new[] { 1.5f, 2f }, new[] { c.x, c.y }, "Vector2");
        }

        [TestCase(3f, 3f)]
        [TestCase(-1f, -1f)]
        [TestCase(10f, 10f)]
        [TestCase(20f, 10f)]
        public void StepTowards(float step, float expectedX)
        {
            Assert.AreEqual(expectedX, Vector3.StepTowards(Vector3.zero, new Vector3(10f, 0f, 0f), step).x, "Vector3");
            Assert.AreEqual(expectedX, Vector2.StepTowards(Vector2.zero, new Vector2(10f, 0f), step).x, "Vector2");
            Assert.AreEqual(expectedX, Vector4.StepTowards(Vector4.zero, new Vector4(10f, 0f, 0f, 0f), step).x, "Vector4");
        }

        [Test]
        public void StepTowardsAPointItIsAtReturnsTheTarget()
        {
            Vector3 target = new Vector3(2f, 2f, 2f);
            AreEqual(target, Vector3.StepTowards(target, target, float.NaN), "no NaN when already there");
        }

        [Test]
        public void SmoothTowardsSnapsAnOvershoot()
        {
            Vector3 velocity3 = new Vector3(100f, 0f, 0f);
            AreEqual(new Vector3(1f, 0f, 0f), Vector3.SmoothTowards(Vector3.zero, new Vector3(1f, 0f, 0f), ref velocity3, 0.1f, float.PositiveInfinity, 0.1f), "Vector3");
            AreEqual(Vector3.zero, velocity3, "Vector3 velocity");
            Vector2 velocity2 = new Vector2(100f, 0f);
            Vector2 output2 = Vector2.SmoothTowards(Vector2.zero, new Vector2(1f, 0f), ref velocity2, 0.1f, float.PositiveInfinity, 0.1f);
            Assert.AreEqual(new[] { 1f, 0f, 0f, 0f }, new[] { output2.x, output2.y, velocity2.x, velocity2.y }, "Vector2");
        }

        [Test]
        public void SmoothTowardsLimitsTheChange()
        {
            Vector3 velocity = Vector3.zero;
            Vector3 output = Vector3.SmoothTowards(Vector3.zero, new Vector3(10f, 0f, 0f), ref velocity, 1f, 2f, 0.5f);
            Assert.AreEqual(0.5267f, output.x, 1e-4f);
            Assert.AreEqual(1.4733f, velocity.x, 1e-4f);
            velocity = Vector3.zero;
            Assert.Greater(Vector3.SmoothTowards(Vector3.zero, new Vector3(10f, 0f, 0f), ref velocity, 1f, float.PositiveInfinity, 0.5f).x, 2f);
        }

        [Test]
        public void ConversionsDropOrZeroTheMissingComponents()
        {
            Vector2 fromV3 = new Vector3(1f, 2f, 3f);
            Vector3 fromV2 = new Vector2(1f, 2f);
            Vector4 fromXYZ = new Vector4(1f, 2f, 3f);
            Vector2 fromV4 = new Vector4(1f, 2f, 3f, 4f);
            Vector3 v3FromV4 = new Vector4(1f, 2f, 3f, 4f);
            Assert.AreEqual(new[] { 1f, 2f }, new[] { fromV3.x, fromV3.y });
            AreEqual(new Vector3(1f, 2f, 0f), fromV2, "Vector2 to Vector3");
            Assert.AreEqual(0f, fromXYZ.w);
            Assert.AreEqual(new[] { 1f, 2f }, new[] { fromV4.x, fromV4.y });
            AreEqual(new Vector3(1f, 2f, 3f), v3FromV4, "Vector4 to Vector3");
        }
    }
}
