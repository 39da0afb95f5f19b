// The dynamic font's glyph texture: packing, rotation, rebuilds and growth,
// rich-text formats, and the characters no face has.
#include "runtime/text/TextMeshCache.h"
#include "runtime/text/tests/TextTestFixture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
// Requests characters from dynamic fonts and checks where their glyphs land, reading the texture
// back from the recording device and comparing it with FreeType's own rendering. Where a test
// needs texels it multiplies uv by 256, the side the texture starts with. The fixture hooks the
// rebuild callback to this counter and zeroes it in SetUp, since a global outlives a test. Further
// tests cover the format stack behind tags, which gets one entry pushed before any tag is applied,
// and requests that cannot be met.
int gRebuiltCalls = 0;


// FreeType's own bitmap of a character at a size, no hinting.
std::vector<uint8_t> FreeTypeBitmap(const char* path, uint32_t code, int size, int& width, int& rows)
{
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Face(library, path, 0, &face);
    // FreeType takes the size in 64ths of a point, and at 72 dpi a point is a pixel: 16 becomes
    // 1024 and renders at 16 pixels.
    FT_Set_Char_Size(face, 0, size * 64, 72, 72);
    FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
    const FT_Bitmap& b = face->glyph->bitmap;
    width = (int)b.width, rows = (int)b.rows;
    std::vector<uint8_t> out;
    // Rows are pitch bytes apart, which can be more than the width, so they are copied without
    // their padding. The copy must come before FT_Done_Face, which frees the bitmap.
    for (unsigned r = 0; r < b.rows; ++r)
        for (unsigned c = 0; c < b.width; ++c)
            out.push_back(b.buffer[r * b.pitch + c]);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out;
}
} // namespace

class FontTextureTest : public TextSceneTest
{
protected:
    void SetUp() override
    {
        TextSceneTest::SetUp();
        gRebuiltCalls = 0;
        Registered<TextSlots>().InvokeTextureRebuilt = [](Object&) { ++gRebuiltCalls; };
    }
    // Size 0 asks for the font's own size. No tags are passed, so the whole text has one size and
    // style.
    bool Request(Font& font, const std::vector<uint16_t>& text, int size = 0, int style = 0)
    {
        return font.RequestCharacters(text.data(), (int)text.size(), size, style, nullptr, 0);
    }
};

TEST_F(FontTextureTest, ControlCodesAddNothing)
{
    Font* font = NewDynamicFont(kDejaVuSans, 16);
    std::vector<uint16_t> controls;
    for (uint16_t c = 0; c < 32; ++c)
        controls.push_back(c);
    EXPECT_TRUE(Request(*font, controls));
    EXPECT_TRUE(font->GetCharacterRects().empty());
}

TEST_F(FontTextureTest, FirstGlyphLandsAtTheOriginWithItsTexels)
{
    Font* font = NewDynamicFont(kDejaVuSans, 16);
    EXPECT_EQ(font->GetCellSize(), 128);
    const int uploadsBefore = m_Device->regionUploads;
    // The repeat inside the text and the second request both find the entry already made, so one
    // upload is expected for three requested characters.
    ASSERT_TRUE(Request(*font, UTF16("AA")));
    EXPECT_TRUE(Request(*font, UTF16("A")));
    EXPECT_EQ(m_Device->regionUploads - uploadsBefore, 1) << "A is rendered once";
    ASSERT_EQ(font->GetCharacterRects().size(), 1u);
    int width = 0, rows = 0;
    const std::vector<uint8_t> expected = FreeTypeBitmap(kDejaVuSans, 'A', 16, width, rows);
    const CharacterInfo& a = font->GetCharacterRects()[0];
    EXPECT_EQ(a.uv.x, 0.0f);
    // The height is negative, so the glyph's first row lies at y + height = 0, the first texel row
    // of the texture.
    EXPECT_FLOAT_EQ(a.uv.y, (float)rows / 256);
    EXPECT_FLOAT_EQ(a.uv.width, (float)width / 256);
    EXPECT_FLOAT_EQ(a.uv.height, -(float)rows / 256);
    EXPECT_EQ(a.vert.width, (float)width);
    EXPECT_EQ(a.vert.height, -(float)rows);
    EXPECT_FALSE(a.flipped);
    const GlyphRecordingDevice::Image& image = TextureImage(*font);
    ASSERT_EQ(image.width, 256);
    std::vector<uint8_t> stored;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < width; ++c)
            stored.push_back(image.texels[(size_t)r * 256 + c]);
    EXPECT_EQ(stored, expected);
    // The next glyph goes to a corner beside or below it, never over it.
    ASSERT_TRUE(Request(*font, UTF16("B")));
    const CharacterInfo& b = font->GetCharacterRects()[1];
    const float bx = b.uv.x * 256, by = (b.uv.y + b.uv.height) * 256;
    // The extra 1 demands a free texel between the two glyphs; without one, filtering could blend
    // their edges.
    EXPECT_TRUE(bx >= width + 1 || by >= rows + 1) << bx << " " << by;
}

