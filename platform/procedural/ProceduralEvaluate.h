// The node formulas of the kit's graphs (README.md states them), the texel
// quantisation and the mip chain, shared by handles and by tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ProceduralEvaluate
{

// The lattice value of value noise at (ix, iy) for `seed`, in [0, 1].
float NoiseLattice(uint32_t ix, uint32_t iy, uint32_t seed);
// Value noise at texel (x, y) of a w × h image (see README.md).
float ValueNoise(uint32_t x, uint32_t y, uint32_t w, uint32_t h, float scale, float seed, float offset);
// Whether texel (x, y) of a w × h checker with cx × cy cells takes colour A.
bool CheckerIsA(uint32_t x, uint32_t y, uint32_t w, uint32_t h, float cellsX, float cellsY);
// Channel value to 8 and 16 bits (NaN gives 0).
uint8_t Quantize8(float v);
uint16_t Quantize16(float v);
// Full mip chain length of a w × h image.
uint32_t FullChain(uint32_t w, uint32_t h);
// Bytes of `levels` levels of a w × h image of `texelBytes` per texel.
size_t ChainBytes(uint32_t w, uint32_t h, uint32_t levels, uint32_t texelBytes);
// Writes levels 1.. after level 0 in `pixels` (2x2 box average, rounded;
// `wide` channels are 16-bit).
void BuildMips(uint8_t* pixels, uint32_t w, uint32_t h, uint32_t levels, uint32_t channels, bool wide);

} // namespace ProceduralEvaluate
