// The text processor's derived metrics and its bitmap glyph quads.
using NUnit.Framework;
using QortaEngine;

namespace UiKit.Tests
{
    [TestFixture]
    public class UiTextMetricsTests
    {
        [SetUp]
        public void Defaults() { TextTestFonts.ResetSettings(); }

        [TearDown]
        public void PutBack() { TextTestFonts.ResetSettings(); }

        [Test]
        public void DefaultSettingsGiveSixteenPixelLinesWithoutSymbols()
        {
            UiText.Update();
            Assert.AreEqual(16, UiText.pixelSize);
            Assert.AreEqual(0f, UiText.charGap);
            Assert.AreEqual(16f, UiText.lineStep);
            Assert.IsFalse(UiText.symbolsActive);
        }

        // Halves go to the even neighbour.
        [TestCase(15, 2f, 8)]
        [TestCase(13, 2f, 6)]
        [TestCase(16, 1f, 16)]
        public void ThePixelSizeIsTheRequestedSizeOverTheDensity(int requested, float density, int expected)
        {
            UiText.requestedSize = requested;
            UiText.densityScale = density;
            UiText.Update();
            Assert.AreEqual(expected, UiText.pixelSize);
        }

        [Test]
        public void SpacingScalesWithTheSize()
        {
            UiText.charSpacing = 2f;
            UiText.lineSpacing = 4f;
            UiText.sizeScale = 1.5f;
            UiText.Update();
            Assert.AreEqual(3f, UiText.charGap);
            Assert.AreEqual(30f, UiText.lineStep);
        }

        // A glyph with offset (1, 2), 5 × 7 pixels at (10, 20), advance 6.
        [TestCase(1f, 1f, -9f, 6f, -2f, 6f)]
        [TestCase(2f, 2f, -18f, 12f, -4f, 12f)]
        public void ABitmapGlyphSitsBelowTheLineTopWithTexelUvs(float scale, float minX, float minY, float maxX, float maxY, float advance)
        {
            BitmapFontData table = new BitmapFontData();
            BMGlyph g = table.GetGlyph('A', true);
            g.offsetX = 1;
            g.offsetY = 2;
            g.width = 5;
            g.height = 7;
            g.x = 10;
            g.y = 20;
            g.advance = 6;
            UIFontAsset font = TextTestFonts.NewFont("Example", table);
            try
            {
                UiText.kitFont = font;
                UiText.sizeScale = scale;
                UiText.Update();
                UiGlyphQuad q = UiText.Glyph('A', 0);
                Assert.AreEqual(new Vector2(minX, minY), q.posMin);
                Assert.AreEqual(new Vector2(maxX, maxY), q.posMax);
                Assert.AreEqual(new Vector2(10f, 27f), q.uvMin);
                Assert.AreEqual(new Vector2(15f, 20f), q.uvMax);
                Assert.AreEqual(advance, q.advanceX);
                Assert.AreEqual(6f * scale, UiText.GlyphWidth('A', 0));
                Assert.IsNull(UiText.Glyph('B', 0), "a character the font lacks");
                Assert.AreEqual(0f, UiText.GlyphWidth('B', 0));
            }
            finally
            {
                TextTestFonts.Destroy(font);
            }
        }

        [Test]
        public void KerningAppliesOnlyAfterItsPredecessor()
        {
            UIFontAsset font = TextTestFonts.NewFont("Uniform", TextTestFonts.UniformTable());
            try
            {
                UiText.kitFont = font;
                UiText.Update();
                Assert.AreEqual(10f, UiText.GlyphWidth('V', 0));
                Assert.AreEqual(8f, UiText.GlyphWidth('V', 'A'));
                UiGlyphQuad q = UiText.Glyph('V', 'A');
                Assert.AreEqual(-2f, q.posMin.x);
                Assert.AreEqual(8f, q.advanceX);
            }
            finally
            {
                TextTestFonts.Destroy(font);
            }
        }

        [Test]
        public void WithoutFontsNothingHasAGlyph()
        {
            UiText.Update();
            Assert.IsNull(UiText.Glyph('A', 0));
            Assert.AreEqual(0f, UiText.GlyphWidth('A', 0));
        }

        [TestCase(0x20, true)]
        [TestCase(0x200A, true)]
        [TestCase(0x200B, true)]
        [TestCase(0xA0, false)]
        [TestCase('\t', false)]
        public void LinesBreakAtThreeSpaces(int ch, bool breaks)
        {
            Assert.AreEqual(breaks, UiText.IsBreakSpace(ch));
        }
    }
}
