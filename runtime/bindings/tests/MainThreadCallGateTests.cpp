// A gate on the main thread hands its call exactly what the caller passed:
// integer and float registers, arguments on the stack, a large result written
// through the caller's hidden pointer, and the results in both register kinds.
#include "runtime/bindings/MainThreadCallGate.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
struct Wide
{
    int64_t values[5];
};

int64_t Integers(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e, int64_t f, int64_t g, int64_t h)
{
    return a + 10 * b + 100 * c + 1000 * d + 10000 * e + 100000 * f + 1000000 * g + 10000000 * h;
}

double Floats(float a, double b, float c, double d, float e, double f, float g, double h, double onStack, int mixed)
{
    return a + 2 * b + 4 * c + 8 * d + 16 * e + 32 * f + 64 * g + 128 * h + 256 * onStack + 512 * mixed;
}

Wide Spread(int64_t seed, const int64_t* steps)
{
    Wide wide;
    for (int i = 0; i < 5; ++i)
        wide.values[i] = seed + steps[i];
    return wide;
}

struct Pair
{
    int64_t low;
    int64_t high;
};

Pair Both(int64_t low, int64_t high) { return {low, high}; }

template<class F>
F Gated(const char* name, F function)
{
    const void* gate = MainThreadGateFor(name, reinterpret_cast<const void*>(function));
    EXPECT_NE(gate, nullptr) << name;
    return reinterpret_cast<F>(const_cast<void*>(gate));
}
} // namespace

TEST(MainThreadCallGate, ForwardsEveryArgumentAndResultOnTheMainThread)
{
    auto integers = Gated("QortaEngine.GateProbe::Integers", &Integers);
    EXPECT_EQ(integers(1, 2, 3, 4, 5, 6, 7, 8), 87654321);

    auto floats = Gated("QortaEngine.GateProbe::Floats", &Floats);
    EXPECT_DOUBLE_EQ(floats(1, 1, 1, 1, 1, 1, 1, 1, 1, 1), 1023.0);

    const int64_t steps[5] = {0, 1, 2, 3, 4};
    auto spread = Gated("QortaEngine.GateProbe::Spread", &Spread);
    Wide wide = spread(40, steps);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(wide.values[i], 40 + i);

    auto both = Gated("QortaEngine.GateProbe::Both", &Both);
    Pair pair = both(-3, 1ll << 40);
    EXPECT_EQ(pair.low, -3);
    EXPECT_EQ(pair.high, 1ll << 40);
}
