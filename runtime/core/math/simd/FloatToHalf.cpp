// Builds the float-to-half tables: per biased float exponent, the half's
// exponent bits and how far the float mantissa is shifted into the half's.
#include "runtime/core/math/simd/FloatToHalf.h"

#include <cstring>

void BuildFloatToHalfTables(FloatToHalfTables& tables)
{
    for (int i = 0; i < 256; ++i)
    {
        const int e = i - 127;
        std::uint16_t base;
        int shift;
        if (e < -24)
        {
            base = 0;  // underflow to signed zero
            shift = 24;
        }
        else if (e < -14)
        {
            base = (std::uint16_t)(0x0400 >> (-e - 14));  // half denormals
            shift = -e - 1;
        }
        else if (e <= 15)
        {
            base = (std::uint16_t)((e + 15) << 10);
            shift = 13;
        }
        else if (e <= 127)
        {
            base = 0x7C00;  // overflow to infinity
            shift = 24;
        }
        else
        {
            base = 0x7C00;  // infinity and NaN keep the top mantissa bits
            shift = 13;
        }
        tables.base[i] = base;
        tables.shift[i] = (std::uint8_t)shift;
    }
    tables.built = 1;
}

std::uint16_t FloatToHalf(FloatToHalfTables& tables, float value)
{
    if (!tables.built)
        BuildFloatToHalfTables(tables);
    std::uint32_t f;
    std::memcpy(&f, &value, sizeof(f));
    const std::uint32_t exponent = (f >> 23) & 0xFF;
    return (std::uint16_t)(((f >> 16) & 0x8000) | tables.base[exponent] | ((f & 0x7FFFFF) >> tables.shift[exponent]));
}
