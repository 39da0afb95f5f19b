/*
 * Each function turns one engine render-state value into the number Metal uses, by a shift, a
 * table or a range check, with a harmless default for values out of range. They keep no state and
 * can be called in any order.
 */
#include "runtime/gfx/metal/MetalStateTables.h"

namespace
{
// MTLBlendFactor values by the engine's factor 0-10.
constexpr uint32_t kBlendFactors[] = {
    0,  // Zero
    1,  // One
    6,  // DestinationColor
    2,  // SourceColor
    7,  // OneMinusDestinationColor
    4,  // SourceAlpha
    3,  // OneMinusSourceColor
    8,  // DestinationAlpha
    9,  // OneMinusDestinationAlpha
    10, // SourceAlphaSaturated
    5,  // OneMinusSourceAlpha
};
} // namespace

uint32_t MetalCompareFunction(int function)
{
    // Engine values start one higher than Metal's: 1 becomes 0 and 7 becomes 6, while 0, 8 and the
    // rest become 7.
    return function >= 1 && function <= 7 ? uint32_t(function - 1) : 7u;
}

uint32_t MetalStencilOperation(int operation) { return operation >= 0 && operation <= 7 ? uint32_t(operation) : 0u; }

uint32_t MetalBlendFactor(int factor, bool source)
{
    if (factor >= 0 && factor < int(sizeof(kBlendFactors) / sizeof(kBlendFactors[0])))
        return kBlendFactors[factor];
    return source ? 1u : 0u;
}

uint32_t MetalBlendOperation(int operation) { return operation >= 0 && operation <= 4 ? uint32_t(operation) : 0u; }

uint32_t MetalCullMode(int mode) { return mode >= 0 && mode <= 2 ? uint32_t(mode) : 0u; }
