// The scripts' one-search character query answers as the engine's lookup,
// rectangles and advance do, one after the other.
#include "runtime/text/tests/TextTestFixture.h"

using FontScriptQueryTest = TextSceneTest;

TEST_F(FontScriptQueryTest, OneSearchAnswersAsTheThreeQueries)
{
    Font* font = NewDynamicFont(kDejaVuSans, 16);
    const std::vector<uint16_t> requested = UTF16("Qorta GUI");
    font->RequestCharacters(requested.data(), (int)requested.size(), 0, 0, nullptr, 0);
    font->RequestCharacters(requested.data(), (int)requested.size(), 24, 1, nullptr, 0);
    const struct
    {
        int code, size, style;
    } cases[] = {{'Q', 0, 0}, {'Q', 16, 0}, {' ', 0, 0}, {'G', 24, 1}, {'G', 24, 0}, {'z', 0, 0}, {0x4e2d, 0, 0}, {-5, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        Rectf vert{9, 9, 9, 9}, uv{9, 9, 9, 9}, vertBefore, uvBefore;
        bool flipped = true, flippedBefore = false;
        float advance = -1.0f;
        const bool looked = font->LookupCharacter(c.code, c.size, c.style);
        font->GetCharacterRects(c.code, c.size, c.style, vertBefore, uvBefore, flippedBefore);
        const float advanceBefore = font->GetCharacterAdvance(c.code, c.size, c.style);
        ASSERT_EQ(font->LookupCharacterRectsAndAdvance(c.code, c.size, c.style, vert, uv, flipped, advance), looked);
        if (!looked)
        {
            EXPECT_EQ(advance, -1.0f) << "nothing written";
            continue;
        }
        EXPECT_EQ(vert, vertBefore);
        EXPECT_EQ(uv, uvBefore);
        EXPECT_EQ(flipped, flippedBefore);
        EXPECT_EQ(advance, advanceBefore);
    }
}

// Past the 4096 size cap no glyph is rendered: the entry a request leaves
// there is no character the scripts' query answers for (with an empty
// advance), though the engine's own lookup finds it.
TEST_F(FontScriptQueryTest, SizesPastTheCapHaveNoCharacters)
{
    Font* font = NewDynamicFont(kDejaVuSans, 16);
    const std::vector<uint16_t> requested = UTF16("Q");
    for (const int size : {4097, 100000})
    {
        SCOPED_TRACE(size);
        font->RequestCharacters(requested.data(), (int)requested.size(), size, 0, nullptr, 0);
        Rectf vert, uv;
        bool flipped = false;
        float advance = -1.0f;
        EXPECT_TRUE(font->LookupCharacter('Q', size, 0));
        EXPECT_FALSE(font->LookupCharacterRectsAndAdvance('Q', size, 0, vert, uv, flipped, advance));
        EXPECT_EQ(advance, -1.0f);
    }
}
