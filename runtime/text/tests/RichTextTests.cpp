// The rich-text markup parser's table of texts, its safety against hostile
// texts, and the layout of tagged text: skipped tags, format changes and
// image quads.
#include "runtime/text/RichTextParser.h"
#include "runtime/text/TextMeshGenerator.h"
#include "runtime/text/tests/TextTestFixture.h"
#include "testing/GridFont.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace
{
// Widens byte by byte, which is right for plain ASCII only. No terminating zero is added, so
// callers pass the length along with the data.
std::vector<uint16_t> UTF16(const char* text) { return std::vector<uint16_t>(text, text + std::strlen(text)); }

std::vector<RichTextTag> ParseText(const char* text, float scale = 1.0f)
{
    const std::vector<uint16_t> utf16 = UTF16(text);
    std::vector<RichTextTag> changes;
    RichTextParser::Parse(utf16.data(), (int)utf16.size(), changes, scale);
    return changes;
}

// Red goes into the lowest byte and alpha into the highest, so opaque red is 0xFF0000FF.
uint32_t RGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return (uint32_t)r | ((uint32_t)g << 8) | ((uint32_t)b << 16) | ((uint32_t)a << 24);
}
} // namespace

// A matched pair gives two changes, one for the start tag and one for the end tag. Unknown names,
// a lone bracket and an end tag that matches no start give none, and names are matched without
// regard to case.
TEST(RichTextParser, TagsInTextOrder)
{
    const struct
    {
        const char* text;
        float scale;
        size_t count;
        // The position is the index of the opening bracket and the length counts both brackets, so
        // the colour tag with #f00 is 12 long. The flags are 1 for bold, 4 for colour and 8 for
        // size.
        int position, length, flags;
        // White stands both for a tag that sets no colour and for a colour that cannot be read,
        // such as #12 or an unknown name; the tag itself still counts.
        uint32_t color;
        // The size is multiplied by the scale, so 20 at 1.5 gives 30. A number too large stops at
        // kMaxTagSize and a negative one becomes 0.
        int size;
    } cases[] = {
        {"<b>bold</b>", 1, 2, 0, 3, 1, 0xFFFFFFFF, 0},
        {"<color=#f00>x</color>", 1, 2, 0, 12, 4, RGBA(255, 0, 0, 255), 0},
        {"<color='red'>x</color>", 1, 2, 0, 13, 4, RGBA(255, 0, 0, 255), 0},
        {"<color=Red>x</color>", 1, 2, 0, 11, 4, RGBA(255, 0, 0, 255), 0},
        {"<color=#11223344>x</color>", 1, 2, 0, 17, 4, RGBA(0x11, 0x22, 0x33, 0x44), 0},
        {"<color=#12>x</color>", 1, 2, 0, 11, 4, 0xFFFFFFFF, 0},
        {"<color=nocolour>x</color>", 1, 2, 0, 16, 4, 0xFFFFFFFF, 0},
        {"<size=20>x</size>", 1.5f, 2, 0, 9, 8, 0xFFFFFFFF, 30},
        {"<size=99999999999>x</size>", 1, 2, 0, 18, 8, 0xFFFFFFFF, RichTextParser::kMaxTagSize},
        {"<size=-5>x</size>", 1, 2, 0, 9, 8, 0xFFFFFFFF, 0},
        {"<b>x</i>", 1, 0, 0, 0, 0, 0, 0},
        {"<bold>", 1, 0, 0, 0, 0, 0, 0},
        {"a<x>b", 1, 0, 0, 0, 0, 0, 0},
        {"<B>x</b>", 1, 2, 0, 3, 1, 0xFFFFFFFF, 0},
        {"<", 1, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::vector<RichTextTag> changes = ParseText(c.text, c.scale);
        ASSERT_EQ(changes.size(), c.count);
        // With no changes expected there is no element to look at, and indexing the empty vector
        // would be undefined.
        if (c.count == 0)
            continue;
        EXPECT_EQ(changes[0].position, c.position);
        EXPECT_EQ(changes[0].length, c.length);
        EXPECT_EQ(changes[0].flags, c.flags);
        EXPECT_EQ(changes[0].color, c.color);
        EXPECT_EQ(changes[0].size, c.size);
        // The end repeats the flags of its start with 0x8000 added, which tells which format it
        // closes.
        EXPECT_EQ(changes[1].flags, 0x8000 | c.flags);
    }
    // The end tag starts after 3 tag characters and 4 letters, at 7, and is itself 4 characters
    // long.
    const std::vector<RichTextTag> bold = ParseText("<b>bold</b>");
    EXPECT_EQ(bold[1].position, 7);
    EXPECT_EQ(bold[1].length, 4);
}

TEST(RichTextParser, AQuadCarriesItsAttributesAndAnEndOfLengthZero)
{
    const std::vector<RichTextTag> changes = ParseText("<quad material=1 size=32 x=0.5 y=0 width=0.5 height=1>");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].flags, 32 | 16 | 8);
    EXPECT_EQ(changes[0].materialIndex, 1);
    EXPECT_EQ(changes[0].size, 32);
    EXPECT_EQ(changes[0].x, 0.5f);
    EXPECT_EQ(changes[0].y, 0.0f);
    EXPECT_EQ(changes[0].width, 0.5f);
    EXPECT_EQ(changes[0].height, 1.0f);
    EXPECT_EQ(changes[1].flags, 0x8000 | 32 | 16 | 8);
    // A quad has no end tag in the text, so the parser adds the closing change itself, and that
    // change covers no characters.
    EXPECT_EQ(changes[1].length, 0);
    // Both numbers are beyond the int range: the size stops at the tag limit, the material at the
    // largest int.
    const std::vector<RichTextTag> huge = ParseText("<quad size=2147483648000 material=99999999999>");
    ASSERT_EQ(huge.size(), 2u);
    EXPECT_EQ(huge[0].size, RichTextParser::kMaxTagSize);
    EXPECT_EQ(huge[0].materialIndex, 2147483647) << "saturated, not wrapped";
}

