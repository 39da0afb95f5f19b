// Gradients: quantisation, key sorting and padding, the flattened table, the
// stored form and stored key counts out of range.
#include "runtime/core/math/Gradient.h"
#include "runtime/scene/tests/SerializeTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
// Dividing by 255 makes each byte come back unchanged after quantisation, so the tests can compare
// exact bytes. Alpha is fixed at 1 because alpha has its own keys.
GradientColorKey ColorKey(uint8_t r, uint8_t g, uint8_t b, float time)
{
    return GradientColorKey{ ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f), time };
}

// Red is the lowest byte, so pure red reads 0x0000FF and pure blue 0xFF0000. The top byte is
// masked off because it belongs to the alpha key of the same slot, which may have a different
// time.
uint32_t Rgb(const Gradient& gradient, int slot)
{
    return gradient.GetKey(slot).GetUInt32() & 0x00FFFFFFu;
}

// Only the first m_Count entries of the array are part of the table, so only they are compared.
std::vector<uint32_t> MergedTimes(const OptimizedGradient& table)
{
    return std::vector<uint32_t>(table.m_Times, table.m_Times + table.m_Count);
}

// Halves round up: 0.5 * 65535 = 32767.5 becomes 32768 and 0.5 * 255 = 127.5 becomes 128. NaN
// needs its own row because it passes through ordinary range comparisons, and converting it to an
// integer is undefined.
TEST(Gradient, QuantizeRoundsClampsAndZeroesNaN)
{
    struct Case
    {
        float value;
        uint32_t maxValue;
        uint32_t expected;
    } cases[] = {
        { 1.2f, 65535, 65535 }, { -0.1f, 65535, 0 }, { 0.5f, 65535, 32768 }, { 1.0f, 65535, 65535 },
        { 0.0f, 65535, 0 },     { 0.5f, 255, 128 },  { 1.0f, 255, 255 },     { 2.0f, 255, 255 },
        { std::numeric_limits<float>::quiet_NaN(), 255, 0 },
        { std::numeric_limits<float>::infinity(), 255, 255 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Gradient::Quantize(c.value, c.maxValue), c.expected) << c.value << " of " << c.maxValue;
}

// The slots from 2 on must be zero and not left unset, since all eight are read here whatever the
// key counts say.
TEST(Gradient, DefaultIsTwoWhiteOpaqueKeys)
{
    Gradient gradient;
    EXPECT_EQ(gradient.GetNumColorKeys(), 2);
    EXPECT_EQ(gradient.GetNumAlphaKeys(), 2);
    for (int slot = 0; slot < Gradient::kMaxKeys; ++slot)
    {
        SCOPED_TRACE(slot);
        EXPECT_EQ(gradient.GetKey(slot).GetUInt32(), slot < 2 ? 0xFFFFFFFFu : 0u);
        EXPECT_EQ(gradient.GetColorTime(slot), slot == 1 ? 65535 : 0);
        EXPECT_EQ(gradient.GetAlphaTime(slot), slot == 1 ? 65535 : 0);
    }
}

// A slot packs a colour key and an alpha key into one value, but the two lists are sorted
// separately. Sorting colours may therefore move only the three colour bytes. In the reversed case
// green (0.25), blue (0.5) and red (0.75) come out in that order while the alphas stay 10, 20, 30.
// Equal times need a stable sort, or the second case could swap its first two keys.
TEST(Gradient, ColorKeysSortByTimeWhileAlphaBytesStay)
{
    Gradient gradient;
    const GradientAlphaKey alphas[] = { { 10 / 255.0f, 0.0f }, { 20 / 255.0f, 0.5f }, { 30 / 255.0f, 1.0f } };
    gradient.SetAlphaKeys(alphas, 3);

    struct Case
    {
        const char* name;
        std::vector<GradientColorKey> keys;
        std::vector<uint32_t> rgb;
        std::vector<uint16_t> times;
    } cases[] = {
        { "reversed", { ColorKey(255, 0, 0, 0.75f), ColorKey(0, 255, 0, 0.25f), ColorKey(0, 0, 255, 0.5f) },
          { 0x00FF00, 0xFF0000, 0x0000FF }, { 16384, 32768, 49151 } },
        { "equal times keep their order",
          { ColorKey(1, 0, 0, 0.5f), ColorKey(2, 0, 0, 0.5f), ColorKey(3, 0, 0, 0.0f) },
          { 0x000003, 0x000001, 0x000002 }, { 0, 32768, 32768 } },
        { "already sorted", { ColorKey(1, 0, 0, 0.0f), ColorKey(2, 0, 0, 1.0f) }, { 0x000001, 0x000002 }, { 0, 65535 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gradient.SetColorKeys(c.keys.data(), (int)c.keys.size());
        ASSERT_EQ(gradient.GetNumColorKeys(), (int)c.keys.size());
        for (size_t i = 0; i < c.keys.size(); ++i)
        {
            EXPECT_EQ(Rgb(gradient, (int)i), c.rgb[i]) << "slot " << i;
            EXPECT_EQ(gradient.GetColorTime((int)i), c.times[i]) << "slot " << i;
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(gradient.GetKey(i).a, 10 * (i + 1)) << "alpha slot " << i;
    }
}

// Key i has alpha i and time 1 - i / 8, so the input runs backwards in time. The list is cut to
// eight before it is sorted: sorting first would put alpha 8 at time 0 into slot 0 and drop alpha
// 0 instead. The colour list isn't touched, so its two white default keys remain and the other
// slots have zero colour bytes.
TEST(Gradient, AlphaKeysSortAndTakeAtMostEight)
{
    std::vector<GradientAlphaKey> keys;
    for (int i = 0; i < 9; ++i)
        keys.push_back(GradientAlphaKey{ i / 255.0f, 1.0f - i / 8.0f });
    Gradient gradient;
    gradient.SetAlphaKeys(keys.data(), (int)keys.size());
    ASSERT_EQ(gradient.GetNumAlphaKeys(), 8);
    // The ninth key (alpha 8 at time 0) is dropped; the rest come out reversed.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(gradient.GetKey(i).a, 7 - i) << "slot " << i;
        EXPECT_EQ(gradient.GetAlphaTime(i), Gradient::Quantize(1.0f - (7 - i) / 8.0f, 65535)) << "slot " << i;
        EXPECT_EQ(Rgb(gradient, i), i < 2 ? 0xFFFFFFu : 0u) << "colour bytes of slot " << i;
    }
}

// A gradient has at least two keys of each kind. A single key is copied to slot 1 and the pair is
// stretched to times 0 and 65535, so its own time of 0.3 is lost. With a count of zero or less
// nothing is read from the array, and slot 0 keeps its default white and opaque value, which is
// then repeated in the same way.
TEST(Gradient, FewerThanTwoKeysCoverTheWholeRange)
{
    const GradientColorKey red = ColorKey(255, 0, 0, 0.3f);
    const GradientAlphaKey half = { 0.5f, 0.3f };
    struct Case
    {
        const char* name;
        int count;
        uint32_t rgb;
        uint8_t alpha;
    } cases[] = {
        { "one key", 1, 0x0000FF, 128 },
        { "no key keeps slot 0", 0, 0xFFFFFF, 255 },
        { "negative count", -3, 0xFFFFFF, 255 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Gradient gradient;
        gradient.SetKeys(&red, c.count, &half, c.count);
        EXPECT_EQ(gradient.GetNumColorKeys(), 2);
        EXPECT_EQ(gradient.GetNumAlphaKeys(), 2);
        for (int slot = 0; slot < 2; ++slot)
        {
            EXPECT_EQ(Rgb(gradient, slot), c.rgb) << "slot " << slot;
            EXPECT_EQ(gradient.GetKey(slot).a, c.alpha) << "slot " << slot;
        }
        EXPECT_EQ(gradient.GetColorTime(0), 0);
        EXPECT_EQ(gradient.GetColorTime(1), 65535);
        EXPECT_EQ(gradient.GetAlphaTime(0), 0);
        EXPECT_EQ(gradient.GetAlphaTime(1), 65535);
    }
}

// Both lists have the times 0 and 65535, so they merge into two entries. Multiplier 1 belongs to
// the span from entry 0 to entry 1: 0x1000000 / 65535 gives 256, plus 1 is 257.
TEST(Gradient, DefaultTable)
{
    Gradient gradient;
    OptimizedGradient table = {};
    gradient.BuildOptimized(table);
    EXPECT_EQ(table.m_Count, 2u);
    EXPECT_EQ(MergedTimes(table), (std::vector<uint32_t>{ 0, 65535 }));
    EXPECT_EQ(table.m_Colors[0], 0xFFFFFFFFu);
    EXPECT_EQ(table.m_Colors[1], 0xFFFFFFFFu);
    EXPECT_EQ(table.m_Multipliers[1], 257u);
}

// Times are compared after quantisation, and one that occurs twice, in one list or across both,
// gives a single entry: three colour keys at 0.5 and alpha keys at 0.5 and 0.2 leave only 13107
// and 32768. The last case has eight different times in each list, which fills all sixteen
// entries.
TEST(Gradient, MergedTimesAreUniqueAndAscending)
{
    struct Case
    {
        const char* name;
        std::vector<float> colorTimes;
        std::vector<float> alphaTimes;
        std::vector<uint32_t> merged;
    } cases[] = {
        { "same times", { 0.0f, 1.0f }, { 0.0f, 1.0f }, { 0, 65535 } },
        { "interleaved", { 0.0f, 0.75f, 1.0f }, { 0.0f, 0.25f, 1.0f }, { 0, 16384, 49151, 65535 } },
        { "repeated inside one list", { 0.5f, 0.5f, 0.5f }, { 0.5f, 0.2f }, { 13107, 32768 } },
        { "sixteen distinct times", { 1 / 16.0f, 3 / 16.0f, 5 / 16.0f, 7 / 16.0f, 9 / 16.0f, 11 / 16.0f, 13 / 16.0f, 15 / 16.0f },
          { 2 / 16.0f, 4 / 16.0f, 6 / 16.0f, 8 / 16.0f, 10 / 16.0f, 12 / 16.0f, 14 / 16.0f, 1.0f },
          { 4096, 8192, 12288, 16384, 20480, 24576, 28672, 32768, 36863, 40959, 45055, 49151, 53247, 57343, 61439,
            65535 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<GradientColorKey> colors;
        for (float t : c.colorTimes)
            colors.push_back(ColorKey(0, 0, 0, t));
        std::vector<GradientAlphaKey> alphas;
        for (float t : c.alphaTimes)
            alphas.push_back(GradientAlphaKey{ 1.0f, t });
        Gradient gradient;
        gradient.SetKeys(colors.data(), (int)colors.size(), alphas.data(), (int)alphas.size());
        OptimizedGradient table = {};
        gradient.BuildOptimized(table);
        EXPECT_EQ(MergedTimes(table), c.merged);
        // Entry 0 has no span before it, so the check starts at 1. The added 1 rounds the division
        // up: 65535 * 256 falls just short of 0x1000000, while 65535 * 257 reaches it. For a span
        // of 16384 the multiplier is 1024 + 1 = 1025.
        for (size_t i = 1; i < c.merged.size(); ++i)
            EXPECT_EQ(table.m_Multipliers[i], 0x1000000u / (c.merged[i] - c.merged[i - 1]) + 1) << "entry " << i;
    }
}

// Black to white over colour times (0, 1); alpha 0, 255, 51 at (0, 0.5, 1).
TEST(Gradient, TableInterpolatesColourAndAlpha)
{
    // The colour list has no key at 0.5, so the middle entry needs an interpolated colour beside
    // an exact alpha. Halfway, 255 * 128 / 256 = 127.5 is cut to 0x7F, while the alpha there is
    // the key's full 0xFF. The final alpha of 0.2 is 51, or 0x33.
    const GradientColorKey colors[] = { ColorKey(0, 0, 0, 0.0f), ColorKey(255, 255, 255, 1.0f) };
    const GradientAlphaKey alphas[] = { { 0.0f, 0.0f }, { 1.0f, 0.5f }, { 0.2f, 1.0f } };
    Gradient gradient;
    gradient.SetKeys(colors, 2, alphas, 3);
    OptimizedGradient table = {};
    gradient.BuildOptimized(table);
    ASSERT_EQ(MergedTimes(table), (std::vector<uint32_t>{ 0, 32768, 65535 }));
    // At 32768 the colour is half way (f = 128); alpha reaches its key (f = 256).
    const uint32_t colours[] = { 0x00000000u, 0xFF7F7F7Fu, 0x33FFFFFFu };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(table.m_Colors[i], colours[i]) << "entry " << i;
    // The two spans are 32768 and 32767 long. Both divide 0x1000000 to 512 in whole numbers, so
    // both multipliers are 513.
    EXPECT_EQ(table.m_Multipliers[1], 513u);
    EXPECT_EQ(table.m_Multipliers[2], 513u);
}

// The stored size is eight keys of 4 bytes, eight colour times and eight alpha times of 2 bytes
// each, and two count bytes: 32 + 16 + 16 + 2 = 66, padded to 68. All eight slots are written
// whatever the counts are, so the offsets are fixed.
TEST(Gradient, StoredFormRoundTrip)
{
    const GradientColorKey colors[] = { ColorKey(1, 2, 3, 0.0f), ColorKey(4, 5, 6, 0.5f), ColorKey(7, 8, 9, 1.0f) };
    const GradientAlphaKey alphas[] = { { 0.0f, 0.0f }, { 1.0f, 0.25f }, { 0.5f, 0.75f }, { 1.0f, 1.0f } };
    Gradient written;
    written.SetKeys(colors, 3, alphas, 4);
    const std::string bytes = WriteWithBody(written);
    ASSERT_EQ(bytes.size(), 68u);
    EXPECT_EQ(bytes.substr(0, 4), Words({ 0x00030201 }));
    EXPECT_EQ(bytes.substr(4, 4), Words({ (int32_t)0xFF060504 }));
    // The colour times start at byte 32, so the second is at 34, low byte first. The explicit
    // length is needed because the string begins with a zero byte, which would otherwise end it.
    EXPECT_EQ(bytes.substr(34, 2), std::string("\x00\x80", 2)); // ctime1 = 32768
    // The counts 3 and 4 are followed by two bytes of padding.
    EXPECT_EQ(bytes.substr(64, 4), std::string("\x03\x04\x00\x00", 4));

    Gradient read;
    EXPECT_EQ(ReadWithBody(read, bytes), 68u);
    EXPECT_EQ(read.GetNumColorKeys(), 3);
    EXPECT_EQ(read.GetNumAlphaKeys(), 4);
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.GetKey(i), written.GetKey(i));
        EXPECT_EQ(read.GetColorTime(i), written.GetColorTime(i));
        EXPECT_EQ(read.GetAlphaTime(i), written.GetAlphaTime(i));
    }
}

// The children are 8 keys, 8 colour times, 8 alpha times and 2 counts, 26 in all. The node's size
// of 66 leaves the padding out; only the align flag on the last child tells a reader of the stream
// to skip to 68.
TEST(Gradient, LayoutNamesEveryKeyAndAlignsAfterTheCounts)
{
    Gradient gradient;
    TypeTree root;
    LayoutTransfer transfer(root, 0, &gradient, sizeof(gradient));
    transfer.Transfer(gradient, "maxGradient");
    EXPECT_EQ(root.m_Type, "GradientNEW");
    EXPECT_EQ(root.m_ByteSize, 66);
    ASSERT_EQ(root.m_Children.size(), 26u);

    struct Case
    {
        const char* path;
        const char* type;
        int32_t size;
        int32_t offset;
    } cases[] = {
        { "key0", "ColorRGBA", 4, 0 },       { "key7.rgba", "unsigned int", 4, 28 }, { "ctime0", "UInt16", 2, 32 },
        { "atime7", "UInt16", 2, 62 },       { "m_NumColorKeys", "UInt8", 1, 64 },   { "m_NumAlphaKeys", "UInt8", 1, 65 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const TypeTree* node = TypeTree::FindByPath(root, c.path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->m_Type, c.type);
        EXPECT_EQ(node->m_ByteSize, c.size);
        EXPECT_EQ(node->m_ByteOffset, c.offset);
    }
    EXPECT_NE(root.m_Children.back().m_MetaFlag & kAlignAfterFieldMeta, 0u);
}

// Stored counts come from files: outside 2..8 they are brought into range, so
// the flattened table never holds more than sixteen entries.
TEST(Gradient, StoredKeyCountsAreClampedWhenRead)
{
    const GradientColorKey colors[] = { ColorKey(255, 0, 0, 0.0f), ColorKey(0, 0, 255, 1.0f) };
    // Slot 1 is blue here and slot 0 red, so a reader that repeats slot 0 for a count below 2
    // visibly changes slot 1.
    Gradient source;
    source.SetColorKeys(colors, 2);
    const std::string stored = WriteWithBody(source);

    struct Case
    {
        uint8_t colorCount;
        uint8_t alphaCount;
        int expectedColor;
        int expectedAlpha;
    } cases[] = {
        { 9, 9, 8, 8 }, { 255, 200, 8, 8 }, { 8, 2, 8, 2 }, { 0, 1, 2, 2 }, { 1, 255, 2, 8 }, { 3, 4, 3, 4 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stored counts " << (int)c.colorCount << ", " << (int)c.alphaCount);
        std::string bytes = stored;
        // The counts are patched straight into the stored bytes because SetKeys would already
        // limit them. Bytes 64 and 65 follow the 64 bytes of keys and times.
        bytes[64] = (char)c.colorCount;
        bytes[65] = (char)c.alphaCount;
        Gradient read;
        ReadWithBody(read, bytes);
        EXPECT_EQ(read.GetNumColorKeys(), c.expectedColor);
        EXPECT_EQ(read.GetNumAlphaKeys(), c.expectedAlpha);
        if (c.colorCount < 2)
        {
            EXPECT_EQ(Rgb(read, 1), 0x0000FFu) << "slot 1 repeats slot 0";
            EXPECT_EQ(read.GetColorTime(1), 65535);
        }
        // Building from the loaded gradient shows that the limit holds where it matters: 8 colour
        // times and 8 alpha times give at most 16 entries, while stored counts of 255 and 200 used
        // as they are would run past the key arrays and the table.
        OptimizedGradient table = {};
        read.BuildOptimized(table);
        EXPECT_LE(table.m_Count, (uint32_t)OptimizedGradient::kMaxEntries);
    }
}
} // namespace
