// The font's character tables and queries, and its stored form.
#include "runtime/text/tests/TextTestFixture.h"
#include "runtime/text/tests/TextTestSupport.h"

#include <cmath>

namespace
{
// Exercises fonts through their character tables, from a code's index to its advance, and through
// the bytes they store. Entry builds table rows told apart by advance and x; tests install them
// with SetCharacterRects, and the queries turn a code into an index and look that up. Static fonts
// answer from the installed table, while dynamic ones, marked by the convert-case mode, fill it
// from requests. The storage tests write a font, in places patch the bytes, and read them into a
// new font, which ties them to the stored field order.
CharacterInfo Entry(int index, float advance, float x = 0)
{
    CharacterInfo e;
    e.index = index;
    e.width = advance;
    e.vert = Rectf(x, 0, 8, -8);
    e.uv = Rectf(x / 64, 0, 0.125f, 0.125f);
    return e;
}

} // namespace

using FontTest = TextSceneTest;

// The index is the converted code less the start offset. With a conversion mode the expectations
// work on a single byte: 321 is 256 + 65, so modes 1 and 2 give 'A' and 'a', and 200 comes out as
// -56, that byte read as signed. Mode 0 keeps the full code, hence 321 - 5 = 316.
TEST_F(FontTest, CaseConversionAndOffsetMakeTheIndex)
{
    struct Case
    {
        int convertCase, offset, code, index;
    };
    const Case cases[] = {
        { 2, 0, 'A', 'a' }, { 2, 32, 'A', 'a' - 32 }, { 1, 0, 'a', 'A' }, { 0, 0, 'a', 'a' }, { 0, 0, 'A', 'A' },
        { 1, 0, 321, 'A' }, { 2, 0, 321, 'a' }, { 0, 0, 321, 321 }, { 1, 0, 200, 200 - 256 }, { 0, 5, 321, 316 },
    };
    Font* font = NewFont();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << c.convertCase << " code " << c.code);
        font->SetConvertCase(c.convertCase);
        font->SetAsciiStartOffset(c.offset);
        EXPECT_EQ(font->CharacterToIndex(c.code), c.index);
    }
}

TEST_F(FontTest, StaticLookupsFollowTheDirectAndGlyphTables)
{
    Font* font = NewFont();
    font->SetFontSize(16);
    Font::CharacterArray rects = { Entry('A', 5, 1), Entry('A', 7, 2), Entry(256, 9), Entry(-1, 3) };
    // Index -1 takes its position (3) in the array.
    font->SetCharacterRects(rects);
    EXPECT_EQ(font->GetCharacterRects()[3].index, 3);
    EXPECT_EQ(font->GetCharacterAdvance('A', 0, 0), 7.0f) << "the later direct entry wins";
    EXPECT_TRUE(font->HasCharacter(256, 0, 0)) << "index 256 lives in the glyph table";
    EXPECT_TRUE(font->HasCharacter(3, 0, 0));
    EXPECT_FALSE(font->HasCharacter('B', 0, 0));
    EXPECT_EQ(font->GetCharacterAdvance('B', 0, 0), 0.0f);
    // Glyph table: the earlier of two equal keys wins; -1 goes there too.
    rects = { Entry(300, 4), Entry(300, 6) };
    font->SetCharacterRects(rects);
    EXPECT_EQ(font->GetCharacterAdvance(300, 0, 0), 4.0f);
    // The offset is applied at query time, with no new table: 399 - 400 = -1.
    font->SetAsciiStartOffset(400);
    EXPECT_FALSE(font->HasCharacter(399, 0, 0)) << "index -1 is a glyph-table key, not a direct slot";
    font->SetAsciiStartOffset(0);
    // For a static font kerning multiplies the advance: 4 * 2 = 8.
    font->SetKerning(2.0f);
    EXPECT_EQ(font->GetCharacterAdvance(300, 0, 0), 8.0f);
}

