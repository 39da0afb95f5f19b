// Shader tags, keywords and render-queue texts as integers, and keywords kept
// by their users across a cleanup of the table.
#include "runtime/gfx/CachedShaderNames.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/ShaderTags.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
// Empties both tables before and after each test. They are shared by the process and hand out
// numbers in order of first use, so names left by another test would shift the expected values.
class ShaderTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CleanupShaderTagTable();
        CleanupShaderKeywordTable();
    }
    void TearDown() override
    {
        CleanupShaderTagTable();
        CleanupShaderKeywordTable();
    }
};

TEST_F(ShaderTablesTest, TagsIgnoreCaseAndKeepTheirFirstSpelling)
{
    // Looking up a new name registers it under the next free number. That is why the order of
    // these calls matters: RenderType takes 0, Opaque 1 and Queue 2, and other spellings find the
    // existing entry.
    EXPECT_EQ(ShaderTagIDForName("RenderType"), 0);
    EXPECT_EQ(ShaderTagIDForName("Opaque"), 1);
    EXPECT_EQ(ShaderTagIDForName("OPAQUE"), 1);
    EXPECT_EQ(ShaderTagIDForName("Queue"), 2);
    EXPECT_EQ(ShaderTagIDForName("renderTYPE"), 0);
    EXPECT_EQ(ShaderTagNameForID(1), "Opaque");
    EXPECT_EQ(ShaderTagNameForID(0), "RenderType");
    EXPECT_EQ(ShaderTagNameForID(3), "<unknown tag>");
    EXPECT_EQ(ShaderTagNameForID(-1), "<unknown tag>");

    CleanupShaderTagTable();
    EXPECT_EQ(ShaderTagNameForID(0), "<unknown tag>");
    EXPECT_EQ(ShaderTagIDForName("opaque"), 0) << "ids start again after clean-up";
    EXPECT_EQ(ShaderTagNameForID(0), "opaque");
}

TEST_F(ShaderTablesTest, TheFixedKeywordsHoldTheirBitsWhateverIsAskedFirst)
{
    // Asked before any fixed name, yet it gets 19, because bits 0 to 18 are reserved for the fixed
    // keywords.
    EXPECT_EQ(ShaderKeywordIndex("MY_KEYWORD"), 19);
    const char* const fixed[] = {
        "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE",
        "SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES",
        "SHADOWS_NATIVE", "LIGHTMAP_OFF", "LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_ON",
        "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON",
    };
    for (int bit = 0; bit < 19; ++bit)
        EXPECT_EQ(ShaderKeywordIndex(fixed[bit]), bit) << fixed[bit];
    EXPECT_EQ(ShaderKeywordIndex("spot"), 20) << "keywords are case-sensitive";
    EXPECT_EQ(ShaderKeywordIndex("MY_KEYWORD"), 19);
}

TEST_F(ShaderTablesTest, TheSixtyFifthKeywordGetsNoBit)
{
    // Fills bits 19 to 63, so the table is full once the loop ends. An ASSERT, because the checks
    // below mean nothing unless it is.
    for (int i = 19; i < kMaxShaderKeywords; ++i)
        ASSERT_EQ(ShaderKeywordIndex(("KEYWORD_" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(ShaderKeywordIndex("ONE_TOO_MANY"), 64);
    EXPECT_EQ(ShaderKeywordIndex("ONE_TOO_MANY"), 64) << "a refused name stays unregistered";
    EXPECT_EQ(ShaderKeywordIndex("KEYWORD_63"), 63);
    EXPECT_EQ(ShaderKeywordIndex("SPOT"), 0);

    ShaderKeywordSet set;
    // Index 64 stands for "no bit", and the set must ignore it. Shifting a 64-bit value by 64 is
    // undefined in C++, so it cannot simply be turned into a mask.
    set.Enable(ShaderKeywordIndex("ONE_TOO_MANY"));
    EXPECT_EQ(set.mask, 0u);
    set.Enable(63);
    set.Enable(31);
    set.Enable(32);
    // Bit 31 is the top bit of the low word. Bits 32 and 63 become bits 0 and 31 of the high word,
    // hence 0x80000001.
    EXPECT_EQ(set.LowWord(), 0x80000000u);
    EXPECT_EQ(set.HighWord(), 0x80000001u);
    EXPECT_FALSE(set.IsEnabled(64));
    set.Disable(64);
    set.Disable(31);
    EXPECT_EQ(set.mask, 0x8000000100000000u);
}

TEST_F(ShaderTablesTest, RenderQueueTexts)
{
    // A queue is a base name in any case plus an optional offset: "Overlay-10" is 4000 - 10 =
    // 3990. Blanks may stand before the offset but not between sign and digits, text after the
    // number is ignored, and huge offsets saturate at the int limits.
    struct Case
    {
        const char* text;
        bool parsed;
        int queue;
    } const cases[] = {
        {"Geometry", true, 2000},
        {"transparent+1", true, 3001},
        {"Overlay-10", true, 3990},
        {"AlphaTest", true, 2450},
        {"Background 5", true, 1005},
        {"BACKGROUND", true, 1000},
        {"Geometry+5 and more", true, 2005},
        {"Geometry\t-2000", true, 0},
        {"Overlay+99999999999", true, INT_MAX},
        {"Background-99999999999999999999999", true, INT_MIN},
        {"Geometry+", false, -7},
        {"Geometryx", false, -7},
        {"Geometry- 5", false, -7},
        {"Geom", false, -7},
        {" Geometry", false, -7},
        {"", false, -7},
    };
    for (const Case& c : cases)
    {
        // No row parses to -7, so finding it afterwards shows that a failed parse left the output
        // untouched.
        int queue = -7;
        EXPECT_EQ(ParseRenderQueueValue(c.text, &queue), c.parsed) << c.text;
        EXPECT_EQ(queue, c.queue) << c.text;
    }
}

TEST_F(ShaderTablesTest, AKeywordFollowsTheTableAcrossItsCleanup)
{
    // Construction takes no bit; the first Get does. FIRST_KEYWORD therefore gets 19 although it
    // is asked for later, and the cached keyword gets 20.
    const CachedShaderKeyword cached("KEPT_KEYWORD");
    const int first = ShaderKeywordIndex("FIRST_KEYWORD");
    EXPECT_EQ(cached.Get(), first + 1);
    CleanupShaderKeywordTable();
    EXPECT_EQ(ShaderKeywordIndex("OTHER_KEYWORD"), first);
    // Takes the number the cached keyword held before the cleanup. If Get returned its remembered
    // value, it would now name SECOND_KEYWORD; it has to register again and gets first + 2.
    EXPECT_EQ(ShaderKeywordIndex("SECOND_KEYWORD"), first + 1);
    EXPECT_EQ(cached.Get(), first + 2);
    EXPECT_EQ(cached.Get(), ShaderKeywordIndex("KEPT_KEYWORD"));
}
} // namespace
