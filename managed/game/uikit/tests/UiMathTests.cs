// The kit's numeric helpers at their edges: wrapping and clamping, angles,
// hex digits and packed colours, bit strings, texture rectangles, springs at
// extreme frame times, the mended damping at strength 0 and above 1000,
// turning across 180, distances to quads, and the pivot numbering.
using NUnit.Framework;
using QortaEngine;

namespace UiKit.Tests
{
    [TestFixture]
    public class UiMathTests
    {
        [TestCase(-1, 4, 3)]
        [TestCase(9, 4, 1)]
        [TestCase(5, 0, 0)]
        [TestCase(-9, 4, 3)]
        [TestCase(2, 4, 2)]
        public void WrapIndex(int index, int count, int expected)
        {
            Assert.AreEqual(expected, UiMath.WrapIndex(index, count));
        }

        [TestCase(7, 4, 3)]
        [TestCase(-2, 4, 0)]
        [TestCase(2, 4, 2)]
        public void ClampToCount(int index, int count, int expected)
        {
            Assert.AreEqual(expected, UiMath.ClampToCount(index, count));
        }

        [TestCase(540f, 180f)]
        [TestCase(-540f, -180f)]
        [TestCase(190f, -170f)]
        [TestCase(180f, 180f)]
        [TestCase(-180f, -180f)]
        // Beyond the reach of whole turns of a float: the remainder of the
        // exact value, rather than a loop that never ends.
        [TestCase(1e10f, -80f)]
        [TestCase(-1e10f, 80f)]
        [TestCase(float.PositiveInfinity, float.NaN)]
        [TestCase(float.NegativeInfinity, float.NaN)]
        [TestCase(float.NaN, float.NaN)]
        public void NormalizeDegrees(float angle, float expected)
        {
            Assert.AreEqual(expected, UiMath.NormalizeDegrees(angle));
        }

        [TestCase(-0.25f, 0.75f)]
        [TestCase(2.5f, 0.5f)]
        // Past the integer range the floor is still the value's own.
        [TestCase(3e9f, 0f)]
        [TestCase(-3e9f, 0f)]
        public void FractionOfNegativesIsPositive(float value, float expected)
        {
            Assert.AreEqual(expected, UiMath.Fraction(value));
        }

        [TestCase('g', 15)]
        [TestCase('7', 7)]
        [TestCase('a', 10)]
        [TestCase('F', 15)]
        public void HexDigitValue(char ch, int expected)
        {
            Assert.AreEqual(expected, UiMath.HexDigitValue(ch));
        }

        [TestCase(16, 'F')]
        [TestCase(10, 'A')]
        [TestCase(3, '3')]
        public void HexDigitChar(int digit, char expected)
        {
            Assert.AreEqual(expected, UiMath.HexDigitChar(digit));
        }

        [Test]
        public void HexTextsHaveTheirDigitCountsAndReadBack()
        {
            Assert.AreEqual("34", UiMath.HexText2(0x1234));
            Assert.AreEqual("000005", UiMath.HexText6(5));
            Assert.AreEqual("ABCDEF", UiMath.HexText6(0x12ABCDEF));
            Assert.AreEqual("FFFFFFFF", UiMath.HexText8(-1));
            string text = UiMath.HexText6(0xC0FFEE);
            int value = 0;
            foreach (char ch in text)
                value = value * 16 + UiMath.HexDigitValue(ch);
            Assert.AreEqual(0xC0FFEE, value);
        }

        [Test]
        public void OpaqueWhitePacksToAllBitsAndBack()
        {
            Assert.AreEqual(-1, UiMath.PackColor(Color.white));
            Assert.AreEqual(0x336699FF, UiMath.PackColor(new Color(0.2f, 0.4f, 0.6f, 1f)));
            foreach (Color c in new[] { UiMath.UnpackColor(-1), UiMath.UnpackColorUnsigned(0xFFFFFFFF) })
            {
                Assert.AreEqual(1f, c.r, 1e-6f);
                Assert.AreEqual(1f, c.g, 1e-6f);
                Assert.AreEqual(1f, c.b, 1e-6f);
                Assert.AreEqual(1f, c.a, 1e-6f);
            }
        }

