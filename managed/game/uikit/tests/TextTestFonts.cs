// Fonts for the text tests, built in code so that every expected number
// follows from the table: glyphs 10 wide and 10 high that sit on the line
// top, a known kerning pair, and the text processor's settings put back to
// their defaults around each test.
using NUnit.Framework;
using QortaEngine;
using Object = QortaEngine.Object;

namespace UiKit.Tests
{
    public static class TextTestFonts
    {
        // 'V' after 'A' moves 2 pixels closer.
        public const int KernedLeft = 'A';
        public const int KernedRight = 'V';
        public const int KerningAmount = -2;
        public const int CellSize = 10;
        public const int TextureSize = 1024;

        // The printable ASCII glyphs, a few east-Asian ones and the no-break
        // space, each a 10 × 10 cell with advance 10, laid out in rows of the texture.
        public static BitmapFontData UniformTable()
        {
            BitmapFontData data = new BitmapFontData();
            data.size = 16;
            data.textureWidth = TextureSize;
            data.textureHeight = TextureSize;
            int n = 0;
            for (int code = 32; code <= 126; ++code)
                AddCell(data, code, n++);
            for (int code = 0x4E00; code < 0x4E08; ++code)
                AddCell(data, code, n++);
            data.GetGlyph(KernedRight).SetKerning(KernedLeft, KerningAmount);
            return data;
        }

        static void AddCell(BitmapFontData data, int code, int n)
        {
            BMGlyph g = data.GetGlyph(code, true);
            g.x = (n % 100) * CellSize;
            g.y = (n / 100) * CellSize;
            g.width = CellSize;
            g.height = CellSize;
            g.advance = CellSize;
        }

        public static UIFontAsset NewFont(string name, BitmapFontData table)
        {
            UIFontAsset font = new GameObject(name).AddComponent<UIFontAsset>();
            font.glyphData = table;
            return font;
        }

        public static void Destroy(params Component[] components)
        {
            foreach (Component c in components)
                if (c)
                    Object.DestroyImmediateDefault(c.gameObject);
        }

        // The defaults of the processor's settings; nothing else resets them.
        public static void ResetSettings()
        {
            UiText.kitFont = null;
            UiText.engineFont = null;
            UiText.requestedSize = 16;
            UiText.sizeScale = 1f;
            UiText.densityScale = 1f;
            UiText.engineStyle = 0;
            UiText.lineAlignment = UiTextAlignment.Left;
            UiText.tintColor = Color.white;
            UiText.boxWidth = 1000000;
            UiText.boxHeight = 1000000;
            UiText.lineLimit = 0;
            UiText.useGradient = false;
            UiText.gradientLow = Color.white;
            UiText.gradientHigh = Color.white;
            UiText.parseCodes = false;
            UiText.charSpacing = 0f;
            UiText.lineSpacing = 0f;
            UiText.premultiplyCodes = false;
            UiText.symbolMode = UiSymbolMode.Off;
            UiText.baselineShift = 0f;
            UiText.codeAlpha = 1f;
            UiText.colorStack.Clear();
        }
    }

    // A fixture whose tests print with the uniform table through a kit font.
    public abstract class UniformFontFixture
    {
        protected UIFontAsset font;

        [SetUp]
        public void UseUniformFont()
        {
            TextTestFonts.ResetSettings();
            font = TextTestFonts.NewFont("Uniform", TextTestFonts.UniformTable());
            UiText.kitFont = font;
            UiText.Update();
        }

        [TearDown]
        public void DropFont()
        {
            TextTestFonts.ResetSettings();
            TextTestFonts.Destroy(font);
        }

        protected static Vector3[] Vertices(BetterList<Vector3> list) { return list.ToArray(); }
    }
}

namespace UiKit.Tests
{
    // Kit objects with the uniform font ready and the text settings put back
    // around each test.
    public class UniformFontKit : KitObjects
    {
        protected UIFontAsset font;

        [SetUp]
        public void UniformFont()
        {
            TextTestFonts.ResetSettings();
            font = Keep(new GameObject("Uniform")).AddComponent<UIFontAsset>();
            font.glyphData = TextTestFonts.UniformTable();
        }

        [TearDown]
        public void Settings() { TextTestFonts.ResetSettings(); }
    }
}
