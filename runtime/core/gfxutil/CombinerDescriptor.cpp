// Bits, low to high: argument 1's source (2) and operand modifier (6); the
// operation (8), or in the three-argument form argument 2's source, its
// modifier bits and the selector; argument 0's source (2) and modifier (6);
// the scale (8). The OpenGL ES generator reads the same layout.
#include "runtime/core/gfxutil/CombinerDescriptor.h"

namespace
{
const uint32_t kThreeArgumentBit = 1u << 15;
const int kSelectorOperations[4] = {5, 8, 10, 9};
const int kSelectorCodeTen = 2;
const int kLerpOperation = 5;
} // namespace

void DecodeCombinerDescriptor(uint32_t descriptor, int& operation, int modifiers[3], int sources[3], int& scale,
                              bool keepCodeTen)
{
    sources[0] = (int)((descriptor >> 16) & 3);
    modifiers[0] = (int)((descriptor >> 18) & 0x3F);
    sources[1] = (int)(descriptor & 3);
    modifiers[1] = (int)((descriptor >> 2) & 0x3F);
    scale = (int)(descriptor >> 24);
    if (descriptor & kThreeArgumentBit)
    {
        sources[2] = (int)((descriptor >> 8) & 3);
        modifiers[2] = (int)(((descriptor >> 10) & 6) | 1);
        const int selector = (int)((descriptor >> 13) & 3);
        operation = selector == kSelectorCodeTen && !keepCodeTen ? kLerpOperation : kSelectorOperations[selector];
    }
    else
    {
        operation = (int)((descriptor >> 8) & 0xFF);
        modifiers[2] = 0;
        sources[2] = 0;
    }
}

CombinerDescription DecodeCombinerDescriptor(uint32_t descriptor, bool keepCodeTen)
{
    CombinerDescription d;
    DecodeCombinerDescriptor(descriptor, d.operation, d.modifiers, d.sources, d.scale, keepCodeTen);
    return d;
}
