// Matrix4x4: element addressing by the combined index, products rounded once
// per element, the point transforms, the engine's inverse, transpose, identity
// test and builders, equality, hash and the text forms (row 0 first).
using System;
using System.Globalization;
using System.Threading;
using NUnit.Framework;

namespace QortaEngine.Tests
{
    public class MatrixTests
    {
        // Element i is i + 1, stored column by column.
        static Matrix4x4 Sequence()
        {
            Matrix4x4 m = new Matrix4x4();
            for (int i = 0; i < 16; ++i)
                m[i] = i + 1;
            return m;
        }

        static void AreNear(Matrix4x4 expected, Matrix4x4 actual, float tolerance, string message)
        {
            for (int i = 0; i < 16; ++i)
                Assert.AreEqual(expected[i], actual[i], tolerance, message + ": element " + i);
        }

        [Test]
        public void ElementAddressing()
        {
            Matrix4x4 m = Sequence();
            var reads = new[] {
                new { row = 0, column = 0, expected = 1f },
                new { row = 4, column = 0, expected = 5f },   // m01: only the combined index is tested
                new { row = -1, column = 1, expected = 4f },  // m30
                new { row = 3, column = 3, expected = 16f },
                new { row = 1, column = 2, expected = 10f },
            };
            foreach (var r in reads)
                Assert.AreEqual(r.expected, m[r.row, r.column], "(" + r.row + ", " + r.column + ")");
            Assert.AreEqual(m.m12, m[1, 2], "named field");
            Assert.AreEqual(16f, m[15], "index 15");
            Assert.Throws<IndexOutOfRangeException>(() => { float unused = m[0, 4]; }, "(0, 4)");
            Assert.Throws<IndexOutOfRangeException>(() => { float unused = m[-1]; }, "-1");
            Assert.Throws<IndexOutOfRangeException>(() => { m[16] = 0f; }, "write 16");
            Assert.AreEqual(new Vector4(2f, 6f, 10f, 14f), m.GetRow(1), "row 1");
            Assert.AreEqual(new Vector4(5f, 6f, 7f, 8f), m.GetColumn(1), "column 1");
        }

        [Test]
        public void RowFourWritesThreeElementsThenThrows()
        {
            Matrix4x4 m = Matrix4x4.zero;
            Assert.Throws<IndexOutOfRangeException>(() => m.SetRow(4, new Vector4(1f, 2f, 3f, 4f)));
            Assert.AreEqual(new float[] { 1f, 2f, 3f }, new float[] { m.m01, m.m02, m.m03 }, "written before the throw");
            Assert.AreEqual(0f, m.m00, "m00 untouched");
            m.SetColumn(2, new Vector4(7f, 8f, 9f, 10f));
            Assert.AreEqual(new float[] { 7f, 8f, 9f, 10f }, new float[] { m.m02, m.m12, m.m22, m.m32 });
        }

        [Test]
        public void ProductsRoundOnceFromDoubleTemporaries()
        {
            Matrix4x4 a = Matrix4x4.identity;
            a.SetRow(0, new Vector4(1e8f, 1f, -1e8f, 0f));
            Matrix4x4 b = Matrix4x4.identity;
            b.SetColumn(0, new Vector4(1f, 1f, 1f, 0f));
            Bits.AreSame(1f, (a * b).m00, "matrix product");
            Bits.AreSame(1f, (a * new Vector4(1f, 1f, 1f, 0f)).x, "matrix times vector");
            Bits.AreSame(1f, a.TransformDirection(new Vector3(1f, 1f, 1f)).x, "direction");

            // (row r of a) . (column c of b), a applied after b.
            Matrix4x4 s = Sequence();
            Matrix4x4 t = Matrix4x4.Scale(new Vector3(2f, 3f, 4f));
            Assert.AreEqual(2f * s.m00, (s * t).m00, "s * t scales columns");
            Assert.AreEqual(2f * s.m00, (t * s).m00, "t * s scales rows");
            Assert.AreEqual(3f * s.m01, (s * t).m01);
            Assert.AreEqual(2f * s.m01, (t * s).m01);
        }

        [Test]
        public void PointTransforms()
        {
            Vector3 p = new Vector3(1f, 2f, 3f);
            Matrix4x4 identity = Matrix4x4.identity;
            Assert.AreEqual(p, identity.TransformPoint(p), "identity");

            Matrix4x4 projective = Matrix4x4.identity;
            projective.m30 = 1f;  // W = x + 1
            projective.m03 = 5f;
            Vector3 divided = projective.TransformPoint(p);
            Assert.AreEqual(new float[] { 3f, 1f, 1.5f }, new float[] { divided.x, divided.y, divided.z }, "divided by W = 2");
            Vector3 affine = projective.TransformPointAffine(p);
            Assert.AreEqual(new float[] { 6f, 2f, 3f }, new float[] { affine.x, affine.y, affine.z }, "bottom row ignored");
            Vector3 direction = projective.TransformDirection(p);
            Assert.AreEqual(new float[] { 1f, 2f, 3f }, new float[] { direction.x, direction.y, direction.z }, "no translation");

            Matrix4x4 flat = Matrix4x4.identity;
            flat.m33 = 0f;
            Vector3 atInfinity = flat.TransformPoint(new Vector3(1f, 0f, 0f));
            Assert.IsTrue(float.IsPositiveInfinity(atInfinity.x), "x / 0");
            Assert.IsTrue(float.IsNaN(atInfinity.y), "0 / 0");
        }

