// Row functions that convert between layouts and copy by nearest sampling:
// dedicated converters for the pairs of colour standard layouts, and the
// mask-driven ones for everything else.
#include "runtime/gfx/image/PixelLayouts.h"
#include "runtime/gfx/image/PixelRowFunctions.h"

#include <array>
#include <cstddef>
#include <utility>

namespace
{
// Pixels move whole and the context goes unread, so both rows must share one pixel size.
template <int Bytes> void NearestCopy(const PixelBlitter&, const BlitRow& row)
{
    uint8_t* d = row.destination;
    uint32_t x = row.x;
    // With x 0xC000 and xStep 0x18000 the positions are 0xC000, 0x24000 and 0x3C000, which read
    // columns 0, 2 and 3. Nothing is clamped here: the caller's x, xStep and count must keep every
    // column inside the source row.
    for (uint32_t i = 0; i < row.count; ++i, d += Bytes, x += row.xStep)
        StorePixel<Bytes>(d, LoadPixel<Bytes>(row.source + (size_t)(x >> 16) * Bytes));
}

// ---- mask-driven conversion ----

template <int SourceBytes, int DestinationBytes, bool Nearest>
void GenericConvert(const PixelBlitter& blitter, const BlitRow& row)
{
    // Locals, because a store through a byte pointer may alias the context and would force a
    // reload for each pixel.
    const ChannelTransfer r = blitter.r, g = blitter.g, b = blitter.b, a = blitter.a;
    const uint32_t fill = blitter.fill;
    uint8_t* d = row.destination;
    const uint8_t* s = row.source;
    uint32_t x = row.x;
    for (uint32_t i = 0; i < row.count; ++i, d += DestinationBytes)
    {
        const uint8_t* from = Nearest ? row.source + (size_t)(x >> 16) * SourceBytes : s;
        const uint32_t p = LoadPixel<SourceBytes>(from);
        // Fields are merged by OR, so the destination masks must not overlap. A source without
        // alpha has an empty transfer, and fill supplies the opaque bits. Widening leaves low bits
        // 0: a 4-bit alpha of 0xF becomes 0xF0 in an 8-bit field.
        StorePixel<DestinationBytes>(d, r.Apply(p) | g.Apply(p) | b.Apply(p) | a.Apply(p) | fill);
        if constexpr (Nearest)
            x += row.xStep;
        else
            s += SourceBytes;
    }
}

// Needs a context set up for a single-channel destination: only then do r, g and b land in 0-255,
// the range of the table's index.
template <int SourceBytes, int DestinationBytes, bool Nearest>
void GenericConvertToLuminance(const PixelBlitter& blitter, const BlitRow& row)
{
    const ChannelTransfer r = blitter.r, g = blitter.g, b = blitter.b, a = blitter.a, l = blitter.luminance;
    const uint32_t fill = blitter.fill;
    const uint8_t (*table)[4] = LuminanceTable();
    uint8_t* d = row.destination;
    const uint8_t* s = row.source;
    uint32_t x = row.x;
    for (uint32_t i = 0; i < row.count; ++i, d += DestinationBytes)
    {
        const uint8_t* from = Nearest ? row.source + (size_t)(x >> 16) * SourceBytes : s;
        const uint32_t p = LoadPixel<SourceBytes>(from);
        // White in 565 arrives as 248, 252, 248 and gives 74 + 147 + 28 = 249.
        const uint32_t grey = Luminance(table, r.Apply(p), g.Apply(p), b.Apply(p));
        StorePixel<DestinationBytes>(d, l.Apply(grey) | a.Apply(p) | fill);
        if constexpr (Nearest)
            x += row.xStep;
        else
            s += SourceBytes;
    }
}

// ---- dedicated converters ----

struct FastLayout
{
    int bytes;
    uint32_t r, g, b, a;
};
// The standard layouts again, as compile-time constants (same order).
constexpr FastLayout kFastLayouts[kStandardLayoutCount] = {
    {1, 0, 0, 0xFF, 0},
    {1, 0xE0, 0x1C, 0x03, 0},
    {2, 0xF800, 0x07E0, 0x001F, 0},
    {3, 0xFF0000, 0x00FF00, 0x0000FF, 0},
    {2, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {2, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {4, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000},
};

// The mask must not be 0, for which the bit count is undefined; FastChannel and FastAlpha sort out
// empty masks first.
constexpr int TopBit(uint32_t mask) { return 31 - __builtin_clz(mask); }
// Assumes one unbroken run of bits: 0x07E0 has top bit 10 and lowest bit 5, so its width is 6.
constexpr int MaskWidth(uint32_t mask) { return TopBit(mask) - __builtin_ctz(mask) + 1; }
constexpr uint32_t ShiftBy(uint32_t v, int d) { return d >= 0 ? v << d : v >> -d; }

// Pair is 0x10001 when two 16-bit pixels travel in one word: every field
// mask is repeated in the upper half, and because a field only passes bits
// that came from the same field of the source, neither pixel leaks into the
// other.
template <uint32_t S, uint32_t D, uint32_t Pair> inline uint32_t FastChannel(uint32_t v)
{
    if constexpr (S == 0 || D == 0)
        return 0;
    else
    {
        constexpr int d = TopBit(D) - TopBit(S);
        // Red from 565 to 8888 has d = 8 and field 0xF80000, so 31 becomes 248. With two pixels a
        // word, a bit shifted across the middle falls outside the field and is dropped.
        constexpr uint32_t field = (D & ShiftBy(S, d)) * Pair;
        return ShiftBy(v, d) & field;
    }
}

// Unlike the mask-driven path, widening alpha repeats its bits, so a fully
// opaque 1- or 4-bit alpha stays fully opaque.
template <uint32_t S, uint32_t D, uint32_t Pair> inline uint32_t FastAlpha(uint32_t v)
{
    if constexpr (D == 0)
        return 0;
    else if constexpr (S == 0)
        return D * Pair;
    else
    {
        const uint32_t top = FastChannel<S, D, Pair>(v);
        uint32_t out = top;
        // From 1 to 4 bits, 0x8000 gathers 0x4000, 0x2000 and 0x1000 into 0xF000; from 4 to 8
        // bits, 0xA becomes 0xAA. Narrowing skips the loop and keeps the top bits, so a 4-bit
        // alpha turns on the 1-bit one from 8 upward.
        for (int k = MaskWidth(S); k < MaskWidth(D); k += MaskWidth(S))
            out |= top >> k;
        return out & (D * Pair);
    }
}

template <int From, int To, uint32_t Pair> inline uint32_t FastPixel(uint32_t v)
{
    constexpr FastLayout s = kFastLayouts[From], d = kFastLayouts[To];
    return FastChannel<s.r, d.r, Pair>(v) | FastChannel<s.g, d.g, Pair>(v) | FastChannel<s.b, d.b, Pair>(v) |
           FastAlpha<s.a, d.a, Pair>(v);
}

template <int From, int To, bool Nearest> void FastConvert(const PixelBlitter&, const BlitRow& row)
{
    constexpr int sourceBytes = kFastLayouts[From].bytes, destinationBytes = kFastLayouts[To].bytes;
    uint8_t* d = row.destination;
    const uint8_t* s = row.source;
    uint32_t n = row.count;
    if constexpr (Nearest)
    {
        uint32_t x = row.x;
        for (uint32_t i = 0; i < n; ++i, d += destinationBytes, x += row.xStep)
            StorePixel<destinationBytes>(
                d, FastPixel<From, To, 1>(LoadPixel<sourceBytes>(s + (size_t)(x >> 16) * sourceBytes)));
        return;
    }
    if constexpr (sourceBytes == 2 && destinationBytes == 2)
    {
        // Two pixels a word when both rows sit the same way on 4-byte words.
        const uintptr_t sa = (uintptr_t)s, da = (uintptr_t)d;
        // Rows whose addresses differ modulo 4 can never both be aligned by skipping pixels, so
        // they take the single-pixel loop below.
        if (((sa ^ da) & 3) == 0 && (sa & 1) == 0)
        {
            // One single pixel brings both rows to a word boundary. The test of n keeps an empty
            // row from wrapping the count.
            if ((sa & 2) != 0 && n != 0)
            {
                StorePixel<2>(d, FastPixel<From, To, 1>(LoadPixel<2>(s)));
                s += 2, d += 2, --n;
            }
            for (; n >= 2; n -= 2, s += 4, d += 4)
                StorePixel<4>(d, FastPixel<From, To, 0x10001>(LoadPixel<4>(s)));
        }
    }
    // Converts the whole row for other pixel sizes, or the one pixel that may remain after the
    // word loop.
    for (uint32_t i = 0; i < n; ++i)
        StorePixel<destinationBytes>(d + (size_t)i * destinationBytes,
                                     FastPixel<From, To, 1>(LoadPixel<sourceBytes>(s + (size_t)i * sourceBytes)));
}

// Tables of instances, indexed (from * layouts + to) * 2 + nearest and
// ((source bytes - 1) * 4 + destination bytes - 1) * 4 + luminance * 2 + nearest.
template <size_t I> constexpr BlitRowFunction FastEntry()
{
    constexpr int from = (int)(I / 2) / kStandardLayoutCount, to = (int)(I / 2) % kStandardLayoutCount;
    // Empty entries make PixelBlitter::Setup fall back to the mask-driven converter. Index 41
    // decodes to from 2, to 6, nearest: 565 to 8888.
    if constexpr (from == to || from == kLayoutLuminance8 || to == kLayoutLuminance8)
        return nullptr;
    else
        return &FastConvert<from, to, (I & 1) != 0>;
}

template <size_t I> constexpr BlitRowFunction GenericEntry()
{
    // Must undo the index built in GenericConvertRowFunction: 3 source bytes, 2 destination bytes,
    // luminance and nearest give (2 * 4 + 1) * 4 + 2 + 1 = 39, which decodes to the same four
    // choices.
    constexpr int sourceBytes = (int)(I / 16) + 1, destinationBytes = (int)(I / 4 % 4) + 1;
    constexpr bool luminance = (I & 2) != 0, nearest = (I & 1) != 0;
    if constexpr (luminance)
        return &GenericConvertToLuminance<sourceBytes, destinationBytes, nearest>;
    else
        return &GenericConvert<sourceBytes, destinationBytes, nearest>;
}

template <size_t... I> constexpr std::array<BlitRowFunction, sizeof...(I)> FastTable(std::index_sequence<I...>)
{
    return {{FastEntry<I>()...}};
}

template <size_t... I> constexpr std::array<BlitRowFunction, sizeof...(I)> GenericTable(std::index_sequence<I...>)
{
    return {{GenericEntry<I>()...}};
}

constexpr auto kFastConverters = FastTable(std::make_index_sequence<kStandardLayoutCount * kStandardLayoutCount * 2>());
constexpr auto kGenericConverters = GenericTable(std::make_index_sequence<64>());
} // namespace

BlitRowFunction NearestCopyRowFunction(int bytesPerPixel)
{
    switch (bytesPerPixel)
    {
    case 1: return &NearestCopy<1>;
    case 2: return &NearestCopy<2>;
    case 3: return &NearestCopy<3>;
    case 4: return &NearestCopy<4>;
    default: return nullptr;
    }
}

BlitRowFunction FastConvertRowFunction(int sourceLayout, int destinationLayout, bool nearest)
{
    // FindStandardLayout reports an unmatched layout as -1, which has to be caught before the
    // index is cast to unsigned.
    if (sourceLayout < 0 || sourceLayout >= kStandardLayoutCount || destinationLayout < 0 ||
        destinationLayout >= kStandardLayoutCount)
        return nullptr;
    return kFastConverters[(size_t)(sourceLayout * kStandardLayoutCount + destinationLayout) * 2 + (nearest ? 1 : 0)];
}

BlitRowFunction GenericConvertRowFunction(int sourceBytes, int destinationBytes, bool luminance, bool nearest)
{
    if (sourceBytes < 1 || sourceBytes > 4 || destinationBytes < 1 || destinationBytes > 4)
        return nullptr;
    return kGenericConverters[(size_t)((sourceBytes - 1) * 4 + destinationBytes - 1) * 4 + (luminance ? 2 : 0) +
                              (nearest ? 1 : 0)];
}
