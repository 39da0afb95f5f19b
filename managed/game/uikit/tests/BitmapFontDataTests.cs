// The bitmap glyph table: glyphs made on lookup, the lazily built index,
// kerning pairs (a stored list of odd length included) and trimming.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace UiKit.Tests
{
    [TestFixture]
    public class BitmapFontDataTests
    {
        [Test]
        public void ALookupCreatesAGlyphOnlyWhenAsked()
        {
            BitmapFontData data = new BitmapFontData();
            Assert.IsNull(data.GetGlyph(65));
            Assert.IsFalse(data.isValid);
            Assert.AreEqual(0, data.glyphCount);
            BMGlyph made = data.GetGlyph(65, true);
            Assert.AreEqual(65, made.code);
            Assert.IsTrue(data.isValid);
            Assert.AreEqual(1, data.glyphCount);
            Assert.AreSame(made, data.GetGlyph(65));
        }

        [Test]
        public void TheIndexIsBuiltOnceUntilTheGlyphsAreCleared()
        {
            BitmapFontData data = new BitmapFontData();
            data.GetGlyph(65, true);
            BMGlyph late = new BMGlyph();
            late.code = 66;
            data.glyphs.Add(late);
            Assert.IsNull(data.GetGlyph(66), "the index was built before the glyph came");
            data.ClearGlyphs();
            data.glyphs.Add(late);
            Assert.AreSame(late, data.GetGlyph(66));
        }

        [Test]
        public void KerningPairsAreReadAndReplaced()
        {
            BMGlyph g = new BMGlyph();
            Assert.AreEqual(0, g.GetKerning(65), "no list yet");
            g.SetKerning(0, 7);
            Assert.AreEqual(0, g.GetKerning(0), "code 0 never kerns");
            g.SetKerning(65, 3);
            g.SetKerning(65, -2);
            CollectionAssert.AreEqual(new[] { 0, 7, 65, -2 }, g.kerning);
            Assert.AreEqual(-2, g.GetKerning(65));
            Assert.AreEqual(0, g.GetKerning(66));
        }

        [TestCase(66, 0, TestName = "the lone last code is not a pair")]
        [TestCase(65, 3, TestName = "the whole pair before it still reads")]
        public void AStoredListOfOddLengthIgnoresItsUnpairedLastElement(int previous, int expected)
        {
            BMGlyph g = new BMGlyph();
            g.kerning = new List<int> { 65, 3, 66 };
            Assert.AreEqual(expected, g.GetKerning(previous));
        }

        [Test]
        public void SettingKerningOnAnOddListDropsTheStrayElement()
        {
            BMGlyph g = new BMGlyph();
            g.kerning = new List<int> { 65, 3, 66 };
            g.SetKerning(67, 5);
            CollectionAssert.AreEqual(new[] { 65, 3, 67, 5 }, g.kerning);
        }

        [Test]
        public void PrintingAfterTheLoneCodeOfAnOddListDrawsTheGlyph()
        {
            TextTestFonts.ResetSettings();
            BitmapFontData table = TextTestFonts.UniformTable();
            table.GetGlyph('B').kerning = new List<int> { 'C', 1, 'A' };
            UIFontAsset font = TextTestFonts.NewFont("Odd kerning", table);
            try
            {
                UiText.kitFont = font;
                UiText.Update();
                BetterList<Vector3> verts = new BetterList<Vector3>();
                UiText.Print("AB", verts, null, null);
                Assert.AreEqual(8, verts.count);
                Assert.AreEqual(10f, verts[4].x, "no kerning after 'A'");
            }
            finally
            {
                TextTestFonts.ResetSettings();
                TextTestFonts.Destroy(font);
            }
        }

        [Test]
        public void TrimmingCutsTheImageAndKeepsItsPlaceOnScreen()
        {
            BMGlyph g = new BMGlyph();
            g.width = 10;
            g.height = 10;
            g.TrimGlyph(2, 2, 100, 100);
            Assert.AreEqual(new[] { 2, 2, 8, 8, 2, 2 }, new[] { g.x, g.y, g.width, g.height, g.offsetX, g.offsetY });
            g.TrimGlyph(0, 0, 7, 6);
            Assert.AreEqual(new[] { 2, 2, 5, 4 }, new[] { g.x, g.y, g.width, g.height });
        }
    }
}
