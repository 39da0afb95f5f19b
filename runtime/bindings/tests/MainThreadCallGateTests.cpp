// A call's main-thread check, on the main thread, hands the call exactly what
// the caller passed: integer and float arguments, arguments past the
// registers, a large result returned through the caller's hidden pointer, and
// a result in two registers.
#include "runtime/bindings/InternalCallTable.h"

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

int gTouched = 0;
void Touch(int by) { gTouched += by; }

// Called the way the runtime calls a registered row: through a bare pointer.
template<class F>
F Gated(const void* call)
{
    return reinterpret_cast<F>(const_cast<void*>(call));
}
} // namespace

TEST(MainThreadCallGate, ForwardsEveryArgumentAndResultOnTheMainThread)
{
    auto integers = Gated<decltype(&Integers)>(INTERNAL_CALL_ROW("QortaEngine.GateProbe::Integers", Integers).mainThreadOnly);
    EXPECT_EQ(integers(1, 2, 3, 4, 5, 6, 7, 8), 87654321);

    auto floats = Gated<decltype(&Floats)>(INTERNAL_CALL_ROW("QortaEngine.GateProbe::Floats", &Floats).mainThreadOnly);
    EXPECT_DOUBLE_EQ(floats(1, 1, 1, 1, 1, 1, 1, 1, 1, 1), 1023.0);

    const int64_t steps[5] = {0, 1, 2, 3, 4};
    auto spread = Gated<decltype(&Spread)>(INTERNAL_CALL_ROW("QortaEngine.GateProbe::Spread", &Spread).mainThreadOnly);
    Wide wide = spread(40, steps);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(wide.values[i], 40 + i);

    auto both = Gated<decltype(&Both)>(INTERNAL_CALL_ROW("QortaEngine.GateProbe::Both", &Both).mainThreadOnly);
    Pair pair = both(-3, 1ll << 40);
    EXPECT_EQ(pair.low, -3);
    EXPECT_EQ(pair.high, 1ll << 40);

    auto touch = Gated<void (*)(int)>(INTERNAL_CALL_ROW("QortaEngine.GateProbe::Touch", &Touch).mainThreadOnly);
    touch(5);
    EXPECT_EQ(gTouched, 5);
}
