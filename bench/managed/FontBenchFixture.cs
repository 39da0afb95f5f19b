// The managed side of the font lookup benchmark: a UI kit's per-frame text
// path asks the font for each character of its text, and the managed bytes
// that many lookups allocate; and a text generator asked again and again to
// lay out the same text with the same settings.
using System;
using QortaEngine;

namespace FontBench
{
    public static class Fixture
    {
        static Font s_Font;
        static string s_Text;
        static int s_Size;
        static TextGenerator s_Generator;
        static TextGenerationSettings s_Settings;
        static string s_CallersText;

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
                    if (s_Font.GetCharacterInfo(s_Text[i], out info, s_Size, TypefaceStyle.Normal))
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

        // A generator that has laid the text out once; the caller's text is
        // an equal copy, so an unchanged populate compares it in full.
        public static TextGenerator PrepareGenerator(int unused)
        {
            s_Generator = new TextGenerator(s_Text.Length);
            s_Settings = new TextGenerationSettings {
                font = s_Font, color = Color.white, fontSize = s_Size, lineSpacing = 1f, richText = true, alignment = 4,
                extents = new Vector2(800f, 600f), pivot = new Vector2(0.5f, 0.5f)
            };
            s_CallersText = new string(s_Text.ToCharArray());
            s_Generator.PopulateIfChanged(s_Text, s_Settings);
            return s_Generator;
        }

        // Populates repeats times with the text and settings of the last
        // layout; the count answered valid.
        public static int PopulateUnchanged(int repeats)
        {
            int valid = 0;
            for (int i = 0; i < repeats; ++i)
                if (s_Generator.PopulateIfChanged(s_CallersText, s_Settings))
                    ++valid;
            return valid;
        }

        // Bytes of the managed heap that the repeats add (after one to warm up).
        public static int BytesPerUnchangedPopulates(int repeats)
        {
            PopulateUnchanged(1);
            long before = GC.GetTotalMemory(false);
            PopulateUnchanged(repeats);
            long after = GC.GetTotalMemory(false);
            return (int)(after - before);
        }
    }
}
