// Clearing by channel and vertical flipping.
#include "runtime/gfx/image/ImageClearing.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/image/PixelBlitter.h"
#include "runtime/gfx/image/PixelLayouts.h"
#include "runtime/gfx/image/PixelRowFunctions.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

const char* const kFloatClearMessage = "Clearing float images not supported in player";

namespace
{
// Layouts of 16-bit floats carry this bit; none of the texture formats here
// has one, but a flip must still swap them as halves, not as pixels.
constexpr uint32_t kHalfFloatChannels = 0x40000000u;
} // namespace

namespace
{
typedef uint8_t Block __attribute__((vector_size(16)));

// The value and keep mask repeated over 48 bytes: a whole number of pixels
// of every size from 1 to 4 bytes, and three 16-byte blocks.
template <int Bytes> struct RepeatedPixel
{
    Block value[3], keep[3];

    RepeatedPixel(uint32_t v, uint32_t k)
    {
        uint8_t values[48], keeps[48];
        for (int i = 0; i < 48; i += Bytes)
        {
            StorePixel<Bytes>(values + i, v);
            StorePixel<Bytes>(keeps + i, k);
        }
        memcpy(value, values, 48);
        memcpy(keep, keeps, 48);
    }
};
} // namespace

template <int Bytes> void FillRowMasked(uint8_t* row, int count, uint32_t value, uint32_t keep)
{
    const RepeatedPixel<Bytes> pattern(value, keep);
    size_t bytes = (size_t)count * Bytes;
    if (keep == 0)
    {
        // Whole pixels written: nothing to read.
        for (; bytes >= 48; bytes -= 48, row += 48)
            memcpy(row, pattern.value, 48);
    }
    for (; bytes >= 48; bytes -= 48, row += 48)
        for (int i = 0; i < 3; ++i)
        {
            Block b;
            memcpy(&b, row + 16 * i, 16);
            b = pattern.value[i] | (b & pattern.keep[i]);
            memcpy(row + 16 * i, &b, 16);
        }
    for (; bytes != 0; bytes -= Bytes, row += Bytes)
        StorePixel<Bytes>(row, value | (LoadPixel<Bytes>(row) & keep));
}

template <int ElementBytes> void SwapRowElements(uint8_t* a, uint8_t* b, int count)
{
    // Sixteen bytes at a time hold whole elements in order, so exchanging
    // blocks exchanges elements.
    size_t bytes = (size_t)count * ElementBytes;
    for (; bytes >= 16; bytes -= 16, a += 16, b += 16)
    {
        Block x, y;
        memcpy(&x, a, 16);
        memcpy(&y, b, 16);
        memcpy(a, &y, 16);
        memcpy(b, &x, 16);
    }
    for (; bytes != 0; --bytes, ++a, ++b)
    {
        const uint8_t held = *a;
        *a = *b;
        *b = held;
    }
}

template void FillRowMasked<1>(uint8_t*, int, uint32_t, uint32_t);
template void FillRowMasked<2>(uint8_t*, int, uint32_t, uint32_t);
template void FillRowMasked<3>(uint8_t*, int, uint32_t, uint32_t);
template void FillRowMasked<4>(uint8_t*, int, uint32_t, uint32_t);
template void SwapRowElements<1>(uint8_t*, uint8_t*, int);
template void SwapRowElements<2>(uint8_t*, uint8_t*, int);
template void SwapRowElements<3>(uint8_t*, uint8_t*, int);
template void SwapRowElements<4>(uint8_t*, uint8_t*, int);

