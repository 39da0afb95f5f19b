// Node formulas, quantisation and mip chains.
#include "platform/procedural/ProceduralEvaluate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ProceduralEvaluate
{

namespace
{
// Whole cell counts from float parameters, 1..4096 (NaN gives 1).
uint32_t EvaluateCells(float v)
{
    // Written as a negation so that NaN, which fails every comparison, takes this branch. Both
    // limits are handled before the cast, because converting an out-of-range float to an integer
    // is undefined; 2.9 gives 2.
    if (!(v >= 1.0f))
        return 1;
    return v >= 4096.0f ? 4096u : uint32_t(v);
}
} // namespace

// Hashes with wrapping 32-bit arithmetic, so equal arguments give equal values everywhere. The low
// 24 bits fit a float exactly, and dividing by 2^24 - 1 makes both 0 and 1 reachable.
float NoiseLattice(uint32_t ix, uint32_t iy, uint32_t seed)
{
    uint32_t h = ix * 0x8DA6B343u ^ iy * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return float(h & 0xFFFFFFu) / 16777215.0f;
}

float ValueNoise(uint32_t x, uint32_t y, uint32_t w, uint32_t h, float scale, float seed, float offset)
{
    const uint32_t s = EvaluateCells(scale);
    const double seedValue = std::isfinite(seed) ? std::floor(double(seed)) : 0.0;
    // Clamped first so the conversion is defined, then taken through int64_t so that negative
    // seeds wrap: -1 becomes 0xFFFFFFFF.
    const uint32_t seedBits = uint32_t(int64_t(std::clamp(seedValue, -2147483648.0, 4294967295.0)));
    const float off = std::isfinite(offset) ? offset : 0.0f;
    // Samples at the texel's centre, in units of cells: with w = 4 and s = 2, x = 0 gives 0.25 and
    // x = 3 gives 1.75. The offset is in cells too and moves the pattern along x only.
    const float X = (float(x) + 0.5f) / float(w) * float(s) + off;
    const float Y = (float(y) + 0.5f) / float(h) * float(s);
    const float fx0 = std::floor(X), fy0 = std::floor(Y);
    const float fx = X - fx0, fy = Y - fy0;
    // ⌊X⌋ modulo s, exact for every finite float (fmod of whole numbers is
    // exact), so a far "$time" offset still lands on its own lattice cell.
    auto wrap = [s](float whole) {
        double m = std::fmod(double(whole), double(s));
        // fmod keeps the sign of its first argument: cell -1 of 4 gives -1, which becomes 3.
        if (m < 0)
            m += double(s);
        return uint32_t(m);
    };
    // The last cell's neighbour is cell 0, so the noise tiles across the image edges. With one
    // cell all four corners coincide and the result is constant.
    const uint32_t x0 = wrap(fx0), x1 = (x0 + 1) % s, y0 = wrap(fy0), y1 = (y0 + 1) % s;
    const uint32_t seedValueBits = seedBits;
    // Smoothstep has zero slope at 0 and 1, which hides creases at cell borders; 0.25 becomes
    // 0.15625.
    const float sx = fx * fx * (3.0f - 2.0f * fx);
    const float sy = fy * fy * (3.0f - 2.0f * fy);
    const float a = NoiseLattice(x0, y0, seedValueBits), b = NoiseLattice(x1, y0, seedValueBits);
    const float c = NoiseLattice(x0, y1, seedValueBits), d = NoiseLattice(x1, y1, seedValueBits);
    const float top = a + (b - a) * sx;
    const float bottom = c + (d - c) * sx;
    return top + (bottom - top) * sy;
}

bool CheckerIsA(uint32_t x, uint32_t y, uint32_t w, uint32_t h, float cellsX, float cellsY)
{
    const uint64_t cx = EvaluateCells(cellsX), cy = EvaluateCells(cellsY);
    // The centre's cell, (x + 0.5) * cx / w, doubled to stay in whole numbers and free of float
    // rounding. With w = 8 and two cells, x = 3 gives 14 / 16 = 0 and x = 4 gives 18 / 16 = 1.
    const uint64_t i = (uint64_t(2 * x + 1) * cx) / (2 * uint64_t(w));
    const uint64_t j = (uint64_t(2 * y + 1) * cy) / (2 * uint64_t(h));
    return (i + j) % 2 == 0;
}

uint8_t Quantize8(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    // Rounds to nearest: 0.5 gives 127.5 + 0.5, so 128.
    return uint8_t(std::floor(v * 255.0f + 0.5f));
}

uint16_t Quantize16(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 65535;
    return uint16_t(std::floor(v * 65535.0f + 0.5f));
}

uint32_t FullChain(uint32_t w, uint32_t h)
{
    uint32_t levels = 1;
    // The longer side decides: 5 x 3 goes 5, 2, 1, which is three levels.
    for (uint32_t m = std::max(w, h); m > 1; m >>= 1)
        ++levels;
    return levels;
}

size_t ChainBytes(uint32_t w, uint32_t h, uint32_t levels, uint32_t texelBytes)
{
    size_t bytes = 0;
    // A side stops at 1 while the other shrinks: 4 x 2 with three levels is 8 + 2 + 1 texels, or
    // 44 bytes at 4 bytes each.
    for (uint32_t l = 0; l < levels; ++l)
        bytes += size_t(std::max(1u, w >> l)) * std::max(1u, h >> l) * texelBytes;
    return bytes;
}

// Each level is averaged from the one before it, not from level 0. The buffer must already have
// room for ChainBytes of all the levels.
void BuildMips(uint8_t* pixels, uint32_t w, uint32_t h, uint32_t levels, uint32_t channels, bool wide)
{
    const uint32_t texel = channels * (wide ? 2 : 1);
    uint8_t* source = pixels;
    uint32_t sw = w, sh = h;
    for (uint32_t l = 1; l < levels; ++l)
    {
        uint8_t* target = source + size_t(sw) * sh * texel;
        const uint32_t tw = std::max(1u, sw >> 1), th = std::max(1u, sh >> 1);
        for (uint32_t y = 0; y < th; ++y)
            for (uint32_t x = 0; x < tw; ++x)
                for (uint32_t c = 0; c < channels; ++c)
                {
                    uint32_t sum = 0, n = 0;
                    for (uint32_t dy = 0; dy < 2; ++dy)
                        for (uint32_t dx = 0; dx < 2; ++dx)
                        {
                            const uint32_t sx = 2 * x + dx, sy = 2 * y + dy;
                            // Matters when a side is already 1, where n drops to 2 or 1. For
                            // longer odd sides the last row or column is left out: 5 texels become
                            // 2, made from columns 0 to 3.
                            if (sx >= sw || sy >= sh)
                                continue;
                            const uint8_t* p = source + (size_t(sy) * sw + sx) * texel;
                            if (wide)
                            {
                                uint16_t v;
                                std::memcpy(&v, p + 2 * c, 2);
                                sum += v;
                            }
                            else
                                sum += p[c];
                            ++n;
                        }
                    // Adding n / 2 rounds to nearest: 1, 2, 2, 2 sum to 7, and (7 + 2) / 4 is 2.
                    // The first sample is always inside, so n is never 0.
                    const uint32_t value = (sum + n / 2) / n;
                    uint8_t* q = target + (size_t(y) * tw + x) * texel;
                    if (wide)
                    {
                        const uint16_t v = uint16_t(value);
                        std::memcpy(q + 2 * c, &v, 2);
                    }
                    else
                        q[c] = uint8_t(value);
                }
        source = target;
        sw = tw;
        sh = th;
    }
}

} // namespace ProceduralEvaluate
