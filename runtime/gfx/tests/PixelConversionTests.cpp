// Pixel layouts and conversion between them: the standard layouts, the
// luminance weights, the fast and the mask-driven converters (unscaled and
// nearest), and what setup refuses.
#include "runtime/gfx/image/ImageBlitting.h"
#include "runtime/gfx/image/PixelBlitter.h"
#include "runtime/gfx/image/PixelLayouts.h"
#include "runtime/gfx/image/PixelRowFunctions.h"
#include "runtime/gfx/tests/ImageTestSurfaces.h"

#include <gtest/gtest.h>
#include <random>

namespace
{
// Byte order decides the match, not pixel size: BGR24 is the standard 888 layout while RGB24, also
// 3 bytes, is none and gives -1. The index matters because pairs of standard layouts can use the
// fast converters and others take the mask-driven path.
TEST(PixelLayoutTest, TextureFormatsMatchTheirStandardLayouts)
{
    struct Case
    {
        TextureFormat format;
        int standard;
    } const cases[] = {
        {kTexFormatRGB565, kLayout565},     {kTexFormatBGR24, kLayout888},   {kTexFormatARGB4444, kLayout4444},
        {kTexFormatBGRA32, kLayout8888},    {kTexFormatAlpha8, -1},          {kTexFormatRGB24, -1},
        {kTexFormatRGBA32, -1},             {kTexFormatARGB32, -1},          {kTexFormatRGBA4444, -1},
        {kTexFormatARGBFloat, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindStandardLayout(MakePixelFormatDesc(c.format)), c.standard) << "format " << c.format;

    // Luminance and Alpha8 share their word and differ only in the mask.
    const PixelFormatDesc& luminance = StandardLayouts()[kLayoutLuminance8];
    EXPECT_EQ(luminance.kind, 0x88000008u);
    // The grey value is described by the blue mask, while Alpha8 has the same kind word. A
    // comparison that looked at kind alone would take one for the other.
    EXPECT_EQ(luminance.bMask, 0xFFu);
    EXPECT_EQ(MakePixelFormatDesc(kTexFormatAlpha8).kind, luminance.kind);
    EXPECT_FALSE(PixelLayoutsEqual(MakePixelFormatDesc(kTexFormatAlpha8), luminance));
}

// The weighted sum loses a little: each grey above 0 in the table comes out lower than it went in,
// such as 100 to 98, and white gives 254. Code that tests for a luminance of 255 would miss white.
TEST(PixelLayoutTest, LuminanceOfGreys)
{
    const struct
    {
        uint32_t grey, luminance;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 3}, {100, 98}, {128, 127}, {255, 254}};
    for (const auto& c : cases)
        EXPECT_EQ(Luminance(LuminanceTable(), c.grey, c.grey, c.grey), c.luminance) << "grey " << c.grey;
}

// One pixel converted through BlitPixels, unscaled (1 x 1 to 1 x 1) and by
// nearest sampling (the pixel repeated: 1 x 1 to 3 x 1).
uint32_t ConvertOne(TextureFormat from, TextureFormat to, uint32_t pixel, bool nearest)
{
    // Three destination pixels from one source pixel force the nearest path to sample the same
    // place again instead of moving on.
    GuardedImage source(1, 1, from), destination(nearest ? 3 : 1, 1, to);
    source.Set(0, 0, pixel);
    BlitPixels(destination.Surface(), source.Surface(), nearest ? kBlitNearest : kBlitCopy);
    // A failed guard check is reported without stopping, so the converted pixel is still returned
    // and compared by the caller.
    EXPECT_TRUE(destination.GuardsIntact());
    if (nearest)
    {
        // The third pixel equals the first only if the source position stayed inside the single
        // source pixel for the whole row.
        EXPECT_EQ(destination.Get(2, 0), destination.Get(0, 0));
    }
    return destination.Get(0, 0);
}

// BGRA32 is a standard layout and RGBA32 is not, so the same source can be sent down either path
// by the choice of destination. For 565 to 8888, 0x8410 splits into 10000, 100000 and 10000, and
// each field moved to the top of its byte gives 0x80. For ARGB32 to RGBA32, the word 0x44332211 is
// 11 22 33 44 in memory, read as A R G B; written as R G B A it is 22 33 44 11, the word
// 0x11443322.
TEST(PixelConversionTest, FormatPairsFastAndGeneric)
{
    struct Case
    {
        TextureFormat from, to;
        uint32_t pixel, expected;
        const char* what;
    } const cases[] = {
        {kTexFormatRGB565, kTexFormatBGRA32, 0xFFFF, 0xFFF8FCF8, "565 widens with zero low bits (fast)"},
        {kTexFormatRGB565, kTexFormatRGBA32, 0xFFFF, 0xFFF8FCF8, "565 widens with zero low bits (generic)"},
        {kTexFormatRGB565, kTexFormatBGRA32, 0x8410, 0xFF808080, "each field lands on its own byte"},
        {kTexFormatARGB4444, kTexFormatBGRA32, 0xFFFF, 0xFFF0F0F0, "fast alpha repeats its bits"},
        {kTexFormatARGB4444, kTexFormatRGBA32, 0xFFFF, 0xF0F0F0F0, "generic alpha fills zeros"},
        {kTexFormatRGBA32, kTexFormatAlpha8, 0x7F332211, 0x7F, "alpha byte only"},
        {kTexFormatRGB24, kTexFormatAlpha8, 0x332211, 0xFF, "no source alpha: opaque"},
        {kTexFormatAlpha8, kTexFormatRGBA32, 0x5A, 0x5A000000, "alpha only: black"},
        {kTexFormatARGB32, kTexFormatRGBA32, 0x44332211, 0x11443322, "bytes A R G B become R G B A"},
        {kTexFormatBGRA32, kTexFormatARGB4444, 0xABCDEF12, 0xACE1, "top nibbles, alpha included"},
        {kTexFormatBGR24, kTexFormatRGB565, 0xFF8040, 0xFC08, "888 to 565 keeps the top bits (fast)"},
        {kTexFormatRGB24, kTexFormatRGB565, 0x4080FF, 0xFC08, "888 to 565 keeps the top bits (generic)"},
        {kTexFormatRGBA4444, kTexFormatBGRA32, 0x1234, 0x40102030, "4444 the other way round"},
        {kTexFormatBGRA32, kTexFormatRGB24, 0x80112233, 0x332211, "alpha dropped"},
    };
    // Both ways of sampling must give the same value, so a converter changed in its unscaled form
    // has to be changed in its nearest form too.
    for (const Case& c : cases)
        for (bool nearest : {false, true})
            EXPECT_EQ(ConvertOne(c.from, c.to, c.pixel, nearest), c.expected)
                << c.what << (nearest ? " (nearest)" : "") << ": " << c.from << " -> " << c.to;
}

// Converters between standard layouts taken straight from setup.
uint32_t ConvertStandard(int from, int to, uint32_t pixel, bool nearest)
{
    const PixelFormatDesc* layouts = StandardLayouts();
    // The images are made from the layouts themselves, since 332 and 1555 are not matched by any
    // texture format in the first test.
    GuardedImage source(1, 1, layouts[from]), destination(nearest ? 2 : 1, 1, layouts[to]);
    source.Set(0, 0, pixel);
    BlitPixels(destination.Surface(), source.Surface(), nearest ? kBlitNearest : kBlitCopy);
    EXPECT_TRUE(destination.GuardsIntact());
    return destination.Get(0, 0);
}

// Widening repeats alpha bits: the single bit of 1555 becomes 0xFF or 0xF, and 0xA of 4444 becomes
// 0xAA. Narrowing to 1555 keeps only the top bit, so 0x80 is opaque and 0x7F is not. Sources
// without alpha come out opaque. Colour is widened with zeros instead: 4444 0x7FFF to 1555 makes
// each 1111 into 11110 and drops alpha 0111 to 0, giving 0x7BDE.
TEST(PixelConversionTest, AlphaOfTheFastConverters)
{
    struct Case
    {
        int from, to;
        uint32_t pixel, expected;
    } const cases[] = {
        {kLayout1555, kLayout8888, 0x8000, 0xFF000000}, {kLayout1555, kLayout8888, 0x7FFF, 0x00F8F8F8},
        {kLayout1555, kLayout4444, 0x8000, 0xF000},     {kLayout1555, kLayout4444, 0x7FFF, 0x0FFF},
        {kLayout4444, kLayout8888, 0xA000, 0xAA000000}, {kLayout4444, kLayout1555, 0x8000, 0x8000},
        {kLayout4444, kLayout1555, 0x7FFF, 0x7BDE}, {kLayout8888, kLayout1555, 0x80000000, 0x8000},
        {kLayout8888, kLayout1555, 0x7FFFFFFF, 0x7FFF}, {kLayout8888, kLayout4444, 0xABCDEF12, 0xACE1},
        {kLayout565, kLayout1555, 0x0000, 0x8000},      {kLayout565, kLayout4444, 0x0000, 0xF000},
        {kLayout332, kLayout8888, 0xFF, 0xFFE0E0C0},    {kLayout888, kLayout4444, 0xFFFFFF, 0xFFFF},
    };
    for (const Case& c : cases)
        for (bool nearest : {false, true})
            EXPECT_EQ(ConvertStandard(c.from, c.to, c.pixel, nearest), c.expected)
                << c.from << " -> " << c.to << " of " << std::hex << c.pixel << (nearest ? " (nearest)" : "");
}

// The fast converters give the colour of the mask-driven path exactly, for
// every ordered pair of colour standard layouts.
TEST(PixelConversionTest, FastColourEqualsGenericForEveryPair)
{
    const PixelFormatDesc* layouts = StandardLayouts();
    // A fixed seed gives the same bytes on each run, so a failing pair and pixel can be found
    // again.
    std::mt19937 random(7);
    for (int from = kLayout332; from < kStandardLayoutCount; ++from)
        for (int to = kLayout332; to < kStandardLayoutCount; ++to)
        {
            if (from == to)
                continue;
            PixelBlitter fast;
            PixelBlitter::Setup(fast, layouts[to], layouts[from], PixelBlitter::kConvert);
            const BlitRowFunction generic = GenericConvertRowFunction(
                layouts[from].BytesPerPixel(), layouts[to].BytesPerPixel(), false, false);
            // If setup had picked the generic function itself, the comparison below would run one
            // function twice and prove nothing.
            ASSERT_NE(fast.row, generic);
            // Alpha is left out because the two paths differ there on purpose: 0xF of 4444 becomes
            // 0xFF in the fast converter and 0xF0 in the generic one.
            const uint32_t colour = layouts[to].rMask | layouts[to].gMask | layouts[to].bMask;
            uint8_t source[64 * 4], a[64 * 4] = {}, b[64 * 4] = {};
            for (uint8_t& byte : source)
                byte = (uint8_t)random();
            BlitRow row{a, source, source, 64, 0, 0x10000, 0, 63};
            // Both functions get the same row and the same blitter, and only the destination
            // changes. Setup must therefore fill in what the generic function reads even when it
            // has chosen a fast one.
            fast.row(fast, row);
            row.destination = b;
            generic(fast, row);
            for (int i = 0; i < 64; ++i)
            {
                const int bytes = layouts[to].BytesPerPixel();
                // Pixels are 1 to 4 bytes and memcpy fills only that many, so the words must start
                // at 0 or the unused bytes would take part in the comparison.
                uint32_t va = 0, vb = 0;
                memcpy(&va, a + i * bytes, (size_t)bytes);
                memcpy(&vb, b + i * bytes, (size_t)bytes);
                ASSERT_EQ(va & colour, vb & colour) << from << " -> " << to << " pixel " << i;
            }
        }
}

// The 16-bit pairs convert two pixels a word when both rows sit alike on
// words; rows that start 2 bytes in with an odd count take the single-pixel
// steps at both ends and must agree with a misaligned (pixel by pixel) run.
TEST(PixelConversionTest, SixteenBitPairsWordAtATimeEqualPixelByPixel)
{
    const PixelFormatDesc* layouts = StandardLayouts();
    const int sixteen[] = {kLayout565, kLayout1555, kLayout4444};
    std::mt19937 random(11);
    for (int from : sixteen)
        for (int to : sixteen)
        {
            if (from == to)
                continue;
            // The alignment is part of the test. Source and paired both start 2 bytes past a word,
            // so one single pixel brings both onto a word boundary together. The single buffer is
            // written from an odd address and can't reach such a boundary in 2-byte steps.
            alignas(4) uint8_t source[2 + 2 * 9 + 2];
            alignas(4) uint8_t paired[2 + 2 * 9] = {};
            alignas(4) uint8_t single[1 + 2 * 9 + 2] = {};
            for (uint8_t& byte : source)
                byte = (uint8_t)random();
            PixelBlitter blitter;
            PixelBlitter::Setup(blitter, layouts[to], layouts[from], PixelBlitter::kConvert);
            // 2 bytes past a word, 9 pixels: one alone, four pairs and the last alone.
            blitter.row(blitter, BlitRow{paired + 2, source + 2, nullptr, 9, 0, 0, 0, 0});
            // The same 9 source pixels again, now to the misaligned destination. Its result is the
            // reference: 18 bytes, 9 pixels of 2 bytes each.
            blitter.row(blitter, BlitRow{single + 1, source + 2, nullptr, 9, 0, 0, 0, 0});
            EXPECT_EQ(memcmp(paired + 2, single + 1, 18), 0) << from << " -> " << to;
        }
    // Every pixel keeps its own alpha across the word.
    alignas(4) uint16_t from1555[4] = {0x8000, 0x7FFF, 0xFFFF, 0x0000}, to4444[4] = {};
    // All four pixels start on a word, so they go as two pairs. The first pair joins alpha 1
    // without colour to alpha 0 with full colour: a bit carried or shifted across the middle of
    // the word would spoil one of them.
    PixelBlitter blitter;
    PixelBlitter::Setup(blitter, layouts[kLayout4444], layouts[kLayout1555], PixelBlitter::kConvert);
    blitter.row(blitter, BlitRow{(uint8_t*)to4444, (uint8_t*)from1555, nullptr, 4, 0, 0, 0, 0});
    EXPECT_EQ(to4444[0], 0xF000);
    EXPECT_EQ(to4444[1], 0x0FFF);
    EXPECT_EQ(to4444[2], 0xFFFF);
    EXPECT_EQ(to4444[3], 0x0000);
}

// Alpha plays no part: white with alpha 0 still gives 254. Red 0xF800 widens to 0xF8 = 248 and
// contributes 74, about three tenths. Alpha8 has no colour to weigh and counts as black.
TEST(PixelConversionTest, LuminanceDestinations)
{
    const PixelFormatDesc luminance = StandardLayouts()[kLayoutLuminance8];
    struct Case
    {
        TextureFormat from;
        uint32_t pixel, expected;
    } const cases[] = {
        {kTexFormatRGBA32, 0x00FFFFFF, 254}, {kTexFormatRGB24, 0x808080, 127}, {kTexFormatRGB565, 0xF800, 74},
        {kTexFormatAlpha8, 0xFF, 0},
    };
    for (const Case& c : cases)
    {
        GuardedImage source(1, 1, c.from), destination(1, 1, luminance);
        source.Set(0, 0, c.pixel);
        BlitPixels(destination.Surface(), source.Surface(), kBlitCopy);
        EXPECT_EQ(destination.Get(0, 0), c.expected) << "from format " << c.from;
    }
    // And back: the grey goes to all three colour channels, alpha opaque.
    GuardedImage grey(1, 1, luminance), colour(1, 1, kTexFormatRGBA32);
    grey.Set(0, 0, 0x5A);
    BlitPixels(colour.Surface(), grey.Surface(), kBlitCopy);
    EXPECT_EQ(colour.Get(0, 0), 0xFF5A5A5Au);
}

// Setup reports refusal only through the row function, so a caller has to check it for null before
// use. ARGBFloat on either side is refused: kinds 1 and 5 give a function for RGBA32 to itself but
// none for ARGBFloat to itself.
TEST(PixelConversionTest, SetupLeavesNoRowFunctionForWidePixelsOrUnknownKinds)
{
    const PixelFormatDesc wide = MakePixelFormatDesc(kTexFormatARGBFloat);
    const PixelFormatDesc rgba = MakePixelFormatDesc(kTexFormatRGBA32);
    struct Case
    {
        PixelFormatDesc destination, source;
        int kind;
        bool row;
    } const cases[] = {
        {rgba, wide, 2, false}, {wide, rgba, 3, false}, {wide, wide, 1, false}, {wide, wide, 5, false},
        {rgba, rgba, 0, false}, {rgba, rgba, 4, false}, {rgba, rgba, 7, false}, {rgba, rgba, 1, true},
        {rgba, rgba, 5, true},
    };
    for (const Case& c : cases)
    {
        // A new blitter for each case, so that a function left by an earlier setup can't be taken
        // for the result of this one.
        PixelBlitter blitter;
        PixelBlitter::Setup(blitter, c.destination, c.source, c.kind);
        EXPECT_EQ(blitter.row != nullptr, c.row) << "kind " << c.kind;
    }
}
} // namespace
