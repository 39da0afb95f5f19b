// DejaVu Sans through the kit's two kinds of font: the fixture writer's bitmap
// table and the engine's dynamic font. Each glyph quad must sit where
// FreeType's own bitmap placement and advance put it.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace UiKit.Tests
{
    [TestFixture]
    public class WriterFontTests
    {
        const string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        const string kSample = "Qorta(jy";

        [SetUp]
        public void Defaults() { TextTestFonts.ResetSettings(); }

        [TearDown]
        public void PutBack() { TextTestFonts.ResetSettings(); }

        struct Metrics
        {
            public int left, top, width, rows, advance;
        }

        static Metrics FreeType(int size, int code)
        {
            Metrics m;
            Assert.IsTrue(TestEngine.FreeTypeGlyph(kDejaVuSans, size, code, out m.left, out m.top, out m.width, out m.rows, out m.advance),
                          "FreeType renders " + (char)code);
            return m;
        }

        // The writer's table as the kit stores it: glyphs, then kerning.
        static BitmapFontData WriterTable(int size, out int ascender)
        {
            int[] t = TestEngine.BitmapFontTable(kDejaVuSans, size);
            Assert.Greater(t.Length, 4, "the writer read the face");
            BitmapFontData data = new BitmapFontData();
            data.size = t[0];
            ascender = t[1];
            data.textureWidth = t[2];
            data.textureHeight = t[3];
            for (int i = 4; i + 8 <= t.Length; i += 8)
            {
                BMGlyph g = data.GetGlyph(t[i], true);
                g.x = t[i + 1];
                g.y = t[i + 2];
                g.width = t[i + 3];
                g.height = t[i + 4];
                g.offsetX = t[i + 5];
                g.offsetY = t[i + 6];
                g.advance = t[i + 7];
            }
            int[] k = TestEngine.BitmapFontKerning(kDejaVuSans, size);
            for (int i = 0; i + 3 <= k.Length; i += 3)
                data.GetGlyph(k[i + 1]).SetKerning(k[i], k[i + 2]);
            return data;
        }

        [TestCase(13)]
        [TestCase(16)]
        public void BitmapGlyphsSitWhereFreeTypePlacesThem(int size)
        {
            int ascender;
            BitmapFontData table = WriterTable(size, out ascender);
            Assert.AreEqual(kBitmapFontGlyphs, table.glyphCount, "every printable ASCII glyph");
            UIFontAsset font = TextTestFonts.NewFont("DejaVu " + size, table);
            try
            {
                UiText.kitFont = font;
                UiText.Update();
                foreach (char ch in kSample)
                {
                    Metrics m = FreeType(size, ch);
                    UiGlyphQuad q = UiText.Glyph(ch, 0);
                    float top = -(ascender - m.top);
                    Assert.AreEqual(new Vector2(m.left, top - m.rows), q.posMin, ch + " lower left");
                    Assert.AreEqual(new Vector2(m.left + m.width, top), q.posMax, ch + " upper right");
                    Assert.AreEqual((float)m.advance, q.advanceX, ch + " advance");
                }
            }
            finally
            {
                TextTestFonts.Destroy(font);
            }
        }

        const int kBitmapFontGlyphs = 126 - 32 + 1;

        // At 300 pixels some glyphs are wider than the usual 256-texel atlas.
        [TestCase(16)]
        [TestCase(300)]
        public void EveryGlyphHasItsOwnRectangleInsideTheAtlas(int size)
        {
            int ascender;
            BitmapFontData table = WriterTable(size, out ascender);
            Assert.AreEqual(kBitmapFontGlyphs, table.glyphCount);
            for (int i = 0; i < table.glyphs.Count; ++i)
            {
                BMGlyph g = table.glyphs[i];
                string what = "'" + (char)g.code + "' " + g.width + " x " + g.height + " at (" + g.x + ", " + g.y + ")";
                Assert.IsTrue(g.x >= 0 && g.y >= 0 && g.x + g.width <= table.textureWidth && g.y + g.height <= table.textureHeight,
                              what + " inside " + table.textureWidth + " x " + table.textureHeight);
                for (int j = 0; j < i; ++j)
                {
                    BMGlyph o = table.glyphs[j];
                    bool apart = g.x + g.width <= o.x || o.x + o.width <= g.x || g.y + g.height <= o.y || o.y + o.height <= g.y;
                    Assert.IsTrue(apart, what + " clear of '" + (char)o.code + "'");
                }
            }
        }

        [Test]
        public void TheWritersKerningMovesTheSecondGlyph()
        {
            int[] k = TestEngine.BitmapFontKerning(kDejaVuSans, 16);
            Assert.GreaterOrEqual(k.Length, 3, "DejaVu Sans kerns some pairs");
            int ascender;
            UIFontAsset font = TextTestFonts.NewFont("DejaVu kerned", WriterTable(16, out ascender));
            try
            {
                UiText.kitFont = font;
                UiText.Update();
                string pair = new string(new[] { (char)k[0], (char)k[1] });
                BetterList<Vector3> verts = new BetterList<Vector3>();
                UiText.Print(pair, verts, null, null);
                Metrics first = FreeType(16, k[0]), second = FreeType(16, k[1]);
                int firstQuads = first.width * first.rows != 0 ? 4 : 0;
                Assert.AreEqual(first.advance + k[2] + second.left, verts[firstQuads].x, "the pair " + pair);
            }
            finally
            {
                TextTestFonts.Destroy(font);
            }
        }

        [TestCase(13)]
        [TestCase(16)]
        public void DynamicGlyphsSitOnTheProbedBaseline(int size)
        {
            Font engine = TestEngine.NewDynamicFont(kDejaVuSans, 16);
            try
            {
                UiText.engineFont = engine;
                UiText.requestedSize = size;
                UiText.Update();
                // The probe character's cell, centred on the line, fixes the shift.
                Metrics probe = FreeType(size, ')');
                float probeBottom = probe.top - probe.rows;
                float shift = Mathf.Round(probeBottom + (size - probeBottom + probe.top) * 0.5f);
                Assert.AreEqual(shift, UiText.baselineShift);
                UiText.RequestGlyphs(kSample);
                foreach (char ch in kSample)
                {
                    Metrics m = FreeType(size, ch);
                    UiGlyphQuad q = UiText.Glyph(ch, 0);
                    Assert.IsNotNull(q, ch + " rendered");
                    Assert.AreEqual(new Vector2(m.left, m.top - m.rows - shift), q.posMin, ch + " lower left");
                    Assert.AreEqual(new Vector2(m.left + m.width, m.top - shift), q.posMax, ch + " upper right");
                    Assert.AreEqual((float)m.advance, q.advanceX, ch + " advance");
                    Assert.AreEqual((float)m.advance, UiText.GlyphWidth(ch, 0), ch + " width");
                }
            }
            finally
            {
                Object.DestroyImmediateDefault(engine);
            }
        }
    }
}
