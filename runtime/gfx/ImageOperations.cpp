// Edge extension and mip-chain building.
#include "runtime/gfx/ImageOperations.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/ImageSize.h"

#include <algorithm>
#include <cstring>

// Fills the unused border of an image from its last valid pixels, and builds smaller mip levels in
// place behind level 0. Both work on raw bytes addressed by pixel size; edge extension copies them
// directly, while the mip builder wraps each level in a view and leaves the filtering to the
// blitter. Neither reports an error: bad extents simply return with the image unchanged.
void ExtendImageEdges(const PixelBufferView& view, int validWidth, int validHeight)
{
    // Without a valid pixel, or with a valid area larger than the view,
    // there is no edge to copy from inside the image.
    if (view.data == nullptr || validWidth < 1 || validHeight < 1 || validWidth > view.width ||
        validHeight > view.height)
        return;
    const int pixelBytes = BytesPerPixelForFormat(view.format);
    auto pixel = [&](int x, int y) { return view.data + (ptrdiff_t)y * view.rowBytes + (ptrdiff_t)x * pixelBytes; };
    // With a view of 8x8 and a valid area of 5x6, this loop fills columns 5 to 7 of rows 0 to 5,
    // and the next one fills rows 6 and 7.
    for (int y = 0; y < validHeight; ++y)
    {
        const uint8_t* edge = pixel(validWidth - 1, y);
        for (int x = validWidth; x < view.width; ++x)
            memcpy(pixel(x, y), edge, (size_t)pixelBytes);
    }
    const uint8_t* corner = pixel(validWidth - 1, validHeight - 1);
    for (int y = validHeight; y < view.height; ++y)
    {
        // Just the valid width is copied from the last valid row; the rest of the row comes from
        // the corner pixel, which gives the same result as copying the extended row.
        memcpy(pixel(0, y), pixel(0, validHeight - 1), (size_t)validWidth * pixelBytes);
        for (int x = validWidth; x < view.width; ++x)
            memcpy(pixel(x, y), corner, (size_t)pixelBytes);
    }
}

namespace
{
PixelBufferView LevelView(uint8_t* data, int width, int height, TextureFormat format)
{
    PixelBufferView view;
    return PixelBufferView::Set(view, width, height, TextureRowBytes(width, format), format, data);
}
} // namespace

void BuildMipChain(uint8_t* data, int width, int height, int depth, TextureFormat format)
{
    // A chain needs a level 0; a negative extent would read as a huge one.
    if (width < 1 || height < 1 || depth < 1)
        return;
    const int pixelBytes = BytesPerPixelForFormat(format);
    const int levels = MipChainLength(width, height, depth);
    uint8_t* scratch = nullptr;
    uint8_t* level = data;
    for (int i = 1; i < levels; ++i)
    {
        const size_t sliceBytes = (size_t)pixelBytes * width * height;
        // Levels lie back to back without padding. An 8x4 image of 4-byte pixels has level 1 at
        // byte 128, level 2 at 160 and level 3 at 168.
        uint8_t* next = level + sliceBytes * depth;
        const int nextWidth = std::max(1, width / 2);
        const int nextHeight = std::max(1, height / 2);
        const int nextDepth = std::max(1, depth / 2);
        // A single slice has no partner to average with, so flat images, and volumes once their
        // depth has reached 1, take one filtered blit per level.
        if (depth < 2)
        {
            PixelBufferView::BlitInto(LevelView(next, nextWidth, nextHeight, format), LevelView(level, width, height, format), 2);
        }
        else
        {
            // The first volume level is the largest: one scratch slice serves them all.
            const size_t nextSliceBytes = (size_t)pixelBytes * nextWidth * nextHeight;
            if (scratch == nullptr)
                scratch = static_cast<uint8_t*>(QORTA_MALLOC_ALIGNED(kMemTempAlloc, nextSliceBytes + pixelBytes, 16));
            const PixelBufferView scratchView = LevelView(scratch, nextWidth, nextHeight, format);
            for (int j = 0; j < nextDepth; ++j)
            {
                // Output slice j comes from source slices 2j and 2j + 1: the first is scaled
                // straight into place, the second into scratch. As nextDepth is depth / 2 here, 2j
                // + 1 stays below depth.
                uint8_t* out = next + nextSliceBytes * j;
                PixelBufferView::BlitInto(LevelView(out, nextWidth, nextHeight, format),
                                          LevelView(level + sliceBytes * (2 * j), width, height, format), 2);
                PixelBufferView::BlitInto(scratchView, LevelView(level + sliceBytes * (2 * j + 1), width, height, format), 2);
                // The sum is formed in int, so it cannot wrap at 255; the shift rounds down, and
                // 10 and 13 give 11.
                for (size_t b = 0; b < nextSliceBytes; ++b)
                    out[b] = (uint8_t)((out[b] + scratch[b]) >> 1);
            }
        }
        level = next;
        width = nextWidth;
        height = nextHeight;
        depth = nextDepth;
    }
    if (scratch != nullptr)
        QORTA_FREE(kMemTempAlloc, scratch);
}