TEST(RichTextParser, QuadNumbersReadTheSameInACommaLocale)
{
    // A private copy of a German locale, whose decimal separator is a comma.
    const std::string folder = (std::filesystem::temp_directory_path() / "qorta-richtext-locale").string();
    std::filesystem::create_directories(folder);
    const std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "localedef cannot build de_DE (the locales package is missing)";
    // The C library looks for locales in this folder, so the variable must be set before setlocale
    // asks for the new one.
    setenv("LOCPATH", folder.c_str(), 1);
    // Copied into a string because the pointer from setlocale may be overwritten by the next call
    // to it.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    EXPECT_EQ(std::strtof("0,25", nullptr), 0.25f) << "the comma locale is in force";
    // A parser built on strtof would stop at the point here and read 0.25 as 0.
    const std::vector<RichTextTag> changes = ParseText("<quad x=0.25 y=1.5 width=0.75 height=2>");
    // The old locale comes back before the checks, so a failed assertion that leaves the test
    // early cannot pass the comma on to later tests.
    std::setlocale(LC_NUMERIC, previous.c_str());
    unsetenv("LOCPATH");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].x, 0.25f);
    EXPECT_EQ(changes[0].y, 1.5f);
    EXPECT_EQ(changes[0].width, 0.75f);
    EXPECT_EQ(changes[0].height, 2.0f);
}

