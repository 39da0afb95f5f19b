/*
 * Pins the conversion to exact bit patterns and checks the tables behind it. The caller owns the
 * tables and passes them in zeroed; the first conversion fills them.
 */
#include "runtime/core/math/simd/FloatToHalf.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace
{
float FromBits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
}

TEST(FloatToHalf, ConvertsByTruncation)
{
    struct Case { const char* name; float value; std::uint16_t half; };
    const float kInf = std::numeric_limits<float>::infinity();
    // 65520 lies halfway between 65504 and 65536, so rounding to nearest would give infinity,
    // while truncation stays at 0x7BFF. One third has the mantissa 0x2AAAAB, and shifting it by 13
    // leaves 0x155.
    const Case cases[] = {
        {"one", 1.0f, 0x3C00},
        {"largest half", 65504.0f, 0x7BFF},
        {"65520 truncates down", 65520.0f, 0x7BFF},
        {"65536 overflows", 65536.0f, 0x7C00},
        {"1e-8 underflows", 1e-8f, 0x0000},
        {"minus two", -2.0f, 0xC000},
        {"negative zero", -0.0f, 0x8000},
        {"+infinity", kInf, 0x7C00},
        {"-infinity", -kInf, 0xFC00},
        {"quiet NaN keeps its top mantissa bit", FromBits(0x7FC00000u), 0x7E00},
        {"smallest normal half", 6.103515625e-05f, 0x0400},
        {"smallest half denormal", 5.9604644775390625e-08f, 0x0001},
        {"largest half denormal", 6.0975551605224609375e-05f, 0x03FF},
        {"one third truncates", 1.0f / 3.0f, 0x3555},
        {"float denormal", FromBits(0x00000001u), 0x0000},
    };
    FloatToHalfTables tables = {};
    for (const Case& c : cases)
        EXPECT_EQ(c.half, FloatToHalf(tables, c.value)) << c.name;
}

TEST(FloatToHalf, TablesAreBuiltOnFirstUse)
{
    FloatToHalfTables tables = {};
    EXPECT_EQ(0, tables.built);
    EXPECT_EQ(0x3C00, FloatToHalf(tables, 1.0f));
    EXPECT_NE(0, tables.built);

    struct Entry { int exponent; std::uint16_t base; std::uint8_t shift; };
    // The result is the base plus the shifted mantissa. Shift 24 drops all 23 mantissa bits.
    // Exponent 255 keeps shift 13 so that NaN stays NaN: 0x400000 >> 13 is 0x200, giving 0x7E00.
    const Entry entries[] = {{0, 0, 24}, {102, 0, 24}, {103, 0x0001, 23}, {112, 0x0200, 14}, {113, 0x0400, 13},
                             {127, 0x3C00, 13}, {142, 0x7800, 13}, {143, 0x7C00, 24}, {254, 0x7C00, 24}, {255, 0x7C00, 13}};
    for (const Entry& e : entries)
    {
        EXPECT_EQ(e.base, tables.base[e.exponent]) << "exponent " << e.exponent;
        EXPECT_EQ(e.shift, tables.shift[e.exponent]) << "exponent " << e.exponent;
    }
}
