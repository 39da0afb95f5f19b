// The engine's render-state values as Metal's enumerations, for the depth,
// stencil, blend and raster states of the Metal device.
#pragma once

#include <cstdint>

// 0 (test off) and 8 are Always; an unknown value is Always too, so a bad
// stored value never rejects every fragment.
uint32_t MetalCompareFunction(int function);
// Identity for 0-7 (Keep .. DecrementWrap); an unknown value keeps.
uint32_t MetalStencilOperation(int operation);
// An unknown factor is One for a source and Zero for a destination, so the
// draw shows plainly instead of vanishing.
uint32_t MetalBlendFactor(int factor, bool source);
// Add, Subtract, ReverseSubtract, Min, Max; the logical operations (5-20)
// and anything else Add.
uint32_t MetalBlendOperation(int operation);
// Identity for 0 None, 1 Front, 2 Back; an unknown value culls nothing.
uint32_t MetalCullMode(int mode);
