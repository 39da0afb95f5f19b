// ETC2 RGB8, RGB8 with punch-through alpha and RGBA8 (EAC alpha) decoding,
// bit for bit as the OpenGL ES 3.0 compressed formats define them.
#include "runtime/gfx/ETC2Decoder.h"

#include <algorithm>

namespace
{
// Intensity modifiers of the individual and differential modes, by table
// codeword; pixel index 0, 1, 2, 3 picks +a, +b, -a, -b.
const int kIntensityModifiers[8][2] = { { 2, 8 },   { 5, 17 },  { 9, 29 },  { 13, 42 },
                                        { 18, 60 }, { 24, 80 }, { 33, 106 }, { 47, 183 } };
// Distances of the T and H modes.
const int kDistances[8] = { 3, 6, 11, 16, 23, 32, 41, 64 };
// EAC alpha modifiers by table.
const int kAlphaModifiers[16][8] = {
    { -3, -6, -9, -15, 2, 5, 8, 14 }, { -3, -7, -10, -13, 2, 6, 9, 12 }, { -2, -5, -8, -13, 1, 4, 7, 12 },
    { -2, -4, -6, -13, 1, 3, 5, 12 }, { -3, -6, -8, -12, 2, 5, 7, 11 }, { -3, -7, -9, -11, 2, 6, 8, 10 },
    { -4, -7, -8, -11, 3, 6, 7, 10 }, { -3, -5, -8, -11, 2, 4, 7, 10 }, { -2, -6, -8, -10, 1, 5, 7, 9 },
    { -2, -5, -8, -10, 1, 4, 7, 9 },  { -2, -4, -8, -10, 1, 3, 7, 9 },  { -2, -5, -7, -10, 1, 4, 6, 9 },
    { -3, -4, -7, -10, 2, 3, 6, 9 },  { -1, -2, -3, -10, 0, 1, 2, 9 },  { -4, -6, -8, -9, 3, 5, 7, 8 },
    { -3, -5, -7, -9, 2, 4, 6, 8 },
};

const int kTransparentIndex = 2;

unsigned Bits(uint64_t value, int low, int count) { return (unsigned)(value >> low) & ((1u << count) - 1); }
int Clamp255(int v) { return std::min(255, std::max(0, v)); }
int Extend4(unsigned v) { return (int)(v << 4 | v); }
int Extend5(unsigned v) { return (int)(v << 3 | v >> 2); }
int Extend6(unsigned v) { return (int)(v << 2 | v >> 4); }
int Extend7(unsigned v) { return (int)(v << 1 | v >> 6); }
// A 3-bit two's-complement delta.
int SignedDelta(unsigned v) { return (int)(v ^ 4u) - 4; }

uint64_t ReadBigEndian64(const uint8_t* p)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | p[i];
    return value;
}

int PixelIndex(uint64_t bits, int pixel) { return (int)(Bits(bits, 16 + pixel, 1) << 1 | Bits(bits, pixel, 1)); }

struct RGB
{
    int r, g, b;
};

RGB Offset(const RGB& c, int d) { return { Clamp255(c.r + d), Clamp255(c.g + d), Clamp255(c.b + d) }; }

void Store(uint8_t* colour, const RGB& c)
{
    colour[0] = (uint8_t)c.r;
    colour[1] = (uint8_t)c.g;
    colour[2] = (uint8_t)c.b;
}

// The four paint colours of the T and H modes, picked by the 2-bit index.
void DecodePaintColours(uint64_t bits, const RGB paint[4], uint8_t* colourOut, uint8_t* alphaOut, bool transparentIndex2)
{
    for (int i = 0; i < 16; ++i)
    {
        const int index = PixelIndex(bits, i);
        if (transparentIndex2 && index == kTransparentIndex)
        {
            Store(colourOut + i * 3, { 0, 0, 0 });
            alphaOut[i] = 0;
            continue;
        }
        Store(colourOut + i * 3, paint[index]);
    }
}

void DecodeTMode(uint64_t bits, uint8_t* colourOut, uint8_t* alphaOut, bool transparentIndex2)
{
    const RGB c1 = { Extend4(Bits(bits, 59, 2) << 2 | Bits(bits, 56, 2)), Extend4(Bits(bits, 52, 4)),
                     Extend4(Bits(bits, 48, 4)) };
    const RGB c2 = { Extend4(Bits(bits, 44, 4)), Extend4(Bits(bits, 40, 4)), Extend4(Bits(bits, 36, 4)) };
    const int d = kDistances[Bits(bits, 34, 2) << 1 | Bits(bits, 32, 1)];
    const RGB paint[4] = { c1, Offset(c2, d), c2, Offset(c2, -d) };
    DecodePaintColours(bits, paint, colourOut, alphaOut, transparentIndex2);
}