// Size 0 and the font's own 16, with style 0, are no override. Size 32 or style 1 logs an error,
// yet the lookup still succeeds with the one entry the table has.
TEST_F(FontTest, StaticFontsReportSizeAndStyleOverridesOncePerQuery)
{
    Font* font = NewFont();
    font->SetFontSize(16);
    Font::CharacterArray rects = { Entry('A', 5) };
    font->SetCharacterRects(rects);
    struct Case
    {
        int size, style, errors;
        bool found;
    };
    const Case cases[] = { { 16, 0, 0, true }, { 0, 0, 0, true }, { 32, 0, 1, true }, { 0, 1, 1, true } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " style " << c.style);
        LogCapture log;
        EXPECT_EQ(font->LookupCharacter('A', c.size, c.style), c.found);
        EXPECT_EQ(CountMessages(log, "Font size and style overrides are only supported for dynamic fonts."), c.errors);
    }
}

// Spacing grows by the size over the font size: 18 * 32 / 16 = 36, and the inverse query gives 36
// * 16 / 18 = 32. Size 0 stands for the font's own size.
TEST_F(FontTest, LineSpacingScalesWithTheSize)
{
    Font* font = NewFont();
    font->SetFontSize(16);
    font->SetLineSpacing(18);
    EXPECT_EQ(font->GetLineSpacingForSize(0), 18.0f);
    EXPECT_EQ(font->GetLineSpacingForSize(32), 36.0f);
    EXPECT_EQ(font->GetLineSpacingForSize(16), 18.0f);
    EXPECT_EQ(font->GetSizeForLineSpacing(36), 32.0f);
    font->SetFontSize(0);
    EXPECT_EQ(font->GetLineSpacingForSize(32), 18.0f);
}

TEST_F(FontTest, OlderDataWithNegativePixelScaleIsRescaledByTheTextureWidth)
{
    Font* font = NewFont();
    Texture2D* texture = NewTexture();
    // Width and height differ so that only the width gives the numbers below: 0.5 / 256 for the
    // scale, and 256 / 0.5 = 512 for the advance and the line spacing, both stored as 1.
    ASSERT_TRUE(texture->ResetFormatAndSize(256, 64, kTexFormatAlpha8, 0, 1, 0));
    font->SetTexture(PPtr<Texture>(texture));
    font->SetPixelScale(-0.5f);
    font->SetLineSpacing(1.0f);
    Font::CharacterArray rects = { Entry('A', 1.0f) };
    font->SetCharacterRects(rects);
    // The negative pixel scale sets off the rescaling, and the texture must be in place by then
    // because its width is needed.
    font->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_FLOAT_EQ(font->GetPixelScale(), 0.5f / 256);
    const CharacterInfo& a = font->GetCharacterRects()[0];
    EXPECT_FLOAT_EQ(a.vert.width, 512.0f);
    EXPECT_FLOAT_EQ(a.vert.height, -512.0f);
    EXPECT_FLOAT_EQ(a.width, 512.0f);
    EXPECT_FLOAT_EQ(font->GetLineSpacing(), 512.0f);
}

TEST_F(FontTest, DynamicFontsHaveEveryPrintableCode)
{
    Font* font = NewFont();
    // The mode alone makes the font dynamic. Nothing has been requested here, so the answer comes
    // from the code itself: false below 32, true from there up, and true for -1.
    font->SetConvertCase(kDynamicFontConvertCase);
    struct Case
    {
        int code;
        bool has;
    };
    for (const Case& c : { Case{ 9, false }, Case{ 10, false }, Case{ 31, false }, Case{ 32, true }, Case{ 0x4E00, true },
                           Case{ -1, true } })
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(font->HasCharacter(c.code, 0, 0), c.has);
    }
}

TEST_F(FontTest, FontNamesChangeOnlyOnDynamicFontsAndOnlyWhenDifferent)
{
    Font* font = NewFont();
    LogCapture log;
    Font::FontNames names = { EngineString("DejaVu Sans") };
    font->SetFontNames(names);
    EXPECT_EQ(CountMessages(log, "Font.names can only be set for dynamic fonts."), 1);
    EXPECT_TRUE(font->GetFontNames().empty());

    Font* dynamic = NewDynamicFont(kDejaVuSans, 16);
    const uint16_t a = 'A';
    ASSERT_TRUE(dynamic->RequestCharacters(&a, 1, 0, 0, nullptr, 0));
    Font::FontNames same = dynamic->GetFontNames();
    dynamic->SetFontNames(same);
    EXPECT_TRUE(dynamic->LookupCharacter('A', 0, 0)) << "an equal list keeps the characters";
    dynamic->SetFontNames(names);
    EXPECT_FALSE(dynamic->LookupCharacter('A', 0, 0)) << "a new list resets the texture";
}