        [TestCase(5, 4, "0101")]
        [TestCase(5, 8, " 00000101")]
        [TestCase(0x0102, 16, " 00000001 00000010")]
        public void BitString(int value, int bits, string expected)
        {
            Assert.AreEqual(expected, UiMath.BitString(value, bits));
        }

        [Test]
        public void PixelAndTextureRectangles()
        {
            var pixels = new Rect(16f, 8f, 32f, 16f);
            Assert.AreEqual(pixels, UiMath.PixelsToUv(pixels, 64, 0));
            Rect uv = UiMath.PixelsToUv(pixels, 64, 32);
            Assert.AreEqual(0.25f, uv.minX);
            Assert.AreEqual(0.75f, uv.maxX);
            Assert.AreEqual(0.25f, uv.minY);
            Assert.AreEqual(0.75f, uv.maxY);
            Rect back = UiMath.UvToPixels(uv, 64, 32, true);
            Assert.AreEqual(16f, back.minX);
            Assert.AreEqual(48f, back.maxX);
            Assert.AreEqual(8f, back.minY);
            Assert.AreEqual(24f, back.maxY);
            Rect snapped = UiMath.SnapRect(Rect.FromMinMax(0.4f, 2.5f, 3.5f, 4.6f));
            Assert.AreEqual(new[] { 0f, 2f, 4f, 5f }, new[] { snapped.minX, snapped.minY, snapped.maxX, snapped.maxY });
        }

        [TestCase(0f, 0f, 10f, 10f, 5f, 5f, 20f, 20f, 5f, 5f)]
        [TestCase(15f, 0f, 25f, 10f, 0f, 0f, 20f, 20f, -5f, 0f)]
        // Content wider than the area: the area widens by the difference on both sides.
        [TestCase(0f, 0f, 30f, 10f, 0f, 0f, 20f, 20f, 0f, 0f)]
        [TestCase(-5f, 0f, 25f, 10f, 0f, 0f, 20f, 20f, 0f, 0f)]
        public void ContainOffset(float x0, float y0, float x1, float y1, float ax0, float ay0, float ax1, float ay1, float ox, float oy)
        {
            Vector2 offset = UiMath.ContainOffset(new Vector2(x0, y0), new Vector2(x1, y1), new Vector2(ax0, ay0), new Vector2(ax1, ay1));
            Assert.AreEqual(ox, offset.x);
            Assert.AreEqual(oy, offset.y);
        }

        [Test]
        public void SpringsCapTheFrameAtASecondAndCountWholeMilliseconds()
        {
            Assert.AreEqual(UiMath.SpringTowards(0f, 10f, 3f, 1f), UiMath.SpringTowards(0f, 10f, 3f, 2f));
            Assert.AreEqual(UiMath.SpringFactor(3f, 1f), UiMath.SpringFactor(3f, 2f));
            Assert.AreEqual(3f, UiMath.SpringTowards(3f, 10f, 100f, 0.0004f));
            Assert.AreEqual(0f, UiMath.SpringFactor(100f, 0.0004f));
            Vector3 spring = UiMath.SpringTowards(Vector3.zero, new Vector3(10f, 0f, 0f), 3f, 0.5f);
            Assert.AreEqual(10f * UiMath.SpringFactor(3f, 0.5f), spring.x, 1e-5f);
        }

