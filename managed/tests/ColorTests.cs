// Color and Color32: byte conversions that truncate, interpolation, the grey
// value, equality with its tolerance and NaN, hashes and the indexer.
using System;
using NUnit.Framework;

namespace QortaEngine.Tests
{
    public class ColorTests
    {
        static byte[] BytesOf(Color32 c) { return new[] { c.r, c.g, c.b, c.a }; }
        static float[] ChannelsOf(Color c) { return new[] { c.r, c.g, c.b, c.a }; }

        [Test]
        public void EveryByteSurvivesARoundTripThroughColor()
        {
            for (int value = 0; value < 256; ++value)
            {
                byte b = (byte)value;
                Color32 back = (Color)new Color32(b, b, b, b);
                Assert.AreEqual(new[] { b, b, b, b }, BytesOf(back), "byte " + value);
            }
        }

        [TestCase(1f, 0.5f, 0f, 1f, 255, 127, 0, 255)]
        [TestCase(2f, -1f, 0.999f, 0.0039f, 255, 0, 254, 0)]
        public void ToColor32ClampsAndTruncates(float r, float g, float b, float a, int er, int eg, int eb, int ea)
        {
            Color32 c = new Color(r, g, b, a);
            Assert.AreEqual(new[] { (byte)er, (byte)eg, (byte)eb, (byte)ea }, BytesOf(c));
        }

        [Test]
        public void Color32ToColorDividesBy255()
        {
            Color c = new Color32(255, 128, 0, 255);
            Assert.AreEqual(new[] { 1f, 0.5019608f, 0f, 1f }, ChannelsOf(c));
        }

        [TestCase(0.55f, 4)]  // 4.5 truncated
        [TestCase(2f, 0)]
        [TestCase(-1f, 10)]
        public void Color32LerpTruncatesAndClampsT(float t, int expectedRed)
        {
            Assert.AreEqual((byte)expectedRed, Color32.Lerp(new Color32(10, 0, 0, 0), new Color32(0, 0, 0, 0), t).r);
        }

        [Test]
        public void LerpClampsT()
        {
            Assert.AreEqual(new[] { 0.25f, 0.25f, 0.25f, 1f }, ChannelsOf(Color.Lerp(Color.black, Color.white, 0.25f)));
            Assert.AreEqual(ChannelsOf(Color.white), ChannelsOf(Color.Lerp(Color.black, Color.white, 3f)));
        }

        [Test]
        public void GrayscaleWeighsTheThreeChannels()
        {
            Bits.AreSame(1f, Color.white.grayscale, "the float weights sum to exactly 1");
            Bits.AreSame(0.29899999499320984f, new Color(1f, 0f, 0f, 0f).grayscale, "red alone");
            Bits.AreSame(0f, new Color(0f, 0f, 0f, 1f).grayscale, "alpha plays no part");
            Bits.AreSame(BitConverter.ToSingle(BitConverter.GetBytes(0x3eb0c159u), 0),
                         new Color(0.8288553953170776f, 0.16143861413002014f, 0.023095721378922462f, 1f).grayscale, "float weights, one rounding");
        }

        // The curves are the engine's; the getters pass alpha through untouched.
        [Test]
        public void LinearAndGammaConvertTheColourChannelsOnly()
        {
            Color linear = new Color(0.5f, 0.04045f, 2f, 0.3f).linear;
            Assert.AreEqual(0.21404f, linear.r, 1e-5f);
            Bits.AreSame(0.04045f / 12.92f, linear.g, "linear segment");
            Assert.AreEqual((float)Math.Pow(2.0, 2.4), linear.b, 1e-5f, "above 1");
            Bits.AreSame(0.3f, linear.a, "alpha");

            Color gamma = new Color(-1f, 0.001f, 1f, 0.3f).gamma;
            Bits.AreSame(0f, gamma.r, "negative");
            Assert.AreEqual(0.01292f, gamma.g, 1e-8f, "linear segment");
            Bits.AreSame(0.99999994f, gamma.b, "1 maps just below 1");
            Bits.AreSame(0.3f, gamma.a, "alpha");
        }

        [Test]
        public void ScalingsKeepOrScaleAlpha()
        {
            Color half = new Color(0.5f, 0.5f, 0.5f, 0.5f);
            Assert.AreEqual(new[] { 1f, 1f, 1f, 0.5f }, ChannelsOf(half.ScaleRgb(2f)));
            Assert.AreEqual(new[] { 0.5f, 0.5f, 0.5f, 0.25f }, ChannelsOf(half.ScaleAlpha(0.5f)));
            Assert.AreEqual(new[] { 0.25f, 0.5f, 0f, 0.5f }, ChannelsOf(half.ScaleRgbByColor(new Color(0.5f, 1f, 0f, 0f))));
            Assert.AreEqual(new[] { 2f, 0f, 0f, 2f }, ChannelsOf(new Color(1f, 0f, 0f, 1f) * 2f), "nothing clamps");
        }

        [TestCase(0.000009f, true)]
        [TestCase(0.00001f, false)]
        public void EqualityTurnsFalseAtTheThreshold(float difference, bool equal)
        {
            Color c = new Color(0.5f, 0.5f, 0.5f, difference);
            Color clear = new Color(0.5f, 0.5f, 0.5f, 0f);
            Assert.AreEqual(equal, c == clear);
            Assert.AreEqual(!equal, c != clear);
        }

        [Test]
        public void NaNIsNeitherEqualNorUnequalYetEqualsItselfBoxed()
        {
            Color c = new Color(float.NaN, 0f, 0f, 1f);
#pragma warning disable 1718
            Assert.IsFalse(c == c || c != c);
#pragma warning restore 1718
            Assert.IsTrue(c.Equals((object)c));
            Assert.IsFalse(c.Equals((object)new Vector4(float.NaN, 0f, 0f, 1f)), "a boxed Vector4 is not a Color");
        }

        [Test]
        public void NamedColours()
        {
            Assert.IsTrue(Color.midGray == Color.gray);
            Assert.AreEqual(0f, Color.transparent.a);
            Bits.AreSame(0.9215686321258545f, Color.yellow.g, "235/255");
            Bits.AreSame(0.01568627543747425f, Color.yellow.b, "4/255");
        }

        [TestCase(1f, 0f, 0f, 0f, 0x3F800000)]
        [TestCase(0f, 0f, 0f, 1f, 0x1FC00000)]
        public void Hash(float r, float g, float b, float a, int expected)
        {
            Assert.AreEqual(expected, new Color(r, g, b, a).GetHashCode());
        }

        [Test]
        public void IndexerThrowsOutsideTheFourChannels()
        {
            Color c = new Color(1f, 2f, 3f, 4f);
            Assert.AreEqual(4f, c[3]);
            Assert.Throws<IndexOutOfRangeException>(() => { float unused = c[4]; });
            Assert.Throws<IndexOutOfRangeException>(() => c[-1] = 0f);
        }
    }
}
