// One character of a font as scripts read it: its code, texture and glyph
// rectangles, advance, size, style and whether the glyph is turned in the texture.
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct CharacterInfo
    {
        public int index;
        public Rect uv;
        public Rect vert;
        public float width;
        public int size;
        public TypefaceStyle style;
        public bool flipped;
    }
}
