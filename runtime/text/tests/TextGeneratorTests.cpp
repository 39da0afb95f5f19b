// The scripts' text generator: the layout engine's glyph quads anchored in
// the extents with the pivot and turned y-up, best-fit sizing, and a record
// that stays invalid without a font.
#include "runtime/text/TextGenerator.h"
#include "runtime/text/TextMeshGenerator.h"
#include "runtime/text/tests/TextTestFixture.h"

#include <cmath>

namespace
{
// Characters 8 wide and 10 tall, lines 12 apart.
Font* GeneratorGridFont(Font* font)
{
    // More than the glyph height of 10, so a line height taken from the glyphs by mistake would
    // not pass for 12.
    font->SetLineSpacing(12);
    Font::CharacterArray rects;
    for (int c = 32; c < 127; ++c)
    {
        CharacterInfo e;
        e.index = c;
        e.width = 8;
        e.vert = Rectf(1, 0, 6, -10);
        // The cells form a grid of 16 columns and 8 rows: code 97 falls in column 1, row 6, at
        // (0.0625, 0.75).
        e.uv = Rectf(float(c % 16) / 16, float(c / 16) / 8, 1.0f / 16, 1.0f / 8);
        rects.push_back(e);
    }
    font->SetCharacterRects(rects);
    return font;
}

TextGenerationSettings GeneratorSettings(float width, float height, int anchor, Vector2f pivot)
{
    TextGenerationSettings settings;
    settings.generationExtents = Vector2f(width, height);
    settings.textAnchor = anchor;
    settings.pivot = pivot;
    return settings;
}

// Rounds halves upwards for either sign: 2.5 gives 3 and -2.5 gives -2.
float NearestPixel(float v) { return std::floor(v + 0.5f); }
} // namespace

using TextGeneratorTest = TextSceneTest;

TEST_F(TextGeneratorTest, WithoutAFontTheRecordIsInvalid)
{
    TextGenerator record;
    // Set beforehand, so the check proves that Populate clears the flag and does not merely leave
    // it alone.
    record.valid = true;
    record.Populate("Qorta", nullptr, GeneratorSettings(100, 50, 0, Vector2f(0, 1)));
    EXPECT_FALSE(record.valid);
    EXPECT_TRUE(record.vertices.empty());
    EXPECT_EQ(record.vertexCount, 0);
}

// Lays the same text out directly and works out by hand where each anchor and the pivot should
// move it; the record must match that exactly, vertex by vertex.
TEST_F(TextGeneratorTest, GlyphQuadsAreTheLayoutsAnchoredAndTurnedUp)
{
    Font* font = GeneratorGridFont(NewFont());
    const char* text = "ab\ncd";
    const std::vector<uint16_t> utf16 = UTF16(text);
    for (int anchor = 0; anchor < 9; ++anchor)
    {
        SCOPED_TRACE(anchor);
        TextGenerator record;
        record.Populate(text, font, GeneratorSettings(200, 100, anchor, Vector2f(0.5f, 0.5f)));
        ASSERT_TRUE(record.valid);

        TextMeshSettings layout;
        layout.width = 200;
        layout.height = 100;
        // The anchor holds two choices: the remainder by 3 is the column, which also aligns the
        // lines, and the quotient is the row.
        layout.alignment = anchor % 3;
        layout.pixelCorrect = true;
        TextMeshGenerator generator(utf16.data(), (int)utf16.size(), *font, layout);
        generator.Prepare();
        generator.Generate();
        const Rectf rect = generator.GetTextRect();
        const float columnX[] = {0.0f, NearestPixel(100.0f), NearestPixel(200.0f)};
        // Two lines of 12 leave 100 - 24 = 76 free, so the rows start at 0, 38 and 76.
        const float free = 100.0f - rect.height;
        const float rowY[] = {0.0f, NearestPixel(free / 2), NearestPixel(free)};
        const float ox = columnX[anchor % 3] - 200.0f * 0.5f;
        // The pivot counts from the bottom while the layout counts from the top, hence 1 - 0.5.
        // For the centre anchor this gives 38 - 50 = -12, and ox is 100 - 100 = 0.
        const float oy = rowY[anchor / 3] - 100.0f * (1.0f - 0.5f);

        ASSERT_EQ(record.vertexCount, 20); // four a character, the line end included
        ASSERT_EQ(record.vertices.size(), 20u);
        for (size_t i = 0; i < record.vertices.size(); ++i)
        {
            const TextVertex& laid = generator.GetVertices()[i];
            EXPECT_EQ(record.vertices[i].position.x, laid.position.x + ox) << i;
            // The offset is added before the sign is turned: at the centre anchor a laid y of 0
            // becomes 12, above the pivot.
            EXPECT_EQ(record.vertices[i].position.y, -(laid.position.y + oy)) << i;
            EXPECT_EQ(record.vertices[i].uv0.x, laid.uv.x) << i;
            EXPECT_EQ(record.vertices[i].color, ColorRGBA32(255, 255, 255, 255)) << i;
        }
        // Five characters and one more entry for the position after the last.
        ASSERT_EQ(record.characters.size(), 6u);
        EXPECT_EQ(record.characters[1].cursorPos.x, generator.GetPositions()[1].x + ox);
        EXPECT_EQ(record.characters[1].charWidth, 8.0f);
        ASSERT_EQ(record.lines.size(), 2u);
        // The line end is character 2 and belongs to the first line, so the second starts at 3.
        EXPECT_EQ(record.lines[1].startCharIdx, 3);
        EXPECT_EQ(record.lines[1].height, 12);
        EXPECT_EQ(record.extentsWidth, 200.0f);
        EXPECT_EQ(record.extentsHeight, 100.0f);
    }
}