        [Test]
        public void InverseAndTranspose()
        {
            Matrix4x4 trs = Matrix4x4.FromTRSInternal(new Vector3(1f, -2f, 3f), Quaternion.FromAngleAxis(30f, new Vector3(1f, 1f, 0f)), new Vector3(2f, 0.5f, 1f));
            AreNear(Matrix4x4.identity, trs * Matrix4x4.Inverse(trs), 1e-6f, "a times its inverse");
            Assert.IsTrue((trs.inverse * trs).isIdentity, "getter");

            Matrix4x4 singular = Matrix4x4.identity;  // two equal rows eliminate to an exact zero
            singular.SetRow(1, new Vector4(1f, 0f, 0f, 0f));
            Matrix4x4 withZeroRow = Matrix4x4.identity;
            withZeroRow.SetRow(2, new Vector4(0f, 0f, 0f, 0f));
            foreach (Matrix4x4 m in new Matrix4x4[] { Matrix4x4.zero, singular, withZeroRow })
            {
                Matrix4x4 result = Matrix4x4.identity;
                Assert.IsFalse(Matrix4x4.Invert(m, out result), "Invert of\n" + m);
                Assert.IsTrue(result.Equals(Matrix4x4.zero), "Invert's result");
                Assert.IsTrue(Matrix4x4.Inverse(m).Equals(Matrix4x4.zero), "Inverse");
            }
            Matrix4x4 inverted;
            Assert.IsTrue(Matrix4x4.Invert(trs, out inverted));
            Assert.IsTrue(inverted.Equals(Matrix4x4.Inverse(trs)), "the same inverse");

            Matrix4x4 s = Sequence();
            Matrix4x4 t = Matrix4x4.Transpose(s);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    Assert.AreEqual(s[c, r], t[r, c], "(" + r + ", " + c + ")");
            Assert.IsTrue(s.transpose.Equals(t), "getter");
        }

        [Test]
        public void Builders()
        {
            // A rotation of length sqrt 2 (90 degrees about z) is used as given.
            Matrix4x4 m = new Matrix4x4();
            m.FromTranslationRotationScale(new Vector3(1f, 2f, 3f), new Quaternion(0f, 0f, 1f, 1f), new Vector3(2f, 3f, 4f));
            Matrix4x4 expected = new Matrix4x4();
            expected.SetColumn(0, new Vector4(-2f, 4f, 0f, 0f));
            expected.SetColumn(1, new Vector4(-6f, -3f, 0f, 0f));
            expected.SetColumn(2, new Vector4(0f, 0f, 4f, 0f));
            expected.SetColumn(3, new Vector4(1f, 2f, 3f, 1f));
            Assert.IsTrue(expected.Equals(m), "TRS:\n" + m);

            Matrix4x4 ortho = Matrix4x4.Ortho(-2f, 2f, -1f, 3f, 1f, 5f);
            Matrix4x4 orthoExpected = Matrix4x4.identity;
            orthoExpected.m00 = 0.5f; orthoExpected.m11 = 0.5f; orthoExpected.m22 = -0.5f;
            orthoExpected.m03 = 0f; orthoExpected.m13 = -0.5f; orthoExpected.m23 = -1.5f;
            Assert.IsTrue(orthoExpected.Equals(ortho), "Ortho:\n" + ortho);

            Matrix4x4 perspective = Matrix4x4.Perspective(90f, 2f, 1f, 3f);
            Matrix4x4 perspectiveExpected = new Matrix4x4();
            perspectiveExpected.m00 = 0.5f; perspectiveExpected.m11 = 1f;
            perspectiveExpected.m22 = -2f; perspectiveExpected.m23 = -3f; perspectiveExpected.m32 = -1f;
            AreNear(perspectiveExpected, perspective, 1e-6f, "Perspective");
        }