void DecodeHMode(uint64_t bits, uint8_t* colourOut, uint8_t* alphaOut, bool transparentIndex2)
{
    const unsigned r1 = Bits(bits, 59, 4), g1 = Bits(bits, 56, 3) << 1 | Bits(bits, 52, 1);
    const unsigned b1 = Bits(bits, 51, 1) << 3 | Bits(bits, 47, 3);
    const unsigned r2 = Bits(bits, 43, 4), g2 = Bits(bits, 39, 4), b2 = Bits(bits, 35, 4);
    // The order of the two base colours carries the distance's lowest bit.
    const unsigned orderBit = (r1 << 8 | g1 << 4 | b1) >= (r2 << 8 | g2 << 4 | b2) ? 1 : 0;
    const int d = kDistances[Bits(bits, 34, 1) << 2 | Bits(bits, 32, 1) << 1 | orderBit];
    const RGB c1 = { Extend4(r1), Extend4(g1), Extend4(b1) };
    const RGB c2 = { Extend4(r2), Extend4(g2), Extend4(b2) };
    const RGB paint[4] = { Offset(c1, d), Offset(c1, -d), Offset(c2, d), Offset(c2, -d) };
    DecodePaintColours(bits, paint, colourOut, alphaOut, transparentIndex2);
}