void ClearPixels(const PixelSurface& surface, uint32_t color, uint32_t flags)
{
    const PixelFormatDesc& layout = surface.layout;
    if ((layout.kind & PixelFormatDesc::kIntegerChannels) == 0)
    {
        LogString(kLogModeError, kFloatClearMessage);
        return;
    }
    if (surface.width <= 0 || surface.height <= 0 || surface.data == nullptr)
        return;
    // The colour is brought into the surface's layout once; narrowing keeps
    // the top bits of each channel.
    uint32_t value, writeMask = 0;
    const uint32_t alpha = MakeChannelTransfer(0xFF000000, layout.aMask).Apply(color);
    if ((layout.kind & PixelFormatDesc::kAlphaOnly) != 0)
    {
        const uint32_t grey = Luminance(LuminanceTable(), (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
        ChannelTransfer place{0, 0, 0};
        if (layout.bMask != 0)
        {
            const int k = 32 - __builtin_clz(layout.bMask);
            place.left = k > 8 ? (uint32_t)(k - 8) : 0;
            place.right = k > 8 ? 0 : (uint32_t)(8 - k);
            place.mask = layout.bMask & ((0xFFu >> place.right) << place.left);
        }
        value = place.Apply(grey) | alpha;
        if (flags & kClearColor)
            writeMask |= layout.bMask;
    }
    else
    {
        value = MakeChannelTransfer(0xFF0000, layout.rMask).Apply(color) |
                MakeChannelTransfer(0x00FF00, layout.gMask).Apply(color) |
                MakeChannelTransfer(0x0000FF, layout.bMask).Apply(color) | alpha;
        if (flags & kClearColor)
            writeMask |= layout.rMask | layout.gMask | layout.bMask;
    }
    if (flags & kClearAlpha)
        writeMask |= layout.aMask;
    if (writeMask == 0)
        return;
    value &= writeMask;
    const uint32_t keep = ~writeMask;

    void (*fill)(uint8_t*, int, uint32_t, uint32_t) = nullptr;
    switch (layout.BytesPerPixel())
    {
    case 1: fill = &FillRowMasked<1>; break;
    case 2: fill = &FillRowMasked<2>; break;
    case 3: fill = &FillRowMasked<3>; break;
    case 4: fill = &FillRowMasked<4>; break;
    default: return;
    }
    // A write mask that covers the whole pixel size still keeps nothing
    // outside it: the keep mask is cut to the pixel so a full write is a fill.
    const uint32_t pixelBits = layout.BytesPerPixel() == 4 ? 0xFFFFFFFFu : (1u << (8 * layout.BytesPerPixel())) - 1;
    for (int y = 0; y < surface.height; ++y)
        fill(surface.data + (ptrdiff_t)y * surface.rowBytes, surface.width, value, keep & pixelBits);
}

void FlipPixelsVertically(const PixelSurface& surface)
{
    if (surface.width <= 0 || surface.height <= 0 || surface.data == nullptr)
        return;
    const PixelFormatDesc& layout = surface.layout;
    const int pixelBytes = layout.BytesPerPixel();
    void (*swap)(uint8_t*, uint8_t*, int) = nullptr;
    int count = surface.width;
    if (layout.kind & kHalfFloatChannels)
    {
        swap = &SwapRowElements<2>;
        count = (pixelBytes * surface.width) >> 1;
    }
    else if (layout.kind & PixelFormatDesc::kFloatChannels)
    {
        swap = &SwapRowElements<4>;
        count = (pixelBytes * surface.width) >> 2;
    }
    else if (layout.kind & PixelFormatDesc::kIntegerChannels)
    {
        switch (pixelBytes)
        {
        case 1: swap = &SwapRowElements<1>; break;
        case 2: swap = &SwapRowElements<2>; break;
        case 3: swap = &SwapRowElements<3>; break;
        case 4: swap = &SwapRowElements<4>; break;
        default: return;
        }
    }
    else
        return;
    uint8_t* top = surface.data;
    uint8_t* bottom = surface.data + (ptrdiff_t)surface.rowBytes * (surface.height - 1);
    while (top < bottom)
    {
        swap(top, bottom, count);
        top += surface.rowBytes;
        bottom -= surface.rowBytes;
    }
}
