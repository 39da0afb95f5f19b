// Filtered scaling of one row: each destination pixel mixes two neighbouring
// pixels of two source rows by the fractions of its source position. The
// dedicated scalers pack two channels into one word so that one
// multiplication weighs both; every stage truncates, as the per-channel
// formula does, so packing never changes a result.
#include "runtime/gfx/image/PixelLayouts.h"
#include "runtime/gfx/image/PixelRowFunctions.h"

namespace
{
// The pixel index and its right neighbour, clamped to the last column.
inline void Neighbours(uint32_t x, uint32_t lastColumn, uint32_t& left, uint32_t& right)
{
    left = x >> 16;
    right = left + (left < lastColumn ? 1 : 0);
}

typedef uint32_t Lanes __attribute__((vector_size(16)));

// Byte-wise mean rounded down, four bytes a word: what equal weights of 128
// (or 32768) give for channels that are whole bytes.
template <class T> inline T MeanOfBytes(T x, T y) { return (x & y) + (((x ^ y) >> 1) & 0x7F7F7F7Fu); }

// Halving of 4-byte pixels whose channels are whole bytes, in the case mip
// chains take: every destination pixel sits halfway between two columns and
// two rows, so each weight is one half and the mix is a mean of means.
bool HalvesExactly(const BlitRow& row)
{
    return row.xStep == 0x20000 && (row.x & 0xFFFF) == 0x8000 && row.yFraction == 0x8000 &&
           (uint64_t)(row.x >> 16) + 2ull * (row.count - 1) + 1 <= row.lastColumn;
}

void HalveByteRow(const BlitRow& row)
{
    const uint8_t* upper = row.source + (size_t)(row.x >> 16) * 4;
    const uint8_t* lower = row.sourceBelow + (size_t)(row.x >> 16) * 4;
    uint8_t* d = row.destination;
    uint32_t n = row.count;
    for (; n >= 4; n -= 4, upper += 32, lower += 32, d += 16)
    {
        Lanes u0, u1, l0, l1;
        memcpy(&u0, upper, 16);
        memcpy(&u1, upper + 16, 16);
        memcpy(&l0, lower, 16);
        memcpy(&l1, lower + 16, 16);
        // Even pixels against odd ones: lanes 0-3 are the first vector's, 4-7 the second's.
        const Lanes top =
            MeanOfBytes(__builtin_shufflevector(u0, u1, 0, 2, 4, 6), __builtin_shufflevector(u0, u1, 1, 3, 5, 7));
        const Lanes bottom =
            MeanOfBytes(__builtin_shufflevector(l0, l1, 0, 2, 4, 6), __builtin_shufflevector(l0, l1, 1, 3, 5, 7));
        const Lanes mixed = MeanOfBytes(top, bottom);
        memcpy(d, &mixed, 16);
    }
    for (; n != 0; --n, upper += 8, lower += 8, d += 4)
        StorePixel<4>(d, MeanOfBytes(MeanOfBytes(LoadPixel<4>(upper), LoadPixel<4>(upper + 4)),
                                     MeanOfBytes(LoadPixel<4>(lower), LoadPixel<4>(lower + 4))));
}

bool IsWholeByte(uint32_t mask) { return mask == 0xFF || mask == 0xFF00 || mask == 0xFF0000 || mask == 0xFF000000; }

// Bytes 0 and 2, and bytes 1 and 3, each weighed in one multiplication:
// a product stays below 256 * 256 within its 16-bit half.
template <int Bytes> void Filter8Bit(const PixelBlitter&, const BlitRow& row)
{
    if constexpr (Bytes == 4)
    {
        if (HalvesExactly(row))
            return HalveByteRow(row);
    }
    const uint32_t wy = row.yFraction >> 8, iy = 256 - wy;
    uint8_t* d = row.destination;
    uint32_t x = row.x;
    for (uint32_t i = 0; i < row.count; ++i, d += Bytes, x += row.xStep)
    {
        uint32_t l, r;
        Neighbours(x, row.lastColumn, l, r);
        const uint32_t wx = (x & 0xFFFF) >> 8, ix = 256 - wx;
        const uint32_t a0 = LoadPixel<Bytes>(row.source + (size_t)l * Bytes);
        const uint32_t a1 = LoadPixel<Bytes>(row.source + (size_t)r * Bytes);
        const uint32_t b0 = LoadPixel<Bytes>(row.sourceBelow + (size_t)l * Bytes);
        const uint32_t b1 = LoadPixel<Bytes>(row.sourceBelow + (size_t)r * Bytes);
        const uint32_t m = 0x00FF00FF;
        const uint32_t evenA = (((a0 & m) * ix + (a1 & m) * wx) >> 8) & m;
        const uint32_t evenB = (((b0 & m) * ix + (b1 & m) * wx) >> 8) & m;
        const uint32_t oddA = ((((a0 >> 8) & m) * ix + ((a1 >> 8) & m) * wx) >> 8) & m;
        const uint32_t oddB = ((((b0 >> 8) & m) * ix + ((b1 >> 8) & m) * wx) >> 8) & m;
        const uint32_t even = ((evenA * iy + evenB * wy) >> 8) & m;
        const uint32_t odd = ((oddA * iy + oddB * wy) >> 8) & m;
        StorePixel<Bytes>(d, even | odd << 8);
    }
}

// 16-bit layouts: the fields are spread over both halves of a word with gaps
// wide enough for a field times a weight, weighed, and folded back.
struct Spread565
{
    static constexpr uint32_t kShift = 5;
    static uint32_t Spread(uint32_t p) { return (p | p << 16) & 0x07E0F81F; }
    static uint32_t Fold(uint32_t v, uint32_t) { return (v | v >> 16) & 0xFFFF; }
};
struct Spread1555
{
    static constexpr uint32_t kShift = 5;
    static uint32_t Spread(uint32_t p) { return (p | p << 16) & 0x03E07C1F; }
    // The alpha bit is not mixed: it comes from the upper left pixel.
    static uint32_t Fold(uint32_t v, uint32_t a0) { return ((v | v >> 16) & 0x7FFF) | (a0 & 0x8000); }
};
struct Spread4444
{
    static constexpr uint32_t kShift = 4;
    static uint32_t Spread(uint32_t p) { return (p & 0x0F0F) | (p & 0xF0F0) << 12; }
    static uint32_t Fold(uint32_t v, uint32_t) { return (v & 0x0F0F) | ((v >> 12) & 0xF0F0); }
};

template <class Fields> void Filter16Bit(const PixelBlitter&, const BlitRow& row)
{
    constexpr uint32_t shift = Fields::kShift, one = 1u << shift;
    const uint32_t mask = Fields::Spread(0xFFFF);
    const uint32_t wy = row.yFraction >> (16 - shift), iy = one - wy;
    uint8_t* d = row.destination;
    uint32_t x = row.x;
    for (uint32_t i = 0; i < row.count; ++i, d += 2, x += row.xStep)
    {
        uint32_t l, r;
        Neighbours(x, row.lastColumn, l, r);
        const uint32_t wx = (x & 0xFFFF) >> (16 - shift), ix = one - wx;
        const uint32_t a0 = LoadPixel<2>(row.source + (size_t)l * 2);
        const uint32_t a1 = LoadPixel<2>(row.source + (size_t)r * 2);
        const uint32_t b0 = LoadPixel<2>(row.sourceBelow + (size_t)l * 2);
        const uint32_t b1 = LoadPixel<2>(row.sourceBelow + (size_t)r * 2);
        const uint32_t upper = ((Fields::Spread(a0) * ix + Fields::Spread(a1) * wx) >> shift) & mask;
        const uint32_t lower = ((Fields::Spread(b0) * ix + Fields::Spread(b1) * wx) >> shift) & mask;
        const uint32_t mixed = ((upper * iy + lower * wy) >> shift) & mask;
        StorePixel<2>(d, Fields::Fold(mixed, a0));
    }
}

// Any other layout: each channel is read as a byte with its top bit on bit 7
// (a narrow channel's low bits are whatever pixel bits lie below it, and they
// take part in the mix), weighed with 16-bit fractions and put back.
template <int Bytes, int Channels> inline uint32_t FilterChannels(const ChannelTransfer* channels, uint32_t a0,
                                                                  uint32_t a1, uint32_t b0, uint32_t b1, uint32_t fx,
                                                                  uint32_t fy)
{
    uint32_t out = 0;
    for (int c = 0; c < Channels; ++c)
    {
        const ChannelTransfer& t = channels[c];
        auto byte = [&](uint32_t p) { return ((p >> t.right) << t.left) & 0xFF; };
        const uint32_t upper = (byte(a0) * (65536 - fx) + byte(a1) * fx) >> 16;
        const uint32_t lower = (byte(b0) * (65536 - fx) + byte(b1) * fx) >> 16;
        const uint32_t value = (upper * (65536 - fy) + lower * fy) >> 16;
        out |= ((value >> t.left) << t.right) & t.mask;
    }
    return out;
}

template <int Bytes, bool SingleChannel> void GenericFilter(const PixelBlitter& blitter, const BlitRow& row)
{
    constexpr int channelCount = SingleChannel ? 2 : 4;
    if constexpr (Bytes == 4 && !SingleChannel)
    {
        if (IsWholeByte(blitter.r.mask) && IsWholeByte(blitter.g.mask) && IsWholeByte(blitter.b.mask) &&
            IsWholeByte(blitter.a.mask) && (blitter.r.mask | blitter.g.mask | blitter.b.mask | blitter.a.mask) == ~0u &&
            HalvesExactly(row))
            return HalveByteRow(row);
    }
    const ChannelTransfer channels[4] = {SingleChannel ? blitter.luminance : blitter.r,
                                         SingleChannel ? blitter.a : blitter.g, blitter.b, blitter.a};
    const uint32_t fy = row.yFraction;
    uint8_t* d = row.destination;
    uint32_t x = row.x;
    for (uint32_t i = 0; i < row.count; ++i, d += Bytes, x += row.xStep)
    {
        uint32_t l, r;
        Neighbours(x, row.lastColumn, l, r);
        const uint32_t a0 = LoadPixel<Bytes>(row.source + (size_t)l * Bytes);
        const uint32_t a1 = LoadPixel<Bytes>(row.source + (size_t)r * Bytes);
        const uint32_t b0 = LoadPixel<Bytes>(row.sourceBelow + (size_t)l * Bytes);
        const uint32_t b1 = LoadPixel<Bytes>(row.sourceBelow + (size_t)r * Bytes);
        StorePixel<Bytes>(d, FilterChannels<Bytes, channelCount>(channels, a0, a1, b0, b1, x & 0xFFFF, fy));
    }
}
} // namespace

BlitRowFunction FastFilterRowFunction(int layout)
{
    switch (layout)
    {
    case kLayout565: return &Filter16Bit<Spread565>;
    case kLayout888: return &Filter8Bit<3>;
    case kLayout1555: return &Filter16Bit<Spread1555>;
    case kLayout4444: return &Filter16Bit<Spread4444>;
    case kLayout8888: return &Filter8Bit<4>;
    default: return nullptr;
    }
}

BlitRowFunction GenericFilterRowFunction(int bytesPerPixel, bool singleChannel)
{
    switch (bytesPerPixel)
    {
    case 1: return singleChannel ? &GenericFilter<1, true> : &GenericFilter<1, false>;
    case 2: return singleChannel ? &GenericFilter<2, true> : &GenericFilter<2, false>;
    case 3: return singleChannel ? &GenericFilter<3, true> : &GenericFilter<3, false>;
    case 4: return singleChannel ? &GenericFilter<4, true> : &GenericFilter<4, false>;
    default: return nullptr;
    }
}
