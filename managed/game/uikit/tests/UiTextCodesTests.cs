// Inline codes: the colour stack, alpha, style and script switches, link
// markers, their removal, and the hexadecimal conversions with the tools'
// forwarders.
using System;
using NUnit.Framework;
using QortaEngine;

namespace UiKit.Tests
{
    [TestFixture]
    public class UiTextCodesTests
    {
        BetterList<Color> colors;
        int script;
        bool bold, italic, underline, strike;

        [SetUp]
        public void Fresh()
        {
            TextTestFonts.ResetSettings();
            colors = new BetterList<Color>();
            colors.Add(new Color(1f, 1f, 1f, 0.25f));
            script = 0;
            bold = italic = underline = strike = false;
        }

        [TearDown]
        public void PutBack() { TextTestFonts.ResetSettings(); }

        bool Read(string text, ref int index, bool premultiply = false)
        {
            return UiText.ReadCode(text, ref index, colors, premultiply, ref script, ref bold, ref italic, ref underline, ref strike);
        }

        static void AreClose(Color expected, Color actual, string name)
        {
            Assert.AreEqual(expected.r, actual.r, 1e-4f, name + " r");
            Assert.AreEqual(expected.g, actual.g, 1e-4f, name + " g");
            Assert.AreEqual(expected.b, actual.b, 1e-4f, name + " b");
            Assert.AreEqual(expected.a, actual.a, 1e-4f, name + " a");
        }

        [Test]
        public void ThePopCodeNeverRemovesTheFirstColour()
        {
            int index = 0;
            Assert.IsTrue(Read("[-]x", ref index));
            Assert.AreEqual(3, index);
            Assert.AreEqual(1, colors.count);
        }

        // Six digits keep the alpha of the colour on top (0.25 here).
        [TestCase("[ff8000]", TestName = "lower case")]
        [TestCase("[FF8000]", TestName = "upper case")]
        public void SixDigitsPushAnOpaqueColourWithTheCurrentAlpha(string code)
        {
            int index = 0;
            Assert.IsTrue(Read(code, ref index));
            Assert.AreEqual(8, index);
            Assert.AreEqual(2, colors.count);
            AreClose(new Color(1f, 128f / 255f, 0f, 0.25f), colors[1], code);
        }

        [TestCase("[GG8000]")]
        [TestCase("[ff80 0]")]
        [TestCase("[ab")]
        [TestCase("[a")]
        [TestCase("x[b]")]
        public void MalformedCodesAreOrdinaryText(string text)
        {
            int index = 0;
            Assert.IsFalse(Read(text, ref index));
            Assert.AreEqual(0, index);
            Assert.AreEqual(1, colors.count);
        }

        [TestCase(false, 1f, 128f / 255f, 0f, 128f / 255f)]
        [TestCase(true, 128f / 255f, 128f * 128f / (255f * 255f), 0f, 128f * 128f / (255f * 255f))]
        public void EightDigitsPushTheirOwnAlpha(bool premultiply, float r, float g, float b, float a)
        {
            int index = 0;
            Assert.IsTrue(Read("[ff800080]", ref index, premultiply));
            Assert.AreEqual(10, index);
            AreClose(new Color(r, g, b, a), colors[1], "premultiply " + premultiply);
        }

        // Not hexadecimal counts as 15.
        [TestCase("[80]", 128f / 255f)]
        [TestCase("[zz]", 1f)]
        [TestCase("[0f]", 15f / 255f)]
        public void TwoCharactersSetTheCodeAlpha(string code, float alpha)
        {
            int index = 0;
            Assert.IsTrue(Read(code, ref index));
            Assert.AreEqual(4, index);
            Assert.AreEqual(alpha, UiText.codeAlpha, 1e-6f);
        }

        [Test]
        public void StyleAndScriptTokensSwitchOnlyTheirOwnFlag()
        {
            string text = "[b][i][u][s][/i][sup][/sup][sub][/url]";
            int index = 0;
            while (index < text.Length)
                Assert.IsTrue(Read(text, ref index), "at " + index);
            Assert.AreEqual(new[] { true, false, true, true }, new[] { bold, italic, underline, strike });
            Assert.AreEqual(1, script, "the link end leaves subscript on");
            index = 0;
            Assert.IsTrue(Read("[/sub]", ref index));
            Assert.AreEqual(0, script);
            index = 0;
            Assert.IsTrue(Read("[/b]", ref index));
            Assert.IsFalse(bold);
            Assert.AreEqual(1f, UiText.codeAlpha, "an off token is no alpha code");
        }

        [TestCase("[url=abc", 8, TestName = "an open link start takes the rest")]
        [TestCase("[url=abc]def", 9, TestName = "a link start ends at its bracket")]
        public void LinkStartsAreSkipped(string text, int end)
        {
            int index = 0;
            Assert.IsTrue(Read(text, ref index));
            Assert.AreEqual(end, index);
        }

        [TestCase("a[ff0000]b[-]c", "abc")]
        [TestCase("[b]x[/b][80][url=y]z[/url]", "xz")]
        [TestCase("[ab", "[ab")]
        [TestCase("", "")]
        public void StrippingRemovesEveryRecognisedCode(string text, string expected)
        {
            Assert.AreEqual(expected, UiText.StripCodes(text));
            Assert.AreEqual(expected, UiTools.StripCodes(text));
        }

        [Test]
        public void StrippingNullGivesNull() { Assert.IsNull(UiText.StripCodes(null)); }

        [TestCase(0.5f, "80", TestName = "127.5 goes to the even 128")]
        [TestCase(2f, "FF")]
        [TestCase(-1f, "00")]
        public void AlphaCodesAreTwoClampedDigits(float alpha, string expected)
        {
            Assert.AreEqual(expected, UiText.AlphaCode(alpha));
        }

        [Test]
        public void ColourCodesRoundTrip()
        {
            Color c = new Color(1f, 0.5f, 0f, 0.25f);
            Assert.AreEqual("FF8000", UiText.ColorCode6(c));
            Assert.AreEqual("FF8000", UiTools.ColorCode(c));
            Assert.AreEqual("FF800040", UiText.ColorCode8(c));
            AreClose(new Color(1f, 128f / 255f, 0f, 1f), UiTools.ReadColorCode("x ff8000", 2), "six digits at an offset");
            AreClose(new Color(1f, 128f / 255f, 0f, 64f / 255f), UiText.ReadColor8("FF800040", 0), "eight digits");
            Assert.AreEqual(64f / 255f, UiText.ReadAlpha("[40]", 0), 1e-6f);
        }

        [Test]
        public void ReadingPastTheEndOfATextFails()
        {
            Assert.Throws<IndexOutOfRangeException>(() => UiText.ReadColor6("ff80", 0));
            Assert.Throws<IndexOutOfRangeException>(() => UiText.ReadColor8("ff8000", 0));
            Assert.Throws<IndexOutOfRangeException>(() => UiText.ReadAlpha("[4", 0));
        }
    }
}