// A line of 12 in a height of 5 leaves -7 free. Middle and lower anchors would push the text up
// out of the extents, so they give the same vertices as the upper one.
TEST_F(TextGeneratorTest, ExtentsLowerThanALineTakeTheUpperAnchorOfTheColumn)
{
    Font* font = GeneratorGridFont(NewFont());
    for (int column = 0; column < 3; ++column)
    {
        TextGenerator upper, lower, middle;
        upper.Populate("ab", font, GeneratorSettings(200, 5, column, Vector2f(0, 1)));
        middle.Populate("ab", font, GeneratorSettings(200, 5, 3 + column, Vector2f(0, 1)));
        lower.Populate("ab", font, GeneratorSettings(200, 5, 6 + column, Vector2f(0, 1)));
        ASSERT_EQ(upper.vertices.size(), 8u);
        for (size_t i = 0; i < upper.vertices.size(); ++i)
        {
            EXPECT_EQ(middle.vertices[i].position, upper.vertices[i].position) << column << ":" << i;
            EXPECT_EQ(lower.vertices[i].position, upper.vertices[i].position) << column << ":" << i;
        }
    }
}

TEST_F(TextGeneratorTest, BestFitSettlesOnTheLargestSizeThatFits)
{
    Font* font = NewDynamicFont(kDejaVuSans, 16);
    // Lines 19 apart at the font's size 16, in proportion at other sizes.
    font->SetLineSpacing(19);
    // Targets on both sides of the font's own size 16, so the search has to work for shrinking as
    // well as growing.
    for (int target : {23, 12, 31})
    {
        SCOPED_TRACE(target);
        const float height = NearestPixel(font->GetLineSpacingForSize(target));
        // Makes the target the one right answer: size 12 needs 14.25, rounded to 14, and size 13
        // needs 15.4375, rounded to 15, which no longer fits. Were both to round alike, the larger
        // would fit too.
        ASSERT_GT(NearestPixel(font->GetLineSpacingForSize(target + 1)), height);
        // The width is far more than the word needs, so the height alone decides the size.
        TextGenerationSettings settings = GeneratorSettings(10000, height, 0, Vector2f(0, 1));
        settings.resizeTextForBestFit = true;
        settings.resizeTextMinSize = 10;
        settings.resizeTextMaxSize = 40;
        TextGenerator record;
        record.Populate("Qorta", font, settings);
        EXPECT_TRUE(record.valid);
        EXPECT_EQ(record.fontSizeUsedForBestFit, target);
    }
}
