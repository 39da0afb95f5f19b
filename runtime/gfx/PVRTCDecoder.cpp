// PVRTC decoding after the format's reference decoding: the A and B colours
// of the four blocks around a pixel are interpolated bilinearly, then blended
// by the pixel's modulation weight.
#include "runtime/gfx/PVRTCDecoder.h"

#include <algorithm>
#include <vector>

namespace
{
const int kBlockHeight = 4;
// Modulation weights out of 8, by 2-bit index.
const int kWeights[4] = { 0, 3, 5, 8 };
const int kPunchThroughWeights[4] = { 0, 4, 4, 8 };

// How the unstored pixels of a 2-bpp block in interpolated mode get weights.
enum class Fill : uint8_t
{
    kNone, // every pixel holds its own weight
    kFourNeighbours,
    kHorizontal,
    kVertical
};

struct Colour
{
    int r, g, b, a; // 5-bit colour channels, alpha on a 4-bit scale
};

struct Block
{
    Colour a, b;
    uint32_t modulation;
    bool modeFlag;
};

int BlockCount(int extent, int blockExtent) { return std::max(2, extent / blockExtent); }

// Morton order over the block grid: the low bits of both coordinates
// interleave, row bits at even positions; the rest of the longer side's
// coordinate sits above them.
uint32_t TwiddledIndex(uint32_t columns, uint32_t rows, uint32_t column, uint32_t row)
{
    uint32_t shorter = columns, high = row;
    if (rows < columns)
    {
        shorter = rows;
        high = column;
    }
    uint32_t index = 0;
    int shift = 0;
    for (uint32_t bit = 1; bit < shorter; bit <<= 1, ++shift)
    {
        if (row & bit)
            index |= 1u << (2 * shift);
        if (column & bit)
            index |= 1u << (2 * shift + 1);
    }
    return index | (high >> shift) << (2 * shift);
}

Colour UnpackColourA(uint32_t c)
{
    if (c & 0x8000)
        return { (int)(c >> 10 & 31), (int)(c >> 5 & 31), (int)((c & 0x1E) | (c & 0x1E) >> 4), 15 };
    return { (int)((c & 0xF00) >> 7 | (c & 0xF00) >> 11), (int)((c & 0xF0) >> 3 | (c & 0xF0) >> 7),
             (int)((c & 0xE) << 1 | (c & 0xE) >> 2), (int)((c & 0x7000) >> 11) };
}

Colour UnpackColourB(uint32_t c)
{
    if (c & 0x8000)
        return { (int)(c >> 10 & 31), (int)(c >> 5 & 31), (int)(c & 31), 15 };
    return { (int)((c & 0xF00) >> 7 | (c & 0xF00) >> 11), (int)((c & 0xF0) >> 3 | (c & 0xF0) >> 7),
             (int)((c & 0xF) << 1 | (c & 0xF) >> 3), (int)((c & 0x7000) >> 11) };
}

uint32_t ReadLong(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

class PVRTCImage
{
public:
    PVRTCImage(const uint8_t* source, int width, int height, bool twoBits)
        : m_TwoBits(twoBits), m_BlockWidth(twoBits ? 8 : 4), m_Columns(BlockCount(width, m_BlockWidth)),
          m_Rows(BlockCount(height, kBlockHeight)), m_GridWidth(m_Columns * m_BlockWidth),
          m_GridHeight(m_Rows * kBlockHeight)
    {
        const uint32_t count = (uint32_t)(m_Columns * m_Rows);
        m_Blocks.resize(count);
        for (int row = 0; row < m_Rows; ++row)
        {
            for (int column = 0; column < m_Columns; ++column)
            {
                // Grids that are not powers of two twiddle past their own
                // block count; such data wraps rather than reads beyond it.
                const uint32_t index = TwiddledIndex((uint32_t)m_Columns, (uint32_t)m_Rows, (uint32_t)column,
                                                     (uint32_t)row) % count;
                const uint8_t* p = source + (size_t)index * 8;
                const uint32_t colour = ReadLong(p + 4);
                m_Blocks[(size_t)row * m_Columns + column] = { UnpackColourA(colour & 0xFFFF), UnpackColourB(colour >> 16),
                                                               ReadLong(p), (colour & 1) != 0 };
            }
        }
        UnpackModulation();
    }

    void Decode(int width, int height, uint8_t* destination, int dstWidth) const
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                DecodePixel(x, y, destination + ((size_t)y * dstWidth + x) * 4);
    }

private:
    int Wrap(int v, int extent) const { return ((v % extent) + extent) % extent; }
    const Block& BlockAt(int column, int row) const
    {
        return m_Blocks[(size_t)Wrap(row, m_Rows) * m_Columns + Wrap(column, m_Columns)];
    }
    size_t PixelSlot(int x, int y) const { return (size_t)Wrap(y, m_GridHeight) * m_GridWidth + Wrap(x, m_GridWidth); }

    // Per grid pixel: its 2-bit index (or 1-bit value scaled to index 3), and
    // how its weight is formed.
    void UnpackModulation()
    {
        m_Index.assign((size_t)m_GridWidth * m_GridHeight, 0);
        m_Fill.assign(m_Index.size(), Fill::kNone);
        for (int row = 0; row < m_Rows; ++row)
        {
            for (int column = 0; column < m_Columns; ++column)
            {
                const Block& block = m_Blocks[(size_t)row * m_Columns + column];
                const int left = column * m_BlockWidth, top = row * kBlockHeight;
                uint32_t bits = block.modulation;
                if (!m_TwoBits)
                {
                    for (int i = 0; i < 16; ++i, bits >>= 2)
                        m_Index[PixelSlot(left + i % 4, top + i / 4)] = (uint8_t)(bits & 3);
                    continue;
                }
                if (!block.modeFlag)
                {
                    for (int i = 0; i < 32; ++i, bits >>= 1)
                        m_Index[PixelSlot(left + i % 8, top + i / 8)] = (bits & 1) ? 3 : 0;
                    continue;
                }
                // Bit 0 (and with it bit 20) name the fill; the two pixels
                // they belong to keep their high bit in both places.
                Fill fill = Fill::kFourNeighbours;
                if (bits & 1)
                {
                    fill = (bits & (1u << 20)) ? Fill::kVertical : Fill::kHorizontal;
                    bits = (bits & (1u << 21)) ? bits | (1u << 20) : bits & ~(1u << 20);
                }
                bits = (bits & 2) ? bits | 1u : bits & ~1u;
                for (int y = 0; y < kBlockHeight; ++y)
                {
                    for (int x = 0; x < 8; ++x)
                    {
                        const size_t slot = PixelSlot(left + x, top + y);
                        if (((x ^ y) & 1) == 0)
                        {
                            m_Index[slot] = (uint8_t)(bits & 3);
                            bits >>= 2;
                        }
                        else
                            m_Fill[slot] = fill;
                    }
                }
            }
        }
    }

    int StoredWeight(int x, int y) const { return kWeights[m_Index[PixelSlot(x, y)]]; }

    // The weight out of 8, or -1 for a punch-through pixel.
    int Weight(int x, int y) const
    {
        const size_t slot = PixelSlot(x, y);
        if (!m_TwoBits)
        {
            const bool modeFlag = BlockAt(Wrap(x, m_GridWidth) / 4, Wrap(y, m_GridHeight) / 4).modeFlag;
            if (!modeFlag)
                return kWeights[m_Index[slot]];
            return m_Index[slot] == 2 ? -1 : kPunchThroughWeights[m_Index[slot]];
        }
        switch (m_Fill[slot])
        {
        case Fill::kNone:
            return StoredWeight(x, y);
        case Fill::kFourNeighbours:
            return (StoredWeight(x - 1, y) + StoredWeight(x + 1, y) + StoredWeight(x, y - 1) + StoredWeight(x, y + 1) + 2) / 4;
        case Fill::kHorizontal:
            return (StoredWeight(x - 1, y) + StoredWeight(x + 1, y) + 1) / 2;
        case Fill::kVertical:
            return (StoredWeight(x, y - 1) + StoredWeight(x, y + 1) + 1) / 2;
        }
        return 0;
    }

    // One of the two colours at a pixel, interpolated between the centres of
    // the four blocks around it and widened to 8 bits.
    Colour Interpolated(int x, int y, bool colourB) const
    {
        const int fromLeft = x - m_BlockWidth / 2, fromTop = y - kBlockHeight / 2;
        const int column = (fromLeft + m_GridWidth) / m_BlockWidth - m_Columns;
        const int row = (fromTop + m_GridHeight) / kBlockHeight - m_Rows;
        const int dx = fromLeft - column * m_BlockWidth, dy = fromTop - row * kBlockHeight;
        const Block* corners[4] = { &BlockAt(column, row), &BlockAt(column + 1, row), &BlockAt(column, row + 1),
                                    &BlockAt(column + 1, row + 1) };
        const int weights[4] = { (m_BlockWidth - dx) * (kBlockHeight - dy), dx * (kBlockHeight - dy),
                                 (m_BlockWidth - dx) * dy, dx * dy };
        Colour sum = { 0, 0, 0, 0 };
        for (int k = 0; k < 4; ++k)
        {
            const Colour& c = colourB ? corners[k]->b : corners[k]->a;
            sum.r += c.r * weights[k];
            sum.g += c.g * weights[k];
            sum.b += c.b * weights[k];
            sum.a += c.a * weights[k];
        }
        // The weights total 4 x block width: 16 at 4 bpp, 32 at 2 bpp.
        const int colourShift = m_TwoBits ? 2 : 1, alphaShift = m_TwoBits ? 1 : 0;
        sum.r >>= colourShift;
        sum.g >>= colourShift;
        sum.b >>= colourShift;
        sum.a >>= alphaShift;
        return { sum.r + (sum.r >> 5), sum.g + (sum.g >> 5), sum.b + (sum.b >> 5), sum.a + (sum.a >> 4) };
    }

    void DecodePixel(int x, int y, uint8_t* out) const
    {
        const Colour a = Interpolated(x, y, false), b = Interpolated(x, y, true);
        int w = Weight(x, y);
        const bool punchThrough = w < 0;
        if (punchThrough)
            w = 4;
        out[0] = (uint8_t)((a.r * (8 - w) + b.r * w) >> 3);
        out[1] = (uint8_t)((a.g * (8 - w) + b.g * w) >> 3);
        out[2] = (uint8_t)((a.b * (8 - w) + b.b * w) >> 3);
        out[3] = punchThrough ? 0 : (uint8_t)((a.a * (8 - w) + b.a * w) >> 3);
    }

    bool m_TwoBits;
    int m_BlockWidth;
    int m_Columns, m_Rows;
    int m_GridWidth, m_GridHeight;
    std::vector<Block> m_Blocks; // row-major, untwiddled
    std::vector<uint8_t> m_Index;
    std::vector<Fill> m_Fill;
};
} // namespace

void DecompressPVRTC(const uint8_t* source, int width, int height, bool twoBitsPerPixel, uint8_t* destination,
                     int dstWidth, int dstHeight)
{
    if (width <= 0 || height <= 0 || PVRTCSourceByteSize(width, height, twoBitsPerPixel) == 0)
        return;
    // The grid comes from the image size; only the pixels inside the
    // destination are written, so a small destination is never overrun.
    PVRTCImage(source, width, height, twoBitsPerPixel)
        .Decode(std::min(width, dstWidth), std::min(height, dstHeight), destination, dstWidth);
}

int PVRTCSourceByteSize(int width, int height, bool twoBitsPerPixel)
{
    const int64_t bytes = (int64_t)BlockCount(width, twoBitsPerPixel ? 8 : 4) * BlockCount(height, kBlockHeight) * 8;
    return bytes > INT32_MAX ? 0 : (int)bytes;
}