TEST_F(FontTextureTest, WideGlyphsAreStoredTurned)
{
    Font* font = NewDynamicFont(kDejaVuSans, 40);
    // An em dash is much wider than tall.
    const uint16_t dash = 0x2014;
    ASSERT_TRUE(font->RequestCharacters(&dash, 1, 0, 0, nullptr, 0));
    int width = 0, rows = 0;
    const std::vector<uint8_t> glyph = FreeTypeBitmap(kDejaVuSans, dash, 40, width, rows);
    ASSERT_GT(width, rows);
    const CharacterInfo& info = font->GetCharacterRects()[0];
    EXPECT_TRUE(info.flipped);
    EXPECT_EQ(info.vert.width, (float)width) << "the vertex rectangle keeps the glyph's own shape";
    EXPECT_EQ(info.vert.height, -(float)rows);
    EXPECT_FLOAT_EQ(info.uv.width, (float)rows / 256);
    EXPECT_FLOAT_EQ(info.uv.height, -(float)width / 256);
    const GlyphRecordingDevice::Image& image = TextureImage(*font);
    const int tx = (int)std::lround(info.uv.x * 256), ty = (int)std::lround((info.uv.y + info.uv.height) * 256);
    // Texel row r, column c holds glyph row rows - 1 - c, column width - 1 - r. For a glyph 4 wide
    // and 2 high, texel (0, 0) comes from its last row and column, (1, 3), and texel (3, 1) from
    // (0, 0).
    for (int r = 0; r < width; ++r)
        for (int c = 0; c < rows; ++c)
            ASSERT_EQ(image.texels[(size_t)(ty + r) * 256 + tx + c], glyph[(size_t)(rows - 1 - c) * width + (width - 1 - r)])
                << r << " " << c;
}

// New font names reset the texture: a label asked again is laid out over its
// glyphs packed anew, not over the place where the next text's glyphs now are.
TEST_F(FontTextureTest, NewFontNamesLayLabelsOutAgain)
{
    Font* font = NewDynamicFont(kDejaVuSans, 16);
    const std::vector<uint16_t> first = UTF16("AB"), next = UTF16("CD");
    auto get = [&](const std::vector<uint16_t>& text) {
        return GetCachedTextMesh(text.data(), (int)text.size(), font, 0, 0, 0, 4, 1, false, false, 0xFFFFFFFF, 0, 0);
    };
    // Laying out the first label now puts its mesh in the cache, so that there is an old layout
    // that could come back later.
    ASSERT_NE(get(first), nullptr);
    Font::FontNames names;
    names.emplace_back("Another family");
    font->SetFontNames(names);
    EXPECT_FALSE(font->LookupCharacter('A', 0, 0));
    // The order matters: the next label is packed first after the reset and takes the place 'A'
    // had. A stale layout for the first label would then point at the glyph of 'C', with equal uv.
    const CachedTextMesh* packedFirst = get(next);
    const CachedTextMesh* again = get(first);
    ASSERT_TRUE(packedFirst != nullptr && again != nullptr);
    EXPECT_TRUE(font->LookupCharacter('A', 0, 0));
    ASSERT_FALSE(again->drawVertices.empty());
    EXPECT_NE(again->drawVertices[0].uv, packedFirst->drawVertices[0].uv) << "'A' drawn with the glyph of 'C'";
}

