// A float or double toward zero as an int that stays defined for every value:
// NaN gives 0 and a value past the int range its nearest end, where a plain
// conversion leaves the result to the host's instruction.
#pragma once

#include <cstdint>

inline int32_t TruncateToInt(double value)
{
    if (value != value)
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return (int32_t)value;
}