namespace
{
// Size and ascent are both 10, so an image of height 1 comes out exactly 10 units tall.
Font* MakeGridFont(Font* font)
{
    font->SetFontSize(10);
    font->SetAscent(10);
    return FillGridFont(font);
}

// Prepare has to run before Generate. The vertices are copied out, since the generator and the
// text it points to end with this function.
std::vector<TextVertex> LayRich(Font& font, const char* text)
{
    const std::vector<uint16_t> utf16 = UTF16(text);
    TextMeshSettings settings;
    settings.richText = true;
    TextMeshGenerator generator(utf16.data(), (int)utf16.size(), font, settings);
    generator.Prepare();
    generator.Generate();
    return generator.GetVertices();
}

// A slot is a character's index and owns four vertices in a row. It is empty when the other three
// lie exactly on the first, so that it covers no area.
bool IsEmptyQuad(const std::vector<TextVertex>& vertices, int slot)
{
    for (int k = 1; k < 4; ++k)
        if (vertices[4 * slot + k].position.x != vertices[4 * slot].position.x ||
            vertices[4 * slot + k].position.y != vertices[4 * slot].position.y)
            return false;
    return true;
}
} // namespace

using RichTextLayoutTest = TextSceneTest;

TEST_F(RichTextLayoutTest, TagCharactersLayEmptyQuadsAndTheGlyphBetweenThemIsLaid)
{
    Font* font = MakeGridFont(NewFont());
    const std::vector<TextVertex> vertices = LayRich(*font, "<b>a</b>");
    // The text has 8 characters and only index 3 is a letter. Tag characters keep their slots, so
    // four times the character index still finds a glyph's vertices.
    for (int slot : {0, 1, 2, 4, 5, 6, 7})
        EXPECT_TRUE(IsEmptyQuad(vertices, slot)) << slot;
    EXPECT_FALSE(IsEmptyQuad(vertices, 3));
    EXPECT_EQ(vertices[4 * 3].position.x, 0.0f) << "the tag takes no room";
    EXPECT_EQ(vertices[4 * 3 + 1].position.x, 8.0f);
}

TEST_F(RichTextLayoutTest, ColoursReachTheVerticesAndEndWithTheirTag)
{
    Font* font = MakeGridFont(NewFont());
    const std::vector<TextVertex> vertices = LayRich(*font, "<color=#00ff00>g</color>w");
    // The start tag fills indices 0 to 14, so g is 15; the end tag fills 16 to 23, so w is 24.
    const int green = 15, white = 24;
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(vertices[4 * green + k].color, RGBA(0, 255, 0, 255));
        EXPECT_EQ(vertices[4 * white + k].color, 0xFFFFFFFFu);
    }
}

TEST_F(RichTextLayoutTest, AQuadImageLiesInItsTagsLastSlot)
{
    Font* font = MakeGridFont(NewFont());
    const char* text = "a<quad x=0.25 y=0 width=0.5 height=1>b";
    const std::vector<TextVertex> vertices = LayRich(*font, text);
    // The index of the tag's closing bracket: everything before the b, less one.
    const int last = (int)std::strlen("a<quad x=0.25 y=0 width=0.5 height=1>") - 1;
    // Ascent 10 at the font's own size: a 10 tall, 5 wide image right after "a".
    const TextVertex* quad = &vertices[4 * last];
    EXPECT_EQ(quad[0].position.x, 8.0f);
    EXPECT_EQ(quad[1].position.x, 13.0f);
    EXPECT_EQ(quad[0].position.y, 0.0f);
    EXPECT_EQ(quad[2].position.y, 10.0f);
    EXPECT_EQ(quad[0].uv.x, 0.25f);
    // Layout y runs down while the image's v runs up, so the top edge takes y + height = 1 and the
    // bottom edge takes 0. Across, u runs from 0.25 to 0.25 + 0.5.
    EXPECT_EQ(quad[0].uv.y, 1.0f);
    EXPECT_EQ(quad[2].uv.x, 0.75f);
    EXPECT_EQ(quad[2].uv.y, 0.0f);
    EXPECT_TRUE(IsEmptyQuad(vertices, last - 1));
    EXPECT_EQ(vertices[4 * (last + 1)].position.x, 13.0f) << "the next glyph follows the image";
}
