// Whole-surface blits over the row functions of the converter context.
#include "runtime/gfx/image/ImageBlitting.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/image/PixelBlitter.h"
#include "runtime/gfx/image/PixelLayouts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Chooses one of three paths for each blit from the layouts, sizes and mode: a plain memory copy,
// a row-by-row conversion, or a scaled walk over 16.16 fixed-point positions. The last two fill
// one BlitRow and pass it, once per destination row, to the row function that PixelBlitter::Setup
// picked. BlitPixelsAt clips first and then hands BlitPixels two views of equal size, so placing
// an image never scales it.
const char* const kFloatBlitMessage = "Float blitting is not supported in the standalone player";
const char* const kOversizedScaleMessage = "Scaled image blits are limited to 32767 pixels per side";

namespace
{
bool HasIntegerChannels(const PixelFormatDesc& layout) { return (layout.kind & PixelFormatDesc::kIntegerChannels) != 0; }

uint8_t* RowAt(const PixelSurface& surface, int y) { return surface.data + (ptrdiff_t)y * surface.rowBytes; }

// 16.16 start and step of one axis from source size s to destination size d.
void ScaleAxis(uint32_t s, uint32_t d, bool filtered, uint32_t& start, uint32_t& step)
{
    if (!filtered)
    {
        // Each destination pixel samples at its centre.
        step = (s << 16) / d;
        // Going from 4 pixels to 2 gives step 0x20000 and start 0x10000, so source pixels 1 and 3
        // are read.
        start = step >> 1;
    }
    else if (d < s)
    {
        // The destination pixel's centre, less half a source pixel.
        step = (s << 16) / d;
        // Shrinking makes step at least 0x10000, so this cannot go below zero. From 4 pixels to 2
        // the positions are 0.5 and 2.5, each halfway between two source pixels.
        start = step / 2 - 0x8000;
    }
    else
    {
        // The first and last destination pixels sit on the first and last source pixels.
        step = ((s << 16) - 0x10000) / (d > 1 ? d - 1 : 1);
        // From 2 pixels to 3 the step is 0x8000 and the positions are 0, 0.5 and 1. A destination
        // of one pixel gets here only with a source of one, where the step is 0.
        start = 0;
    }
}
} // namespace

void BlitPixels(const PixelSurface& destination, const PixelSurface& source, int mode)
{
    if (destination.width <= 0 || destination.height <= 0 || destination.data == nullptr || source.width <= 0 ||
        source.height <= 0 || source.data == nullptr)
        return;
    const bool sameLayout = PixelLayoutsEqual(source.layout, destination.layout);
    const bool sizeDiffers = source.width != destination.width || source.height != destination.height;
    int kind = sameLayout ? 0 : PixelBlitter::kConvert;
    if (sizeDiffers && mode == kBlitFiltered)
        kind |= PixelBlitter::kFiltered;
    else if (sizeDiffers && mode == kBlitNearest)
        kind |= PixelBlitter::kNearestCopy;

    const int rows = std::min(source.height, destination.height);
    // Equal layouts of different size also land here in copy mode; a larger destination keeps its
    // pixels outside the shared area.
    if (kind == 0)
    {
        // Float layouts copy too: no channel is read.
        const size_t bytes = (size_t)std::min(source.width, destination.width) * destination.layout.BytesPerPixel();
        for (int y = 0; y < rows; ++y)
            memcpy(RowAt(destination, y), RowAt(source, y), bytes);
        return;
    }
    // Tested after the plain copy, because only converting and scaling have to read channels.
    if (!HasIntegerChannels(source.layout) || !HasIntegerChannels(destination.layout))
    {
        LogString(kLogModeError, kFloatBlitMessage);
        return;
    }
    const bool scaled = kind != PixelBlitter::kConvert;
    // Decoded images are outside input: a side this large would overflow the
    // 16.16 positions and sample outside the source.
    if (scaled && std::max({source.width, source.height, destination.width, destination.height}) > kMaxScaledBlitSide)
    {
        LogString(kLogModeError, kOversizedScaleMessage);
        return;
    }

    // Converting and filtering at once is not offered: a conversion asked to
    // filter samples nearest.
    PixelBlitter blitter;
    PixelBlitter::Setup(blitter, destination.layout, source.layout, sameLayout ? kind : kind & ~4);
    if (blitter.row == nullptr)
        return;

    BlitRow row{};
    // Cannot wrap: the width was checked to be above zero.
    row.lastColumn = (uint32_t)source.width - 1;
    if (!scaled)
    {
        row.count = (uint32_t)std::min(source.width, destination.width);
        // One whole source pixel per destination pixel, starting from the zeroed x.
        row.xStep = 0x10000;
        for (int y = 0; y < rows; ++y)
        {
            row.destination = RowAt(destination, y);
            row.source = RowAt(source, y);
            row.sourceBelow = row.source;
            blitter.row(blitter, row);
        }
        return;
    }

    // True only for equal layouts. A conversion also carries kConvert, so it gets the
    // nearest-sampling positions even when filtering was asked for.
    const bool filtered = kind == PixelBlitter::kFiltered;
    uint32_t y, yStep;
    ScaleAxis((uint32_t)source.width, (uint32_t)destination.width, filtered, row.x, row.xStep);
    ScaleAxis((uint32_t)source.height, (uint32_t)destination.height, filtered, y, yStep);
    row.count = (uint32_t)destination.width;
    for (int i = 0; i < destination.height; ++i, y += yStep)
    {
        // Steps are rounded down, so this stays below source.height. Enlarging 2 rows to 4 steps
        // by 0x5555 and ends at 0xFFFF, which is row 0 with almost a full fraction.
        const int sourceY = (int)(y >> 16);
        row.destination = RowAt(destination, i);
        row.source = RowAt(source, sourceY);
        // The last source row stands in as its own lower neighbour, so nothing past the surface is
        // read.
        row.sourceBelow = sourceY + 1 < source.height ? RowAt(source, sourceY + 1) : row.source;
        row.yFraction = (uint16_t)(y & 0xFFFF);
        blitter.row(blitter, row);
    }
}

