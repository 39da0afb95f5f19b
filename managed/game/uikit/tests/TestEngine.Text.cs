// What the test host answers for the text tests: the engine's dynamic fonts
// over a font file, and the fixture writer's bitmap fonts with FreeType's own
// metrics of their glyphs.
using System.Runtime.CompilerServices;
using QortaEngine;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
        // A dynamic font over a font file's bytes, awake, as the built-in font is.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Font NewDynamicFont(string path, int size);
        // The writer's glyph table: pixel size, ascender, texture width and height, then eight
        // values a glyph (code, x, y, width, height, offsetX, offsetY, advance); empty for a bad face.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int[] BitmapFontTable(string path, int size);
        // The writer's kerning: previous code, code, amount.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int[] BitmapFontKerning(string path, int size);
        // FreeType's own bitmap placement and advance of one character.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool FreeTypeGlyph(string path, int size, int code, out int left, out int top, out int width, out int rows, out int advance);
    }
}

namespace QortaEngine.Tests
{
    static partial class RenderTestCalls
    {
        // The recording device keeps passes without programs, so plain test shaders keep their properties.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseFixedFunctionPasses();
    }
}
