// Texture combiner words decoded into operation, arguments and scale.
#include "runtime/core/gfxutil/CombinerDescriptor.h"

#include <gtest/gtest.h>

// Each word is decoded in one call, and all its fields are compared with hand-worked values. Bit
// 15 selects between two layouts: without it the operation is read from the bits starting at bit
// 8, and with it a selector chooses the operation and a third argument comes into use.
TEST(CombinerDescriptorTest, WordsDecode)
{
    struct Case
    {
        const char* what;
        uint32_t descriptor;
        bool keepCodeTen;
        int operation;
        int modifiers[3];
        int sources[3];
        int scale;
    };
    // The top byte is the scale. With bit 15 set, bits 13 and 14 select operation 5, 8, 10 or 9 in
    // that order, and only selector 2 depends on the flag, becoming 5 when code ten is not kept.
    // The third modifier is bits 11 and 12 doubled with the lowest bit set, so 3 gives 7, 1 gives
    // 3 and 0 gives 1.
    const Case cases[] = {
        {"modulate, scale 1", 0x01000100u, true, 1, {0, 0, 0}, {0, 0, 0}, 1},
        {"scale 4", 0x04000200u, true, 2, {0, 0, 0}, {0, 0, 0}, 4},
        // argument 0: source 2 (bits 16-17), modifier 5; argument 1: source 3, modifier 9
        {"both arguments", 0x01000000u | (5u << 18) | (2u << 16) | (9u << 2) | 3u, true, 0, {5, 9, 0}, {2, 3, 0}, 1},
        {"selector 2, keep", 0x01000000u | 0x8000u | (2u << 13), true, 10, {0, 0, 1}, {0, 0, 0}, 1},
        {"selector 2, no keep", 0x01000000u | 0x8000u | (2u << 13), false, 5, {0, 0, 1}, {0, 0, 0}, 1},
        {"selector 0", 0x01000000u | 0x8000u, true, 5, {0, 0, 1}, {0, 0, 0}, 1},
        {"selector 1", 0x01000000u | 0x8000u | (1u << 13), false, 8, {0, 0, 1}, {0, 0, 0}, 1},
        {"selector 3", 0x01000000u | 0x8000u | (3u << 13), true, 9, {0, 0, 1}, {0, 0, 0}, 1},
        // argument 2: source 1 (bits 8-9), modifier bits 3 -> 6 | 1; bit 10 is not used
        {"argument 2", 0x01000000u | 0x8000u | (3u << 11) | (1u << 10) | (1u << 8), true, 5, {0, 0, 7}, {0, 0, 1}, 1},
        {"argument 2 low modifier bit", 0x01000000u | 0x8000u | (1u << 11), true, 5, {0, 0, 3}, {0, 0, 0}, 1},
    };
    for (const Case& c : cases)
    {
        const CombinerDescription d = DecodeCombinerDescriptor(c.descriptor, c.keepCodeTen);
        EXPECT_EQ(d.operation, c.operation) << c.what;
        EXPECT_EQ(d.scale, c.scale) << c.what;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(d.modifiers[i], c.modifiers[i]) << c.what << ", argument " << i;
            EXPECT_EQ(d.sources[i], c.sources[i]) << c.what << ", argument " << i;
        }
    }
}
