// Font faces: the font's own data, synthetic styles, the system family map
// and glyph rendering compared with FreeType's own output.
#include "runtime/text/tests/TextTestFixture.h"
#include "runtime/text/tests/TextTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <set>

namespace
{
// FreeType's own bitmap of a character, with a transform, no hinting.
struct ReferenceGlyph
{
    // Whole pixels: left is from the pen to the bitmap's left edge, top from the baseline up to
    // its first row.
    int width = 0, rows = 0, left = 0, top = 0;
    // In 26.6 fixed point, 64 units to a pixel.
    long advance = 0;
    std::vector<uint8_t> texels;
};

// Draws with a FreeType library and face of its own, so the result shares no state with the font
// under test. The matrix entries are 16.16 fixed point: xx scales x (0x10000 is 1) and xy adds a
// share of y to x, which slants the glyph.
ReferenceGlyph ReferenceRender(const char* path, uint32_t code, int size, FT_Fixed xx, FT_Fixed xy, int32_t loadFlags,
                               FT_Render_Mode mode)
{
    ReferenceGlyph out;
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Face(library, path, 0, &face);
    FT_Matrix m{ xx, xy, 0, 0x10000 };
    FT_Set_Transform(face, &m, nullptr);
    // At 72 dots per inch a point is one pixel, so size 32 is passed as 2048 units of 1/64 and
    // gives 32 pixels to the em.
    FT_Set_Char_Size(face, 0, size * 64, 72, 72);
    FT_Load_Char(face, code, loadFlags);
    FT_Render_Glyph(face->glyph, mode);
    const FT_Bitmap& b = face->glyph->bitmap;
    out.width = (int)b.width, out.rows = (int)b.rows;
    out.left = face->glyph->bitmap_left, out.top = face->glyph->bitmap_top;
    out.advance = face->glyph->advance.x;
    // Rows are pitch bytes apart, which can be more than the width. The texels are copied out here
    // because the bitmap belongs to the face's glyph slot and goes away with the face.
    for (unsigned r = 0; r < b.rows; ++r)
        for (unsigned c = 0; c < b.width; ++c)
            out.texels.push_back(b.buffer[r * b.pitch + c]);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out;
}

// Drops the padding between rows, so bitmaps of different pitch can be compared texel by texel
// with the reference.
std::vector<uint8_t> Tight(const RenderedGlyph& g)
{
    std::vector<uint8_t> out;
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.width; ++c)
            out.push_back(g.pixels[(size_t)r * g.pitch + c]);
    return out;
}
} // namespace

using FontFaceTest = TextSceneTest;

TEST_F(FontFaceTest, BoldDataServesItsFamilyAtBothStyles)
{
    Font* font = NewDynamicFont(kDejaVuSansBold, 16);
    ASSERT_FALSE(font->GetFontNames().empty());
    EXPECT_STREQ(font->GetFontNames()[0].c_str(), "DejaVu Sans");
    EXPECT_STREQ(font->GetFontNames().back().c_str(), "Arial") << "the name added for a font without names";
    const FontFaceCache& cache = font->GetFaceCache();
    ASSERT_EQ(cache.size(), 2u);
    // The single bold face answers for both styles of its family, so a request for the regular
    // style finds an entry too.
    EXPECT_NE(cache.at(FontFaceKey{ "DejaVu Sans", 1 }), nullptr);
    EXPECT_NE(cache.at(FontFaceKey{ "DejaVu Sans", 0 }), nullptr);
    // Style 0 draws with the bold face as it is: no widening.
    RenderedGlyph glyph;
    ASSERT_TRUE(font->RenderGlyph('H', 32, 0, glyph));
    const ReferenceGlyph reference = ReferenceRender(kDejaVuSansBold, 'H', 32, 0x10000, 0, FT_LOAD_NO_HINTING,
                                                     FT_RENDER_MODE_NORMAL);
    EXPECT_EQ(glyph.width, reference.width);
    EXPECT_EQ(Tight(glyph), reference.texels);
}


