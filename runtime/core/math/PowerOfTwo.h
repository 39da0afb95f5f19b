// Power-of-two tests on texture and target sizes.
#pragma once

// 1, 2, 4, ...: zero and negative values are not.
inline bool IsPositivePowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// The same, with zero allowed (an empty side).
inline bool IsPowerOfTwoOrZero(int value)
{
    return value == 0 || IsPositivePowerOfTwo(value);
}