        // Strength 0 keeps the velocity and covers velocity × ms; 1000 and
        // above stop it at once. Neither gives NaN, nor does a strength so
        // small that its factor rounds to 1. A frame time below 0 (or NaN)
        // counts no milliseconds.
        [TestCase(0f, 0.5f, 300f, 10f)]
        [TestCase(1e-5f, 0.5f, 300f, 10f)]
        [TestCase(9f, -0.5f, 0f, 10f)]
        [TestCase(9f, float.NaN, 0f, 10f)]
        [TestCase(-5f, 0.5f, 300f, 10f)]
        [TestCase(1500f, 0.5f, 0f, 0f)]
        [TestCase(1000f, 0.5f, 0f, 0f)]
        [TestCase(0f, 3f, 600f, 10f)]
        public void DampingAtTheEndsOfItsStrength(float strength, float deltaTime, float moved, float velocityAfter)
        {
            var velocity = new Vector3(10f, 0f, 0f);
            Vector3 result = UiMath.DampenVelocity(ref velocity, strength, deltaTime);
            Assert.AreEqual(moved, result.x, 1e-3f);
            Assert.AreEqual(velocityAfter, velocity.x, 1e-6f);
            var flat = new Vector2(10f, 0f);
            Assert.AreEqual(moved, UiMath.DampenVelocity(ref flat, strength, deltaTime).x, 1e-3f);
            Assert.AreEqual(velocityAfter, flat.x, 1e-6f);
        }

        [Test]
        public void DampingApproachesItsLimitAsTheStrengthFalls()
        {
            var velocity = new Vector3(10f, 0f, 0f);
            // Single-precision logarithms of factors this close to 1 are good to a few tenths of a percent.
            Vector3 moved = UiMath.DampenVelocity(ref velocity, 0.01f, 0.5f);
            Assert.AreEqual(300f, moved.x, 1f);
            Assert.Less(velocity.x, 10f);
            velocity = new Vector3(10f, 0f, 0f);
            moved = UiMath.DampenVelocity(ref velocity, 100f, 0.1f);
            // 0.9 per millisecond for 100 ms.
            Assert.AreEqual(10f * (float)System.Math.Pow(0.9, 100), velocity.x, 1e-6f);
            Assert.Greater(moved.x, 0f);
        }

        [TestCase(170f, -170f, 5f, 175f)]
        [TestCase(10f, 20f, 5f, 15f)]
        [TestCase(10f, 12f, 5f, 12f)]
        public void TurnTowardsTakesTheShortWay(float from, float to, float step, float expected)
        {
            Assert.AreEqual(expected, UiMath.TurnTowards(from, to, step));
        }

        [TestCase(5f, 5f, 0f)]
        [TestCase(15f, 5f, 5f)]
        [TestCase(5f, -3f, 3f)]
        [TestCase(13f, 14f, 5f)]
        public void QuadDistanceIsZeroInsideAndToTheNearestEdgeOutside(float x, float y, float expected)
        {
            var square = new[] { new Vector2(0f, 0f), new Vector2(0f, 10f), new Vector2(10f, 10f), new Vector2(10f, 0f) };
            Assert.AreEqual(expected, UiMath.QuadDistance(square, new Vector2(x, y)), 1e-5f);
        }

        [Test]
        public void SegmentDistance()
        {
            Assert.AreEqual(5f, UiMath.SegmentDistance(new Vector2(5f, 5f), Vector2.zero, new Vector2(10f, 0f)));
            Assert.AreEqual(5f, UiMath.SegmentDistance(new Vector2(15f, 0f), Vector2.zero, new Vector2(10f, 0f)));
            Assert.AreEqual(5f, UiMath.SegmentDistance(new Vector2(3f, 4f), Vector2.zero, Vector2.zero));
        }

        [Test]
        public void PivotNumbersAndOffsetsAreInverse()
        {
            for (int p = 0; p <= 8; ++p)
                Assert.AreEqual(p, UiMath.OffsetToPivot(UiMath.PivotToOffset(p)), "pivot " + p);
            Assert.AreEqual(new Vector2(0f, 1f), UiMath.PivotToOffset(0));
            Assert.AreEqual(new Vector2(0.5f, 0.5f), UiMath.PivotToOffset(4));
            Assert.AreEqual(new Vector2(1f, 0f), UiMath.PivotToOffset(8));
            Assert.AreEqual(Vector2.zero, UiMath.PivotToOffset(9));
        }

        [Test]
        public void MixExtrapolates()
        {
            Assert.AreEqual(15f, UiMath.Mix(0f, 10f, 1.5f));
            Assert.AreEqual(-5f, UiMath.Mix(0f, 10f, -0.5f));
        }
    }
}