TEST_F(FontFaceTest, ReadingNewDataIntoALiveFontDropsTheFacesOfTheOldData)
{
    // The faces of the bold data read its bytes; reading the regular font's
    // stored form over it replaces those bytes, so no face of them may stay.
    Font* font = NewDynamicFont(kDejaVuSansBold, 16);
    Font* regular = NewDynamicFont(kDejaVuSans, 16);
    ReadStored(*font, WriteStored(*regular));
    EXPECT_TRUE(font->GetFaceCache().empty()) << "the read replaced the bytes the faces were reading";
    // The read leaves the cache empty; waking the font comes before the next glyph request, as
    // after any load.
    font->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    RenderedGlyph glyph;
    ASSERT_TRUE(font->RenderGlyph('H', 32, 1, glyph));
    // 0x14000 is 1.25 in 16.16 fixed point: the regular outline stretched by a quarter in x. A
    // face left over from the bold data would give the unstretched bold bitmap instead.
    const ReferenceGlyph widened = ReferenceRender(kDejaVuSans, 'H', 32, 0x14000, 0, FT_LOAD_NO_HINTING,
                                                   FT_RENDER_MODE_NORMAL);
    EXPECT_EQ(glyph.width, widened.width);
    EXPECT_EQ(Tight(glyph), widened.texels) << "bold is made from the regular face of the new data";
}
// Compares each style made from a regular face with FreeType drawing the same outline through the
// expected matrix. Style bit 1 stretches x by 1.25 and bit 2 slants by 0x4000, a quarter of the
// height; style 3 does both.
TEST_F(FontFaceTest, MissingStylesAreMadeByStretchAndShear)
{
    Font* font = NewDynamicFont(kDejaVuSans, 32);
    font->SetAscent(25);
    struct Case
    {
        int style;
        FT_Fixed xx, xy;
    };
    for (const Case& c : { Case{ 0, 0x10000, 0 }, Case{ 1, 0x14000, 0 }, Case{ 2, 0x10000, 0x4000 },
                           Case{ 3, 0x14000, 0x4000 } })
    {
        SCOPED_TRACE(c.style);
        RenderedGlyph glyph;
        ASSERT_TRUE(font->RenderGlyph('Q', 32, c.style, glyph));
        const ReferenceGlyph reference =
            ReferenceRender(kDejaVuSans, 'Q', 32, c.xx, c.xy, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL);
        EXPECT_EQ(glyph.width, reference.width);
        EXPECT_EQ(glyph.rows, reference.rows);
        EXPECT_EQ(Tight(glyph), reference.texels);
        EXPECT_EQ(glyph.x, (float)reference.left);
        // The vertical position is taken relative to the ascent set above: a bitmap top of 24 with
        // ascent 25 gives -1. The height is negative because the rows run downwards from there.
        EXPECT_EQ(glyph.y, (float)reference.top - 25.0f);
        EXPECT_EQ(glyph.h, -(float)reference.rows);
        // The reference advance went through the same matrix, so it includes the stretch. It is
        // rounded to whole pixels, halves upwards: 1250 units are 19.53 pixels and give 20.
        EXPECT_EQ(glyph.advance, std::floor(reference.advance / 64.0 + 0.5));
    }
}

TEST_F(FontFaceTest, OneBitModeGivesFullCoverageOnly)
{
    Font* font = NewDynamicFont(kDejaVuSans, 24, 2);
    RenderedGlyph glyph;
    ASSERT_TRUE(font->RenderGlyph('g', 24, 0, glyph));
    // A set of the distinct texel values shows both that no grey level occurs and that the glyph
    // has covered and empty texels.
    std::set<int> values;
    for (uint8_t v : Tight(glyph))
        values.insert(v);
    EXPECT_EQ(values, (std::set<int>{ 0, 255 }));
}

TEST_F(FontFaceTest, SizesAndAdvancesConvertFromFixedPoint)
{
    // 12 pixels times 64 is 768. Going back, 415 / 64 is 6.48 and rounds to 6, while 416 / 64 is
    // exactly 6.5 and rounds up to 7.
    EXPECT_EQ(CharacterHeight26Dot6(12), 768);
    EXPECT_EQ(AdvanceFromMetric(415), 6.0f);
    EXPECT_EQ(AdvanceFromMetric(416), 7.0f);
    struct Case
    {
        int mode, flags;
    };
    for (const Case& c : { Case{ 0, 2 }, Case{ 1, 0 }, Case{ 2, 0x20000 }, Case{ 3, 2 } })
        EXPECT_EQ(LoadFlagsForRenderingMode(c.mode), c.flags);
    // The capture starts after the known modes, so the single message counted below belongs to
    // mode 7, which falls back to the flags of modes 0 and 3.
    LogCapture log;
    EXPECT_EQ(LoadFlagsForRenderingMode(7), 2);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_NE(log.Messages()[0].find("Unknown font rendering mode."), std::string::npos);
}

