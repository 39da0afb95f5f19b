// Measuring and wrapping with the uniform table: every glyph, the space
// included, is 10 wide, so the expected lines follow from the box width.
using NUnit.Framework;
using QortaEngine;

namespace UiKit.Tests
{
    [TestFixture]
    public class UiTextWrapTests : UniformFontFixture
    {
        static string Wrapped(string text, bool keepLength, out bool fits)
        {
            string wrapped;
            fits = UiText.Wrap(text, out wrapped, keepLength);
            return wrapped;
        }

        // Line step 16: 40 / 16 = 2.5 lines, 48 / 16 = 3, 47 / 16 = 2.94.
        [TestCase(40, "a\nb")]
        [TestCase(48, "a\nb\nc")]
        [TestCase(47, "a\nb")]
        public void TheBoxHeightLimitsTheLines(int height, string expected)
        {
            UiText.boxHeight = height;
            bool fits;
            Assert.AreEqual(expected, Wrapped("a\nb\nc\nd", false, out fits));
            Assert.IsFalse(fits);
        }

        [TestCase("ab cd ef", false, "ab\ncd\nef", true, TestName = "spaces that end lines become newlines")]
        [TestCase("ab cd ef", true, "ab\ncd\nef", true, TestName = "the same keeping the length")]
        [TestCase("abcdef", false, "ab\ncd\nef", false, TestName = "an over-long word is cut")]
        [TestCase("abcdef", true, "abcdef", false, TestName = "a cut keeps no separator when keeping the length")]
        [TestCase("\u4e00\u4e01\u4e02\u4e03\u4e04", false, "\u4e00\u4e01\n\u4e02\u4e03\n\u4e04", true, TestName = "east-Asian text breaks anywhere")]
        [TestCase("ab\ncd", false, "ab\ncd", true, TestName = "newlines stay")]
        public void LinesBreakWithinTheBox(string text, bool keepLength, string expected, bool expectFits)
        {
            UiText.boxWidth = 25;
            bool fits;
            string wrapped = Wrapped(text, keepLength, out fits);
            Assert.AreEqual(expected, wrapped);
            Assert.AreEqual(expectFits, fits);
            if (keepLength)
                Assert.AreEqual(text.Length, wrapped.Length);
        }

        [Test]
        public void TextCutAtTheLineLimitDoesNotFit()
        {
            UiText.boxWidth = 25;
            UiText.lineLimit = 2;
            bool fits;
            Assert.AreEqual("ab\ncd", Wrapped("ab cd ef", false, out fits));
            Assert.IsFalse(fits);
        }

        [Test]
        public void CodesTakeNoWidthAndStayInTheWrappedText()
        {
            UiText.boxWidth = 25;
            UiText.parseCodes = true;
            bool fits;
            Assert.AreEqual("[ff0000]ab\ncd", Wrapped("[ff0000]ab cd", false, out fits));
            Assert.IsTrue(fits);
        }

        [TestCase(0, 100)]
        [TestCase(100, 0)]
        public void ADegenerateBoxWrapsToNothing(int width, int height)
        {
            UiText.boxWidth = width;
            UiText.boxHeight = height;
            bool fits;
            Assert.AreEqual("", Wrapped("ab", false, out fits));
            Assert.IsFalse(fits);
            Assert.AreEqual(0, UiText.FitTailStart("ab"));
        }

        // The line closed by a newline keeps its trailing gap (24); the last line alone would be 22.
        [TestCase("ab\nab", 2f, 24f, 32f)]
        [TestCase("abab", 2f, 46f, 16f)]
        [TestCase("", 2f, 0f, 0f)]
        public void MeasuringGivesTheWidestLineAndTheHeight(string text, float spacing, float width, float height)
        {
            UiText.charSpacing = spacing;
            UiText.Update();
            Assert.AreEqual(new Vector2(width, height), UiText.Measure(text));
        }

        [Test]
        public void MeasuringWrapsAtTheBoxAndStripsCodes()
        {
            UiText.boxWidth = 25;
            UiText.parseCodes = true;
            Assert.AreEqual(new Vector2(20f, 48f), UiText.Measure("a[ff0000]bcde"));
        }

        [Test]
        public void TheTailThatFitsStartsAfterTheCharacterThatOverflows()
        {
            UiText.boxWidth = 25;
            Assert.AreEqual(3, UiText.FitTailStart("abcde"));
            Assert.AreEqual("de", UiText.FittingTail("abcde"));
            UiText.boxWidth = 100;
            Assert.AreEqual(0, UiText.FitTailStart("abcde"));
        }
    }
}