bool IntersectPixelRects(PixelRect& out, const PixelRect& a, const PixelRect& b)
{
    // In 64 bits: a far corner must not wrap around.
    const int64_t aRight = (int64_t)a.x + a.width - 1, aBottom = (int64_t)a.y + a.height - 1;
    const int64_t bRight = (int64_t)b.x + b.width - 1, bBottom = (int64_t)b.y + b.height - 1;
    if (b.x > aRight || b.y > aBottom || bRight < a.x || bBottom < a.y)
        return false;
    const int64_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int64_t x1 = std::min(bRight, aRight), y1 = std::min(bBottom, aBottom);
    // Catches an empty rectangle lying inside the other: x 5 with width 0 ends at 4, passes the
    // test above, and gives x1 = 4 below x0 = 5.
    if (x1 < x0 || y1 < y0)
        return false;
    // Corners are inclusive, hence the + 1: columns 0-3 and 2-5 share 2-3, a width of 2.
    out = PixelRect{(int)x0, (int)y0, (int)(x1 - x0 + 1), (int)(y1 - y0 + 1)};
    return true;
}

void BlitPixelsAt(const PixelSurface& destination, int x, int y, const PixelSurface& source)
{
    PixelRect r;
    if (!IntersectPixelRects(r, PixelRect{0, 0, destination.width, destination.height},
                             PixelRect{x, y, source.width, source.height}))
        return;
    if (destination.data == nullptr || source.data == nullptr)
        return;
    // The copied descriptors still point at the same pixels and keep the full rowBytes, so each
    // row step crosses the whole surface, not just the clipped part.
    PixelSurface to = destination;
    to.width = r.width;
    to.height = r.height;
    to.data = destination.data + (ptrdiff_t)r.x * destination.layout.BytesPerPixel() + (ptrdiff_t)r.y * destination.rowBytes;
    PixelSurface from = source;
    from.width = r.width;
    from.height = r.height;
    // With x = -3 the overlap starts at destination column 0, so reading starts 3 pixels into the
    // source row.
    from.data = source.data + ((ptrdiff_t)r.x - x) * source.layout.BytesPerPixel() + ((ptrdiff_t)r.y - y) * source.rowBytes;
    BlitPixels(to, from, kBlitCopy);
}