        // Nothing guards the divisions: degenerate planes or angles give infinities or NaN.
        [Test]
        public void DegenerateProjectionsDivideByZero()
        {
            float inf = float.PositiveInfinity, nan = float.NaN;
            var cases = new[] {
                new { name = "ortho, no width", m = Matrix4x4.Ortho(1f, 1f, -1f, 1f, 0f, 1f), row = 0, column = 0, expected = inf },
                new { name = "ortho, no width: offset", m = Matrix4x4.Ortho(1f, 1f, -1f, 1f, 0f, 1f), row = 0, column = 3, expected = -inf },
                new { name = "ortho, no width at 0", m = Matrix4x4.Ortho(0f, 0f, -1f, 1f, 0f, 1f), row = 0, column = 3, expected = nan },
                new { name = "ortho, no depth", m = Matrix4x4.Ortho(-1f, 1f, -1f, 1f, 2f, 2f), row = 2, column = 2, expected = -inf },
                new { name = "perspective, no field of view", m = Matrix4x4.Perspective(0f, 1f, 1f, 10f), row = 1, column = 1, expected = inf },
                new { name = "perspective, no aspect", m = Matrix4x4.Perspective(90f, 0f, 1f, 10f), row = 0, column = 0, expected = inf },
                new { name = "perspective, near at far", m = Matrix4x4.Perspective(90f, 1f, 2f, 2f), row = 2, column = 3, expected = inf },
                new { name = "perspective, both planes at 0", m = Matrix4x4.Perspective(90f, 1f, 0f, 0f), row = 2, column = 2, expected = nan },
            };
            foreach (var c in cases)
            {
                float actual = c.m[c.row, c.column];
                if (float.IsNaN(c.expected))
                    Assert.IsTrue(float.IsNaN(actual), c.name + ": " + actual);
                else
                    Assert.AreEqual(c.expected, actual, c.name);
                bool ortho = c.name.StartsWith("ortho");
                Assert.AreEqual(ortho ? 1f : -1f, ortho ? c.m.m33 : c.m.m32, c.name + ": the projective row stays");
            }
        }

        [Test]
        public void IdentityTestIsStrict()
        {
            var cases = new[] {
                new { index = 0, offset = 0f, expected = true },
                new { index = 5, offset = 9e-6f, expected = true },
                new { index = 5, offset = 0.001f, expected = false },
                new { index = 12, offset = -0.001f, expected = false },
                new { index = 3, offset = float.NaN, expected = false },
            };
            foreach (var c in cases)
            {
                Matrix4x4 m = Matrix4x4.identity;
                m[c.index] += c.offset;
                Assert.AreEqual(c.expected, m.isIdentity, "element " + c.index + " off by " + c.offset);
            }
            Matrix4x4 edge = Matrix4x4.zero;
            edge.m00 = 1f; edge.m11 = 1f; edge.m22 = 1f; edge.m33 = 1f;
            edge.m10 = 9.999999747378752e-06f;
            Assert.IsFalse(edge.isIdentity, "a difference of exactly the tolerance");
        }

        [Test]
        public void EqualityAndHash()
        {
            Matrix4x4 a = Sequence();
            Matrix4x4 b = a;
            b.m21 += 1e-6f;
            Assert.IsTrue(a == b, "1e-6 apart ==");
            Assert.IsFalse(a != b, "1e-6 apart !=");
            Assert.IsFalse(a.Equals(b), "1e-6 apart boxed");
            Assert.IsTrue(a.Equals((object)Sequence()), "boxed copy");
            Assert.IsFalse(a.Equals(null), "null");

            Matrix4x4 nan = Matrix4x4.identity;
            nan.m32 = float.NaN;
            Matrix4x4 nanCopy = nan;
            Assert.IsFalse(nan == nanCopy, "NaN ==");
            Assert.IsTrue(nan != nanCopy, "NaN !=");
            Assert.IsTrue(nan.Equals((object)nan), "NaN boxed");

            Assert.AreEqual(0, Matrix4x4.zero.GetHashCode(), "zero");
            Matrix4x4 one = Matrix4x4.zero;
            one.m01 = 1f;  // column 1's hash 0x3F800000, shifted left by 2
            Assert.AreEqual(unchecked((int)0xFE000000), one.GetHashCode(), "column 1");
        }

        [Test]
        public void TextListsRowZeroFirst()
        {
            Matrix4x4 m = Matrix4x4.identity;
            m.m01 = 2.5f;
            CultureInfo saved = Thread.CurrentThread.CurrentCulture;
            try
            {
                Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
                string[] lines = m.ToString().Split('\n');
                Assert.AreEqual("1.00000\t2.50000\t0.00000\t0.00000", lines[0]);
                Assert.AreEqual("0.00000\t0.00000\t0.00000\t1.00000", lines[3]);
                Assert.AreEqual("1.0\t2.5\t0.0\t0.0", m.ToString("F1").Split('\n')[0]);
                Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
                Assert.AreEqual("1,00000\t2,50000\t0,00000\t0,00000", m.ToString().Split('\n')[0]);
                Assert.AreEqual("1,0\t2,5\t0,0\t0,0", m.ToString("F1").Split('\n')[0]);
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = saved;
            }
        }
    }
}