TEST_F(FontTest, StaticFontRoundTripsWithTablesAndKerning)
{
    Font* font = NewFont();
    font->SetObjectName("pixel");
    font->SetFontSize(12);
    font->SetAscent(9.5f);
    font->SetConvertCase(1);
    font->SetAsciiStartOffset(32);
    font->SetCharacterSpacing(2);
    font->SetCharacterPadding(1);
    font->SetLineSpacing(14);
    font->SetPixelScale(0.25f);
    Font::CharacterArray rects = { Entry(33, 5, 1), Entry(34, 6, 2) };
    rects[1].flipped = true;
    font->SetCharacterRects(rects);
    font->GetKerningValuesForWrite().push_back({ { 'A', 'V' }, -1.5f });
    font->GetKerningValuesForWrite().push_back({ { 'A', 'V' }, -2.0f });
    font->GetFontNamesForWrite().push_back(EngineString("Pixel"));
    const std::string stored = WriteStored(*font);

    Font* copy = NewFont();
    ReadStored(*copy, stored);
    EXPECT_EQ(copy->GetFontSize(), 12);
    EXPECT_EQ(copy->GetAscent(), 9.5f);
    EXPECT_EQ(copy->GetConvertCase(), 1);
    EXPECT_EQ(copy->GetAsciiStartOffset(), 32);
    EXPECT_EQ(copy->GetCharacterSpacing(), 2);
    EXPECT_EQ(copy->GetCharacterPadding(), 1);
    EXPECT_EQ(copy->GetLineSpacing(), 14.0f);
    EXPECT_EQ(copy->GetPixelScale(), 0.25f);
    ASSERT_EQ(copy->GetCharacterRects().size(), 2u);
    EXPECT_EQ(copy->GetCharacterRects()[1].width, 6.0f);
    EXPECT_TRUE(copy->GetCharacterRects()[1].flipped);
    EXPECT_EQ(copy->GetCharacterRects()[0].uv, rects[0].uv);
    ASSERT_EQ(copy->GetKerningValues().size(), 2u) << "equal pairs are kept in the order read";
    EXPECT_EQ(copy->GetKerningValues()[1].second, -2.0f);
    ASSERT_EQ(copy->GetFontNames().size(), 1u);
    EXPECT_STREQ(copy->GetFontNames()[0].c_str(), "Pixel");
    EXPECT_EQ(WriteStored(*copy), stored);
    // Each character takes 44 bytes.
    Font* bigger = NewFont();
    rects.push_back(Entry(35, 1));
    bigger->SetCharacterRects(rects);
    Font* smaller = NewFont();
    // The 44 bytes are 4 for the index, 16 for each of the two rectangles, 4 for the width and 4
    // for the flag, which is one byte padded to a word. The fonts differ only in their tables, so
    // three rows make the whole difference of 132.
    EXPECT_EQ(WriteStored(*bigger).size() - WriteStored(*smaller).size(), 3 * 44u);
}

TEST_F(FontTest, DynamicFontsStoreAnEmptyCharacterTable)
{
    Font* font = NewDynamicFont(kDejaVuSans, 16);
    const uint16_t text[2] = { 'A', 'b' };
    ASSERT_TRUE(font->RequestCharacters(text, 2, 0, 0, nullptr, 0));
    ASSERT_EQ(font->GetCharacterRects().size(), 2u);
    const std::string stored = WriteStored(*font);
    // The plain font gets the same settings but no characters. Equal bytes therefore show that the
    // two entries in memory were left out of the stream.
    Font* plain = NewFont();
    plain->SetConvertCase(kDynamicFontConvertCase);
    plain->SetFontData(font->GetFontData());
    plain->GetFontNamesForWrite() = font->GetFontNames();
    plain->SetFontSize(16);
    plain->SetTexture(font->GetTexture());
    EXPECT_EQ(stored, WriteStored(*plain));

    // A stored table in a dynamic font is read and dropped.
    Font* staticFont = NewFont();
    Font::CharacterArray rects = { Entry(65, 5) };
    staticFont->SetCharacterRects(rects);
    // The table is written while the font is static and the mode is patched in afterwards, because
    // a dynamic font would write an empty table.
    std::string withTable = WriteStored(*staticFont);
    // m_ConvertCase sits after the name (4 + 0 bytes) and five words.
    const size_t convertCaseAt = 4 + 5 * 4;
    const int32_t dynamicMark = kDynamicFontConvertCase;
    withTable.replace(convertCaseAt, 4, reinterpret_cast<const char*>(&dynamicMark), 4);
    Font* reader = NewFont();
    ReadStored(*reader, withTable);
    EXPECT_TRUE(reader->IsDynamic());
    // The rows still have to be read through before they are dropped, or the fields after them
    // would be taken from the wrong place.
    EXPECT_TRUE(reader->GetCharacterRects().empty());
}

