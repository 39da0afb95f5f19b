// A view of uncompressed pixels in main memory that it does not own: what
// every image operation takes. A view whose shape or format does not qualify
// holds no data pointer, and every operation on it does nothing.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/gfx/TextureFormat.h"

#include <cstddef>
#include <cstdint>

struct PixelBufferView
{
    TextureFormat format = kTexFormatNone;
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    uint8_t* data = nullptr;

    // The formats a view can hold: 1-8, 13 and 14 (everything uncompressed
    // but R16).
    static bool IsViewFormat(TextureFormat format);

    // Stores the fields; the data pointer only when data is set, the size
    // is positive and the format qualifies.
    static PixelBufferView& Set(PixelBufferView& view, int width, int height, int rowBytes, TextureFormat format,
                                void* data);
    // A clipped rectangle of another view: the corner is clamped into the
    // source and the size cut at its right and bottom edges.
    static void SubView(PixelBufferView& out, const PixelBufferView& source, int x, int y, int width, int height);
    // Converts (and with mode 1 or 2 scales) the source into the destination.
    static void BlitInto(const PixelBufferView& destination, const PixelBufferView& source, int mode);
    // Places the source's top-left pixel at (x, y) of the destination, clipped.
    static void BlitAtOffset(const PixelBufferView& destination, int x, int y, const PixelBufferView& source);
    static void FlipVertically(const PixelBufferView& view);
    // Fills every pixel with the colour; flags go to the blitter unchanged.
    static void Fill(const PixelBufferView& view, ColorRGBA32 color, uint32_t flags);
};

// Byte from a float channel: 0 below 0 (and for NaN), 255 above 1, else rounded.
uint8_t FloatToByteChannel(float value);