TEST_F(FontFaceTest, HugeSizesAndBrokenDataGiveNoGlyph)
{
    Font* font = NewDynamicFont(kDejaVuSans, 16);
    RenderedGlyph glyph;
    // Sizes outside the accepted range are refused with a plain false, although the font and the
    // character are good.
    EXPECT_FALSE(font->RenderGlyph('A', 4097, 0, glyph));
    EXPECT_FALSE(font->RenderGlyph('A', -5, 0, glyph));
    EXPECT_FALSE(font->RenderGlyph(0x10FFFF, 16, 0, glyph)) << "no face has the character";

    LogCapture log;
    Font* broken = NewFont();
    broken->SetConvertCase(kDynamicFontConvertCase);
    broken->SetFontSize(16);
    std::vector<char> bytes = ReadFileBytes(kDejaVuSans);
    // Cutting the file to 100 bytes leaves data that FreeType cannot open as a face. The font
    // still wakes up, but with no face cached, and the failure is logged.
    bytes.resize(100);
    broken->SetFontData(Font::FontData(bytes.begin(), bytes.end()));
    broken->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_TRUE(broken->GetFaceCache().empty());
    EXPECT_FALSE(broken->RenderGlyph('A', 16, 0, glyph));
    bool reported = false;
    for (const std::string& m : log.Messages())
        reported = reported || m.find("Failed to load font from memory") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(FontFaceTest, SystemFontsAreFoundByFamilyAndStyleNames)
{
    // Odd names: the family comes from the files, not their names.
    InstallSystemFont("Core", "zz-regular.ttf", kDejaVuSans);
    InstallSystemFont("Extra", "AA-Bold.TTF", kDejaVuSansBold);
    const OsFontMap& map = GetOsFontMap();
    ASSERT_EQ(map.count(FontFaceKey{ "DejaVu Sans", 0 }), 1u);
    ASSERT_EQ(map.count(FontFaceKey{ "DejaVu Sans", 1 }), 1u);
    // Only the last 11 characters, the length of the file name, are compared, since the folder
    // before them depends on the test's root.
    EXPECT_EQ(map.at(FontFaceKey{ "DejaVu Sans", 1 }).path.substr(map.at(FontFaceKey{ "DejaVu Sans", 1 }).path.size() - 11),
              "AA-Bold.TTF");

    // A font with no data of its own, named "DejaVu Sans Bold": not a family,
    // so the bare family is tried with the bold bit.
    Font* font = NewFont();
    font->SetConvertCase(kDynamicFontConvertCase);
    font->SetFontSize(20);
    font->GetFontNamesForWrite().push_back(EngineString("DejaVu Sans Bold"));
    RenderedGlyph glyph;
    ASSERT_TRUE(font->RenderGlyph('H', 20, 0, glyph));
    const ReferenceGlyph bold = ReferenceRender(kDejaVuSansBold, 'H', 20, 0x10000, 0, FT_LOAD_NO_HINTING,
                                                FT_RENDER_MODE_NORMAL);
    EXPECT_EQ(Tight(glyph), bold.texels);
    // The entry is cached under the bare family with the bold bit, not under the requested name,
    // although style 0 was asked for.
    EXPECT_EQ(font->GetFaceCache().count(FontFaceKey{ "DejaVu Sans", 1 }), 1u);
}

TEST_F(FontFaceTest, FallbackCachesAndFailedFilesAreNotOpenedAgain)
{
    InstallSystemFont("Core", "sans.ttf", kDejaVuSans);
    (void)GetOsFontMap();
    // The file goes away after the map was built: its open fails once and
    // the empty entry stays.
    std::filesystem::remove(m_Root.Path() + "/System/Library/Fonts/Core/sans.ttf");
    Font* font = NewFont();
    font->SetConvertCase(kDynamicFontConvertCase);
    font->SetFontSize(20);
    font->GetFontNamesForWrite().push_back(EngineString("DejaVu Sans"));
    RenderedGlyph glyph;
    EXPECT_FALSE(font->RenderGlyph('A', 20, 0, glyph));
    ASSERT_EQ(font->GetFaceCache().count(FontFaceKey{ "DejaVu Sans", 0 }), 1u);
    EXPECT_EQ(font->GetFaceCache().at(FontFaceKey{ "DejaVu Sans", 0 }), nullptr);
    // The file is back on disk, so a second attempt to open it could succeed. The request still
    // fails because the null entry in the font's cache counts as an answer.
    InstallSystemFont("Core", "sans.ttf", kDejaVuSans);
    EXPECT_FALSE(font->RenderGlyph('A', 20, 0, glyph)) << "a failed file is tried once";

    // A fallback font's faces serve; its empty entry answers none.
    Font* withFallback = NewFont();
    withFallback->SetConvertCase(kDynamicFontConvertCase);
    withFallback->SetFontSize(20);
    withFallback->GetFontNamesForWrite().push_back(EngineString("DejaVu Sans"));
    // This font carries its own data, so its faces are in its cache before any glyph is asked for,
    // and the search can find them there.
    Font* provider = NewDynamicFont(kDejaVuSans, 20);
    withFallback->GetFallbackFontsForWrite().push_back(PPtr<Font>(provider));
    EXPECT_TRUE(withFallback->RenderGlyph('A', 20, 0, glyph)) << "through the fallback font's face";
    EXPECT_TRUE(withFallback->GetFaceCache().empty()) << "nothing is opened into a cache from a fallback";
    // Swaps the working provider for the font whose cache holds the null entry. The name and size
    // stay the same, so the fallback alone makes the difference.
    withFallback->GetFallbackFontsForWrite().clear();
    withFallback->GetFallbackFontsForWrite().push_back(PPtr<Font>(font));
    EXPECT_FALSE(withFallback->RenderGlyph('A', 20, 0, glyph)) << "the fallback's empty entry answers none";
}
