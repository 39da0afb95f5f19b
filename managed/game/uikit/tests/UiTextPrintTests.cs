// Printing with the uniform table: quads, texture coordinates and colours,
// styles and scripts from codes, breaks at the box and line alignment.
using NUnit.Framework;
using QortaEngine;

namespace UiKit.Tests
{
    [TestFixture]
    public class UiTextPrintTests : UniformFontFixture
    {
        BetterList<Vector3> verts;
        BetterList<Vector2> uvs;
        BetterList<Color32> cols;

        [SetUp]
        public void Lists()
        {
            verts = new BetterList<Vector3>();
            uvs = new BetterList<Vector2>();
            cols = new BetterList<Color32>();
            // '|' moves the pen by one pixel, so lines of any width can be made.
            font.glyphData.GetGlyph('|').advance = 1;
        }

        void Print(string text)
        {
            UiText.Update();
            UiText.Print(text, verts, uvs, cols);
        }

        [TestCase("a", 4)]
        [TestCase("[b]a", 16)]
        [TestCase("[b][u]a", 20)]
        [TestCase("[u] ", 8)]
        [TestCase(" ", 0)]
        [TestCase("", 0)]
        public void EachVisibleGlyphIsOneQuadAndBoldFour(string text, int vertices)
        {
            UiText.parseCodes = true;
            Print(text);
            Assert.AreEqual(vertices, verts.count);
            Assert.AreEqual(vertices, uvs.count);
            Assert.AreEqual(vertices, cols.count);
            Assert.AreEqual(0, UiText.colorStack.count);
        }

        [Test]
        public void QuadsRunFromThePenOnTheLineDownwards()
        {
            Print("a b");
            Vector3[] v = Vertices(verts);
            Assert.AreEqual(new[] { new Vector3(0f, -10f), new Vector3(0f, 0f), new Vector3(10f, 0f), new Vector3(10f, -10f) },
                            new[] { v[0], v[1], v[2], v[3] });
            Assert.AreEqual(20f, v[4].x, "the space advanced the pen and drew nothing");
            // 'a' is cell 65 of the table: texels (650, 0)..(660, 10) of a 1024 texture, v upwards.
            float u0 = 650f / 1024f, u1 = 660f / 1024f, vLow = 1f - 10f / 1024f;
            Assert.AreEqual(new[] { new Vector2(u0, vLow), new Vector2(u0, 1f), new Vector2(u1, 1f), new Vector2(u1, vLow) },
                            new[] { uvs[0], uvs[1], uvs[2], uvs[3] });
        }

        [Test]
        public void AGlyphThatCrossesTheBoxStartsTheNextLine()
        {
            UiText.boxWidth = 25;
            Print("abc");
            Assert.AreEqual(new Vector3(0f, -26f), verts[8]);
        }

        [Test]
        public void AGlyphWiderThanTheBoxOnAnEmptyLineEndsThePrint()
        {
            UiText.boxWidth = 5;
            Print("ab");
            Assert.AreEqual(0, verts.count);
            Assert.AreEqual(0, UiText.colorStack.count);
        }

        [Test]
        public void RightAlignmentMovesALineByTheRoomLeft()
        {
            UiText.boxWidth = 100;
            UiText.lineAlignment = UiTextAlignment.Right;
            Print("abcdef\nabcdefghijkl");
            Assert.AreEqual(40f, verts[0].x);
            Assert.AreEqual(0f, verts[24].x, "a full line has no room to move");
        }

        // A leftover of odd pixels in an even box (or the reverse) gets half a pixel more.
        [TestCase(101, "abcdef", 20.5f)]
        [TestCase(100, "abcdef|", 20f)]
        [TestCase(100, "abcdef||", 19f)]
        public void CentredLinesKeepThePixelParity(int box, string text, float shift)
        {
            UiText.boxWidth = box;
            UiText.lineAlignment = UiTextAlignment.Centre;
            Print(text);
            Assert.AreEqual(shift, verts[0].x);
        }

        [Test]
        public void JustifySpreadsLongLinesAndLeavesShortOnes()
        {
            UiText.boxWidth = 100;
            UiText.lineAlignment = UiTextAlignment.Justify;
            // 80 % of the box: scale 1.25 over seven steps.
            Print("abcdefgh\nabcdef||||");
            Vector3[] v = Vertices(verts);
            Assert.AreEqual(new[] { 0f, 10f, 13f, 23f, 90f, 100f }, new[] { v[0].x, v[2].x, v[4].x, v[6].x, v[28].x, v[30].x });
            // 64 %: the second line (from vertex 32) is left alone.
            Assert.AreEqual(new[] { 0f, 10f, 50f }, new[] { v[32].x, v[36].x, v[52].x });
        }

        [Test]
        public void ColourCodesPushAndPopAndExtraPopsKeepWhite()
        {
            UiText.parseCodes = true;
            Print("[-][-]a[ff0000]b[-]c");
            Assert.AreEqual(new Color32(255, 255, 255, 255), cols[0]);
            Assert.AreEqual(new Color32(255, 0, 0, 255), cols[4]);
            Assert.AreEqual(new Color32(255, 255, 255, 255), cols[8]);
        }

        [Test]
        public void TheAlphaCodeScalesTheTintedColour()
        {
            UiText.parseCodes = true;
            UiText.tintColor = new Color(0.5f, 1f, 1f, 1f);
            Print("[80]a");
            Assert.AreEqual(new Color32(127, 255, 255, 128), cols[0]);
        }

        [Test]
        public void APackedGlyphLiftsItsChannel()
        {
            font.glyphData.GetGlyph('a').channel = 4;
            Print("a");
            // (1, 0.49, 0.49, 0.49) in bytes, truncated.
            Assert.AreEqual(new Color32(255, 124, 124, 124), cols[0]);
        }

        [Test]
        public void AGradientRunsFromTheCellBottomToItsTop()
        {
            UiText.useGradient = true;
            UiText.gradientLow = Color.black;
            UiText.gradientHigh = Color.white;
            Print("a");
            // The glyph spans -10..0 of a 16 pixel cell: 6 / 16 and 16 / 16 of the way up.
            Assert.AreEqual(new Color32(95, 95, 95, 255), cols[0]);
            Assert.AreEqual(new Color32(255, 255, 255, 255), cols[1]);
        }

        [TestCase("[sub]ab", -6.4f, -13.9f, TestName = "subscript")]
        [TestCase("[sup]ab", 0.8f, -6.7f, TestName = "superscript")]
        public void ScriptsAreSmallerAndShifted(string text, float top, float bottom)
        {
            UiText.parseCodes = true;
            Print(text);
            Assert.AreEqual(bottom, verts[0].y, 1e-5f);
            Assert.AreEqual(top, verts[1].y, 1e-5f);
            Assert.AreEqual(7.5f, verts[2].x);
            Assert.AreEqual(7.5f, verts[4].x, "the pen moved three quarters of a step");
        }

        [Test]
        public void UnderlinedSpacesJoinTheBars()
        {
            UiText.parseCodes = true;
            Print("[u]a b");
            // a, its bar, the space's empty quad, its bar, b, its bar.
            Assert.AreEqual(24, verts.count);
            Assert.AreEqual(new[] { 0f, 10f, 10f, 20f }, new[] { verts[4].x, verts[6].x, verts[12].x, verts[14].x });
            Assert.AreEqual(8, uvs.count - 16, "each bar has its own texture coordinates");
        }
    }
}