TEST_F(FontTextureTest, OverflowRebuildsThenGrowsAndTellsScriptsOnce)
{
    Font* font = NewDynamicFont(kDejaVuSans, 90);
    EXPECT_TRUE(Request(*font, UTF16("ABCD")));
    EXPECT_EQ(gRebuiltCalls, 0);
    // Twenty large capitals do not fit 256 x 256: a rebuild with the frame's
    // characters, then a doubled height.
    ASSERT_TRUE(Request(*font, UTF16("EFGHIJKLMNOPQRSTUVWX")));
    EXPECT_EQ(font->GetTextureWidth(), 256);
    EXPECT_GE(font->GetTextureHeight(), 512);
    // One notice is expected for the request as a whole, although it both rebuilds and grows the
    // texture.
    EXPECT_EQ(gRebuiltCalls, 1);
    for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWX"))
        EXPECT_TRUE(font->LookupCharacter(c, 0, 0)) << c;
    EXPECT_EQ(TextureImage(*font).height, font->GetTextureHeight());
}

TEST_F(FontTextureTest, GrowingPastTheLimitFailsWithOneError)
{
    Font* font = NewDynamicFont(kDejaVuSans, 16);
    LogCapture log;
    // 3000 is below the size cap of 4096, so it is the room that runs out here, once both sides
    // have reached 4096.
    EXPECT_FALSE(Request(*font, UTF16("WMQ"), 3000));
    EXPECT_EQ(CountMessages(log, "Failed to generate dynamic font texture"), 1);
    EXPECT_EQ(font->GetTextureWidth(), 4096);
    EXPECT_EQ(font->GetTextureHeight(), 4096);
}

TEST_F(FontTextureTest, SizesBeyondTheCapRenderNoGlyph)
{
    Font* font = NewDynamicFont(kDejaVuSans, 16);
    const int uploads = m_Device->regionUploads;
    // Past the cap the request still succeeds: it uploads nothing and leaves an entry without an
    // advance, which the lookup below finds.
    EXPECT_TRUE(Request(*font, UTF16("A"), 5000));
    EXPECT_EQ(m_Device->regionUploads, uploads);
    EXPECT_TRUE(font->LookupCharacter('A', 5000, 0));
    EXPECT_EQ(font->GetCharacterAdvance('A', 5000, 0), 0.0f);
}

TEST_F(FontTextureTest, TagsSetSizeAndStyleAndClosingTagsPopThem)
{
    Font* font = NewDynamicFont(kDejaVuSans, 16);
    // "<b>A</b>B": a bold tag of 3 characters, then a closing tag of 4.
    const std::vector<uint16_t> text = UTF16("<b>A</b>B");
    RichTextTag tags[2];
    // Positions count in the full text with its tags: 'A' is at 3, the closing tag covers 4 to 7
    // and 'B' is at 8. Flag 0x8000 marks a closing tag, and the low bit is the bold style.
    tags[0].position = 0, tags[0].length = 3, tags[0].flags = 1;
    tags[1].position = 4, tags[1].length = 4, tags[1].flags = 0x8000 | 1;
    ASSERT_TRUE(font->RequestCharacters(text.data(), (int)text.size(), 0, 0, tags, 2));
    EXPECT_TRUE(font->LookupCharacter('A', 0, 1));
    EXPECT_FALSE(font->LookupCharacter('A', 0, 0));
    EXPECT_TRUE(font->LookupCharacter('B', 0, 0));
    EXPECT_FALSE(font->LookupCharacter('<', 0, 0)) << "the tag's characters are skipped";

    TextFormatStack stack;
    stack.Push(TextFormatEntry());
    RichTextTag sized;
    // Flag 8 says that the tag sets a size; the low bits hold the style, here 2.
    sized.flags = 8 | 2;
    sized.size = 40;
    stack.ApplyTag(sized);
    EXPECT_EQ(stack.Top().size, 40);
    EXPECT_EQ(stack.Top().style, 2);
    RichTextTag closing;
    closing.flags = 0x8000;
    stack.ApplyTag(closing);
    stack.ApplyTag(closing);
    EXPECT_EQ(stack.Depth(), 1u) << "an unmatched closing tag keeps the first entry";
}

