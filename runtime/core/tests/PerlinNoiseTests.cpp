#include "runtime/core/math/PerlinNoise.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <string>

TEST(PerlinNoise, ZeroAtEveryLatticePoint)
{
    for (const float x : {0.0f, 1.0f, 7.0f, 255.0f, 256.0f, 1000.0f, -3.0f})
        for (const float y : {0.0f, 2.0f, 99.0f, 256.0f, -41.0f})
            EXPECT_EQ(0.0f, PerlinNoise2D(x, y)) << x << ", " << y;
}

TEST(PerlinNoise, MirroredAboutBothAxes)
{
    for (const float x : {0.5f, 1.25f, 3.7f, 100.3f})
        for (const float y : {0.0f, 0.75f, 12.1f})
        {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            const float n = PerlinNoise2D(x, y);
            EXPECT_EQ(n, PerlinNoise2D(-x, y));
            EXPECT_EQ(n, PerlinNoise2D(x, -y));
            EXPECT_EQ(n, PerlinNoise2D(-x, -y));
        }
}

TEST(PerlinNoise, RepeatsEvery256Units)
{
    // Fractions exact in float at both places, so the lattice offsets agree bit for bit.
    for (const float x : {0.5f, 3.25f, 17.75f, 200.125f})
        for (const float y : {0.375f, 5.5f, 255.5f})
        {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            const float n = PerlinNoise2D(x, y);
            EXPECT_EQ(n, PerlinNoise2D(x + 256.0f, y));
            EXPECT_EQ(n, PerlinNoise2D(x, y + 256.0f));
            EXPECT_EQ(n, PerlinNoise2D(x + 512.0f, y + 768.0f));
        }
}

// Values of the reference algorithm computed once in double precision (at the float
// inputs) from its
// table and gradients: they pin table entries, the hash walk and the gradient choice.
TEST(PerlinNoise, ReferenceValues)
{
    const struct
    {
        float x, y;
        double expected;
    } cases[] = {
        {0.5f, 0.5f, -0.25},
        {1.5f, 0.5f, 0.25},
        {0.5f, 1.5f, 0.25},
        {0.25f, 0.75f, -0.07763671875},
        {3.7f, 12.1f, -0.06436285243},
        {100.3f, 0.75f, -0.07557891450},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.expected, PerlinNoise2D(c.x, c.y), 2e-6) << c.x << ", " << c.y;
}

// Coordinates past any lattice index: floats from 2^23 up are whole numbers (so
// lattice points), far cells still repeat every 256 units, and NaN or infinity
// pass through the table without leaving it.
TEST(PerlinNoise, HugeAndNonFiniteCoordinates)
{
    const float kMax = std::numeric_limits<float>::max();
    const float kInf = std::numeric_limits<float>::infinity();
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float x, y;
        float expected; // NaN: the result is NaN
    } cases[] = {
        {3e9f, 0.5f, PerlinNoise2D(0.0f, 0.5f)},
        {-3e9f, 0.5f, PerlinNoise2D(0.0f, 0.5f)},
        {kMax, -kMax, 0.0f},
        {1e38f, 2.5f, PerlinNoise2D(0.0f, 2.5f)},
        {8388607.5f, 0.5f, PerlinNoise2D(255.5f, 0.5f)},
        {-8388351.5f, 3.75f, PerlinNoise2D(255.5f, 3.75f)},
        {kNaN, 0.5f, kNaN},
        {0.5f, -kNaN, kNaN},
        {kInf, 0.5f, kNaN},
        {0.5f, -kInf, kNaN},
    };
    for (const auto& c : cases)
    {
        const float n = PerlinNoise2D(c.x, c.y);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(n)) << c.x << ", " << c.y << " gave " << n;
        else
            EXPECT_EQ(c.expected, n) << c.x << ", " << c.y;
    }
}

TEST(PerlinNoise, StaysWithinRangeAndVaries)
{
    std::set<float> seen;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j)
        {
            const float n = PerlinNoise2D(i * 0.37f, j * 0.29f);
            EXPECT_LE(std::fabs(n), 1.0f);
            seen.insert(n);
        }
    EXPECT_GT(seen.size(), 3000u) << "noise that barely varies";
}
