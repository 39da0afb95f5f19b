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

template <int Bytes> void FillRowMasked(uint8_t* row, int count, uint32_t value, uint32_t keep)
{
    if constexpr (Bytes == 1)
    {
        if (keep == 0)
        {
            memset(row, (int)(value & 0xFF), (size_t)count);
            return;
        }
    }
    if constexpr (Bytes == 4)
    {
        if (keep == 0)
        {
            // A whole-pixel write is a plain fill of words.
            for (int i = 0; i < count; ++i)
                memcpy(row + (size_t)i * 4, &value, 4);
            return;
        }
    }
    for (int i = 0; i < count; ++i, row += Bytes)
        StorePixel<Bytes>(row, value | (LoadPixel<Bytes>(row) & keep));
}

template <int ElementBytes> void SwapRowElements(uint8_t* a, uint8_t* b, int count)
{
    // Elements are exchanged a block of whole elements at a time through the
    // stack; the result is that of swapping them one by one.
    constexpr size_t block = 64 * ElementBytes;
    uint8_t held[block];
    size_t bytes = (size_t)count * ElementBytes;
    while (bytes != 0)
    {
        const size_t n = std::min(bytes, block);
        memcpy(held, a, n);
        memcpy(a, b, n);
        memcpy(b, held, n);
        a += n, b += n, bytes -= n;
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
