// Float constants shared by the math library, written as the float32 values the
// engine's rotation code is tuned against.
#pragma once

constexpr float kPI = 3.1415927f;
constexpr float kTwoPI = 6.2831855f;
constexpr float kHalfPI = 1.5707964f;
constexpr float kThreeHalfPI = 4.712389f;