// Tags nested past the levels the stack keeps inline: each closing tag gives
// back the level under it, across the boundary both ways.
TEST(TextFormatStack, DeepNestingClosesBackToEachLevel)
{
    const int kLevels = 20;
    TextFormatStack stack;
    TextFormatEntry first;
    first.size = 1;
    stack.Push(first);
    // The size equals the level, so Top().size tells which entry is on top. The loop starts at 2
    // because the entry pushed above is level 1.
    for (int level = 2; level <= kLevels; ++level)
    {
        RichTextTag sized;
        sized.flags = 8;
        sized.size = level;
        stack.ApplyTag(sized);
        ASSERT_EQ(stack.Depth(), size_t(level));
        EXPECT_EQ(stack.Top().size, level);
    }
    RichTextTag closing;
    closing.flags = 0x8000;
    for (int level = kLevels - 1; level >= 1; --level)
    {
        stack.ApplyTag(closing);
        ASSERT_EQ(stack.Depth(), size_t(level));
        EXPECT_EQ(stack.Top().size, level);
    }
    stack.ApplyTag(closing);
    EXPECT_EQ(stack.Top().size, 1) << "the first entry stays";
}

TEST_F(FontTextureTest, CharactersNoFaceHasArePackedOnce)
{
    Font* font = NewDynamicFont(kDejaVuSans, 16);
    // U+0085 has no glyph in any face here.
    const uint16_t missing = 0x85;
    ASSERT_TRUE(font->RequestCharacters(&missing, 1, 0, 0, nullptr, 0));
    ASSERT_EQ(font->GetCharacterRects().size(), 1u);
    // The zero-width entry records that the character was tried; later requests find it and add
    // nothing.
    EXPECT_EQ(font->GetCharacterRects()[0].width, 0.0f);
    EXPECT_TRUE(font->LookupCharacter(missing, 0, 0));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(font->RequestCharacters(&missing, 1, 0, 0, nullptr, 0));
    EXPECT_EQ(font->GetCharacterRects().size(), 1u) << "no new texture space for it";
    // A space has a blank glyph with an advance.
    const uint16_t space = ' ';
    ASSERT_TRUE(font->RequestCharacters(&space, 1, 0, 0, nullptr, 0));
    EXPECT_GT(font->GetCharacterAdvance(' ', 0, 0), 0.0f);
}

TEST_F(FontTextureTest, AFontWithoutTextureAnswersFalse)
{
    Font* font = NewFont();
    font->SetConvertCase(kDynamicFontConvertCase);
    font->SetFontSize(16);
    // A dynamic font needs a texture to pack into, so the request fails. A static font has nothing
    // to pack and answers true.
    EXPECT_FALSE(Request(*font, UTF16("A")));
    Font* staticFont = NewFont();
    EXPECT_TRUE(Request(*staticFont, UTF16("A")));
}

TEST_F(FontTextureTest, AGlyphLargerThanTheCellFailsWithoutWalkingEveryCell)
{
    // A stored size of 0 gives cells of one texel; with padding no character
    // rectangle fits one. The cells are not searched one by one for room that
    // cannot be there (16 million of them at 4096 x 4096).
    Font* font = NewDynamicFont(kDejaVuSans, 0);
    font->SetCharacterPadding(2);
    ASSERT_TRUE(font->ResetCachedTexture());
    ASSERT_EQ(font->GetCellSize(), 1);
    // Packing is called directly, without a request around it. With a padding of 2 even an empty
    // glyph needs more than the one texel of a cell, and the failure must leave the cell index and
    // the table as they were.
    EXPECT_FALSE(font->AddCharacterToTexture('A', 0, 0));
    EXPECT_EQ(font->GetCellIndex(), 0) << "the cell in use stays";
    EXPECT_TRUE(font->GetCharacterRects().empty());
}
