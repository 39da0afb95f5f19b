// The managed side of the font lookup benchmark: a UI kit's per-frame text
// path asks the font for each character of its text, and the managed bytes
// that many lookups allocate.
using System;
using QortaEngine;

namespace FontBench
{
    public static class Fixture
    {
        static Font s_Font;
        static string s_Text;
        static int s_Size;

        public static int Use(Font font, string text, int size)
        {
            s_Font = font;
            s_Text = text;
            s_Size = size;
            return Lookup(1) == text.Length ? 1 : 0;
        }

        // Looks up every character of the text, passes times; the count found.
        public static int Lookup(int passes)
        {
            int found = 0;
            float width = 0f;
            CharacterInfo info;
            for (int pass = 0; pass < passes; ++pass)
                for (int i = 0; i < s_Text.Length; ++i)
                    if (s_Font.GetCharacterInfo(s_Text[i], out info, s_Size, FontStyle.Normal))
                    {
                        ++found;
                        width += info.width + info.vert.width + info.uv.x;
                    }
            return width >= 0f ? found / passes : -1;
        }

        // Bytes of the managed heap that ten passes add (after one to warm up).
        public static int BytesPerTenPasses(int unused)
        {
            Lookup(1);
            long before = GC.GetTotalMemory(false);
            Lookup(10);
            long after = GC.GetTotalMemory(false);
            return (int)(after - before);
        }
    }
}