void DecodePlanarMode(uint64_t bits, uint8_t* colourOut)
{
    const int ro = Extend6(Bits(bits, 57, 6));
    const int go = Extend7(Bits(bits, 56, 1) << 6 | Bits(bits, 49, 6));
    const int bo = Extend6(Bits(bits, 48, 1) << 5 | Bits(bits, 43, 2) << 3 | Bits(bits, 39, 3));
    const int rh = Extend6(Bits(bits, 34, 5) << 1 | Bits(bits, 32, 1));
    const int gh = Extend7(Bits(bits, 25, 7));
    const int bh = Extend6(Bits(bits, 19, 6));
    const int rv = Extend6(Bits(bits, 13, 6));
    const int gv = Extend7(Bits(bits, 6, 7));
    const int bv = Extend6(Bits(bits, 0, 6));
    for (int i = 0; i < 16; ++i)
    {
        const int x = i / 4, y = i % 4;
        Store(colourOut + i * 3, { Clamp255((x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2),
                                   Clamp255((x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2),
                                   Clamp255((x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2) });
    }
}

// Individual and differential modes: two sub-blocks, each a base colour with
// an intensity table.
void DecodeSubBlocks(uint64_t bits, const RGB base[2], uint8_t* colourOut, uint8_t* alphaOut, bool transparentIndex2)
{
    const bool flip = Bits(bits, 32, 1) != 0;
    const unsigned tables[2] = { Bits(bits, 37, 3), Bits(bits, 34, 3) };
    for (int i = 0; i < 16; ++i)
    {
        const int x = i / 4, y = i % 4;
        const int sub = flip ? (y >= 2) : (x >= 2);
        const int index = PixelIndex(bits, i);
        if (transparentIndex2 && index == kTransparentIndex)
        {
            Store(colourOut + i * 3, { 0, 0, 0 });
            alphaOut[i] = 0;
            continue;
        }
        int modifier = kIntensityModifiers[tables[sub]][index & 1];
        // A non-opaque punch-through block has no small modifiers: index 0
        // is the base colour itself.
        if (transparentIndex2 && (index & 1) == 0)
            modifier = 0;
        Store(colourOut + i * 3, Offset(base[sub], (index & 2) ? -modifier : modifier));
    }
}
} // namespace

void DecodeETC2ColorBlock(uint64_t bits, uint8_t colourOut[16 * 3], uint8_t alphaOut[16], bool punchThrough)
{
    std::fill(alphaOut, alphaOut + 16, (uint8_t)255);
    const bool modeBit = Bits(bits, 33, 1) != 0;
    const bool transparentIndex2 = punchThrough && !modeBit;
    if (!punchThrough && !modeBit)
    {
        const RGB base[2] = { { Extend4(Bits(bits, 60, 4)), Extend4(Bits(bits, 52, 4)), Extend4(Bits(bits, 44, 4)) },
                              { Extend4(Bits(bits, 56, 4)), Extend4(Bits(bits, 48, 4)), Extend4(Bits(bits, 40, 4)) } };
        DecodeSubBlocks(bits, base, colourOut, alphaOut, false);
        return;
    }
    const int r = (int)Bits(bits, 59, 5), g = (int)Bits(bits, 51, 5), b = (int)Bits(bits, 43, 5);
    const int r2 = r + SignedDelta(Bits(bits, 56, 3));
    const int g2 = g + SignedDelta(Bits(bits, 48, 3));
    const int b2 = b + SignedDelta(Bits(bits, 40, 3));
    // A second colour out of range selects the modes that reuse those bits.
    if (r2 < 0 || r2 > 31)
        DecodeTMode(bits, colourOut, alphaOut, transparentIndex2);
    else if (g2 < 0 || g2 > 31)
        DecodeHMode(bits, colourOut, alphaOut, transparentIndex2);
    else if (b2 < 0 || b2 > 31)
        DecodePlanarMode(bits, colourOut); // always opaque
    else
    {
        const RGB base[2] = { { Extend5((unsigned)r), Extend5((unsigned)g), Extend5((unsigned)b) },
                              { Extend5((unsigned)r2), Extend5((unsigned)g2), Extend5((unsigned)b2) } };
        DecodeSubBlocks(bits, base, colourOut, alphaOut, transparentIndex2);
    }
}

namespace
{
enum class ETC2Kind
{
    kRGB,
    kRGBA1,
    kRGBA8
};

void DecodeAlphaBlock(const uint8_t* block, uint8_t alphaOut[16])
{
    const int base = block[0];
    const int multiplier = block[1] >> 4;
    const int* modifiers = kAlphaModifiers[block[1] & 15];
    uint64_t indices = 0;
    for (int i = 2; i < 8; ++i)
        indices = indices << 8 | block[i];
    for (int i = 0; i < 16; ++i)
        alphaOut[i] = (uint8_t)Clamp255(base + modifiers[Bits(indices, 45 - 3 * i, 3)] * multiplier);
}

// ceil(extent / 4), 0 for extents below 1; no overflow near INT_MAX.
int BlockCount(int extent) { return extent <= 0 ? 0 : extent / 4 + (extent % 4 != 0); }

void DecompressETC2(ETC2Kind kind, uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth,
                    int dstHeight)
{
    const int blockBytes = kind == ETC2Kind::kRGBA8 ? 16 : 8;
    const int blocksPerRow = BlockCount(width);
    // Blocks wholly outside the destination are neither read nor walked.
    const int usedColumns = std::min(blocksPerRow, BlockCount(dstWidth));
    const int usedRows = std::min(BlockCount(height), BlockCount(dstHeight));
    uint8_t colour[16 * 3];
    uint8_t alpha[16];
    uint8_t eacAlpha[16];
    for (int by = 0; by < usedRows; ++by)
    {
        const uint8_t* row = source + (size_t)by * blocksPerRow * blockBytes;
        for (int bx = 0; bx < usedColumns; ++bx)
        {
            const int rows = std::min(4, dstHeight - 4 * by);
            const int columns = std::min(4, dstWidth - 4 * bx);
            const uint8_t* colourBlock = row + (size_t)bx * blockBytes;
            if (kind == ETC2Kind::kRGBA8)
            {
                DecodeAlphaBlock(colourBlock, eacAlpha);
                colourBlock += 8;
            }
            DecodeETC2ColorBlock(ReadBigEndian64(colourBlock), colour, alpha, kind == ETC2Kind::kRGBA1);
            const uint8_t* alphaSource = kind == ETC2Kind::kRGBA8 ? eacAlpha : alpha;
            for (int y = 0; y < rows; ++y)
            {
                uint8_t* out = destination + ((size_t)(4 * by + y) * dstWidth + 4 * bx) * 4;
                for (int x = 0; x < columns; ++x, out += 4)
                {
                    const int i = x * 4 + y;
                    out[0] = colour[i * 3];
                    out[1] = colour[i * 3 + 1];
                    out[2] = colour[i * 3 + 2];
                    out[3] = alphaSource[i];
                }
            }
        }
    }
}
} // namespace

void DecompressETC2RGB(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight)
{
    DecompressETC2(ETC2Kind::kRGB, destination, source, width, height, dstWidth, dstHeight);
}

void DecompressETC2RGBA1(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight)
{
    DecompressETC2(ETC2Kind::kRGBA1, destination, source, width, height, dstWidth, dstHeight);
}

void DecompressETC2RGBA8(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight)
{
    DecompressETC2(ETC2Kind::kRGBA8, destination, source, width, height, dstWidth, dstHeight);
}

int ETC2SourceByteSize(int width, int height, int blockBytes)
{
    const int64_t bytes = (int64_t)BlockCount(width) * BlockCount(height) * blockBytes;
    return bytes > INT32_MAX ? 0 : (int)bytes;
}