TEST_F(FontTest, StoredMetricsAreClampedWhenRead)
{
    struct Case
    {
        float storedSize;
        int32_t spacing, padding;
        int size, spacingRead, paddingRead;
    };
    // The size loses its fraction (16.9 gives 16), and all three metrics end up within 0 to 4096.
    // NaN compares false with any bound, so it gets a row of its own; it reads as 0.
    const Case cases[] = {
        { 16.9f, 1, 0, 16, 1, 0 },
        { 1e9f, 100000, 70000, 4096, 4096, 4096 },
        { -3.0f, -5, -1, 0, 0, 0 },
        { NAN, 2, 3, 0, 2, 3 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.storedSize);
        Font* font = NewFont();
        font->SetCharacterSpacing(c.spacing);
        font->SetCharacterPadding(c.padding);
        std::string stored = WriteStored(*font);
        // m_FontSize is the 3rd word from the end region: locate it by writing a marker.
        Font* marked = NewFont();
        // Spacing and padding must match those of the first font: they are stored ahead of the
        // size, so a difference there would end the search too early.
        marked->SetCharacterSpacing(c.spacing);
        marked->SetCharacterPadding(c.padding);
        marked->SetFontSize(777);
        const std::string markedStored = WriteStored(*marked);
        size_t at = 0;
        while (at < stored.size() && stored[at] == markedStored[at])
            ++at;
        // The first differing byte need not start the word. Stored low byte first, 777 as a float
        // begins with a zero byte, which the other size can share, so the search may stop one byte
        // in. Rounding down to a multiple of 4 gives the start.
        at -= at % 4;
        stored.replace(at, 4, reinterpret_cast<const char*>(&c.storedSize), 4);
        Font* copy = NewFont();
        ReadStored(*copy, stored);
        EXPECT_EQ(copy->GetFontSize(), c.size);
        EXPECT_EQ(copy->GetCharacterSpacing(), c.spacingRead);
        EXPECT_EQ(copy->GetCharacterPadding(), c.paddingRead);
    }
}

TEST_F(FontTest, TypeTreeMatchesTheStoredLayout)
{
    Font* font = NewFont();
    // The text is compared as a whole, so field order, types, nesting and align marks count. The
    // align on flipped is what pads a stored character to 44 bytes.
    const std::string expected = R"(Font Base v4
  string m_Name m1
    Array Array m1 align
      int size m1
      char data m1
  int m_AsciiStartOffset
  float m_Kerning
  float m_LineSpacing
  int m_CharacterSpacing
  int m_CharacterPadding
  int m_ConvertCase
  PPtr<Material> m_DefaultMaterial
    int m_FileID m1
    int m_PathID m1
  vector m_CharacterRects
    Array Array
      int size
      CharacterInfo data v2
        unsigned int index
        Rectf uv v2
          float x
          float y
          float width
          float height
        Rectf vert v2
          float x
          float y
          float width
          float height
        float width
        bool flipped align
  PPtr<Texture> m_Texture m1
    int m_FileID m1
    int m_PathID m1
  map m_KerningValues m1
    Array Array m1
      int size m1
      pair data m1
        pair first m1
          UInt16 first m1
          UInt16 second m1
        float second m1
  float m_PixelScale m1 align
  vector m_FontData m1 align
    Array Array m1
      int size m1
      char data m1
  float m_FontSize m1
  float m_Ascent m1
  unsigned int m_DefaultStyle m1
  vector m_FontNames m1
    Array Array m1
      int size m1
      string data m1
        Array Array m1 align
          int size m1
          char data m1
  vector m_FallbackFonts m1 align
    Array Array m1
      int size m1
      PPtr<Font> data m1
        int m_FileID m1
        int m_PathID m1
  int m_FontRenderingMode
)";
    EXPECT_EQ(TypeTreeText(*font), expected);
}
