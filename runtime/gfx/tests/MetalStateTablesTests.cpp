// The engine's render-state values as Metal's enumerations.
#include "runtime/gfx/metal/MetalStateTables.h"

#include <gtest/gtest.h>

namespace
{
// Metal's values, spelled out so the table is checked against names.
enum : uint32_t
{
    kMetalZero = 0, kMetalOne = 1, kMetalSourceColor = 2, kMetalOneMinusSourceColor = 3, kMetalSourceAlpha = 4,
    kMetalOneMinusSourceAlpha = 5, kMetalDestinationColor = 6, kMetalOneMinusDestinationColor = 7,
    kMetalDestinationAlpha = 8, kMetalOneMinusDestinationAlpha = 9, kMetalSourceAlphaSaturated = 10,
};

TEST(MetalStateTablesTest, BlendFactorsMapByName)
{
    // The position is the engine's factor and the entry is Metal's value, and the two orders
    // differ: engine factor 5 is source alpha, 4 in Metal, while engine factor 10 is one minus
    // source alpha, 5 in Metal.
    const uint32_t want[] = {kMetalZero,           kMetalOne,
                             kMetalDestinationColor, kMetalSourceColor,
                             kMetalOneMinusDestinationColor, kMetalSourceAlpha,
                             kMetalOneMinusSourceColor, kMetalDestinationAlpha,
                             kMetalOneMinusDestinationAlpha, kMetalSourceAlphaSaturated,
                             kMetalOneMinusSourceAlpha};
    for (int factor = 0; factor < 11; ++factor)
        EXPECT_EQ(MetalBlendFactor(factor, true), want[factor]) << factor;
    // Values outside 0 to 10 fall back to a plain factor: 11 with true gives one, -1 with false
    // gives zero.
    EXPECT_EQ(MetalBlendFactor(11, true), kMetalOne);
    EXPECT_EQ(MetalBlendFactor(-1, false), kMetalZero);
}

TEST(MetalStateTablesTest, CompareStencilBlendOperationAndCullEdges)
{
    struct Case
    {
        int value;
        uint32_t compare, stencil, operation, cull;
    };
    // Each value goes through all four tables, whose ranges differ. Compare is the value minus one
    // for 1 to 8, else 7 (always). The others keep values in their range and give 0 outside it: 4
    // is a stencil and a blend operation but no cull mode.
    const Case cases[] = {
        {0, 7, 0, 0, 0},  {1, 0, 1, 1, 1},  {2, 1, 2, 2, 2}, {4, 3, 4, 4, 0},
        {7, 6, 7, 0, 0},  {8, 7, 0, 0, 0},  {20, 7, 0, 0, 0}, {-1, 7, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(MetalCompareFunction(c.value), c.compare) << c.value;
        EXPECT_EQ(MetalStencilOperation(c.value), c.stencil) << c.value;
        EXPECT_EQ(MetalBlendOperation(c.value), c.operation) << c.value;
        EXPECT_EQ(MetalCullMode(c.value), c.cull) << c.value;
    }
}
} // namespace
